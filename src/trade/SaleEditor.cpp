/*
 * Runs the sale voucher window on top of the shared voucher editor. Printing, remarks and price
 * adjustment work on the voucher held by Document(), and an edit made here sets Changed so that
 * the editor knows there is something to save. Both print commands first pass through
 * saveBeforePrinting. The openers at the end show a stored or new voucher, or fill a new one from
 * a quotation that is read completely before the window opens.
 */
#include "trade/SaleEditor.h"

#include "trade/SaleMemo.h"
#include "trade/SalePriceAdjust.h"
#include "trade/rules/Barcode.h"
#include "trade/rules/Quotes.h"
#include "trade/rules/TaxTypes.h"

#include "taxdocs/InvoicePreview.h"
#include "taxdocs/SaleTaxBill.h"

#include "shell/common/MessageNotifier.h"

#include "data/Common.h"
#include "data/Notifier.h"
#include "data/Rights.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>

TfrmSaleEditor::TfrmSaleEditor() : TVoucherEditor(kSaleVoucher)
{
    setObjectName(QStringLiteral("frmSaleEditor"));
    actPrintTaxbill->setEnabled(true);
    actPrintInvoice->setEnabled(true);
    connect(actPrintTaxbill, &QAction::triggered, this, [this] { RunGuarded([this] { printTaxBill(); }); });
    connect(actPrintInvoice, &QAction::triggered, this, [this] { RunGuarded([this] { printInvoice(); }); });
}

// True means there is a stored voucher to print. A new voucher has no id yet, so it asks even when
// nothing was changed; a refused question skips SaveSlip and the printing.
bool TfrmSaleEditor::saveBeforePrinting(const QString& question)
{
    // The documents are drawn from the stored voucher, so what is on screen is stored first.
    if (!Changed && Document().TransactId() > 0)
        return true;
    const bool saved = AppNotifier().Ask(texts().Title, question, true) && SaveSlip();
    // The window stays open after this save: closing it later still asks as usual.
    CloseWithoutAsking = false;
    return saved;
}

void TfrmSaleEditor::printTaxBill()
{
    if (saveBeforePrinting(kSaveBeforeTaxBillQuestion))
        PrintTaxBillOfSale(Document().TransactId());
}

void TfrmSaleEditor::printInvoice()
{
    if (saveBeforePrinting(
            QStringLiteral("거래명세표를 인쇄하기 전에 변경된 내용을 저장해야 합니다. 지금 저장하시겠습니까?")))
        PrintSaleInvoice(Document().TransactId());
}

void TfrmSaleEditor::editMemo()
{
    // The dialog edits copies, so leaving it without accepting keeps the voucher as it was, and
    // accepting the same texts does not mark it changed.
    TVoucherDocument& doc = Document();
    QString slip = doc.SlipRemark, sale = doc.TradeRemark;
    if (!EditSaleRemarks(this, slip, sale))
        return;
    if (slip != doc.SlipRemark || sale != doc.TradeRemark)
        Changed = true;
    doc.SlipRemark = slip;
    doc.TradeRemark = sale;
}

void TfrmSaleEditor::adjustPrices()
{
    // View rows are translated to line indexes of the document; a row with a negative index has no
    // line behind it and is passed over.
    std::vector<int> selected;
    for (const QModelIndex& row : SaleItemView->selectionModel()->selectedRows())
        if (const int line = Lines->LineIndex(row.row()); line >= 0)
            selected.push_back(line);
    if (AdjustSalePrices(this, Document(), CurrentLine(), selected))
        Changed = true;
}

TfrmSaleEditor* ShowSaleEditor(int64_t transactId, const QDate& date)
{
    return OpenVoucherWindow<TfrmSaleEditor>(kSaleVoucherRight, transactId, date);
}

TfrmSaleEditor* ShowSaleEditorFromQuote(const QString& quoteNo)
{
    if (NoPermission(kSaleVoucherRight))
        return nullptr;
    TQuote quote;
    QStringList skipped;
    std::vector<TVoucherLine> lines;
    TBusiPartRecord customer;
    // Loading comes first so that a failed read ends here with no half-filled window on screen.
    if (!RunGuarded([&] {
            quote = LoadQuote(quoteNo);
            lines = QuoteSaleLines(quote, &skipped);
            if (quote.CustomerId > 0)
                ReadBusiPartById(quote.CustomerId, customer);
        }))
        return nullptr;
    TfrmSaleEditor* w = ShowSaleEditor(0);
    if (!w)
        return nullptr;
    RunGuarded([&] {
        TVoucherDocument& doc = w->Document();
        if (customer.PKId > 0)
            w->SetPartner(customer);
        // A stored tax type outside 1 to kTaxTypeCount falls back to 1; a 0, for example, becomes
        // 1, and the rate is then the default of type 1.
        const int taxType = quote.TaxType >= 1 && quote.TaxType <= kTaxTypeCount ? quote.TaxType : 1;
        doc.SetTax(taxType, DefaultTaxRate(taxType));
        w->eTaxType->setText(TaxTypeName(taxType));
        w->eTaxRate->setText(doc.TaxRate().toSqlText());
        w->eTaxRate->setEnabled(TaxRateEditable(taxType));
        for (const TVoucherLine& l : lines)
            doc.AddLine(l);
        w->Changed = true;
        w->LinesChanged(lines.empty() ? -1 : 0);
    });
    if (!skipped.isEmpty())
        AppNotifier().Show(QStringLiteral("매출전표"), kQuoteLinesSkippedMessage.arg(skipped.join(u'\n')),
                           Notifier::Icon::Information);
    return w;
}
