// One workstation for the tests that run several at once on one business place: it opens the
// database named on the command line and works through the real rules, printing each failure
// on a line of its own ("FAIL <message>") and "DONE" at the end.
//
//   tessaro-test-workstation <database> vouchers <count> <partner id> <item id> <tag>
//       saves <count> new sales; every tenth time it also changes and saves again the sale it
//       saved before, which nobody else touches, so a refusal of that save is a fault too; after
//       each save it writes the cost of the lines the save queued, as the stock-value queue does
//   tessaro-test-workstation <database> numbers <count> <first sale id> <step>
//       each round stores a tax bill and a quotation, each taking the next number, and draws
//       the statement number of sale <first sale id> + round × <step>
//   tessaro-test-workstation <database> hold
//       begins a write transaction, prints "HOLDING" and waits to be killed

#include "taxdocs/rules/TaxBill.h"
#include "taxdocs/rules/TradeStatement.h"
#include "trade/rules/Quotes.h"
#include "trade/rules/VoucherDocument.h"

#include "data/Costing.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Services.h"

#include <QCoreApplication>
#include <QDate>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

void fail(const QString& message)
{
    std::printf("FAIL %s\n", message.simplified().toUtf8().constData());
    std::fflush(stdout);
}

// The jobs a save hands to the stock-value queue, run after the save as the queue's next tick
// runs them.
class CostingAfterSaves : public IStockValueQueue
{
public:
    CostingAfterSaves() { AppServices().StockValueQueue = this; }
    ~CostingAfterSaves() override { AppServices().StockValueQueue = nullptr; }
    void AddJob(const TCalcStockValueJob& job) override { m_jobs.push_back(job); }
    void Pause() override {}
    void Resume() override {}
    void Drain() override
    {
        std::vector<TCalcStockValueJob> jobs;
        jobs.swap(m_jobs);
        for (const TCalcStockValueJob& job : jobs)
            StockCostingRules::ValueQueuedLine(job);
    }

private:
    std::vector<TCalcStockValueJob> m_jobs;
};

void saveVouchers(int count, int64_t partner, int64_t item, const QString& tag)
{
    CostingAfterSaves costing;
    int64_t previous = 0;
    for (int i = 1; i <= count; ++i) {
        try {
            TVoucherDocument doc(10, QDate(2025, 3, 1 + i % 28));
            doc.SetPartner(partner);
            doc.SlipRemark = tag + QString::number(i);
            TVoucherLine line;
            line.ItemId = item;
            line.Quantity = Money::fromInt(1 + i % 5);
            line.UnitPrice = Money::fromInt(1000);
            line.PriceType = QStringLiteral("소매가");
            line.LineType = QStringLiteral("매출");
            doc.AddLine(line);
            TSettlementLine cash;
            cash.Kind = kCashIn;
            cash.Amount = Money::fromInt(500);
            doc.AddSettlement(cash);
            doc.Save();
            costing.Drain();
            if (i % 10 == 0 && previous > 0) {
                TVoucherDocument again = TVoucherDocument::Load(previous);
                again.TradeRemark = tag + QStringLiteral(" 다시 저장");
                again.Save();
                costing.Drain();
            }
            previous = doc.TransactId();
        } catch (const AppError& e) {
            fail(e.message());
        }
    }
}

void takeNumbers(Database& db, int count, int64_t firstSale, int step)
{
    const QDate may(2024, 5, 20);
    for (int i = 0; i < count; ++i) {
        try {
            TTaxBill bill;
            bill.TaxBillNo = QStringLiteral("2024-05-0000");
            bill.Published = QStringLiteral("2024-05-15");
            bill.SupplyPrice = Money::fromInt(1000);
            bill.Tax = Money::fromInt(100);
            bill.TotalPrice = Money::fromInt(1100);
            SaveTaxBill(db, bill, {true, std::nullopt});
        } catch (const AppError& e) {
            fail(e.message());
        }
        try {
            TQuote quote;
            quote.Entered = may;
            quote.CustomerName = QStringLiteral("한빛 상사");
            TQuoteLine line;
            line.ItemName = QStringLiteral("볼트");
            line.Quantity = Money::fromInt(1);
            quote.Lines.push_back(line);
            StoreQuote(quote);
        } catch (const AppError& e) {
            fail(e.message());
        }
        try {
            GetInvoiceNo(db, firstSale + int64_t(i) * step);
        } catch (const AppError& e) {
            fail(e.message());
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s <database> vouchers|numbers|hold ...\n", argv[0]);
        return 2;
    }
    try {
        Database db;
        db.Open(args[1]);
        SetDBConnection(&db);
        const QString mode = args[2];
        if (mode == u"vouchers" && args.size() == 7) {
            saveVouchers(args[3].toInt(), args[4].toLongLong(), args[5].toLongLong(), args[6]);
        } else if (mode == u"numbers" && args.size() == 6) {
            takeNumbers(db, args[3].toInt(), args[4].toLongLong(), args[5].toInt());
        } else if (mode == u"hold") {
            db.Begin();
            ExecSQL(db, TSQLStatement("update [ver] set dbversion=dbversion"));
            std::printf("HOLDING\n");
            std::fflush(stdout);
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        } else {
            std::fprintf(stderr, "unknown mode\n");
            return 2;
        }
        SetDBConnection(nullptr);
    } catch (const AppError& e) {
        fail(e.message());
    }
    std::printf("DONE\n");
    return 0;
}
