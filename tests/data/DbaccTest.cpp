/*
 * Exercises the SQL layer end to end: text with :name: placeholders is built in a TSQLStatement,
 * run by the Exec, Query and OpenDataSet functions, and read back as single values or through a
 * DataSet cursor. Tests that need data open a TestDatabase first, and the free functions then use
 * its connection without being handed it. Where a failure may be shown instead of thrown, a
 * RecordingNotifier has to be alive before the failing call so that it can collect the notice. The
 * main distinction under test is how a failure surfaces: as a DbError, as a notice, or as the
 * caller's default value.
 */
#include "TestSupport.h"

#include "data/DAL.h"
#include "data/Errors.h"

#include <gtest/gtest.h>

namespace {

// Reads the name back through a bound key, so a comparison with the inserted value covers both
// directions of the text conversion.
QString partnerName(int64_t id)
{
    return QueryString(TSQLStatement("select shortname from busipart where pkid=:id:").SetInt64(":id:", id));
}

// Returns the key that ExecInsert reports for the new row. The remark is stored in legalname,
// which lets a test mark its rows and count them later.
int64_t insertPartner(const QString& name, const QString& remark = QString())
{
    return ExecInsert(TSQLStatement()
                          .Add("insert into busipart (shortname, legalname)")
                          .Add("values (:name:, :legal:)")
                          .SetString(":name:", name)
                          .SetString(":legal:", remark));
}

} // namespace

// Quotes, a percent sign, Korean text and placeholder look-alikes must survive the round trip
// unchanged. Spliced into the SQL text, O'Neil would end its literal early, and "holds :legal:
// inside" would become a target for the :legal: setter, which runs after the :name: setter.
TEST(SQLStatement, ValuesAreBoundNeverSpliced)
{
    TestDatabase place;
    const QStringList values = {QStringLiteral("O'Neil"), QStringLiteral("it's"), QStringLiteral("100% 할인"),
                                QStringLiteral("'; drop table busipart; --"), QStringLiteral("한글 상호 (주)"),
                                QStringLiteral("holds :legal: inside")};
    for (const QString& v : values) {
        const int64_t id = insertPartner(v, QStringLiteral("x"));
        EXPECT_EQ(partnerName(id), v);
    }
    // The value holding another placeholder's text was not replaced by the later setter.
    EXPECT_EQ(QueryInteger("select count(*) from busipart where legalname='x'"), values.size());
}

TEST(SQLStatement, TextKeepsPlaceholdersAndLiteralsAreLeftAlone)
{
    TestDatabase place;
    TSQLStatement s;
    // Pieces passed to Add are joined with CR LF, so the exact text check below includes "\r\n".
    // The quoted ':notaname:' looks like a placeholder but is never set; it must come back as
    // plain data and not count as unset.
    s.Add("select ':notaname:' as a, :v: as b").Add("from [ver]").SetInt64(":v:", -1);
    EXPECT_EQ(s.GetText(), QStringLiteral("select ':notaname:' as a, :v: as b\r\nfrom [ver]"));
    DataSet ds = OpenDataSet(s);
    ASSERT_FALSE(ds.Eof());
    EXPECT_EQ(ds.AsString("a"), QStringLiteral(":notaname:"));
    // The column was declared as b and is asked for as B, because field lookup ignores case.
    EXPECT_EQ(ds.AsInt64("B"), -1);
}

TEST(SQLStatement, FieldsAreFoundByNameWithoutCase)
{
    TestDatabase place;
    DataSet ds = OpenDataSet(TSQLStatement("select 1 as 거래처명, 2 as Alias, 3 as \"Größe\", 4 as alias2"));
    struct Case
    {
        const char* name;
        int index;
    };
    // An index of -1 marks a name that must not be found: HasField is then false and FieldIndex
    // throws. "GRÖßE" needs case folding beyond ASCII, since Ö has to match ö. "alia" shows that a
    // prefix is no match, and "Alias2" must give 3 and not stop at Alias in 1.
    for (const Case& c : {Case{"거래처명", 0}, Case{"ALIAS", 1}, Case{"alias", 1}, Case{"größe", 2}, Case{"GRÖßE", 2},
                          Case{"Alias2", 3}, Case{"alia", -1}, Case{"", -1}}) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(ds.HasField(name), c.index >= 0) << c.name;
        if (c.index >= 0)
            EXPECT_EQ(ds.FieldIndex(name), c.index) << c.name;
        else
            EXPECT_THROW(ds.FieldIndex(name), DbError) << c.name;
    }
}

TEST(SQLStatement, AnUnsetPlaceholderIsAnErrorThatNamesIt)
{
    TestDatabase place;
    try {
        // Only :id: receives a value, given here by its name without colons. The :code: left over
        // must stop the statement, and the message has to name it so that the caller can find the
        // missing setter.
        OpenDataSet(TSQLStatement("select * from busipart where pkid=:id: and alias=:code:").SetInt64("id", 1));
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral(":code:"))) << qPrintable(e.message());
    }
}

TEST(Executors, ExecQueryShowsTheFailureOutsideATransactionAndRaisesInside)
{
    TestDatabase place;
    RecordingNotifier notifier;
    // With no transaction open, the failure does not reach the caller as an exception. It becomes
    // one notice that starts with the function's heading and ends with the failing SQL.
    ExecQuery("insert into nosuchtable values (1)");
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_TRUE(notifier.notices[0].text.startsWith(QStringLiteral("Error(Dbacc.ExecQuery):\n\n")));
    EXPECT_TRUE(notifier.notices[0].text.endsWith(QStringLiteral("insert into nosuchtable values (1)")));

    {
        // Inside a transaction ExecQuery has to throw, otherwise the caller would carry on and
        // could commit half of its work. The transaction is never committed, so leaving the scope
        // removes the row inserted first: the count is 0 and no second notice appears.
        Transaction tx(place.db());
        insertPartner(QStringLiteral("먼저 쓴 행"));
        EXPECT_THROW(ExecQuery("insert into nosuchtable values (1)"), DbError);
    } // rolled back
    EXPECT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(QueryInteger("select count(*) from busipart"), 0);
}

TEST(Executors, ValueReadersRaiseTheirMessagesAndDefaultsStaySilent)
{
    TestDatabase place;
    RecordingNotifier notifier;
    insertPartner(QStringLiteral("상호"));

    struct Case
    {
        const char* sql;
        QString integerError, numberError, stringError;
    };
    // Takes any callable, so one helper serves the three readers. It compares only the start of
    // the message, which leaves room for details after the fixed text.
    auto expectError = [](auto read, const QString& message) {
        try {
            read();
            ADD_FAILURE() << "no error for " << qPrintable(message);
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith(message)) << qPrintable(e.message());
        }
    };
    // Three ways for a read to fail: a query without rows, a value that is not a number, and a
    // statement that names an unknown column.
    const TSQLStatement noRow("select pkid from busipart where pkid=-5");
    const TSQLStatement text("select shortname from busipart");
    const TSQLStatement broken("select nosuchcolumn from busipart");
    for (const TSQLStatement* s : {&noRow, &text, &broken})
        expectError([&] { QueryInteger(*s); }, kReadIntegerError);
    for (const TSQLStatement* s : {&noRow, &text, &broken})
        expectError([&] { QueryCurrency(*s); }, kReadNumberError);
    // The text statement is left out here because a name is a valid result for a string read.
    for (const TSQLStatement* s : {&noRow, &broken})
        expectError([&] { QueryString(*s); }, kReadStringError);

    // The Def readers replace the failure with the caller's value, even when the SQL itself is
    // broken. Neither they nor the throwing readers may produce a notice, which the empty list
    // below confirms.
    EXPECT_EQ(QueryIntegerDef(broken, 7), 7);
    EXPECT_EQ(QueryCurrencyDef(noRow, Money::fromInt(3)), Money::fromInt(3));
    EXPECT_EQ(QueryStringDef(noRow, QStringLiteral("0.0.0.0")), QStringLiteral("0.0.0.0"));
    // A row holding NULL differs from a missing row: it reads as an empty string or zero and
    // raises nothing.
    EXPECT_EQ(QueryString("select null"), QString());
    EXPECT_EQ(QueryInteger("select sum(pkid) from busipart where pkid<0"), 0); // a NULL sum is 0
    EXPECT_TRUE(notifier.notices.empty());

    // The TdmDAL methods follow the same rules: a NULL sum gives zero money, and a failing
    // statement throws even though no transaction is open.
    TdmDAL dal;
    EXPECT_EQ(dal.ReadCurrency("select sum(totalcredit) from busipart where pkid<0"), Money());
    EXPECT_THROW(dal.ExecSQL(place.folder(), "update nosuchtable set a=1"), DbError);
}

TEST(Executors, NewKeyIsReadOnlyAfterASuccessfulInsert)
{
    TestDatabase place;
    RecordingNotifier notifier;
    const int64_t first = insertPartner(QStringLiteral("가"));
    EXPECT_EQ(QueryInteger("select @@identity"), first);
    // In an emptied table a plain SQLite rowid would start again at 1 and could repeat the first
    // key. Old references to a deleted partner would then point at a new one.
    ExecQuery("delete from busipart");
    const int64_t second = insertPartner(QStringLiteral("나"));
    EXPECT_GT(second, first); // a deleted key never comes back
    // This insert fails outside a transaction, so it ends as a notice and the test goes on. It
    // must also clear the remembered key, or the next read would return the value of second.
    ExecQuery("insert into busipart (nosuchcolumn) values (1)");
    EXPECT_THROW(QueryInteger("select @@identity"), DbError); // never the stale key of the last insert
}

TEST(Executors, AnInsertThatAddsNoRowHasNoKey)
{
    TestDatabase place;
    RecordingNotifier notifier;
    const int64_t first = insertPartner(QStringLiteral("가"));
    // The condition pkid < 0 matches nothing, so the statement succeeds and inserts zero rows.
    // ExecInsert must throw, having no key to return, and @@identity must not fall back to the
    // value of first.
    const TSQLStatement none("insert into busipart (shortname) select shortname from busipart where pkid < 0");
    EXPECT_THROW(ExecInsert(none), DbError);
    EXPECT_THROW(QueryInteger("select @@identity"), DbError);
    EXPECT_EQ(ExecSQL(none), 0); // as a plain statement it is no error
    EXPECT_EQ(QueryInteger("select count(*) from busipart"), 1);
    EXPECT_GT(insertPartner(QStringLiteral("나")), first);
}

TEST(Executors, ATextHoldingTwoStatementsIsRefused)
{
    TestDatabase place;
    RecordingNotifier notifier;
    const int64_t id = insertPartner(QStringLiteral("가"));
    // SQLite compiles one statement at a time and hands back the rest of the text, so an executor
    // that ignored the rest would run the update and lose the delete. The third text shows that
    // the refusal does not depend on the second part being valid SQL.
    const char* twice[] = {
        "update busipart set shortname='나'; delete from busipart",
        "update busipart set shortname='나';\r\n-- note\r\ndelete from busipart;",
        "update busipart set shortname='나'; nonsense",
    };
    for (const char* text : twice) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ExecSQL(TSQLStatement(text)), DbError);
    }
    EXPECT_EQ(partnerName(id), QStringLiteral("가")); // not even the first one ran
    // A closing semicolon, blanks and comments are no second statement.
    EXPECT_EQ(ExecSQL(TSQLStatement("update busipart set shortname='다' ; \r\n -- done\r\n /* end */")), 1);
    EXPECT_EQ(partnerName(id), QStringLiteral("다"));
}

TEST(Executors, NoOpenDatabaseGivesACleanError)
{
    // The connection is shared by the free functions, so the previous one is kept and put back at
    // the end for the tests that follow.
    Database* previous = DBConnectionOrNull();
    SetDBConnection(nullptr);
    RecordingNotifier notifier;
    EXPECT_THROW(OpenDataSet("select 1"), DbError);
    EXPECT_THROW(QueryInteger("select 1"), DbError);
    // The default also covers a missing connection, while ExecQuery below reports it as a notice
    // because no transaction is open.
    EXPECT_EQ(QueryIntegerDef("select 1", -3), -3);
    ExecQuery("delete from busipart");
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_TRUE(notifier.notices[0].text.contains(kDbNotOpenMessage));
    SetDBConnection(previous);
}

TEST(Executors, PreparedStatementsAreReusedAndNestedCursorsWork)
{
    TestDatabase place;
    for (int i = 0; i < 3; ++i)
        insertPartner(QStringLiteral("p%1").arg(i));
    int pairs = 0;
    const TSQLStatement all("select pkid from busipart order by pkid");
    // Both cursors run the same SQL at the same time. If the inner one took over the prepared
    // statement of the outer one, stepping it would move the outer cursor too; independent cursors
    // give 3 * 3 = 9 pairs.
    for (DataSet outer = OpenDataSet(all); !outer.Eof(); outer.Next())
        for (DataSet inner = OpenDataSet(all); !inner.Eof(); inner.Next())
            ++pairs;
    EXPECT_EQ(pairs, 9);
}

// A row's fields read at once (a report's fill) are the ones read one by one, of every stored
// kind, while the cursor steps its statement and after a write of its connection read the rows
// still to come into memory.
TEST(Executors, ARowsFieldsReadAtOnceAreTheFieldsReadOneByOne)
{
    TestDatabase place;
    insertPartner(QStringLiteral("가나"), QStringLiteral("remark"));
    insertPartner(QString());
    insertPartner(QStringLiteral("다"));
    std::vector<int64_t> expected;
    for (DataSet ds = OpenDataSet(TSQLStatement("select pkid from busipart order by pkid")); !ds.Eof(); ds.Next())
        expected.push_back(ds.AsInt64(0));
    // The order is deliberately not the column order, so results must follow the request and not
    // the table. Field 0, the key, is requested second, which is why expectSame returns
    // atOnce[1].Integer.
    const std::vector<int> fields = {3, 0, 2, 1};
    const auto expectSame = [&](const DataSet& rows) {
        std::vector<DataSet::StoredValue> atOnce(fields.size());
        rows.StoredRow(fields.data(), fields.size(), atOnce.data());
        for (size_t i = 0; i < fields.size(); ++i) {
            const DataSet::StoredValue one = rows.StoredAt(fields[i]);
            EXPECT_EQ(atOnce[i].Kind, one.Kind) << i;
            EXPECT_EQ(atOnce[i].Integer, one.Integer) << i;
            EXPECT_EQ(atOnce[i].Real, one.Real) << i;
            EXPECT_EQ(atOnce[i].Utf8.toByteArray(), one.Utf8.toByteArray()) << i;
        }
        return atOnce[1].Integer;
    };
    // The columns cover integer, text, real and NULL values. nullif turns an empty legalname into
    // NULL, so the last column holds text in the first row only.
    DataSet rows = OpenDataSet(
        TSQLStatement("select pkid, shortname, pkid * 1.5, nullif(legalname, '') from busipart order by pkid"));
    std::vector<int64_t> ids;
    // The first row is compared before the write and the remaining ones after it. Together the
    // collected keys must equal the expected list, so no row may be lost or repeated at the
    // switch.
    ids.push_back(expectSame(rows));
    rows.Next();
    // The connection writes: the cursor's rows to come are read into memory.
    ExecSQL(TSQLStatement("update busipart set shortname = 'changed'"));
    for (; !rows.Eof(); rows.Next())
        ids.push_back(expectSame(rows));
    EXPECT_EQ(ids, expected);
    // The cursor stands past its last row and the target is null, so the call has to throw and not
    // write.
    EXPECT_THROW(rows.StoredRow(fields.data(), fields.size(), nullptr), DbError);
}
