/*
 * Generates small business places from fixed seeds and checks the rows they leave: equal seeds
 * give equal data, totals agree with their lines, and money and stock stay plausible. Three tests
 * call GenerateBusinessPlace on a TestDatabase and then query it. The query helpers name no
 * database, so they have to run while the TestDatabase they mean is still alive. The last test
 * starts the built program in a temporary folder instead, and opens the file it wrote through a
 * Database of its own.
 */
#include "Generator.h"
#include "TestSupport.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Start is left at its default, so the 90 days run over the literal range the consistency test
// checks: 2025-01-01 to 2025-03-31 is 31 + 28 + 31 days. Changing Days here means changing those
// dates too.
GeneratorSizes smallSizes(uint64_t seed)
{
    GeneratorSizes s;
    s.Partners = 40;
    s.Items = 150;
    s.Vouchers = 1500;
    s.Employees = 5;
    s.Days = 90;
    s.Seed = seed;
    return s;
}

// A digest of the rows that matter, to compare two generated places.
QByteArray digest()
{
    // The queries are sorted because SQL promises no row order without "order by", and the hash
    // depends on order. With "select *" a column added later enters the digest by itself, so its
    // value must follow from the seed as well.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char* sql : {"select * from transactlog order by pkid", "select * from inventorytrack order by pkid",
                            "select * from payment order by pkid", "select * from receivepay2 order by transactid, reftype, refid",
                            "select * from [note] order by pkid", "select * from prctable order by itemid, busipartid, pricetype",
                            "select pkid, totalcredit, totaldebt from busipart order by pkid"}) {
        DataSet ds = OpenDataSet(TSQLStatement(QString::fromUtf8(sql)));
        // The '|' after each value keeps field borders in the hash: "ab", "c" and "a", "bc" would
        // otherwise give the same bytes.
        for (; !ds.Eof(); ds.Next())
            for (int i = 0; i < ds.FieldCount(); ++i)
                hash.addData(ds.AsString(i).toUtf8() + '|');
    }
    return hash.result();
}

int64_t count(const char* sql)
{
    return QueryInteger(TSQLStatement(QString::fromUtf8(sql)));
}

} // namespace

TEST(Generator, SameSeedSameBusinessPlace)
{
    QByteArray first, second, other;
    {
        // The digest is taken inside the block, before this place is closed and the next one
        // opens.
        TestDatabase place;
        GenerateBusinessPlace(place.db(), smallSizes(11));
        first = digest();
    }
    {
        TestDatabase place;
        GenerateBusinessPlace(place.db(), smallSizes(11));
        second = digest();
    }
    {
        TestDatabase place;
        GenerateBusinessPlace(place.db(), smallSizes(12));
        other = digest();
    }
    // The second check is needed because a generator that ignored its seed would pass the first
    // one.
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
}

TEST(Generator, WritesAnInternallyConsistentBusinessPlace)
{
    TestDatabase place;
    const GeneratorSizes sizes = smallSizes(5);
    const GeneratorStats stats = GenerateBusinessPlace(place.db(), sizes);

    // VouchersByKind is indexed by the kind divided by ten: index 1 is kind 10, index 7 is kind
    // 70.
    for (int kind = 1; kind <= 7; ++kind)
        EXPECT_GT(stats.VouchersByKind[size_t(kind)], 0) << "kind " << kind * 10;
    EXPECT_EQ(count("select count(*) from transactlog"), sizes.Vouchers);
    EXPECT_EQ(count("select count(*) from inventorytrack"), stats.StockLines);
    EXPECT_GT(stats.Notes, 0);
    // Dates are stored as year-month-day text, so comparing them as text compares them as dates.
    EXPECT_EQ(count("select count(*) from transactlog where entered < '2025-01-01' or entered > '2025-03-31'"), 0);

    // Every trade voucher has exactly one balance row, and partner totals are its sums.
    EXPECT_EQ(count("select count(*) from transactlog t where transacttype between 10 and 40 and "
                    "(select count(*) from receivepay r where r.transactid=t.pkid) <> 1"),
              0);
    // total() gives 0 for a partner without balance rows, where sum() would give null; the
    // comparison would then be null too and the partner would go unchecked. Rounding to 4 decimals
    // removes the noise of adding floating-point values.
    EXPECT_EQ(count("select count(*) from busipart b where round(b.totalcredit - (select total(receivablec-receivabled) "
                    "from receivepay r where r.busipartid=b.pkid), 4) <> 0 or round(b.totaldebt - "
                    "(select total(debtd-debtc) from receivepay r where r.busipartid=b.pkid), 4) <> 0"),
              0);
    // Sale and purchase headers add up their lines, each signed by its type's price factor.
    EXPECT_EQ(count("select count(*) from sale s where round(s.itemprice - (select total(t.pricefactor*i.supplyprice) "
                    "from inventorytrack i join saletype t on t.saletype=i.invtype2 where i.transactid=s.transactid), 4) "
                    "<> 0 or round(s.totalprice - s.itemprice - s.tax + s.discount - s.salecost - s.cardfee, 4) <> 0"),
              0);
    // The price factor applies to tax as it does to price: a line of 10 tax under a factor of -1
    // lowers the header's tax by 10.
    EXPECT_EQ(count("select count(*) from purchase p where round(p.tax - (select total(t.pricefactor*i.tax) from "
                    "inventorytrack i join purchasetype t on t.purchasetype=i.invtype2 where "
                    "i.transactid=p.transactid), 4) <> 0"),
              0);
    // Sort keys and movement kinds follow their rules.
    EXPECT_EQ(count("select count(*) from inventorytrack where length(skey) <> 30 or substr(skey,1,10) <> transactdate"),
              0);
    // The sign picks the kind, and the incoming quantity is looked at first: in 5 is kind 1, in -5
    // is 2, out 3 is 3, out -3 is 4, and a line with neither is 0.
    EXPECT_EQ(count("select count(*) from inventorytrack where inouttype <> case when quantityin>0 then 1 when "
                    "quantityin<0 then 2 when quantityout>0 then 3 when quantityout<0 then 4 else 0 end"),
              0);
    // Each last-price row holds the partner's latest line of the item and price kind.
    EXPECT_EQ(count("select count(*) from prctable p where p.skey <> (select max(inv.skey) from inventorytrack inv "
                    "join transactlog t on t.pkid=inv.transactid where inv.itemid=p.itemid and t.busipartid=p.busipartid "
                    "and inv.pricetype=p.pricetype)"),
              0);
    // Note states are those their events give: rebuilding changes nothing.
    const auto flags = [] {
        QStringList rows;
        DataSet ds = OpenDataSet(TSQLStatement("select pkid, owned, selfpublished, expired, cleared, dishonored, "
                                               "discounted, transfertoid from [note] order by pkid"));
        for (; !ds.Eof(); ds.Next())
            rows << ds.AsString(0) + ds.AsString(1) + ds.AsString(2) + ds.AsString(3) + ds.AsString(4) +
                        ds.AsString(5) + ds.AsString(6) + u'/' + ds.AsString(7);
        return rows;
    };
    const QStringList before = flags();
    std::vector<int64_t> ids;
    // The ids are collected first so that the query is finished before RebuildNoteState works on
    // the same table.
    for (DataSet ds = OpenDataSet(TSQLStatement("select pkid from [note]")); !ds.Eof(); ds.Next())
        ids.push_back(ds.AsInt64(0));
    for (int64_t id : ids)
        TdmBLL::RebuildNoteState(id);
    EXPECT_EQ(flags(), before);
    // Stock on hand is the sum of the item's lines; issues are valued.
    EXPECT_EQ(count("select count(*) from item i where round(i.onhand - (select total(quantityin-quantityout) from "
                    "inventorytrack t where t.itemid=i.pkid), 4) <> 0"),
              0);
    EXPECT_EQ(count("select count(*) from inventorytrack where stockvaluestate <> 0"), 0);
    // Names carry apostrophes and Korean, and survived.
    EXPECT_GT(count("select count(*) from busipart where shortname like '%''%'"), 0);
}

TEST(Generator, LooksLikeASmallBusinessThatPaysWhatItHas)
{
    TestDatabase place;
    GeneratorSizes sizes = smallSizes(7);
    sizes.Days = 240;
    GenerateBusinessPlace(place.db(), sizes);
    // The first day counts as one of the days, hence the minus one: 240 days end 239 days after
    // Start.
    const QDate last = sizes.Start.addDays(sizes.Days - 1);

    // Month by month the cash box and every bank account hold money, and the trade leaves the
    // business richer than it started.
    std::vector<int64_t> bankbooks;
    for (DataSet ds = OpenDataSet(TSQLStatement("select pkid from bankbook")); !ds.Eof(); ds.Next())
        bankbooks.push_back(ds.AsInt64(0));
    // The cash function gives the balance before a day and the bank function is asked for the day
    // itself, so cash is asked for the following day. Both parts then stand at the close of the
    // same day.
    const auto money = [](QDate day, const std::vector<int64_t>& banks) {
        Money sum = TdmBLL::GetCashBalanceBefore(day.addDays(1));
        for (int64_t b : banks)
            sum += TdmBLL::GetBankbookBalance(b, day);
        return sum;
    };
    // The close of the day before Start is the money held before the generated trade begins.
    const Money opening = money(sizes.Start.addDays(-1), bankbooks);
    for (QDate day = sizes.Start; day <= last; day = day.addMonths(1)) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        EXPECT_GE(TdmBLL::GetCashBalanceBefore(day.addDays(1)).sign(), 0);
        for (int64_t b : bankbooks)
            EXPECT_GE(TdmBLL::GetBankbookBalance(b, day).sign(), 0) << "bankbook " << b;
    }
    EXPECT_GT(money(last, bankbooks), opening);
    // Receivables are owed to the business, not by it.
    EXPECT_GT(QueryCurrency(TSQLStatement("select total(receivablec-receivabled) from receivepay")).sign(), 0);

    // Purchases follow sales: the stock neither piles up nor runs deep below zero.
    const int64_t items = count("select count(*) from item");
    // Integer division sets the allowance: with 150 items, up to 3 may lie below -10.
    EXPECT_LE(count("select count(*) from item where onhand < -10"), items / 50);
    EXPECT_GT(count("select total(onhand) from item"), 0);
    // Sale lines carry a negative stock value, so their total is negated below to compare two
    // positive amounts.
    const Money bought = QueryCurrency(TSQLStatement("select total(stockvalue) from inventorytrack where invtype='매입'"));
    const Money sold = QueryCurrency(TSQLStatement("select -total(stockvalue) from inventorytrack where invtype='매출'"));
    // Together the two checks hold purchases between half and double the cost of what was sold:
    // for 100 sold, more than 50 and less than 200 bought.
    EXPECT_LT(bought, sold * Money::fromInt(2));
    EXPECT_GT(bought * Money::fromInt(2), sold);
}

TEST(Generator, TheProgramEndsItsPlaceTodayAndRefusesUnknownOptions)
{
    QTemporaryDir dir;
    const auto run = [&](const QStringList& args, QString* out = nullptr, QString* err = nullptr) {
        QProcess p;
        // The relative folder name "place" resolves against this directory, so whatever the
        // program writes lands in the temporary folder.
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(TESSARO_GENERATE_EXE), args);
        // The lambda returns a value, and ASSERT macros need a void function; a timeout is
        // therefore recorded as a failure and the lambda goes on.
        EXPECT_TRUE(p.waitForFinished(120000));
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    };
    QString out, err;
    EXPECT_EQ(run({QStringLiteral("--help")}, &out), 0);
    EXPECT_TRUE(out.startsWith(QStringLiteral("사용법: tessaro-generate"))) << out.toStdString();
    // An unknown option, a second argument starting with a dash and an empty command line are
    // refused alike: exit code 2 with the usage on standard error, while --help prints it on
    // standard output and returns 0.
    for (const QStringList& args : {QStringList {QStringLiteral("--size"), QStringLiteral("place")},
                                    QStringList {QStringLiteral("place"), QStringLiteral("-5")},
                                    QStringList {}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        EXPECT_EQ(run(args, nullptr, &err), 2);
        EXPECT_TRUE(err.contains(QStringLiteral("사용법: tessaro-generate"))) << err.toStdString();
    }
    // Nothing was written for a refused or help run, not even a folder named like the option.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    ASSERT_EQ(run({QStringLiteral("place"), QStringLiteral("5"), QStringLiteral("30"), QStringLiteral("60")}), 0);
    Database db;
    db.Open(dir.filePath(QStringLiteral("place/default.mdb")), OpenMode::Shared, false);
    const QDate today = QDate::currentDate();
    const QString first = QueryString(db, TSQLStatement("select min(entered) from transactlog"));
    const QString last = QueryString(db, TSQLStatement("select max(entered) from transactlog"));
    // These are text comparisons too. Reaching back 729 days and counting today gives a span of at
    // most 730 days.
    EXPECT_GE(first, DateToYmdStr(today.addDays(-729)));
    EXPECT_LE(last, DateToYmdStr(today));
    EXPECT_GE(last, DateToYmdStr(today.addDays(-30)));
}
