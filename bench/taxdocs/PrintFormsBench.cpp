// Rendering the printed forms: one tax bill, and the trade statement of a sale voucher of 1,000
// lines on the generated business place, each drawn into pages and written as PDF.

#include "BenchPlace.h"
#include "BenchTiming.h"

#include "taxdocs/InvoicePreview.h"
#include "taxdocs/TaxbillPreview.h"

#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Settings.h"

#include <QApplication>
#include <QTemporaryDir>

namespace {

// Makes a bill from one sale's stored amounts. The left join keeps a sale whose partner row is
// missing, and the buyer's fields then come from nulls.
TTaxBill billOfSale(Database& db, int64_t transactId)
{
    DataSet ds = OpenDataSet(db, TSQLStatement("select trs.entered, bp.legalname, bp.orn, s.itemprice, s.tax, s.totalprice "
                                               "from transactlog trs inner join sale s on s.transactid=trs.pkid "
                                               "left join busipart bp on bp.pkid=trs.busipartid where trs.pkid=:t:")
                                     .SetInt64("t", transactId));
    TTaxBill bill;
    const QString date = ds.AsString(0);
    // The date is cut by position and must read yyyy-mm-dd: 2025-12-31 gives number 2025-12-0001,
    // month 12 and day 31.
    bill.TaxBillNo = date.left(7) + QStringLiteral("-0001");
    bill.Published = date;
    bill.PubMonth = date.mid(5, 2);
    bill.PubDate = date.mid(8, 2);
    bill.RName = ds.AsString(1);
    bill.ROrn = ds.AsString(2);
    bill.SupplyPrice = ds.AsMoney(3);
    bill.Tax = ds.AsMoney(4);
    bill.TotalPrice = ds.AsMoney(5);
    // One summary line stands for all the goods, so it repeats the bill's supply price and tax.
    bill.Items[0] = {bill.PubMonth, bill.PubDate, QStringLiteral("상품 외"), QString(), QString(),
                     bill.SupplyPrice.toSqlText(), bill.Tax.toSqlText()};
    return bill;
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which is when Qt picks its platform plugin;
    // it lets the run work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallPrintFonts();
    // A private copy: a voucher is written into it below.
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed before the temporary folder is removed.
    Database db;
    OpenBenchPlace(db, CopyBenchBusinessPlace(dir.filePath(QStringLiteral("place"))));
    const QString pdf = dir.filePath(QStringLiteral("form.pdf"));

    const int64_t sale = QueryInteger(db, TSQLStatement("select max(transactid) from sale"));
    const TTaxBill bill = billOfSale(db, sale);
    const TTaxBillSupplier supplier = LoadOwnBusiness(db);
    // Each run draws into a new document, so pages do not pile up. The bill and supplier are
    // loaded beforehand and stay outside the timing.
    const double billMs = MedianMs(20, [&] {
        TPageDocument doc;
        DrawTaxBill(doc, bill, supplier, TaxBillForm::Vat, TTaxBillPrintSettings(), false);
        doc.WritePdf(pdf);
    });
    PrintMs("taxbill_render_pdf", billMs);
    // Counts a bill as one page: 8 ms per bill gives 125 pages per second.
    PrintValue("taxbill_render_pdf_pages_per_s", 1000.0 / billMs, "pages/s", 1);

    // A sale voucher of 1,000 lines for one of the place's partners, rolled back afterwards.
    Transaction scratch(db);
    const int64_t partner = QueryInteger(db, TSQLStatement("select busipartid from transactlog where pkid=:t:").SetInt64("t", sale));
    const int64_t voucher = ExecInsert(db, TSQLStatement("insert into transactlog (entered, transacttype, busipartid) "
                                                         "values ('2025-12-31', 10, :bp:)")
                                               .SetInt64("bp", partner));
    ExecSQL(db, TSQLStatement("insert into sale (transactid, taxtype, discount, remark) values (:t:, 1, 1000, 'bench')")
                    .SetInt64("t", voucher));
    // The item's pkid doubles as line number, which keeps the numbers distinct and ordered. Each
    // line is 3 at 1,000, so 3,000 plus 300 tax. A place with fewer than 1,000 items gives a
    // shorter voucher.
    ExecSQL(db, TSQLStatement("insert into inventorytrack (transactid, itemno, itemid, invtype2, quantityout, unitprice, "
                              "supplyprice, tax) select :t:, pkid, pkid, '매출', 3, 1000, 3000, 300 from item "
                              "order by pkid limit 1000")
                    .SetInt64("t", voucher));
    // The voucher is still uncommitted, so whatever reads it has to use this same connection.
    SetDBConnection(&db);
    for (int formType : {0, 1}) {
        TStatementLayout layout;
        layout.FormType = formType;
        int pages = 0;
        double loadMs = 0, drawMs = 0, pdfMs = 0;
        std::vector<double> totals;
        for (int run = 0; run < 5; ++run) {
            TPageDocument doc;
            TStatementData data;
            const double l = TimeMs([&] { data = LoadStatement(db, voucher); });
            const double d = TimeMs([&] { DrawStatement(doc, data, layout, false); });
            const double p = TimeMs([&] { doc.WritePdf(pdf); });
            pages = doc.PageCount();
            totals.push_back(l + d + p);
            // The current total is already in the list, so this holds when the run is the fastest
            // so far. With totals of 40, 35 and 38 ms the parts kept add up to 35, while the
            // median reported is 38; the parts need not sum to it.
            if (run == 0 || l + d + p <= *std::min_element(totals.begin(), totals.end())) {
                loadMs = l;
                drawMs = d;
                pdfMs = p;
            }
        }
        const double ms = Median(totals);
        const char* sheet = formType == 0 ? "half" : "full";
        PrintValue(BenchName("statement_1000_lines_%s_pages", sheet), pages, "pages", 0);
        PrintMs(BenchName("statement_1000_lines_%s_pdf", sheet), ms);
        PrintMs(BenchName("statement_1000_lines_%s_read", sheet), loadMs);
        PrintMs(BenchName("statement_1000_lines_%s_draw", sheet), drawMs);
        PrintMs(BenchName("statement_1000_lines_%s_write", sheet), pdfMs);
        PrintValue(BenchName("statement_1000_lines_%s_pages_per_s", sheet), pages * 1000.0 / ms, "pages/s", 1);
    }
    // Clears the shared pointer before db goes out of scope; scratch is destroyed ahead of db.
    SetDBConnection(nullptr);
    return 0;
}
