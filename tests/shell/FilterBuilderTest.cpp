/*
 * Tests the list filter from the dialog that builds it to the rows it lets through. A TFilterTable
 * goes into the modal dialog, a TListFilter comes out, and its conditions are then used in three
 * forms: Text for reading, SqlCondition for a query and Matches for rows in memory. The dialog
 * tests fill the real widgets, found by object names that contain the row number. The database
 * tests run SqlCondition and Matches over the same five rows and require the same answer from
 * both.
 */
#include "ShellFixture.h"

#include "data/Errors.h"
#include "shell/FilterBuilder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The partner list's fields: the key first, a hidden one between visible ones.
TFilterTable partnerTable()
{
    // The false at the end keeps a field out of the choices of row 1; fields without it use the
    // defaults for type and visibility. The empty braces after the fields are the current filter,
    // which a test fills when it needs one.
    return {{{QStringLiteral("PKId"), QStringLiteral("번호"), TFilterFieldType::Integer, false},
             {QStringLiteral("Alias"), QStringLiteral("코드")},
             {QStringLiteral("LegalName"), QStringLiteral("법인명"), TFilterFieldType::Text, false},
             {QStringLiteral("ShortName"), QStringLiteral("상호")},
             {QStringLiteral("CreditLimit"), QStringLiteral("한도액"), TFilterFieldType::Float}},
            {}};
}

// Finds a widget by type and object name, and reports a missing one by that name so a failure
// shows which row or box was not there.
template <typename T>
T* child(QWidget* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// Runs the dialog, letting act fill it.
TListFilter runDialog(const TFilterTable& table, const std::function<void(TfrmFilterString*)>& act)
{
    // The timer has to be set before the dialog opens, because BuildFilterString does not return
    // while the dialog is up. The shot then fires inside the dialog's own event loop. The captured
    // references stay valid because this function waits for the dialog.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfrmFilterString*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        act(d);
    });
    // Returns only once the dialog is closed, so every act has to end with a click on OK or
    // Cancel.
    return BuildFilterString(table);
}

// Fills row n, counted from 1; the row must exist already. Row 2, for example, has eFieldName2,
// eOp21 for the operator, eValue2 and eOp22 for the connector. The connector is set last, since
// choosing one on the last row makes the dialog add the next row.
void setRow(TfrmFilterString* d, int n, const QString& field, const QString& op, const QString& value,
            const QString& connector = QString())
{
    const QString num = QString::number(n);
    auto* f = child<QComboBox>(d, QStringLiteral("eFieldName") + num);
    f->setCurrentIndex(f->findText(field));
    auto* o = child<QComboBox>(d, QStringLiteral("eOp%1").arg(n) + QStringLiteral("1"));
    o->setCurrentIndex(o->findText(op));
    child<QLineEdit>(d, QStringLiteral("eValue") + num)->setText(value);
    auto* c = child<QComboBox>(d, QStringLiteral("eOp%1").arg(n) + QStringLiteral("2"));
    c->setCurrentIndex(c->findText(connector));
}

} // namespace

TEST(FilterDialog, RowsGrowWithAConnectorOnTheLastRowAndShrinkWhenItIsCleared)
{
    const TFilterTable table = partnerTable();
    TfrmFilterString d(table);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("조건입력"));
    EXPECT_EQ(d.RowCount(), 1);
    // 24 pixels for each row on top of a fixed 96: 120 for one row, 144 for two.
    EXPECT_EQ(d.height(), 1 * 24 + 96);
    auto* field1 = child<QComboBox>(&d, QStringLiteral("eFieldName1"));
    auto* op1 = child<QComboBox>(&d, QStringLiteral("eOp11"));
    auto* conn1 = child<QComboBox>(&d, QStringLiteral("eOp12"));
    // Row 1: visible fields after the key; all six operators.
    QStringList fields;
    // Of the five fields only three are left here: the key and the hidden legal name are both
    // missing.
    for (int i = 0; i < field1->count(); ++i)
        fields << field1->itemText(i);
    EXPECT_EQ(fields, (QStringList{QStringLiteral("코드"), QStringLiteral("상호"), QStringLiteral("한도액")}));
    EXPECT_EQ(op1->count(), 6);

    conn1->setCurrentIndex(conn1->findText(QStringLiteral("그리고")));
    ASSERT_EQ(d.RowCount(), 2);
    EXPECT_EQ(d.height(), 2 * 24 + 96);
    auto* field2 = child<QComboBox>(&d, QStringLiteral("eFieldName2"));
    auto* op2 = child<QComboBox>(&d, QStringLiteral("eOp21"));
    // Row n lies at n * 24 + 4, so row 2 is at 52.
    EXPECT_EQ(field2->y(), 2 * 24 + 4);
    EXPECT_EQ(field2->x(), field1->x());
    EXPECT_EQ(field2->count(), 4); // the hidden field too
    // Row 2 offers fewer operators than row 1, where "<>" can be chosen.
    EXPECT_EQ(op2->findText(QStringLiteral("<>")), -1);

    // Another connector on row 1 (not the last) adds nothing; one on row 2 adds row 3.
    conn1->setCurrentIndex(conn1->findText(QStringLiteral("또는")));
    EXPECT_EQ(d.RowCount(), 2);
    auto* conn2 = child<QComboBox>(&d, QStringLiteral("eOp22"));
    conn2->setCurrentIndex(conn2->findText(QStringLiteral("또는")));
    EXPECT_EQ(d.RowCount(), 3);

    // Index 0 is the blank connector. Clearing it on row 1 removes every row below at once, so the
    // count falls from 3 to 1 and not to 2.
    conn1->setCurrentIndex(0);
    EXPECT_EQ(d.RowCount(), 1);
    EXPECT_EQ(d.height(), 1 * 24 + 96);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("조건입력"));
}

TEST(FilterDialog, BuildsTheConditionsTheUserChose)
{
    TFilterTable table = partnerTable();
    struct Case
    {
        const char* name;
        std::function<void(TfrmFilterString*)> act;
        QString text;
    };
    // In the text form, text values are quoted and numbers are not, the connector stands between
    // the brackets of two rows, and the whole ends with a space.
    const Case cases[] = {
        {"one row", [](TfrmFilterString* d) {
             setRow(d, 1, QStringLiteral("코드"), QStringLiteral("="), QStringLiteral("A1"));
             d->btnOk->click();
         },
         QStringLiteral("(Alias = 'A1') ")},
        {"empty value is Null", [](TfrmFilterString* d) {
             // An empty value is written as the word Null without quotes; the database tests show
             // that it takes in blank and null alike.
             setRow(d, 1, QStringLiteral("코드"), QStringLiteral("="), QString());
             d->btnOk->click();
         },
         QStringLiteral("(Alias = Null) ")},
        {"apostrophe unchanged, number as typed", [](TfrmFilterString* d) {
             // The connector given here creates row 2, so these two calls cannot change places.
             setRow(d, 1, QStringLiteral("상호"), QStringLiteral("<>"), QStringLiteral("O'Neil"), QStringLiteral("또는"));
             setRow(d, 2, QStringLiteral("한도액"), QStringLiteral(">="), QStringLiteral("5000"));
             d->btnOk->click();
         },
         QStringLiteral("(ShortName <> 'O'Neil') OR (CreditLimit >= 5000) ")},
        // The hidden field sits between 코드 and 상호: row 1 still takes the field it shows.
        {"hidden neighbour", [](TfrmFilterString* d) {
             setRow(d, 1, QStringLiteral("상호"), QStringLiteral("="), QStringLiteral("가"));
             d->btnOk->click();
         },
         QStringLiteral("(ShortName = '가') ")},
        {"cancel", [](TfrmFilterString* d) {
             // Fills the row and ticks the box before cancelling, so the empty result shows that
             // both inputs were dropped.
             setRow(d, 1, QStringLiteral("코드"), QStringLiteral("="), QStringLiteral("A1"));
             d->eSubFilter->setChecked(true);
             d->btnCancel->click();
         },
         QString()},
    };
    // A filter is already in force during all cases. As the box is not ticked on OK, its value Z
    // must not turn up in the new text.
    table.current.conditions = {{QStringLiteral("Alias"), TFilterFieldType::Text, QStringLiteral("="), QStringLiteral("Z"), {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TListFilter f = runDialog(table, c.act);
        EXPECT_EQ(f.Text(), c.text);
        EXPECT_FALSE(f.within); // not ticked (or cancelled)
    }
}

TEST(FilterDialog, SearchWithinNarrowsTheCurrentFilter)
{
    TFilterTable table = partnerTable();
    table.current.conditions = {{QStringLiteral("Alias"), TFilterFieldType::Text, QStringLiteral("="), QStringLiteral("A1"), {}}};
    const TListFilter f = runDialog(table, [](TfrmFilterString* d) {
        // Ticking the box keeps the current filter and makes the new rows narrow it, instead of
        // replacing it.
        d->eSubFilter->setChecked(true);
        setRow(d, 1, QStringLiteral("상호"), QStringLiteral(">="), QStringLiteral("가"));
        d->btnOk->click();
    });
    // The kept filter's text, with its own closing space, is set in one more pair of brackets;
    // that is where the space before the second bracket comes from.
    EXPECT_EQ(f.Text(), QStringLiteral("((Alias = 'A1') ) AND (ShortName >= '가') "));
}

class FilterOnDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The values cover the cases under test: two aliases with A and one with B, a name with an
        // apostrophe, and an alias that is empty.
        for (const auto& [alias, name, limit] : {std::tuple{"A1", "가나상사", 1000}, std::tuple{"A2", "O'Neil", 5000},
                                                  std::tuple{"B1", "다라상회", 9000}, std::tuple{"", "코드없음", 0}}) {
            ExecSQL(TSQLStatement("insert into busipart (alias, shortname, creditlimit) values (:a:, :n:, :l:)")
                        .SetString("a", QString::fromUtf8(alias))
                        .SetString("n", QString::fromUtf8(name))
                        .SetInt64("l", limit));
        }
        // An alias of NULL beside the empty one above, since SQL treats the two differently. The
        // credit limit is left out as well.
        ExecSQL(TSQLStatement("insert into busipart (alias, shortname) values (NULL, '널코드')"));
    }

    // Names the query gives, and checks the in-memory test agrees row by row.
    QStringList select(const TListFilter& f)
    {
        TSQLStatement sql("select shortname, alias, creditlimit from busipart");
        // The statement is passed in because the condition's values are bound to it. The returned
        // text therefore belongs to this statement only, and it is added to it just below.
        const QString where = f.SqlCondition(sql, partnerTable().fields);
        if (!where.isEmpty())
            sql.Add(QStringLiteral("where ") + where);
        // Both queries sort by the key, so the two name lists can be compared position by
        // position.
        sql.Add("order by pkid");
        QStringList names;
        for (DataSet ds = OpenDataSet(sql); !ds.Eof(); ds.Next())
            names << ds.AsString(0);

        QStringList inMemory;
        // Second way to the same answer: read every row without a condition and let Matches
        // decide, handing it each field by name.
        for (DataSet ds = OpenDataSet(TSQLStatement("select shortname, alias, creditlimit from busipart order by pkid"));
             !ds.Eof(); ds.Next()) {
            if (f.Matches([&](const QString& field) { return ds.AsVariant(field); }))
                inMemory << ds.AsString(0);
        }
        // Makes each caller test both forms at once; a rule changed only in SqlCondition or only
        // in Matches shows up here.
        EXPECT_EQ(inMemory, names);
        return names;
    }

    // Field, operator and connector are plain ASCII literals, but the value is a QString because
    // it may be Korean. The connector joins a condition to the one after it, so the last condition
    // leaves it empty.
    static TFilterCondition cond(const char* field, TFilterFieldType type, const char* op, const QString& value,
                                 const char* connector = "")
    {
        return {QString::fromLatin1(field), type, QString::fromLatin1(op), value, QString::fromLatin1(connector)};
    }

    TestDatabase db;
};

TEST_F(FilterOnDatabase, ValuesAreBoundAndAndBindsBeforeOr)
{
    const auto T = TFilterFieldType::Text;
    const auto F = TFilterFieldType::Float;
    struct Case
    {
        const char* name;
        std::vector<TFilterCondition> conditions;
        QStringList expected;
    };
    // "5,000" is read as 5000 with its thousands comma, which keeps the limits 5000 and 9000. An
    // empty value with "=" finds the blank and the null alias, and "<>" finds the other three, so
    // the two split the five rows. Text with quotes in it is compared as a whole and finds
    // nothing.
    const Case cases[] = {
        {"text, case ignored", {cond("Alias", T, "=", QStringLiteral("a1"))}, {QStringLiteral("가나상사")}},
        {"apostrophe is a value", {cond("ShortName", T, "=", QStringLiteral("O'Neil"))}, {QStringLiteral("O'Neil")}},
        {"injection stays a value", {cond("ShortName", T, "=", QStringLiteral("x' or '1'='1"))}, {}},
        {"number", {cond("CreditLimit", F, ">=", QStringLiteral("5,000"))}, {QStringLiteral("O'Neil"), QStringLiteral("다라상회")}},
        {"empty means blank or null", {cond("Alias", T, "=", QString())}, {QStringLiteral("코드없음"), QStringLiteral("널코드")}},
        {"not empty", {cond("Alias", T, "<>", QString())},
         {QStringLiteral("가나상사"), QStringLiteral("O'Neil"), QStringLiteral("다라상회")}},
        {"and before or",
         {cond("Alias", T, "=", QStringLiteral("B1"), "OR"), cond("Alias", T, ">=", QStringLiteral("A"), "AND"),
          cond("CreditLimit", F, "<", QStringLiteral("2000"))},
         {QStringLiteral("가나상사"), QStringLiteral("다라상회")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TListFilter f;
        f.conditions = c.conditions;
        // In the last case B1 passes by its first condition, and A1 by the other two with its
        // limit of 1000; A2 fails at 5000. If OR were bound first, the limit below 2000 would
        // apply to all and B1 with 9000 would be lost.
        EXPECT_EQ(select(f), c.expected);
    }
}

TEST_F(FilterOnDatabase, SearchWithinKeepsAnOrOfTheNewRowsInside)
{
    const auto T = TFilterFieldType::Text;
    // Held by a shared pointer because a filter refers to the one it searches within.
    auto outer = std::make_shared<TListFilter>();
    outer->conditions = {cond("Alias", T, ">=", QStringLiteral("B"))};
    TListFilter f;
    f.within = outer;
    f.conditions = {cond("ShortName", T, "=", QStringLiteral("가나상사"), "OR"),
                    cond("ShortName", T, "=", QStringLiteral("다라상회"))};
    // 가나상사 fits the new rows, but its alias A1 fails the outer condition; only the row with alias
    // B1 passes both.
    EXPECT_EQ(select(f), QStringList{QStringLiteral("다라상회")});
    // Two new rows joined by OR get a pair of brackets of their own, so that the AND before them
    // applies to the whole group.
    EXPECT_EQ(f.Text(), QStringLiteral("((Alias >= 'B') ) AND ((ShortName = '가나상사') OR (ShortName = '다라상회') ) "));
}

TEST_F(FilterOnDatabase, RefusesFieldsOperatorsAndNumbersItDoesNotKnow)
{
    const auto T = TFilterFieldType::Text;
    const auto F = TFilterFieldType::Float;
    // A field name and an operator become part of the SQL text and cannot be bound like values, so
    // unknown ones are refused. The last five values are spellings that number parsers commonly
    // accept as not-a-number or infinity, tried with different case and sign.
    const std::vector<TFilterCondition> bad[] = {
        {cond("ShortName; drop table busipart", T, "=", QStringLiteral("x"))},
        {cond("PartnerRoll", T, "=", QStringLiteral("매출처"))}, // not a column of the list
        {cond("ShortName", T, "like", QStringLiteral("%"))},
        {cond("CreditLimit", F, "=", QStringLiteral("많이"))},
        {cond("CreditLimit", F, "=", QStringLiteral("nan"))},
        {cond("CreditLimit", F, "=", QStringLiteral("NaN"))},
        {cond("CreditLimit", F, "<", QStringLiteral("inf"))},
        {cond("CreditLimit", F, ">", QStringLiteral("-Infinity"))},
        {cond("CreditLimit", F, "<>", QStringLiteral("+INF"))},
    };
    for (const auto& conditions : bad) {
        TListFilter f;
        f.conditions = conditions;
        TSQLStatement sql("select count(*) from busipart");
        // The refusal comes while the condition is being built; the statement itself is never run.
        EXPECT_THROW(f.SqlCondition(sql, partnerTable().fields), AppError) << conditions[0].field.toStdString();
        if (conditions[0].type == F) { // the list's own test in memory refuses it the same way
            // The field delivers an ordinary number, so the exception can only be about the value
            // in the condition.
            EXPECT_THROW(f.Matches([](const QString&) { return QVariant(1000.0); }), AppError)
                << conditions[0].value.toStdString();
        }
    }
    // The table is still there with all the fixture's rows.
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from busipart")), 5);
}
