/*
 * Checks the quick search from the page text to the windows its links open. SetUp stores one
 * partner and one item whose aliases both contain P'1, so a single search finds both, and their
 * ids reappear in the links. The first tests compare the HTML that QuickSearch returns, including
 * sums, escaping and the pages for no match or no text. The later ones pass links to
 * OpenTargetLink, which looks at the user's rights and calls the opener registered for the number,
 * and finally go the same way through the main window. Openers are global, so a test that
 * registers some removes them again.
 */
#include "ShellFixture.h"

#include "shell/MainForm.h"
#include "shell/QuickSearch.h"
#include "shell/Targets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <array>

namespace {

// Expected start of every result page, compared character by character. A change to the page's
// style or heading text has to be repeated here.
const QString kHead = QStringLiteral(
    "<html><head><style>font{font-size:12px;color:#5E5E5E;}"
    "td{height:20px;font-size:12px;color:#5e5e5e;padding-left:5px;padding-top:3px;}"
    ".TitleBox{height:20px;width:500;font-size:12px;color:#5e5e5e;"
    "border-style:solid;border-bottom-width:1px;border-bottom-color:#000000;"
    "border-left-width:0px;border-top-width:0px;border-right-width:0px;padding-left:5px;padding-top:3px}"
    ".ContentBox{height:20px;font-size:12px;color:#5e5e5e;background-color:#ffffff;"
    "border-style:solid;border-bottom-width:0px;"
    "border-left-width:0px;border-top-width:0px;border-right-width:0px;padding-left:15px;padding-top:3px}"
    ".LineBox{height:1px;width:500;border-style:solid;border-bottom-width:1px;border-bottom-color:#86A6F0;"
    "border-left-width:0px;border-top-width:0px;border-right-width:0px;}"
    "a.Title{text-decoration:none;color:#FF9900;}"
    "a.Ct{text-decoration:none;color:#7a9de7;}"
    "</style></head><body>"
    "<center><p><font size=2 color=#000000>테사로장부 바코드 빠른 검색입니다.<br>등록된 업체 및 상품에 대한 모든 정보를 "
    "검색할 수 있습니다.</font></center><br><br>"
    "<table border='0' cellpadding='0' cellspacing='0'>"
    "<tr><td class='TitleBox'>검색된 결과입니다.</td></tr>");

} // namespace

class QuickSearchFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The quote in the alias tests the SQL, and the & and angle brackets in the name test the
        // escaping. The empty barcode makes the page say that none is registered.
        partner = ExecInsert(TSQLStatement("insert into busipart (alias, shortname, phonenumber, cellphone, faxnumber, "
                                           "address1, address2, barcode) values (:a:, :n:, '02-123', '010-1', '02-9', "
                                           ":a1:, '1층', '')")
                                 .SetString("a", QStringLiteral("P'1"))
                                 .SetString("n", QStringLiteral("A&B <상사>"))
                                 .SetString("a1", QStringLiteral("서울")));
        // The two figures run in opposite directions: receivables are c minus d, here 1500 - 0 =
        // 1500, while debts are d minus c, here 250 - 0 = 250.
        ExecSQL(TSQLStatement("insert into receivepay (transactid, transactdate, busipartid, receivablec, receivabled, "
                              "debtc, debtd) values (-1, '2026-01-01', :p:, 1500, 0, 0, 250)")
                    .SetInt64("p", partner));
        item = ExecInsert(TSQLStatement("insert into item (alias, itemname, subitemname, shortname, barcode, "
                                        "purchaseprice, wholesaleprice, retailprice) values (:a:, '복사지', 'A4', "
                                        "'80g', '880123', 3500, 4200, 5000)")
                              .SetString("a", QStringLiteral("P'1X")));
        // Stock is the quantity in minus the quantity out, so the item shows 12.
        ExecSQL(TSQLStatement("insert into inventorytrack (transactid, itemid, transactdate, quantityin, quantityout) "
                              "values (-1, :i:, '2026-01-01', 12, 0)")
                    .SetInt64("i", item));
    }

    TestDatabase db;
    RecordingNotifier notes;
    // The database assigns these ids, so the expected links are built from them and not from fixed
    // numbers.
    int64_t partner = 0, item = 0;
};

TEST_F(QuickSearchFixture, PageForOnePartnerAndOneItemWithTheirFigures)
{
    const QString p = QString::number(partner), i = QString::number(item);
    // In a link, the number before the question mark selects the target and the part after it is
    // the key of the partner or item.
    const auto link = [](int id, const QString& key, const char* caption) {
        return QStringLiteral("<a class='Ct' href='%1?%2'>").arg(id).arg(key) + QString::fromUtf8(caption) +
               QStringLiteral("</a>");
    };
    // The whole page is spelled out, so order, separators and number format all count. Markup
    // characters in the name are escaped while the quote in the alias stays, and amounts get
    // thousands separators. Partners and items each have their own table, with a rule between
    // them.
    const QString expected =
        kHead + QStringLiteral("<tr><td class='ContentBox'><img src='./img/box1.gif'>&nbsp;<a class='Title' href='1010?") + p +
        QStringLiteral("'>A&amp;B &lt;상사&gt;(P'1)  ( 바코드 등록안됨 )</a><br><br>") +
        QStringLiteral("Tel)02-123, H.P)010-1, Fax)02-9<br>주소 : 서울 1층 <br>미수금 : 1,500원, 미지급금 : 250원<br><br>") +
        link(70201, p, "업체별상품단가표") + " | " + link(20101, p, "매출명세서") + " | " + link(20201, p, "매출처원장") +
        " | " + link(30101, p, "매입명세서") + " | " + link(30201, p, "매입처원장") + " | " + link(40101, p, "수금명세서") +
        " | " + link(50101, p, "지급명세서") + " | <br></td></tr><tr><td class='LineBox'>&nbsp;</td></tr>" +
        QStringLiteral("</table><br><br><br><hr size='1' width='800' align='left'><br><br>"
                       "<table border='0' cellpadding='0' cellspacing='0'>") +
        QStringLiteral("<tr><td class='ContentBox'><img src='./img/box1.gif'>&nbsp;<a class='Title' href='1020?") + i +
        QStringLiteral("'>복사지 A4 80g ( 바코드: 880123 )</a><br><br>상품코드 : P'1X<br>현재고수량 : 12<br>") +
        QStringLiteral("입고가 : 3,500원, 도매가 :4,200원, 소매가 : 5,000원 <br><br>") + link(70301, i, "상품별업체단가표") +
        " | " + link(10301, i, "입출고명세서") + " | " + link(10101, i, "입고명세서") + " | " +
        link(10201, i, "출고명세서") + " | " + link(10401, i, "재고현황") +
        " | <br></td></tr><tr><td class='LineBox'>&nbsp;</td></tr></table></body></html>";
    EXPECT_EQ(QuickSearch(QStringLiteral("P'1")), expected);
}

TEST_F(QuickSearchFixture, EveryHitShowsItsOwnFigures)
{
    // Several partners and items, read in one statement each: each hit keeps its own sums,
    // and a hit without any rows shows 0.
    struct Partner
    {
        const char* name;
        std::vector<std::array<int, 4>> rows; // receivablec, receivabled, debtc, debtd
        const char* shown;
    };
    // For the first partner, receivables are (1000 - 200) + (50 - 0) = 850 and debts are (0 - 0) +
    // (400 - 30) = 370. The third shows that a sum may go below zero.
    const Partner partners[] = {
        {"그룹상사1", {{1000, 200, 0, 0}, {50, 0, 30, 400}}, "미수금 : 850원, 미지급금 : 370원"},
        {"그룹상사2", {}, "미수금 : 0원, 미지급금 : 0원"},
        {"그룹상사3", {{0, 700, 0, 0}}, "미수금 : -700원, 미지급금 : 0원"},
    };
    for (const Partner& p : partners) {
        const int64_t id = insertPartner(QString::fromUtf8(p.name));
        for (const auto& r : p.rows)
            ExecSQL(TSQLStatement("insert into receivepay (transactid, transactdate, busipartid, receivablec, "
                                  "receivabled, debtc, debtd) values (-1, '2026-01-01', :p:, :rc:, :rd:, :dc:, :dd:)")
                        .SetInt64("p", id)
                        .SetInt64("rc", r[0])
                        .SetInt64("rd", r[1])
                        .SetInt64("dc", r[2])
                        .SetInt64("dd", r[3]));
    }
    // The expected stock is 10 - 3 = 7 for A, 0 for B, which has no rows, and 0 - 5 = -5 for C.
    const std::pair<const char*, std::vector<std::pair<int, int>>> items[] = {
        {"그룹상사품A", {{10, 0}, {0, 3}}}, {"그룹상사품B", {}}, {"그룹상사품C", {{0, 5}}}};
    for (const auto& [name, lines] : items) {
        const int64_t id = ExecInsert(TSQLStatement("insert into item (alias, itemname) values (:n:, :n:)")
                                          .SetString("n", QString::fromUtf8(name)));
        for (const auto& [in, out] : lines)
            ExecSQL(TSQLStatement("insert into inventorytrack (transactid, itemid, transactdate, quantityin, "
                                  "quantityout) values (-1, :i:, '2026-01-01', :in:, :out:)")
                        .SetInt64("i", id)
                        .SetInt64("in", in)
                        .SetInt64("out", out));
    }
    // All the names above begin with this text, so one search returns the three partners and the
    // three items together.
    const QString page = QuickSearch(QStringLiteral("그룹상사"));
    // The position only moves forward, so the hits must also appear in the order listed, partners
    // before items.
    qsizetype at = 0;
    for (const Partner& p : partners) {
        at = page.indexOf(QString::fromUtf8(p.name), at);
        ASSERT_GE(at, 0) << p.name;
        // The first figures after a name are those of the same hit, so sums given to the wrong
        // partner would show up here.
        const qsizetype figures = page.indexOf(QStringLiteral("미수금 : "), at);
        EXPECT_EQ(page.mid(figures, QString::fromUtf8(p.shown).size()), QString::fromUtf8(p.shown)) << p.name;
    }
    for (const auto& [name, shown] : {std::pair{"그룹상사품A", "7"}, std::pair{"그룹상사품B", "0"}, std::pair{"그룹상사품C", "-5"}}) {
        at = page.indexOf(QString::fromUtf8(name), at);
        ASSERT_GE(at, 0) << name;
        const qsizetype figure = page.indexOf(QStringLiteral("현재고수량 : "), at);
        // The closing tag is part of the comparison; without it an expected 7 would also match 70.
        const QString expected = QStringLiteral("현재고수량 : ") + QString::fromUtf8(shown) + QStringLiteral("<br>");
        EXPECT_EQ(page.mid(figure, expected.size()), expected) << name;
    }
}

TEST_F(QuickSearchFixture, NoMatchEmptyTextAndOnlyItems)
{
    EXPECT_EQ(QuickSearch(QStringLiteral("없는말")),
              kHead + QStringLiteral("<tr><td class='ContentBox'>검색된결과가 없습니다.</td></tr></table></body></html>"));
    // An empty search text gives the start page, not a list of everything.
    EXPECT_EQ(QuickSearch(QString()), QuickSearchStartPage());
    EXPECT_TRUE(QuickSearchStartPage().startsWith(QStringLiteral("<html><head></head><body><center>")));

    // Only the item has this barcode. With no partner found, the first table closes right after
    // the heading, and the item's table follows as usual.
    const QString onlyItem = QuickSearch(QStringLiteral("880123"));
    EXPECT_TRUE(onlyItem.startsWith(kHead + QStringLiteral("</table><br><br><br><hr")));
    EXPECT_TRUE(onlyItem.contains(QStringLiteral("href='1020?%1'").arg(item)));
    EXPECT_FALSE(onlyItem.contains(QStringLiteral("href='1010?")));
}

TEST_F(QuickSearchFixture, WildcardsAndMarkupInTheTextAreLiteral)
{
    insertPartner(QStringLiteral("50%할인상회"));
    insertPartner(QStringLiteral("<a href='1010?1'>x</a>"));
    struct Case
    {
        QString text;
        int partners;
    };
    // Three partners exist. Read as SQL wildcards, % and _ would match all of them; taken
    // literally, % is in one name and _ in none. The quote is in the alias P'1 and in the markup
    // name, and the space is in that name and in A&B <상사>, so both give 2.
    for (const Case& c : {Case{QStringLiteral("%"), 1}, Case{QStringLiteral("_"), 0}, Case{QStringLiteral("0%할"), 1},
                          Case{QStringLiteral("'"), 2}, Case{QStringLiteral("<a href"), 1},
                          Case{QStringLiteral(" "), 2}}) {
        const QString page = QuickSearch(c.text);
        // Counts the title links the page makes itself. The stored name also contains an href with
        // 1010, but not this opening text.
        EXPECT_EQ(page.count(QStringLiteral("<a class='Title' href='1010?")), c.partners) << c.text.toStdString();
    }
    // Stored markup shows as text: no link but the page's own.
    const QString page = QuickSearch(QStringLiteral("<a href"));
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;a href='1010?1'&gt;x&lt;/a&gt;")));
}

TEST_F(QuickSearchFixture, LinksOpenBehindTheirRights)
{
    std::vector<std::pair<int, int64_t>> opened;
    // Each opener notes its own number and the key it received. They hold a reference to the local
    // list, which is why they are removed at the end of the test.
    for (int id : {1010, 1020, 10101, 20101, 70201})
        RegisterRecordOpener(id, [&opened, id](int64_t key) { opened.emplace_back(id, key); });
    {
        // Grants two of the targets, so each kind, record window and list, is tried once with its
        // right and once without.
        const RightsScope rights({1020, 20101});
        EXPECT_FALSE(OpenTargetLink(QStringLiteral("1010?%1").arg(partner)));
        EXPECT_TRUE(OpenTargetLink(QStringLiteral("1020?%1").arg(item)));
        EXPECT_TRUE(OpenTargetLink(QStringLiteral("20101?%1").arg(partner)));
        EXPECT_FALSE(OpenTargetLink(QStringLiteral("70201?%1").arg(partner)));
    }
    EXPECT_EQ(opened, (std::vector<std::pair<int, int64_t>>{{1020, item}, {20101, partner}}));
    ASSERT_EQ(notes.notices.size(), 2u);
    EXPECT_EQ(notes.notices[0].text, QStringLiteral("해당 항목에 대한 권한이 없습니다. (1010)"));
    EXPECT_EQ(notes.notices[1].text, QStringLiteral("해당 항목에 대한 권한이 없습니다. (70201)"));

    // Malformed links open nothing and say nothing.
    notes.notices.clear();
    // A number that is missing, has a space or letter in it, or has no opener is turned down
    // without a notice, unlike a missing right.
    for (const char* bad : {"abc?5", "?5", "", "9999?1", "10 10?1", "1010x?1"})
        EXPECT_FALSE(OpenTargetLink(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(notes.notices.empty());
    opened.clear();
    // A key that is not a number does not stop the link: the target still opens, with key 0.
    EXPECT_TRUE(OpenTargetLink(QStringLiteral("10101?x")));
    EXPECT_EQ(opened, (std::vector<std::pair<int, int64_t>>{{10101, 0}}));
    for (int id : {1010, 1020, 10101, 20101, 70201})
        RegisterRecordOpener(id, nullptr);
}

TEST_F(QuickSearchFixture, SearchTabSearchesAndItsLinksDispatch)
{
    QTemporaryDir dir;
    // Points the window's settings file into a temporary folder, which is declared first so that
    // it is still there when the window is destroyed.
    CustomIniFileName = dir.path() + QStringLiteral("/custom.ini");
    int64_t openedPartner = 0;
    RegisterRecordOpener(1010, [&](int64_t key) { openedPartner = key; });
    {
        TfrmMain window;
        window.show();

        // Nothing has been typed yet, so the button must answer with a notice instead of running a
        // search.
        window.findChild<QPushButton*>(QStringLiteral("btnSearch"))->click();
        ASSERT_EQ(notes.notices.size(), 1u);
        EXPECT_EQ(notes.notices[0].caption, QStringLiteral("빠른찾기"));
        EXPECT_EQ(notes.notices[0].text, QStringLiteral("검색어를 입력하세요"));

        // The small box of the tab strip shows the search tab and searches there.
        window.eSearchTextOnToolbar->setText(QStringLiteral("상사"));
        QTest::keyClick(window.eSearchTextOnToolbar, Qt::Key_Return);
        EXPECT_EQ(window.CurrentTab(), 2);
        EXPECT_EQ(window.eSearchText->text(), QStringLiteral("상사"));
        // The plain text shows the name with its own characters again, so the browser has turned
        // the escaped form back.
        EXPECT_TRUE(window.SearchRes->toPlainText().contains(QStringLiteral("A&B <상사>")));

        // Sends the signal a click on the link would send, without having to find the link's place
        // on the screen.
        emit window.SearchRes->anchorClicked(QUrl(QStringLiteral("1010?%1").arg(partner)));
        EXPECT_EQ(openedPartner, partner);
    }
    // The window is already gone at this point. The opener refers to a local variable and the file
    // name is global, so both are reset before the test returns.
    RegisterRecordOpener(1010, nullptr);
    CustomIniFileName.clear();
}
