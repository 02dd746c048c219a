#pragma once

#include "taxdocs/rules/TaxBill.h"

#include <QDate>

#include <optional>
#include <vector>

class Database;

// A sale as a bill built from chosen sales offers and names it.
struct TTaxBillSale
{
    int64_t TransactId = 0;
    QDate TransactDate;
    // The sale's first item, " 외" when it has more lines; that item deleted since, the text the
    // sale keeps for that very item (RememberSaleItemText), else "(삭제된 상품)".
    QString Text;
    Money ItemPrice, Tax;
    int64_t LinesDigest = 0; // of its lines (TSaleAsBilled)
    int64_t Revision = 0; // TransactLog.Revision as read
    bool Checked = false; // ticked in the window's sale list
    // Linked to the bill being edited when it was read: the tick it was listed with.
    bool OnThisBill = false;

    // "(yyyy-mm-dd)text supply, tax" as the sale list shows it.
    QString Caption() const;
    // What a save checks and links.
    TTaxBillSaleLink Link() const { return {TransactId, Revision, Caption(), Text}; }
};

// The partner's sales of the period and VAT range (bill codes, from 0) that have no bill or
// belong to bill `billId`, by date and voucher; those of the bill are ticked.
std::vector<TTaxBillSale> LoadTaxBillSales(Database& db, int64_t partnerId, const QDate& from, const QDate& to,
                                           int vatFrom, int vatTo, int64_t billId);

// A sale a stored bill covers: as the bill was built from it, and as it is now.
struct TTaxBillCoveredSale
{
    struct State
    {
        TTaxBillSale Sale;
        int64_t PartnerId = 0;
        int VatType = 0;     // the bill's code, from 0
        bool Linked = false; // pointing at the bill
        // All the bill shows of the sale is the same in both: date, partner, VAT kind, amounts, text
        // and lines.
        bool SameAsBilled(const State& other) const;
    };
    // Its partner, VAT kind, date, text, amounts and lines when the bill was last saved with it. Sale
    // 0 is what a bill of an earlier release billed beyond its linked sales: no sale the place holds.
    State Built;
    // A closing moved it into its month's archive: it stays covered, and can no longer change.
    bool Archived = false;
    // As the place holds it now; none once it was deleted. Archived, as the closing moved it (as it
    // was built where the closing did not record it); a part of closed months of an earlier release
    // (sale 0 archived), as it was built. For a difference of an earlier release (sale 0 in the place),
    // none.
    std::optional<State> Current;

    // Sale 0 in the place: what a bill of an earlier release billed apart from what its linked sales
    // hold now, which no sale explains. Its next save tells it and lets it go.
    bool EarlierDifference() const { return Built.Sale.TransactId == 0 && !Archived; }
};

// What bill `billId` covers, by the date it was built with: the sales it was saved with (a sale
// linked to it without such a record counts as built as it stands).
std::vector<TTaxBillCoveredSale> LoadTaxBillCover(Database& db, int64_t billId);

// Keeps on the sale the text of its first item, with the item's key, as a bill names the sale: read
// again once the item is deleted. Nothing changes where the first line's item is already gone.
void RememberSaleItemText(Database& db, int64_t transactId);

// Inside a save that has just linked bill `billId` to its sales: those sales, as they stand now,
// become what the bill covers, beside the archived rows it still covers (`kept`, by sale: archived
// sales and a part of closed months of an earlier release, sale 0), which take the state the
// closing moved them with, as the bill now bills them.
void WriteTaxBillCover(Database& db, int64_t billId, const std::vector<int64_t>& kept);
// Inside a delete of bill `billId`.
void DeleteTaxBillCover(Database& db, int64_t billId);
