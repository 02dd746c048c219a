/*
 * Exercises the path from a report description to its rows, header lines, dialog controls and grid
 * columns, using a made-up report over three partners. Conditions flow from the defaults or a
 * single record, through the dialog, into the statement's bound values and the header text. The
 * dialog tests replace the shared partner picker, which the fixture resets after each test. The
 * last part needs no database and checks only which columns the grid takes, in what order, and
 * which mistakes are refused.
 */
#include "reports/common/ReportDescription.h"
#include "reports/common/ReportQuery.h"
#include "reports/common/ReportWindow.h"

#include "TestSupport.h"
#include "data/Dbacc.h"
#include "data/Errors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Takes UTF-8 literals so the field lists stay short. The check box passes no strip text, and the
// expected headers have no line for it.
ConditionField field(ConditionKind kind, const char* name, const char* caption, const char* strip = "")
{
    return MakeCondition(kind, QString::fromUtf8(name), QString::fromUtf8(caption), QString::fromUtf8(strip));
}

// A report over the partners with a period, a partner range, a check box and a choice; its
// statement binds every value.
TReportDescription partnerReport()
{
    // The amount is the choice index times 100, so the figures reveal which choice reached the
    // query: 0, 100 or 200 for each partner.
    TReportDescription d;
    d.RightId = 20201;
    d.Title = QStringLiteral("거래처보고서");
    d.Columns = {{QStringLiteral("alias"), ColumnType::Text},
                 {QStringLiteral("shortname"), ColumnType::Text},
                 {QStringLiteral("amount"), ColumnType::Money, NumberFormat::Whole}};
    const ConditionField period = field(ConditionKind::Period, "Date", "검색기간", "기간:");
    ConditionField partners = field(ConditionKind::Partners, "Customer", "검색업체", "업체:");
    partners.AllText = QStringLiteral("(모든 업체)");
    const ConditionField zero = field(ConditionKind::Check, "Zero", "잔액 없는 업체 표시");
    ConditionField kind = field(ConditionKind::Choice, "Kind", "거래구분", "구분:");
    kind.Choices = {QStringLiteral("전체"), QStringLiteral("매출"), QStringLiteral("매입")};
    d.Conditions = {period, partners, zero, kind};
    d.Statement = [](const ReportConditions& c) {
        const TBoundRange<TBusiPartRecord>& range = c.Get(QStringLiteral("Customer")).Partners;
        TSQLStatement sql("select alias, shortname, :kind: * 100 as amount from busipart where (1=1)");
        sql.SetInt64("kind", c.Get(QStringLiteral("Kind")).Choice);
        // Bounds the partners by code, with the id telling whether an end is set; an id of 0
        // leaves that end open.
        AddCodeRange(sql, QStringLiteral("alias"), QStringLiteral("bp"), range.From.PKId, range.From.Alias,
                     range.To.PKId, range.To.Alias);
        // Partner 3 plays the one without figures and drops out unless the box is checked.
        if (!c.Get(QStringLiteral("Zero")).Checked)
            sql.Add("and pkid <> 3");
        return sql.Add("order by alias");
    };
    // Total rows put their caption in this column, which is why the expected totals have an empty
    // alias.
    d.LabelField = QStringLiteral("shortname");
    d.SumFields = {QStringLiteral("amount")};
    d.Switches = {GrandTotalSwitch()};
    // RecordConditions puts the given record at both ends of this condition and then applies
    // RecordDefaults, which moves the start of the period to 2026-01-01.
    d.RecordCondition = QStringLiteral("Customer");
    d.RecordDefaults = [](ReportConditions& c) { c[QStringLiteral("Date")].From = QDate(2026, 1, 1); };
    return d;
}

class ReportDescriptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The doubled quote stores the code B'2, so a range ending at this partner also tests that
        // codes are bound.
        for (const char* s : {"insert into busipart (pkid, alias, shortname) values (1, 'A1', '가나상사')",
                              "insert into busipart (pkid, alias, shortname) values (2, 'B''2', '다라상사')",
                              "insert into busipart (pkid, alias, shortname) values (3, 'C3', '마바상사')"})
            ExecSQL(TSQLStatement(s));
    }
    // The pickers are shared by the whole program, and one test's picker refers to its own local
    // list; left in place, it would outlive that list.
    void TearDown() override { ConditionPickers().Partner = nullptr; }
    TestDatabase db;
};

} // namespace

TEST_F(ReportDescriptionTest, ConditionsBindTheStatementAndNameTheStrip)
{
    const TReportDescription d = partnerReport();
    const QStringList fields = {"alias", "shortname", "amount"};
    ReportConditions all = DefaultConditions(d);
    all[QStringLiteral("Kind")].Choice = 1;
    ReportConditions one = RecordConditions(d, 2);
    // Checked on purpose: partner 3 is then no longer dropped by the check box, so its absence
    // from the result is the work of the range alone.
    one[QStringLiteral("Zero")].Checked = true;
    ReportConditions upper = DefaultConditions(d);
    // Only the id is set by hand; ReadBoundRow fills in the code and name the statement and header
    // need, so the id has to come first.
    upper[QStringLiteral("Customer")].Partners.To.PKId = 2;
    ReadBoundRow(upper[QStringLiteral("Customer")].Partners.To);
    upper[QStringLiteral("Zero")].Checked = true;
    struct Case
    {
        const char* name;
        ReportConditions conditions;
        std::vector<QStringList> rows;
        QStringList header;
    };
    // The default period is today at both ends, so the expected headers are built from the current
    // date.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const Case cases[] = {
        {"every partner but the one without figures",
         all,
         {{"A1", "가나상사", "100"}, {"B'2", "다라상사", "100"}, {"", "(누계)", "200"}},
         {QStringLiteral("기간: %1  부터  %1  까지").arg(today), "업체: (모든 업체)", "구분: 매출"}},
        {"opened for one partner",
         one,
         {{"B'2", "다라상사", "0"}, {"", "(누계)", "0"}},
         {QStringLiteral("기간: 2026-01-01  부터  %1  까지").arg(today), "업체: 다라상사  부터  다라상사  까지",
          "구분: 전체"}},
        {"an upper bound only",
         upper,
         {{"A1", "가나상사", "0"}, {"B'2", "다라상사", "0"}, {"", "(누계)", "0"}},
         {QStringLiteral("기간: %1  부터  %1  까지").arg(today), "업체:   부터  다라상사  까지", "구분: 전체"}},
    };
    for (const Case& c : cases) {
        // In the first case partner 3 is dropped and the choice is 1, giving 100 + 100 = 200. In
        // the other two the choice stays 0, so every amount and the total are 0. With only an
        // upper bound, the header leaves the lower name blank but keeps the words around it.
        EXPECT_EQ(BuildTexts(BuildReportRows(d, c.conditions), fields), c.rows) << c.name;
        EXPECT_EQ(ConditionHeaderLines(d, c.conditions), c.header) << c.name;
    }
    // A row that does not exist leaves the range open.
    EXPECT_TRUE(RecordConditions(d, 99).Get(QStringLiteral("Customer")).Partners.Open());
}

TEST_F(ReportDescriptionTest, OneDialogBuilderMakesEveryFieldsControls)
{
    const TReportDescription d = partnerReport();
    QStringList findTexts;
    ConditionPickers().Partner = [&](const QString&, const QString& find, TBusiPartRecord& row) {
        findTexts << find;
        // The first pick answers with partner 1 and later ones with partner 2, so the two ends can
        // be told apart.
        row.PKId = findTexts.size() == 1 ? 1 : 2;
        return ReadBoundRow(row);
    };
    ReportConditions start = DefaultConditions(d);
    start[QStringLiteral("Date")].From = QDate(2026, 3, 1);
    TReportConditionDialog dialog;
    dialog.BuildFields(d.Conditions, start);
    dialog.show();
    EXPECT_EQ(dialog.findChild<QDateEdit*>(QStringLiteral("eDateFrom"))->date(), QDate(2026, 3, 1));
    dialog.findChild<QDateEdit*>(QStringLiteral("eDateTo"))->setDate(QDate(2026, 3, 31));

    // F12 in a range edit runs the picker with its text; the lower bound sets the upper too.
    auto* from = dialog.findChild<QLineEdit*>(QStringLiteral("eCustomerFrom"));
    from->setText(QStringLiteral("가나"));
    QTest::keyClick(from, Qt::Key_F12);
    EXPECT_EQ(findTexts, QStringList{QStringLiteral("가나")});
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("eCustomerTo"))->text(), QStringLiteral("가나상사"));
    // The second pick changes the upper end alone, leaving the range at partners 1 to 2.
    dialog.findChild<QToolButton*>(QStringLiteral("btnFindCustomerTo"))->click();
    dialog.findChild<QCheckBox*>(QStringLiteral("chkZero"))->setChecked(true);
    dialog.findChild<QComboBox*>(QStringLiteral("cmbKind"))->setCurrentIndex(2);

    const ReportConditions& v = dialog.Values();
    EXPECT_EQ(v.Get(QStringLiteral("Date")).From, QDate(2026, 3, 1));
    EXPECT_EQ(v.Get(QStringLiteral("Date")).To, QDate(2026, 3, 31));
    EXPECT_EQ(v.Get(QStringLiteral("Customer")).Partners.From.PKId, 1);
    EXPECT_EQ(v.Get(QStringLiteral("Customer")).Partners.To.PKId, 2);
    EXPECT_TRUE(v.Get(QStringLiteral("Zero")).Checked);
    EXPECT_EQ(v.Get(QStringLiteral("Kind")).Choice, 2);
    // Choice 2 gives 200 for each partner and 400 in total. The box is checked, so partner 3 is
    // kept out by the upper bound.
    EXPECT_EQ(BuildTexts(BuildReportRows(d, v), {"alias", "amount"}),
              (std::vector<QStringList>{{"A1", "200"}, {"B'2", "200"}, {"", "400"}}));
    // The values the dialog started from are untouched until the caller takes them.
    EXPECT_EQ(start.Get(QStringLiteral("Kind")).Choice, 0);
}

// A field's picker sees the other fields, and its Changed hook rewrites them: a choice drops the
// partner range, a text field with a picker narrows by the choice; the rewritten values show at
// once while the text being typed stays as typed.
TEST_F(ReportDescriptionTest, FieldsSeeAndRewriteEachOther)
{
    TReportDescription d = partnerReport();
    const QString kind = QStringLiteral("Kind"), customer = QStringLiteral("Customer"), memo = QStringLiteral("Memo");
    // This reference points into the Conditions vector, and the push_back below may move its
    // elements, so it must not be used after that.
    ConditionField& choice = d.Conditions[3];
    choice.Changed = [&](ReportConditions& c) {
        c[customer].Partners = {};
        c[memo].Text.clear();
    };
    ConditionField text = field(ConditionKind::Text, "Memo", "메모");
    int kindSeen = -1;
    // Records the choice as the picker sees it and appends a mark, which shows that the picker's
    // result, not the typed text, ends up in the field.
    text.Pick = [&](const QString& find, TConditionValue& value, bool, const ReportConditions& c) {
        kindSeen = c.Get(kind).Choice;
        value.Text = find + QStringLiteral("!");
        return true;
    };
    // Drops the upper end only, so a surviving lower end proves that the hook rewrote just what it
    // names.
    text.Changed = [&](ReportConditions& c) { c[customer].Partners.To = {}; };
    d.Conditions.push_back(text);
    ConditionPickers().Partner = [](const QString&, const QString&, TBusiPartRecord& row) {
        row.PKId = 2;
        return ReadBoundRow(row);
    };

    TReportConditionDialog dialog;
    dialog.BuildFields(d.Conditions, DefaultConditions(d));
    dialog.show();
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("cmbKind"));
    auto* memoEdit = dialog.findChild<QLineEdit*>(QStringLiteral("eMemo"));
    auto* from = dialog.findChild<QLineEdit*>(QStringLiteral("eCustomerFrom"));
    auto* to = dialog.findChild<QLineEdit*>(QStringLiteral("eCustomerTo"));
    // The choice comes first because its hook empties the partner range; made after the pick, it
    // would undo it.
    combo->setCurrentIndex(1);
    dialog.findChild<QToolButton*>(QStringLiteral("btnFindCustomerFrom"))->click();
    ASSERT_EQ(to->text(), QStringLiteral("다라상사"));

    memoEdit->setText(QStringLiteral("ab"));
    dialog.findChild<QToolButton*>(QStringLiteral("btnFindMemo"))->click();
    // The memo's picker saw the choice made in the combo box, so it gets the dialog's current
    // values and not those it started from.
    EXPECT_EQ(kindSeen, 1);
    EXPECT_EQ(memoEdit->text(), QStringLiteral("ab!"));
    EXPECT_EQ(dialog.Values().Get(memo).Text, QStringLiteral("ab!"));
    EXPECT_EQ(from->text(), QStringLiteral("다라상사"));
    // The memo's hook ran after the pick and cleared the upper edit on screen as well as its
    // value.
    EXPECT_TRUE(to->text().isEmpty());
    EXPECT_EQ(dialog.Values().Get(customer).Partners.To.PKId, 0);

    memoEdit->setFocus();
    // Each keystroke runs the hook and refreshes the other controls; the edit being typed in must
    // not be rewritten meanwhile.
    QTest::keyClick(memoEdit, Qt::Key_C);
    EXPECT_EQ(memoEdit->text(), QStringLiteral("ab!c"));

    // The choice's hook clears the range and the memo, while the choice itself keeps its new value
    // 2.
    combo->setCurrentIndex(2);
    EXPECT_TRUE(from->text().isEmpty());
    EXPECT_TRUE(memoEdit->text().isEmpty());
    EXPECT_TRUE(dialog.Values().Get(customer).Partners.Open());
    EXPECT_EQ(dialog.Values().Get(kind).Choice, 2);
}

namespace {

// Packs field, caption, width and visibility into one string per column, so a single comparison
// covers both content and order.
QStringList gridFields(const TReportDescription& d)
{
    QStringList fields;
    for (const ReportColumn* c : GridColumns(d))
        fields << c->Field + QLatin1Char('/') + c->Caption + QLatin1Char('/') + QString::number(c->Width) +
                      (c->Visible ? QString() : QStringLiteral("/hidden"));
    return fields;
}

} // namespace

// Each column is declared once: the grid takes the titled ones, in their order or in GridOrder,
// and a field named for the grid that the columns lack fails when the report is described.
TEST(GridColumnsTest, TheGridComesFromTheColumnsAndATypoRaises)
{
    TReportDescription d;
    d.Title = QStringLiteral("시험");
    // Itemid has no title and therefore stays out of the grid. A title without a width gets 64;
    // the 10 given to TextColumn is not the grid width.
    d.Columns = {TextColumn("TransactDate", 10).Shown("날짜"), IntegerColumn("TransactId").Hidden("전표번호"),
                 IntegerColumn("itemid"), MoneyColumn("Amount").Shown("금액", 96)};
    EXPECT_EQ(gridFields(d), (QStringList{"TransactDate/날짜/64", "TransactId/전표번호/64/hidden", "Amount/금액/96"}));

    // Rules that write by position keep their order; the grid has its own.
    d.GridOrder = {"transactdate", "Amount", "TransactId"};
    EXPECT_EQ(gridFields(d), (QStringList{"TransactDate/날짜/64", "Amount/금액/96", "TransactId/전표번호/64/hidden"}));

    for (const QStringList& order : {QStringList{"TransactDate", "Amount"},                     // one left out
                                     QStringList{"TransactDate", "Amount", "TransactId", "Ammount"}, // a typo
                                     QStringList{"TransactDate", "Amount", "TransactId", "itemid"}}) { // untitled
        // The order must name each titled column and nothing else. Hidden columns count as titled,
        // so leaving out TransactId is refused too.
        d.GridOrder = order;
        EXPECT_THROW(GridColumns(d), AppError) << order.join(u',').toStdString();
    }

    // Titles given apart (a list shared by two reports) keep the spelling the stored layouts know.
    TReportDescription shared;
    shared.Columns = {TextColumn("transactdate"), IntegerColumn("itemid"), MoneyColumn("amount")};
    // The list gives the order and the spelling, so Amount comes first although the columns start
    // with the date. The last two values of the second entry are its width and visibility.
    PlaceInGrid(shared, {{"Amount", "금액"}, {"TransactDate", "일자", 72, false}});
    EXPECT_EQ(gridFields(shared), (QStringList{"Amount/금액/64", "TransactDate/일자/72/hidden"}));
    // Here the mistake is raised by PlaceInGrid itself, before GridColumns is asked for anything.
    EXPECT_THROW(PlaceInGrid(shared, {{"Amout", "금액"}}), AppError);
}
