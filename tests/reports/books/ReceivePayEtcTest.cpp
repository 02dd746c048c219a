/*
 * Checks the ledger and the summary of receivables and payables against a small journal, together
 * with their condition dialog, the related-item search and the targets that open them. The fixture
 * writes one opening row straight into receivepay2 and gets its other rows by saving in/out
 * vouchers, so the reports read what the voucher code stores. Most report checks take a
 * description, narrow its default conditions by date, account group or related item, build the
 * rows and compare them as displayed text. The customer's code and name hold an apostrophe, so a
 * value pasted unbound into a query would break it.
 */
#include "reports/books/ReceivePayEtc.h"
#include "reports/books/ReceivePayEtcRules.h"
#include "reports/books/Register.h"
#include "reports/common/ReportWindow.h"
#include "shell/Targets.h"

#include "ModalDriver.h"
#include "data/PostingFixture.h"
#include "money/RowPicker.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Table = std::vector<QStringList>;

// A loan to the customer (receivable) with an opening of 500,000 before March, a payable to the
// employee, and two partners under one group for the summary.
class ReceivePayEtcTest : public PostingFixture
{
protected:
    // The base set-up runs first because the rows below need its database and partners, and the
    // accounts exist before the vouchers that refer to them. The customer ends at 500,000 +
    // 200,000 - 300,000 = 400,000, the employee at -50,000.
    void SetUp() override
    {
        PostingFixture::SetUp();
        lend = account(QStringLiteral("대여금"), QStringLiteral("대여금 지급"), 1, 1);
        repaid = account(QStringLiteral("대여금"), QStringLiteral("대여금 회수"), 2, 1);
        owed = account(QStringLiteral("미지급금"), QStringLiteral("경비 미지급"), 3, 2);
        // An opening row of the carry-over screen.
        ExecSQL(TSQLStatement("insert into receivepay2 (transactid, transactdate, accname, reftype, refid, refalias, "
                              "refname, dr, cr, bal, description, acctype) values (-1, '2025-02-28', :g:, 1, :p:, :a:, "
                              ":n:, 500000, 0, 0, '초기이월', 1)")
                    .SetString("g", QStringLiteral("대여금"))
                    .SetInt64("p", customer)
                    .SetString("a", QStringLiteral("한빛'"))
                    .SetString("n", QStringLiteral("한빛's 상사")));
        // This voucher alone carries a memo, so the ledger's remark column is tested both filled
        // and blank.
        post(day(3), lend, customer, QStringLiteral("한빛'"), QStringLiteral("한빛's 상사"), 200000, QStringLiteral("3월 대여"));
        post(day(5), repaid, customer, QStringLiteral("한빛'"), QStringLiteral("한빛's 상사"), 300000);
        post(day(4), owed, employee, QStringLiteral("E01"), QStringLiteral("김영업"), 50000);
    }

    // Returns the new row's id, which post() takes as its account. The acct value decides the side
    // of the entry: in the ledger below 1 lands in dr, while 2 and 3 land in cr. The refType value
    // must suit the partner posted later, 1 for the customer and 2 for the employee.
    static int64_t account(const QString& group, const QString& name, int acct, int refType)
    {
        return ExecInsert(TSQLStatement("insert into inoutaccount (alias, groupname, name, inouttype, acct, reftype) "
                                        "values ('X', :g:, :n:, 0, :a:, :r:)")
                              .SetString("g", group)
                              .SetString("n", name)
                              .SetInt64("a", acct)
                              .SetInt64("r", refType));
    }

    // Saves a whole voucher instead of inserting journal rows, so the partner's code and name
    // reach the journal the way the program writes them. The single settlement equals the voucher
    // amount, which keeps the two sides of the document in balance.
    void post(const QDate& date, int64_t accountId, int64_t refId, const QString& refAlias, const QString& refName,
              int64_t amount, const QString& memo = QString())
    {
        TVoucherDocument doc(kInOutVoucher, date);
        doc.InOut.AccountId = accountId;
        doc.InOut.RefId = refId;
        doc.InOut.RefAlias = refAlias;
        doc.InOut.RefName = refName;
        doc.InOut.Amount = won(amount);
        doc.SlipRemark = memo;
        addSettlements(doc, {pay(201, amount)});
        save(doc);
    }

    // Starts from the report's defaults, so the account and related ranges stay open unless a test
    // sets them. The description must have a condition named Date.
    static ReportConditions period(const TReportDescription& d, QDate from, QDate to)
    {
        ReportConditions c = DefaultConditions(d);
        c[QStringLiteral("Date")].From = from;
        c[QStringLiteral("Date")].To = to;
        return c;
    }

    // Compares what the user would read: amounts come back as text such as "500,000", and blank
    // cells stay distinct from "0".
    static Table rowsOf(const TReportDescription& d, const ReportConditions& c, const QStringList& fields)
    {
        return BuildTexts(BuildReportRows(d, c), fields);
    }
    // The extra argument goes to BuildReportRows, so hidden totals are left out while the rows are
    // built and not filtered from the finished table.
    static Table rowsOf(const TReportDescription& d, const ReportConditions& c, const QStringList& fields,
                        const ShownTotals& shown)
    {
        return BuildTexts(BuildReportRows(d, c, shown), fields);
    }

    int64_t lend = 0, repaid = 0, owed = 0;
    // Tests index into rows by this order, for instance [1] for the account group and [6] for the
    // balance, so a field added in the middle shifts those checks.
    const QStringList ledgerFields{"transactdate", "accname", "name", "RefName", "dr", "cr", "bal", "remark"};
};

TEST_F(ReceivePayEtcTest, LedgerOpensEachGroupAndRunsItsBalance)
{
    // The opening is folded into the first row but not into the totals. The loan group opens at
    // 500,000 and runs 700,000, then 400,000, while its total shows only the period's movement,
    // 200,000 - 300,000 = -100,000. The grand total adds the payable group: 200,000 - 350,000 =
    // -150,000.
    const TReportDescription d = ReceivePayEtcReport();
    const Table expected{
        {"2025-03-01", "대여금", "", "(전일이월)", "", "", "500,000", ""},
        {"2025-03-03", "대여금", "대여금 지급", "한빛's 상사", "200,000", "0", "700,000", "3월 대여"},
        {"2025-03-05", "대여금", "대여금 회수", "한빛's 상사", "0", "300,000", "400,000", ""},
        {"", "", "", "(합계)", "200,000", "300,000", "-100,000", ""},
        {"2025-03-01", "미지급금", "", "(전일이월)", "", "", "0", ""},
        {"2025-03-04", "미지급금", "경비 미지급", "김영업", "0", "50,000", "-50,000", ""},
        {"", "", "", "(합계)", "0", "50,000", "-50,000", ""},
        {"", "", "", "(누계)", "200,000", "350,000", "-150,000", ""},
    };
    EXPECT_EQ(rowsOf(d, period(d, day(1), day(31)), ledgerFields), expected);

    // Without group totals the second group still starts from its own opening.
    ShownTotals noGroups;
    // Eight rows less two group totals leaves six. The second group's opening row moves up to
    // index 3, and its balance must restart at 0 although no total row separates it from the
    // 400,000 above.
    noGroups.Group = false;
    const Table shown = rowsOf(d, period(d, day(1), day(31)), ledgerFields, noGroups);
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[3], (QStringList{"2025-03-01", "미지급금", "", "(전일이월)", "", "", "0", ""}));

    // The opening row itself, in a period that holds its date.
    const Table february = rowsOf(d, period(d, QDate(2025, 2, 1), QDate(2025, 2, 28)), ledgerFields);
    // The four rows are the period's opening, the stored opening row, the group total and the
    // grand total. The payable group has no row up to the end of February and so does not appear.
    ASSERT_EQ(february.size(), 4u);
    EXPECT_EQ(february[1], (QStringList{"2025-02-28", "대여금", "", "한빛's 상사", "500,000", "0", "500,000", "(초기이월)"}));
}

// A closing carries the card receivable as an opening row like any other group's: the period
// after it starts from that balance, not from 0.
TEST_F(ReceivePayEtcTest, CardGroupsOpenFromTheJournalLikeEveryOtherGroup)
{
    // Type 3 marks the related item as a card, and the date lies before the reported month, so the
    // 30,000 can reach the report only through the opening balance.
    ExecSQL(TSQLStatement("insert into receivepay2 (transactid, transactdate, accname, reftype, refid, refalias, "
                          "refname, dr, cr, bal, description, acctype) values (-1, '2025-02-28', :g:, 3, :c:, 'C1', "
                          ":n:, 30000, 0, 0, '초기이월', 1)")
                .SetString("g", kAccCardReceivable)
                .SetInt64("c", card)
                .SetString("n", QStringLiteral("신한카드")));
    // The card pays 1,100, so the first March row must run to 30,000 + 1,100 = 31,100.
    postSale(day(2), customer, {line(itemA, 1, 1000)}, {cardPay(231, 1100, card, "0", "0")});
    const TReportDescription d = ReceivePayEtcReport();
    ReportConditions c = period(d, day(1), day(31));
    // The group bound works by name. The 1 in the id place only marks the bound as set, since an
    // id of 0 means an open bound.
    c[QStringLiteral("Acc")].Tagged.SetBoth({1, 0, QString(), kAccCardReceivable});
    const Table rows = rowsOf(d, c, ledgerFields);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], (QStringList{"2025-03-01", "카드채권", "", "(전일이월)", "", "", "30,000", ""}));
    EXPECT_EQ(rows[1][6], QStringLiteral("31,100"));
}

TEST_F(ReceivePayEtcTest, BoundsNarrowRowsAndOpeningAndNeverBreakTheQuery)
{
    const TReportDescription d = ReceivePayEtcReport();
    // A reversed period is an empty report, totals included.
    EXPECT_TRUE(rowsOf(d, period(d, day(31), day(1)), ledgerFields).empty());

    // A group bound with a quote is a value like any other.
    ReportConditions quoted = period(d, day(1), day(31));
    // The name matches no group, so an empty table proves two things: the apostrophe did not end
    // the SQL text early, and a range without rows yields no total rows either.
    quoted[QStringLiteral("Acc")].Tagged.SetBoth({1, 0, QString(), QStringLiteral("대'여금")});
    EXPECT_TRUE(rowsOf(d, quoted, ledgerFields).empty());

    // The employee alone: the payable group only.
    ReportConditions one = period(d, day(1), day(31));
    // The four fields are id, type, code and name. The type belongs in the bound because the
    // related items come from different tables, whose ids can coincide.
    one[QStringLiteral("Ref")].Tagged.SetBoth({employee, 2, QStringLiteral("E01"), QStringLiteral("김영업")});
    const Table rows = rowsOf(d, one, ledgerFields);
    // Opening, one entry, group total and grand total. The loan group vanishes altogether instead
    // of leaving an opening row behind.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1][1], QStringLiteral("미지급금"));

    // The customer's group, opening with the customer's stored code in range.
    ReportConditions customerOnly = period(d, day(4), day(31));
    // Starting on the 4th puts the 200,000 lent on the 3rd before the period, so the opening is
    // 500,000 + 200,000 = 700,000. An opening that ignored the partner bound's stored code would
    // miss that sum.
    customerOnly[QStringLiteral("Ref")].Tagged.SetBoth({customer, 1, QStringLiteral("한빛'"), QStringLiteral("한빛's 상사")});
    const Table own = rowsOf(d, customerOnly, ledgerFields);
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own[0], (QStringList{"2025-03-04", "대여금", "", "(전일이월)", "", "", "700,000", ""}));

    // The strip texts.
    ReportConditions groups = period(d, day(1), day(31));
    // The two ends are set apart here so that each name shows in its own place in the text; the
    // untouched related range gives the text for all items.
    groups[QStringLiteral("Acc")].Tagged.From = {1, 0, QString(), QStringLiteral("대여금")};
    groups[QStringLiteral("Acc")].Tagged.To = {1, 0, QString(), QStringLiteral("미지급금")};
    EXPECT_EQ(ConditionHeaderLines(d, groups),
              (QStringList{"조회기간: 2025-03-01  부터  2025-03-31  까지", "입출금항목: 대여금 부터  미지급금 까지",
                           "관련항목: (전체항목)"}));
}

TEST_F(ReceivePayEtcTest, SummaryRunsTheBalanceWithinEachGroup)
{
    // A second partner in the same group shows that the balance carries on from one partner to the
    // next within the group.
    post(day(6), lend, supplier, QStringLiteral("O'N"), QStringLiteral("O'Neil 무역"), 100);
    const TReportDescription d = ReceivePayEtcSummaryReport();
    const QStringList fields{"accname", "RefName", "dr", "cr", "bal"};
    // The period leaves out the opening, the loan of the 3rd and the payable of the 4th. Unlike
    // the ledger, the summary brings nothing forward: it runs 0 - 300,000 = -300,000, then + 100 =
    // -299,900. With a single group left, the group total and the grand total are equal.
    ReportConditions c = period(d, day(5), day(6));
    EXPECT_EQ(rowsOf(d, c, fields), (Table{{"대여금", "한빛's 상사", "0", "300,000", "-300,000"},
                                          {"대여금", "O'Neil 무역", "100", "0", "-299,900"},
                                          {"", "(합계)", "100", "300,000", "-299,900"},
                                          {"", "(누계)", "100", "300,000", "-299,900"}}));
    // A deleted partner's rows keep their entry under the name its journal rows stored.
    ExecSQL(TSQLStatement("delete from busipart where pkid=:p:").SetInt64("p", supplier));
    EXPECT_EQ(rowsOf(d, c, fields)[1], (QStringList{"대여금", "O'Neil 무역", "100", "0", "-299,900"}));
}

TEST_F(ReceivePayEtcTest, RelatedItemsOfTheJournalForThePicker)
{
    // Joins the type label and the name of each row found, so one string shows both which kind of
    // partner matched and in what order.
    const auto found = [](const QString& text) {
        QStringList names;
        DataSet ds = OpenDataSet(ReceivePayEtcRefStatement(text));
        for (; !ds.Eof(); ds.Next())
            names << QStringLiteral("%1:%2").arg(ds.AsString(2), ds.AsString(4));
        return names;
    };
    EXPECT_EQ(found(QString()), (QStringList{"거래처:한빛's 상사", "사원:김영업"}));
    // "E0" occurs in the employee's code and not in the name, so the search covers codes too. The
    // next check finds "'s" by "'S", which needs a search that ignores case and binds the
    // apostrophe.
    EXPECT_EQ(found(QStringLiteral("E0")), QStringList{"사원:김영업"});
    EXPECT_EQ(found(QStringLiteral("'S")), QStringList{"거래처:한빛's 상사"});
}

// The related bounds in the condition dialog: the lower pick bounds both ends, typing opens a bound.
TEST_F(ReceivePayEtcTest, ConditionDialogRelatedBounds)
{
    QString searched;
    // Takes the place of the picker window and answers with a row index, or -1 for no choice. Rows
    // are searched by name, so the test does not depend on their order.
    SetRowPickerStandIn([&](const TRowPickerSpec&, const QString& prompt, const QString& findText,
                            const std::vector<QStringList>& rows) {
        EXPECT_EQ(prompt, QStringLiteral("관련된 항목을 선택하세요."));
        searched = findText;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].value(1) == QStringLiteral("김영업"))
                return int(i);
        return -1;
    });
    const TReportDescription d = ReceivePayEtcReport();
    TReportConditionDialog dialog;
    dialog.BuildFields(d.Conditions, DefaultConditions(d));
    dialog.show();
    dialog.findChild<QLineEdit*>(QStringLiteral("eRefFrom"))->setText(QStringLiteral("김"));
    dialog.findChild<QToolButton*>(QStringLiteral("btnFindRefFrom"))->click();
    EXPECT_EQ(searched, QStringLiteral("김"));
    // A copy, so the later edits in the dialog do not alter what is checked here.
    const TBoundRange<TTaggedBound> chosen = dialog.Values().Get(QStringLiteral("Ref")).Tagged;
    EXPECT_EQ(chosen.From.PKId, employee);
    EXPECT_EQ(chosen.To.Type, 2);
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("eRefTo"))->text(), QStringLiteral("김영업"));
    QLineEdit* to = dialog.findChild<QLineEdit*>(QStringLiteral("eRefTo"));
    to->setFocus();
    // Leaves the cursor at the end with nothing selected, so Backspace removes one character. Even
    // that single keystroke must open the upper bound, because the remaining text no longer names
    // the chosen item; the lower bound stays.
    to->end(false);
    QTest::keyClick(to, Qt::Key_Backspace);
    EXPECT_EQ(dialog.Values().Get(QStringLiteral("Ref")).Tagged.To.PKId, 0);
    EXPECT_EQ(dialog.Values().Get(QStringLiteral("Ref")).Tagged.From.PKId, employee);
    SetRowPickerStandIn({});

    // An account group chosen (from the receivable and payable groups) clears both related bounds.
    QStringList groups;
    // Set up before the click, because the click does not return until the modal window is closed.
    // Row 1 is the payable group in the list checked below.
    onModal<TfrmSelectRows>([&](TfrmSelectRows* picker) {
        for (int r = 0; r < picker->DataView->rowCount(); ++r)
            groups << picker->DataView->item(r, 0)->text();
        picker->DataView->selectRow(1);
        picker->btnSelect->click();
    });
    dialog.findChild<QToolButton*>(QStringLiteral("btnFindAccFrom"))->click();
    EXPECT_EQ(groups, (QStringList{"대여금", "미지급금", "카드채권"}));
    EXPECT_EQ(dialog.Values().Get(QStringLiteral("Acc")).Tagged.To.Name, QStringLiteral("미지급금"));
    // The lower bound still held the employee until now, so this shows that the account choice
    // really cleared it.
    EXPECT_TRUE(dialog.Values().Get(QStringLiteral("Ref")).Tagged.Open());
    EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("eRefFrom"))->text().isEmpty());
    EXPECT_TRUE(to->text().isEmpty());

    // A group name typed and the picker cancelled still bounds the range; other typing leaves the
    // bound, emptying the edit opens it.
    QLineEdit* accTo = dialog.findChild<QLineEdit*>(QStringLiteral("eAccTo"));
    // setText does not emit textEdited, unlike the simulated keys further down, so the typed name
    // must be picked up when the find button is pressed.
    accTo->setText(QStringLiteral("대여금"));
    onModal<TfrmSelectRows>([](TfrmSelectRows* picker) { picker->reject(); });
    dialog.findChild<QToolButton*>(QStringLiteral("btnFindAccTo"))->click();
    EXPECT_EQ(dialog.Values().Get(QStringLiteral("Acc")).Tagged.To.Name, QStringLiteral("대여금"));
    // A bound given by name alone still needs an id other than 0, or it would count as open.
    EXPECT_GT(dialog.Values().Get(QStringLiteral("Acc")).Tagged.To.PKId, 0);
    accTo->setFocus();
    accTo->end(false);
    // The edit now reads "대여" while the bound keeps "대여금". This differs from the related item's
    // edit, where the same key opens the bound.
    QTest::keyClick(accTo, Qt::Key_Backspace);
    EXPECT_EQ(dialog.Values().Get(QStringLiteral("Acc")).Tagged.To.Name, QStringLiteral("대여금"));
    accTo->selectAll();
    QTest::keyClick(accTo, Qt::Key_Backspace);
    EXPECT_EQ(dialog.Values().Get(QStringLiteral("Acc")).Tagged.To.PKId, 0);
    EXPECT_EQ(dialog.Values().Get(QStringLiteral("Acc")).Tagged.From.Name, QStringLiteral("미지급금"));

    // Typed and never chosen, a related item's code is its bound once 확인 is pressed; one nobody
    // has is refused naming its box, which keeps the focus; emptied, it is open.
    RecordingNotifier notes;
    QLineEdit* from = dialog.findChild<QLineEdit*>(QStringLiteral("eRefFrom"));
    // Both related bounds are open at this point, so the lower one can only come from the typed
    // code. It is typed in lower case and must still find "E01".
    from->setFocus();
    QTest::keyClicks(from, QStringLiteral("e01"));
    to->setFocus();
    QTest::keyClicks(to, QStringLiteral("X9"));
    dialog.btnOk->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].text, kNoTypedRowMessage.arg(QStringLiteral("관련항목(까지)"), QStringLiteral("X9"),
                                                            QStringLiteral("F12나 찾기 단추로 관련항목(까지)을(를)")));
    EXPECT_EQ(dialog.focusWidget(), to);
    // The lower box was resolved and shows the employee's name although the same press was refused
    // because of the upper one.
    EXPECT_EQ(from->text(), QStringLiteral("김영업"));
    to->selectAll();
    QTest::keyClick(to, Qt::Key_Delete);
    dialog.btnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Read after the dialog was accepted: the resolved lower bound survived the refused press, and
    // the emptied upper box counts as open, not as an unknown code.
    const TBoundRange<TTaggedBound> typed = dialog.Values().Get(QStringLiteral("Ref")).Tagged;
    EXPECT_EQ(typed.From.PKId, employee);
    EXPECT_EQ(typed.From.Type, 2);
    EXPECT_EQ(typed.To.PKId, 0);
}

TEST_F(ReceivePayEtcTest, TargetsOpenTheReports)
{
    // The targets must be registered before DispatchTarget can find them.
    RegisterBookReports();
    for (const char* name : {"frmReceivePayEtc", "frmReceivePayEtcSummary"}) {
        const int target = QLatin1String(name) == QLatin1String("frmReceivePayEtc") ? kReceivePayEtcRight
                                                                                     : kReceivePayEtcSummaryRight;
        ASSERT_TRUE(DispatchTarget(target));
        QWidget* window = nullptr;
        // DispatchTarget returns no window, so it is looked up by object name among the top-level
        // widgets. Closing it afterwards keeps the first report's window from staying open during
        // the second round.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name))
                window = w;
        ASSERT_NE(window, nullptr) << name;
        window->close();
    }
}

} // namespace
