// One barcode scan on the generated business place, resolved into a sale line: the item read by
// its code and, for the last-price kind, the customer's last price of the item. Measured per
// scan (median and 95th percentile) against the same two statements run bare, the two
// interleaved scan by scan so the machine's load falls on both alike.

#include "trade/rules/Barcode.h"

#include "BenchPlace.h"
#include "BenchTiming.h"
#include "data/Database.h"
#include "data/Dbacc.h"

#include <QCoreApplication>

#include <cstdio>
#include <vector>

namespace {

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

// The statements the resolver runs, without the line around them.
void bareScan(const QString& code, int64_t partner, bool lastPrice)
{
    int64_t item = 0;
    {
        DataSet ds = OpenDataSet(TSQLStatement("select pkid, itemname, subitemname, shortname, stockunit, purchaseprice, "
                                               "wholesaleprice, retailprice from item where barcode=:code: "
                                               "order by pkid limit 1")
                                     .SetString("code", code));
        if (ds.Eof())
            return;
        item = ds.AsInt64(0);
        for (int c = 1; c < 5; ++c)
            (void)ds.AsString(c);
        for (int c = 5; c < 8; ++c)
            (void)ds.AsMoney(c);
    }
    if (!lastPrice)
        return;
    DataSet ds = OpenDataSet(TSQLStatement("select pricetype, price, skey from prctable where itemid=:item: and "
                                           "busipartid=:bp: order by skey desc limit 1")
                                 .SetInt64("item", item)
                                 .SetInt64("bp", partner));
    if (!ds.Eof()) {
        (void)ds.AsString(0);
        (void)ds.AsMoney(1);
        (void)ds.AsString(2);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Database db;
    OpenBenchPlace(db, BenchBusinessPlace());

    const int64_t customer = QueryInteger(
        TSQLStatement("select busipartid from prctable group by busipartid order by count(*) desc limit 1"));
    // Codes of items the customer bought (a last price is found) and of items spread over the
    // whole table, scanned in turn.
    std::vector<QString> codes;
    for (DataSet ds = OpenDataSet(TSQLStatement("select i.barcode from prctable p join item i on i.pkid=p.itemid "
                                                "where p.busipartid=:bp: group by i.pkid limit 100")
                                      .SetInt64("bp", customer));
         !ds.Eof(); ds.Next())
        codes.push_back(ds.AsString(0));
    for (DataSet ds = OpenDataSet(TSQLStatement("select barcode from item where pkid % 200 = 7 limit 100")); !ds.Eof();
         ds.Next())
        codes.push_back(ds.AsString(0));
    std::printf("barcode_codes: %zu codes\n", codes.size());

    struct Path
    {
        const char* name;
        bool withCustomer;
        QString priceType;
    } paths[] = {{"barcode_scan_last_price", true, kPriceTypeLast}, {"barcode_scan_retail", false, kPriceTypeRetail}};
    for (const Path& path : paths) {
        TVoucherDocument doc(kSaleVoucher, QDate(2025, 6, 1));
        if (path.withCustomer)
            doc.SetPartner(customer);
        std::vector<double> ours, bare;
        int found = 0;
        for (int round = 0; round < 5; ++round)
            for (const QString& code : codes) {
                ours.push_back(TimeMs([&] { found += ResolveItemBarcode(doc, code, path.priceType) ? 1 : 0; }));
                bare.push_back(TimeMs([&] { bareScan(code, doc.PartnerId(), path.withCustomer); }));
            }
        std::printf("%s_found: %d scans\n", path.name, found);
        PrintMs(BenchName("%s_median", path.name), Median(ours), 3);
        PrintMs(BenchName("%s_p95", path.name), percentile(ours, 0.95), 3);
        PrintMs(BenchName("%s_bare_median", path.name), Median(bare), 3);
        PrintRatio(path.name, Median(ours) / Median(bare));
    }
    return 0;
}
