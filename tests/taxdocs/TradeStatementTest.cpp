/*
 * Follows a trade statement from its number to its place on paper. The fixture's helpers write a
 * sale, its item lines and its balance movements straight into the tables; LoadStatement gathers
 * them into TStatementData, LayoutStatementPages divides that into pages, and the last tests check
 * column settings and the printed places against the form's rules. GetInvoiceNo gives a sale its
 * number on the first request and stores it, so later requests return the same one. Settings such
 * as UseBalancedCredit and UserPrint are globals that change what is loaded.
 */
#include "taxdocs/rules/TradeStatement.h"

#include "FormPlaces.h"
#include "ListDeletes.h"
#include "TestSupport.h"
#include "data/Common.h"
#include "data/DeletedRows.h"
#include "data/Errors.h"
#include "data/IniFile.h"
#include "data/Settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <thread>

namespace {

Money won(int64_t units)
{
    return Money::fromInt(units);
}

// Google Test builds a new object for each test, so a test starts from a database of its own
// holding one company, one buyer and one item. The database is a member and therefore exists
// before SetUp inserts into it.
class TradeStatementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings outlive the fixture because they are globals: they are reset here in case
        // an earlier suite changed them, and in TearDown because tests below set them and do not
        // put them back.
        ResetSettingsToDefaults();
        ExecSQL(TSQLStatement("insert into userinfo (LegalName, OwnerName, ORN, PhoneNumber, Address1, Address2) values "
                              "(:n:, '김대표', '123-45-67890', '02-123-4567', '서울시', '중구')")
                    .SetString("n", QStringLiteral("우리상사")));
        buyer = ExecInsert(TSQLStatement("insert into busipart (alias, shortname, legalname, ownername, orn, "
                                         "phonenumber, address1, address2) values ('C1', :n:, :n:, '이사장', "
                                         "'222-22-22222', '031-1', '수원시', '팔달구')")
                               .SetString("n", QStringLiteral("한빛's 상사")));
        bolt = ExecInsert(TSQLStatement("insert into item (alias, itemname, subitemname, shortname, stockunit) values "
                                        "('B-1', '볼트', 'M8', '볼트M8', 'EA')"));
    }
    void TearDown() override { ResetSettingsToDefaults(); }

    // Returns the transactlog id, which also keys the rows that line and movement add. Invoice
    // number 0 means not numbered yet; another value, such as 41 in the first test, is kept and
    // returned.
    static int64_t sale(const QString& date, int64_t partner, int64_t discount = 0, int64_t cost = 0, int64_t fee = 0,
                        const QString& remark = QString(), int64_t invoiceNo = 0)
    {
        const int64_t id = ExecInsert(TSQLStatement("insert into transactlog (entered, transacttype, busipartid) "
                                                    "values (:d:, 10, :bp:)")
                                          .SetString("d", date)
                                          .SetInt64("bp", partner));
        ExecSQL(TSQLStatement("insert into sale (transactid, taxtype, discount, salecost, cardfee, invoiceno, remark) "
                              "values (:t:, 1, :di:, :co:, :fe:, :no:, :re:)")
                    .SetInt64("t", id)
                    .SetMoney("di", won(discount))
                    .SetMoney("co", won(cost))
                    .SetMoney("fe", won(fee))
                    .SetInt64("no", invoiceNo)
                    .SetString("re", remark));
        return id;
    }

    // Quantity and amounts are stored without a sign even for a return; the type text decides on
    // loading whether the amounts count fully, not at all or as negative.
    static void line(int64_t transactId, int itemNo, int64_t itemId, const QString& type, int64_t qty, int64_t price,
                     int64_t supply, int64_t tax)
    {
        ExecSQL(TSQLStatement("insert into inventorytrack (transactid, itemno, itemid, invtype2, quantityout, unitprice, "
                              "supplyprice, tax) values (:t:, :n:, :i:, :ty:, :q:, :p:, :s:, :x:)")
                    .SetInt64("t", transactId)
                    .SetInt64("n", itemNo)
                    .SetInt64("i", itemId)
                    .SetString("ty", type)
                    .SetMoney("q", won(qty))
                    .SetMoney("p", won(price))
                    .SetMoney("s", won(supply))
                    .SetMoney("x", won(tax)));
    }

    // A receivable balance is receivableC less receivableD. Debts count when UseBalancedCredit is
    // on, and then debtD lowers the balance.
    static void movement(int64_t transactId, const QString& date, int64_t partner, int64_t receivableC,
                         int64_t receivableD, int64_t debtC = 0, int64_t debtD = 0)
    {
        ExecSQL(TSQLStatement("insert into receivepay (transactid, transactdate, busipartid, receivablec, receivabled, "
                              "debtc, debtd) values (:t:, :d:, :bp:, :rc:, :rd:, :dc:, :dd:)")
                    .SetInt64("t", transactId)
                    .SetString("d", date)
                    .SetInt64("bp", partner)
                    .SetMoney("rc", won(receivableC))
                    .SetMoney("rd", won(receivableD))
                    .SetMoney("dc", won(debtC))
                    .SetMoney("dd", won(debtD)));
    }

    TestDatabase db;
    int64_t buyer = 0;
    int64_t bolt = 0;
};

} // namespace

TEST_F(TradeStatementTest, NumbersCountWithinTheVouchersMonthAndStay)
{
    const int64_t february = sale(QStringLiteral("2025-02-27"), buyer, 0, 0, 0, QString(), 41);
    const int64_t first = sale(QStringLiteral("2025-03-31"), buyer);
    const int64_t second = sale(QStringLiteral("2025-03-01"), buyer);
    // Numbers follow the order of the requests, not of the dates: the sale of 31 March asks first
    // and gets 1, that of 1 March gets 2. February's 41 does not move March's count.
    EXPECT_EQ(GetInvoiceNo(db.db(), first), QStringLiteral("2025-03-000001"));
    EXPECT_EQ(GetInvoiceNo(db.db(), first), QStringLiteral("2025-03-000001")); // a reprint keeps its number
    EXPECT_EQ(GetInvoiceNo(db.db(), second), QStringLiteral("2025-03-000002"));
    EXPECT_EQ(GetInvoiceNo(db.db(), february), QStringLiteral("2025-02-000041"));
    EXPECT_EQ(QueryInteger(TSQLStatement("select invoiceno from sale where transactid=:t:").SetInt64("t", second)), 2);
    EXPECT_THROW(GetInvoiceNo(db.db(), 9999), AppError);
}

TEST_F(TradeStatementTest, TwoWorkstationsNumberingAtOnceNeverShareANumber)
{
    std::vector<int64_t> ids;
    for (int i = 0; i < 60; ++i)
        ids.push_back(sale(QStringLiteral("2025-04-10"), buyer));
    std::vector<QString> numbers(ids.size());
    // The two stations take alternate sales over connections of their own. The numbers vector has
    // its full size beforehand and each element is written by one thread, so it needs no lock.
    auto station = [&](size_t from) {
        Database connection;
        connection.Open(db.file());
        for (size_t i = from; i < ids.size(); i += 2)
            numbers[i] = GetInvoiceNo(connection, ids[i]);
    };
    std::thread a(station, 0);
    std::thread b(station, 1);
    a.join();
    b.join();
    EXPECT_EQ(std::set<QString>(numbers.begin(), numbers.end()).size(), ids.size());
    // Sixty distinct numbers with 60 as the highest leave no gap from 1 to 60.
    EXPECT_EQ(QueryInteger(TSQLStatement("select max(invoiceno) from sale")), 60);
}

TEST_F(TradeStatementTest, LinesAdjustmentsPartiesAndBalances)
{
    // Earlier movements: the day before, a carry-over row of the voucher's day, and an earlier
    // voucher of the same day; later: a voucher of the same day with a higher id.
    movement(-1, QStringLiteral("2025-05-10"), buyer, 1000, 0);
    const int64_t before = sale(QStringLiteral("2025-05-09"), buyer);
    movement(before, QStringLiteral("2025-05-09"), buyer, 50000, 20000);
    // On the voucher's own day the id decides what came before. Ids rise as the sales are
    // inserted, so this one and the carry-over row at -1 count as earlier and the one created last
    // does not; changing the order of creation would change the balance.
    const int64_t sameDayEarlier = sale(QStringLiteral("2025-05-10"), buyer);
    movement(sameDayEarlier, QStringLiteral("2025-05-10"), buyer, 7000, 0, 0, 3000);
    const int64_t voucher = sale(QStringLiteral("2025-05-10"), buyer, 500, 300, 0, QStringLiteral("월말 정산"));
    movement(voucher, QStringLiteral("2025-05-10"), buyer, 33000, 10000);
    const int64_t later = sale(QStringLiteral("2025-05-10"), buyer);
    movement(later, QStringLiteral("2025-05-10"), buyer, 99000, 0);
    line(voucher, 1, bolt, QStringLiteral("매출"), 10, 3000, 30000, 3000);
    line(voucher, 2, bolt, QStringLiteral("샘플"), 2, 3000, 6000, 600);  // price factor 0
    line(voucher, 3, bolt, QStringLiteral("환입"), 1, 3000, 3000, 300);  // price factor -1
    line(voucher, 4, bolt, QStringLiteral("없는종류"), 1, 100, 100, 10); // no sale type row

    const TStatementData data = LoadStatement(db.db(), voucher);
    EXPECT_EQ(data.InvoiceNo, QStringLiteral("2025-05-000001"));
    EXPECT_EQ(data.Buyer.LegalName, QStringLiteral("한빛's 상사"));
    EXPECT_EQ(data.Buyer.Address2, QStringLiteral("팔달구"));
    EXPECT_EQ(data.Supplier.ORN, QStringLiteral("123-45-67890"));
    EXPECT_EQ(data.Memo, QStringLiteral("월말 정산"));
    EXPECT_EQ(data.Discount, won(500));
    EXPECT_EQ(data.SaleCost, won(300));
    ASSERT_EQ(data.Lines.size(), 4u);
    EXPECT_EQ(data.Lines[0].ItemName, QStringLiteral("볼트"));
    EXPECT_EQ(data.Lines[0].ShortName, QStringLiteral("볼트M8"));
    EXPECT_EQ(data.Lines[0].SupplyPrice, won(30000));
    // A sample still shows its quantity of 2 but no price; a return turns 3000 into -3000 and 300
    // into -300. A type without a row of its own is priced like factor 0, not 1.
    EXPECT_EQ(data.Lines[1].Quantity, won(2));
    EXPECT_EQ(data.Lines[1].UnitPrice, Money());
    EXPECT_EQ(data.Lines[1].SupplyPrice, Money());
    EXPECT_EQ(data.Lines[2].SupplyPrice, won(-3000));
    EXPECT_EQ(data.Lines[2].Tax, won(-300));
    EXPECT_EQ(data.Lines[3].UnitPrice, Money());
    EXPECT_EQ(data.Lines[3].SupplyPrice, Money());
    // Receivable only: 1000 + 30000 + 7000 before; + 23000 through the voucher.
    EXPECT_EQ(data.PreviousBalance, won(38000));
    EXPECT_EQ(data.BalanceAfter, won(61000));

    // Balanced credit takes off what is owed to the partner: 38000 less the 3000 of the earlier
    // voucher's debtD is 35000.
    UseBalancedCredit = 1;
    EXPECT_EQ(GetPreviousBalance(db.db(), QDate(2025, 5, 10), voucher, buyer), won(35000));

    // With UserPrint off the supplier block is empty; an automatic memo fills an empty remark.
    UserPrint = 0;
    InvoiceAutoMemo = 1;
    InvoiceAutoMemoText = QStringLiteral("감사합니다");
    const TStatementData other = LoadStatement(db.db(), later);
    EXPECT_TRUE(other.Supplier.ORN.isEmpty());
    EXPECT_EQ(other.Memo, QStringLiteral("감사합니다"));
}

// The buyer and an item deleted through their lists since the sale was stored: the statement
// names the buyer as the sale stored it, and the item's line reads "(삭제된 상품)" with no code or
// specification of another item's.
TEST_F(TradeStatementTest, AStatementOfASaleWhoseBuyerAndItemWereDeletedKeepsItsNames)
{
    const int64_t nut = ExecInsert(TSQLStatement("insert into item (alias, itemname, subitemname, stockunit) values "
                                                 "('N-1', '너트', 'M6', 'EA')"));
    const int64_t voucher = sale(QStringLiteral("2025-05-10"), buyer);
    // The sale helper stores no partner name. It is written here because this copy is what remains
    // once the partner is deleted.
    ExecSQL(TSQLStatement("update transactlog set busipartname=:n: where pkid=:t:")
                .SetString("n", QStringLiteral("한빛's 상사"))
                .SetInt64("t", voucher));
    line(voucher, 1, bolt, QStringLiteral("매출"), 1, 3000, 3000, 300);
    line(voucher, 2, nut, QStringLiteral("매출"), 2, 500, 1000, 100);
    // Both deletions come after the lines are stored, and bolt stays, so one statement shows a
    // deleted item beside an existing one.
    DeleteItemAsListDoes(nut);
    DeletePartnerAsListDoes(buyer);

    const TStatementData data = LoadStatement(db.db(), voucher);
    ASSERT_EQ(data.Lines.size(), 2u);
    const struct
    {
        const char* What;
        QString Shown, Expected;
    } cases[] = {
        {"buyer", data.Buyer.LegalName, QStringLiteral("한빛's 상사")},
        {"item still there", data.Lines[0].ItemName, QStringLiteral("볼트")},
        {"item deleted", data.Lines[1].ItemName, kDeletedItemName},
        {"its code", data.Lines[1].Alias, QString()},
        {"its specification", data.Lines[1].SubItemName, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Shown, c.Expected) << c.What;
    EXPECT_EQ(data.Lines[1].SupplyPrice, won(1000));
}

TEST_F(TradeStatementTest, APartnerWithOnlyPayablesHasANegativeBalancedCredit)
{
    const int64_t purchase = sale(QStringLiteral("2025-06-01"), buyer);
    movement(purchase, QStringLiteral("2025-06-01"), buyer, 0, 0, 0, 8000);
    const int64_t voucher = sale(QStringLiteral("2025-06-02"), buyer);
    // The partner has a debt of 8000 and no receivable: netted, 0 - 8000 is negative; without
    // netting the debt is ignored and the balance is zero.
    UseBalancedCredit = 1;
    EXPECT_EQ(GetPreviousBalance(db.db(), QDate(2025, 6, 2), voucher, buyer), won(-8000));
    UseBalancedCredit = 0;
    EXPECT_EQ(GetPreviousBalance(db.db(), QDate(2025, 6, 2), voucher, buyer), Money());
}

TEST_F(TradeStatementTest, ABalanceThatCannotBeReadIsAnErrorNotZero)
{
    const int64_t voucher = sale(QStringLiteral("2025-07-01"), buyer);
    // Renaming the table makes the balance query fail while the voucher's own tables stay
    // readable. A printed balance of zero would look like a settled account, so the load has to
    // throw, and the message has to name the balance.
    ExecSQL(TSQLStatement("alter table receivepay rename to receivepay_gone"));
    try {
        LoadStatement(db.db(), voucher);
        FAIL() << "the statement was drawn without its balance";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("잔액"))) << e.message().toStdString();
    }
    EXPECT_THROW(LoadStatement(db.db(), 424242), AppError);
}

namespace {

// Marks a page without totals. Zero and negative sums are real expectations in the cases, so the
// mark has to be a value no sum there reaches.
constexpr int64_t kHidden = std::numeric_limits<int64_t>::min();

struct PagingCase
{
    const char* name;
    int lines;
    int64_t discount, cost, fee;
    const char* memo;
    int perPage;
    int summaryType;
    // Holds one entry per page, as supplies does, so its size is also the expected number of
    // pages.
    std::vector<int> rowsPerPage;
    std::vector<int64_t> supplies; // per page; kHidden where the totals are not shown
};

} // namespace

TEST_F(TradeStatementTest, PagesTakeTheLinesThenTheAdjustmentsThenTheMemo)
{
    // Each line has a supply of 1000. In the memo case 12 lines, three adjustments and the memo
    // make 16 rows: page one takes the discount as its thirteenth, 12000 - 200 = 11800, and page
    // two holds 300 + 400 = 700 and the memo. Summary type 0 sums a page by itself, 1 carries the
    // sum on (30000 - 100 = 29900 at the end), and 2 hides the totals until the page with the last
    // item line.
    const std::vector<PagingCase> cases = {
        {"exactly one page", 13, 0, 0, 0, "", 13, 0, {13}, {13000}},
        {"an adjustment opens page two", 13, 200, 0, 0, "", 13, 0, {13, 1}, {13000, -200}},
        {"memo after the last adjustment", 12, 200, 300, 400, "메모", 13, 0, {13, 3}, {11800, 700}},
        {"no entries still one page", 0, 0, 0, 0, "", 13, 0, {0}, {0}},
        {"running sums", 30, 100, 0, 0, "", 13, 1, {13, 13, 5}, {13000, 26000, 29900}},
        {"totals from the last item page on", 30, 0, 0, 0, "메모", 13, 2, {13, 13, 5}, {kHidden, kHidden, 30000}},
        {"last item page full, memo alone", 26, 0, 0, 0, "메모", 13, 2, {13, 13, 1}, {kHidden, 26000, 26000}},
        {"full sheet", 50, 0, 0, 0, "", 48, 0, {48, 2}, {48000, 2000}},
    };
    for (const PagingCase& c : cases) {
        TStatementData data;
        for (int i = 0; i < c.lines; ++i) {
            TStatementLine l;
            l.SupplyPrice = won(1000);
            l.Tax = won(100);
            data.Lines.push_back(l);
        }
        data.Discount = won(c.discount);
        data.SaleCost = won(c.cost);
        data.CardFee = won(c.fee);
        data.Memo = QString::fromUtf8(c.memo);
        const std::vector<TStatementPage> pages = LayoutStatementPages(data, c.perPage, c.summaryType);
        // A wrong page count stops the test here, because the loop below indexes the expected
        // values by page.
        ASSERT_EQ(pages.size(), c.rowsPerPage.size()) << c.name;
        for (size_t p = 0; p < pages.size(); ++p) {
            EXPECT_EQ(int(pages[p].Rows.size()), c.rowsPerPage[p]) << c.name << " page " << p + 1;
            EXPECT_EQ(pages[p].ShowTotals, c.supplies[p] != kHidden) << c.name << " page " << p + 1;
            if (c.supplies[p] != kHidden) {
                EXPECT_EQ(pages[p].Supply, won(c.supplies[p])) << c.name << " page " << p + 1;
            }
        }
    }

    // The memo never shares a row with an adjustment and comes last; the discount prints negative.
    TStatementData data;
    data.Discount = won(200);
    data.CardFee = won(50);
    data.Memo = QStringLiteral("메모");
    const std::vector<TStatementPage> pages = LayoutStatementPages(data, 13, 0);
    // Three rows and not four: SaleCost is zero, and a zero adjustment takes no row.
    ASSERT_EQ(pages[0].Rows.size(), 3u);
    EXPECT_EQ(pages[0].Rows[0].Kind, StatementRowKind::Discount);
    EXPECT_EQ(pages[0].Rows[0].Amount, won(-200));
    EXPECT_EQ(pages[0].Rows[1].Kind, StatementRowKind::CardFee);
    EXPECT_EQ(pages[0].Rows[2].Kind, StatementRowKind::Memo);
}

TEST(StatementLayoutTest, DefaultsDifferBetweenWindowAndDialogAndColumnsAreChecked)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("custom.ini")));
    // Nothing has been written to the file yet, so both reads return defaults alone, and these
    // depend on which of the two asks.
    const TStatementLayout window = ReadStatementLayout(ini, StatementDefaults::Window);
    const TStatementLayout dialog = ReadStatementLayout(ini, StatementDefaults::Dialog);
    EXPECT_EQ(window.ItemLeft(1), 110);
    EXPECT_EQ(window.ItemLeft(9), 2000);
    EXPECT_EQ(dialog.ItemLeft(1), 100);
    EXPECT_EQ(dialog.ItemLeft(9), 3000);
    EXPECT_EQ(dialog.FontName, QStringLiteral("굴림체"));

    ini.WriteString(kStatementSection, QStringLiteral("MarginTop"), QStringLiteral("0.5"));
    ini.WriteString(kStatementSection, QStringLiteral("MarginLeft"), QStringLiteral("왼쪽"));
    const TStatementLayout read = ReadStatementLayout(ini, StatementDefaults::Window);
    // The setting 0.5 is read as 500, a thousand to the unit.
    EXPECT_EQ(read.MarginTop(), 500);
    EXPECT_EQ(read.MarginLeft(), 0); // text that is no number counts as 0

    EXPECT_TRUE(CheckStatementColumns(dialog).isEmpty()); // the detailed specification may lie off the page
    TStatementLayout swapped = dialog;
    // The columns have to run from left to right; exchanging two neighbours breaks that order
    // without moving either off the page.
    std::swap(swapped.ItemLeftCm[1], swapped.ItemLeftCm[2]);
    EXPECT_FALSE(CheckStatementColumns(swapped).isEmpty());
    TStatementLayout offPage = dialog;
    offPage.ItemLeftCm[7] = 25.0;
    EXPECT_FALSE(CheckStatementColumns(offPage).isEmpty());
    offPage = dialog;
    offPage.ItemLeftCm[0] = -0.5;
    EXPECT_FALSE(CheckStatementColumns(offPage).isEmpty());
}

TEST(StatementLayoutTest, NoRuleCrossesAPlaceOfTheHeadOrTheTotalsAtTheEditorsLimits)
{
    // The longest texts the partner editor takes: names 50 characters, address lines 50.
    TStatementData data;
    data.Date = QDate(2025, 12, 31);
    data.InvoiceNo = QStringLiteral("2025-12-000001");
    for (TStatementParty* party : {&data.Supplier, &data.Buyer}) {
        party->ORN = QStringLiteral("123-45-67890");
        party->PhoneNumber = QString(50, u'9');
        party->LegalName = QString(50, u'한');
        party->OwnerName = QString(50, u'홍');
        party->Address1 = QString(50, u'주');
        party->Address2 = QString(50, u'소');
    }
    data.Approvals = {QString(20, u'결'), QString(20, u'재'), QString(20, u'과'), QString(20, u'부'), QString(20, u'사')};
    data.PreviousBalance = data.BalanceAfter = Money::fromInt(-99999999999);
    TStatementPage page;
    page.Supply = page.Tax = Money::fromInt(99999999999);

    for (int formType : {0, 1})
        for (bool receiverSign : {false, true}) {
            // The label joins both choices: 11 is form type 1 with the receiver's sign.
            SCOPED_TRACE(formType * 10 + receiverSign);
            std::vector<TFormRule> rules = StatementBackground(formType).Rules;
            // The dividers of the approval boxes depend on receiverSign, so they are added to the
            // form's own rules. The first and last edges are left out, and the test i + 1 <
            // edges.size() also holds up for an empty list, where edges.size() - 1 would wrap
            // around.
            const std::vector<int> edges = StatementApprovalEdges(receiverSign);
            for (size_t i = 1; i + 1 < edges.size(); ++i)
                rules.push_back({QLine(edges[i], 101, edges[i], 278), 15});
            std::vector<TFormDataText> texts = StatementHeadTexts(data, receiverSign, true);
            const std::vector<TFormDataText> foot = StatementFootTexts(data, page, formType, true, true);
            // Without this count a total that was not produced would pass unnoticed, since the
            // loop checks just the texts it is given.
            EXPECT_EQ(foot.size(), 5u);
            texts.insert(texts.end(), foot.begin(), foot.end());
            for (const TFormDataText& t : texts)
                for (const QRect& place : {t.Rect, t.WideRect}) {
                    // A null rectangle has to be skipped, because QRect::contains answers false
                    // for one.
                    if (place.isNull())
                        continue;
                    // QRect takes left, top, width and height, so the area reaches from 110 to
                    // 1997 across and from 90 to 2989 down.
                    EXPECT_TRUE(QRect(110, 90, 1888, 2900).contains(place)) << t.Text.left(12).toStdString();
                    for (const TFormRule& rule : rules)
                        EXPECT_FALSE(RuleCrossesPlace(rule, place))
                            << t.Text.left(12).toStdString() << " at " << place.left() << "," << place.top()
                            << " crosses " << rule.Line.x1() << "," << rule.Line.y1() << "-" << rule.Line.x2() << ","
                            << rule.Line.y2();
                }
        }
}
