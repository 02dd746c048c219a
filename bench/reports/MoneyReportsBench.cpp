// The note, income/expense, card and voucher-list reports and the daily and overall pages on
// the generated business place:
// - each report over one year: its build (query, rows, running figures, total rows) against
//   stepping its bare statement with every column read;
// - the summary and detailed daily sheet of the busiest day (figures and page) and the
//   detailed sheet's pages;
// - the overall status of a year against the sum of its statements run bare, the two by turns.

#include "reports/books/CardDetail.h"
#include "reports/books/DailySheetPages.h"
#include "reports/books/DailySheetRules.h"
#include "reports/books/InoutReports.h"
#include "reports/books/LedgerRules.h"
#include "reports/books/NoteReports.h"
#include "reports/books/OverallStatusRules.h"
#include "reports/books/ReceivePayEtc.h"
#include "reports/books/ReceivePayEtcRules.h"
#include "reports/books/TrsDetail.h"
#include "shell/print/PageDocument.h"

#include "BenchPlace.h"
#include "BenchTiming.h"
#include "data/Common.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Pieces.h"

#include <QApplication>

#include <cstdio>

namespace {

// Steps the statement to its end reading every column as its type: 'i' integer, 'm' money,
// 's' text.
int stepBare(const TSQLStatement& sql, const char* types)
{
    DataSet ds = OpenDataSet(sql);
    int rows = 0;
    // The length of types decides how many columns are read, one letter per column in select
    // order, so it must not be longer than the select list. "sm" reads column 0 as text and column
    // 1 as money.
    for (; !ds.Eof(); ds.Next(), ++rows)
        for (int i = 0; types[i]; ++i)
            switch (types[i]) {
            // The values are dropped; they are fetched so that the bare side also pays for
            // decoding them.
            case 'i': (void)ds.AsInt64(i); break;
            case 'm': (void)ds.AsMoney(i); break;
            default: (void)ds.AsString(i); break;
            }
    return rows;
}

// Only the period is set here; the other conditions keep the report's defaults. The statement
// handed to report() therefore has to filter as those defaults do, or the two sides read different
// rows.
ReportConditions year(const TReportDescription& d, const QDate& from, const QDate& to)
{
    ReportConditions c = DefaultConditions(d);
    c[QStringLiteral("Date")].From = from;
    c[QStringLiteral("Date")].To = to;
    return c;
}

// Nothing ties bareSql to d and c: the caller passes the same period and filters to both. A ratio
// above 1 means the build is slower than its statement.
void report(const char* name, const TReportDescription& d, const ReportConditions& c, const TSQLStatement& bareSql,
            const char* types)
{
    int rows = 0, built = 0;
    // Taking turns, so a burst of other work on the machine falls on both sides alike.
    const auto [bare, build] = BestMsTakingTurns(5, [&] { rows = stepBare(bareSql, types); },
                                                 [&] { built = int(BuildReportRows(d, c).Order.size()); });
    // The second figure counts the total rows the build adds, so it can be higher than the first
    // without the two sides disagreeing.
    std::printf("%s_rows: %d rows (%d with totals)\n", name, rows, built);
    PrintMs((std::string(name) + "_bare_query").c_str(), bare);
    PrintMs((std::string(name) + "_build").c_str(), build);
    PrintRatio((std::string(name) + "_build_vs_bare_query").c_str(), build / bare);
}

void reports(const QDate& from, const QDate& to)
{
    // Left without bounds and shared by the statements below that take a partner range.
    const TBoundRange<TBusiPartRecord> anyPartner;
    const TReportDescription detail = NoteDetailReport();
    report("note_detail_year", detail, year(detail, from, to), NoteDetailStatement(from, to, false, anyPartner),
           "siismsss");
    const TReportDescription due = NoteDueReport();
    report("note_due_year", due, year(due, from, to), NoteDueStatement(from, to, false, anyPartner), "sismssssiiiiii");
    const TReportDescription perPartner = NoteReceivableReport();
    report("notes_per_partner_year", perPartner, year(perPartner, from, to),
           NotesPerPartnerStatement(221, from, to, anyPartner), "ississmssssss");
    const TReportDescription inout = InoutDetailReport();
    report("inout_detail_year", inout, year(inout, from, to), InoutDetailStatement(from, to, 5, QString(), {}),
           "isissisms");
    const TReportDescription summary = InoutSummaryReport();
    report("inout_summary_year", summary, year(summary, from, to), InoutSummaryStatement(from, to, 5, QString(), {}),
           "isssm");
    const TReportDescription card = CardDetailReport();
    report("card_ledger_year", card, year(card, from, to), CardDetailStatement(from, to, {}), "sissmmsi");
    const TReportDescription vouchers = TrsDetailReport();
    report("voucher_list_year", vouchers, year(vouchers, from, to), VoucherListStatement(from, to, anyPartner, 0),
           "isssssisms");
    // Other receivables and payables: every journal row of both sides in the year.
    const TReportDescription ledger = ReceivePayEtcReport();
    // Only the dates are set. The one condition serves both the ledger and its summary, so both
    // bare statements cover the same journal rows.
    TReceivePayEtcCondition all;
    all.DateFrom = from;
    all.DateTo = to;
    report("receivepay_etc_ledger_year", ledger, year(ledger, from, to), ReceivePayEtcStatement(all), "siissmmisss");
    const TReportDescription etcSummary = ReceivePayEtcSummaryReport();
    report("receivepay_etc_summary_year", etcSummary, year(etcSummary, from, to), ReceivePayEtcSummaryStatement(all),
           "siismm");
}

void dailySheets()
{
    // The day with the most payment rows, not the largest amounts. On a tie the query does not say
    // which day comes first.
    const QDate busiest = YmdStrToDate(QueryString(TSQLStatement(
        "select transactdate from payment group by transactdate order by count(*) desc limit 1")));
    // Counts the whole table, not the busiest day, to show the size of the data the day is picked
    // from.
    const int64_t lines =
        QueryInteger(TSQLStatement("select count(*) from payment"));
    std::printf("daily_sheet_day: %s (%lld payment lines in the place)\n", qPrintable(DateToYmdStr(busiest)),
                static_cast<long long>(lines));
    int vouchers = 0;
    // The clock covers both reading the sheet from the database and turning it into HTML, here and
    // for the detailed sheet.
    const double summary = BestMs(5, [&] { (void)SummarySheetHtml(ReadDailySheet(busiest, false)); });
    const double detail = BestMs(5, [&] {
        const TDailySheet s = ReadDailySheet(busiest, true);
        vouchers = int(s.Sales.size() + s.Purchases.size() + s.Receipts.size() + s.Payments.size());
        (void)DetailSheetHtml(s);
    });
    std::printf("daily_sheet_vouchers: %d vouchers\n", vouchers);
    PrintMs("daily_sheet_summary_build", summary);
    PrintMs("daily_sheet_detail_build", detail);
    // Read once more outside the clock, so the layout figure below holds no database time.
    const TDailySheet s = ReadDailySheet(busiest, true);
    const TDailySheetPrint print{{QStringLiteral("메모")}, {}, QDateTime::currentDateTime()};
    int pages = 0;
    // A new document for each run; with a shared one the pages of the earlier runs could be
    // counted again.
    const double layout = BestMs(3, [&] {
        TPageDocument document;
        LayoutDetailSheet(document, s, print);
        pages = document.PageCount();
    });
    std::printf("daily_sheet_detail_pages: %d pages\n", pages);
    PrintMs("daily_sheet_detail_layout", layout);
}

// The overall status's statements as plain SQL, each run on its own.
void overallBare(const QDate& from, const QDate& to)
{
    // d0 is the day before the period and d3 the day after it. For a period from the 1st to the
    // 31st, d0 is the last day of the month before and d3 the 1st of the next. With plain day
    // texts, "< d1" selects the same rows as "<= d0", and "< d3" the same as "<= d2".
    const QString d1 = DateToYmdStr(from), d2 = DateToYmdStr(to), d0 = DateToYmdStr(from.addDays(-1)),
                  d3 = DateToYmdStr(to.addDays(1));
    auto one = [](const char* sql, const QString& day) {
        (void)QueryCurrency(TSQLStatement(sql).SetString("day", day));
    };
    // For statements that return a name and a sum per group; one() is for those that return a
    // single value.
    auto grouped = [](const char* sql, const QString& day) { stepBare(TSQLStatement(sql).SetString("day", day), "sm"); };
    // Cash before the period (d1) and at its end (d3). Types 201 and 212 add, 202 and 211
    // subtract: a 201 of 500 and a 202 of 200 leave 300. Rows of type 211 and 212 count only with
    // a positive transactid.
    for (const QString& day : {d1, d3})
        one("select total(case when transacttype in (201,212) then amount else -amount end) from payment where "
            "transacttype in (201,202,211,212) and (transacttype in (201,202) or transactid>0) and transactdate < :day:",
            day);
    // Two balances per bank account, so three accounts mean six queries. Type 211 adds here and
    // subtracts from cash above, and 212 does the reverse. Type 215 is subtracted from the account
    // in refid and added to the one in refid2, so a 215 of 300 leaves the sum over both unchanged.
    DataSet banks = OpenDataSet(TSQLStatement("select pkid from bankbook order by pkid"));
    for (; !banks.Eof(); banks.Next())
        for (const QString& day : {d0, d2})
            (void)QueryCurrency(TSQLStatement("select (select total(case when transacttype in (211,213) then amount "
                                              "else -amount end) from payment where refid=:id: and transacttype in "
                                              "(211,212,213,214,215) and transactdate <= :day:) + (select "
                                              "total(amount) from payment where refid2=:id: and transacttype=215 "
                                              "and transactdate <= :day:)")
                                    .SetInt64("id", banks.AsInt64(0))
                                    .SetString("day", day));
    // One row with two sums per day. SQLite's total() gives 0 where sum() would give null, so a
    // day before the first entry still reads as numbers.
    for (const QString& day : {d0, d2})
        stepBare(TSQLStatement("select total(receivablec-receivabled), total(debtd-debtc) from receivepay where "
                               "transactdate <= :day:")
                     .SetString("day", day),
                 "mm");
    // Four reads: each acctype before the period and at its end. Type 1 is summed as dr-cr and
    // type 2 as cr-dr, so a balance on the type's own side comes out positive.
    grouped("select accname, total(dr-cr) from receivepay2 where acctype=1 and transactdate < :day: group by accname", d1);
    grouped("select accname, total(dr-cr) from receivepay2 where acctype=1 and transactdate <= :day: group by accname", d2);
    grouped("select accname, total(cr-dr) from receivepay2 where acctype=2 and transactdate < :day: group by accname", d1);
    grouped("select accname, total(cr-dr) from receivepay2 where acctype=2 and transactdate <= :day: group by accname", d2);
    one("select total(stockvalue) from inventorytrack where transactdate <= :day:", d0);
    one("select total(stockvalue) from inventorytrack where transactdate <= :day:", d2);
    // Running sums from the first entry on: those before the period, then those up to its last
    // day. The period's own figure is the difference, so 700 before and 1000 at the end mean 300
    // within it.
    for (const auto& [op, day] : {std::pair{"<", d1}, std::pair{"<=", d2}}) {
        // The operator is pasted into the text because SQL parameters can stand only for values;
        // the day is bound. The captures op = op and day = day make copies, since a structured
        // binding cannot be captured by name in C++17.
        auto q = [&, op = op, day = day](const char* text) {
            (void)QueryCurrency(TSQLStatement(QString::fromUtf8(text).replace(QStringLiteral(":op:"), QString::fromLatin1(op)))
                                    .SetString("day", day));
        };
        q("select total(s.totalprice-s.tax) from sale s inner join transactlog trs on trs.pkid=s.transactid where "
          "trs.entered :op: :day:");
        // Joins a sale to each of its stock rows and sums only the stock row's value, with the
        // sign turned. With one sale row per voucher, three stock rows count once each.
        q("select total(-b.stockvalue) from sale s inner join transactlog trs on trs.pkid=s.transactid inner join "
          "inventorytrack b on s.transactid=b.transactid where trs.entered :op: :day:");
        q("select total(receivabled) from receivepay where transactdate :op: :day:");
        q("select total(debtc) from receivepay where transactdate :op: :day:");
        // Income accounts (acct 6) here, expense accounts (acct 5) in the next one.
        q("select total(a.amount) from inout a inner join inoutaccount b on a.inoutaccountid=b.pkid where "
          "(b.acct=6) and (a.transactdate :op: :day:)");
        q("select total(a.amount) from inout a inner join inoutaccount b on a.inoutaccountid=b.pkid where "
          "(b.acct=5) and (a.transactdate :op: :day:)");
        // Stock rows with an incoming quantity; the next one takes those with an outgoing quantity
        // and turns the sign.
        q("select total(stockvalue) from inventorytrack where transactdate :op: :day: and quantityin<>0");
        q("select total(-stockvalue) from inventorytrack where transactdate :op: :day: and quantityout<>0");
    }
}

void overall(const QDate& from, const QDate& to)
{
    // Taking turns, as the reports above: the load of the moment falls on both sides alike.
    const auto [bare, build] = BestMsTakingTurns(5, [&] { overallBare(from, to); },
                                                 [&] { (void)ReadOverallStatus(from, to, false); });
    PrintMs("overall_status_bare_statements", bare);
    PrintMs("overall_status_build", build);
    PrintRatio("overall_status_vs_bare_statements", build / bare);
}

} // namespace

int main(int argc, char** argv)
{
    Pieces::KeepFreedMemoryInHeap();
    // Has to come before QApplication, which picks its platform plugin when constructed. Offscreen
    // needs no display, and a platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // After QApplication, because Qt's font handling needs the application object, and before
    // dailySheets lays out pages.
    InstallPrintFonts();
    // The statements written out above only read, so the place is opened where it is, without a
    // copy.
    const QString folder = BenchBusinessPlace();
    Database db;
    OpenBenchPlace(db, folder);
    const GeneratorSizes sizes = BenchSizes();
    const QDate from = sizes.Start;
    // Both ends belong to the period, so a day is taken off; otherwise the first day of the
    // following year would count too.
    const QDate to = from.addYears(1).addDays(-1);
    reports(from, to);
    dailySheets();
    overall(from, to);
    // The query functions above are called without a database and use the shared connection, so it
    // is cleared before db closes.
    SetDBConnection(nullptr);
    db.Close();
    return 0;
}
