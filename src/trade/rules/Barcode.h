#pragma once

#include "trade/rules/VoucherDocument.h"

#include "data/BLL.h"

#include <QString>

#include <optional>

// Item lines entered by barcode. A scanner types the code and Enter into the voucher window's
// barcode edit; for each scan the window
//   1. asks PlanBarcodeScan which price kind the line takes and whether the default partner
//      steps in (the window then makes it the voucher's partner, with its salesman, and sets
//      its DefaultPartnerUsed flag, which a partner barcode clears again),
//   2. opens the line editor when the options say so (TBarcodeOptions::ShowItemEditor), or
//      else resolves the code with ResolveItemBarcode and appends the line with doc.AddLine,
//   3. opens the line editor on the new line, unit price focused, when no last price was found.
// A code no item carries adds nothing and says nothing.
//
// The side follows the document's kind: a sale takes the BarcodeSale* options and the
// partner's last price of any kind; a purchase the BarcodePurchase* options, the last price of
// kind "매입단가", and always writes that kind.

struct TBarcodeOptions
{
    QString PriceType;            // with a partner chosen
    QString PriceTypeNoPartner;   // without one, or while the default partner stands in
    int64_t DefaultPartnerId = 0; // taken as partner by a scan without one; 0 or less: none
    bool ShowItemEditor = false;  // every scan opens the line editor instead
};
TBarcodeOptions BarcodeOptionsFor(const TVoucherDocument& doc);

struct TBarcodeScanPlan
{
    QString PriceType;
    // The default partner, when the voucher has none and that partner exists.
    std::optional<TBusiPartRecord> TakePartner;
};
// The no-partner price kind holds for every scan after the default partner stepped in, until a
// partner barcode chooses one (defaultPartnerUsed is the window's flag).
TBarcodeScanPlan PlanBarcodeScan(const TVoucherDocument& doc, bool defaultPartnerUsed);

struct TBarcodeLine
{
    TVoucherLine Line;      // quantity 1, for doc.AddLine
    bool PriceFound = true; // false: the partner has no last price and the unit price is 0
};

// The item whose barcode is exactly the code (case ignored as in every text column; quotes,
// "%" and "_" are plain characters; of several items the one with the lowest id), priced by the
// price kind: "입고가", "도매가" and "소매가" take the item's own price, any other kind the
// partner's last price of the item. Nothing when no item carries the code.
std::optional<TBarcodeLine> ResolveItemBarcode(const TVoucherDocument& doc, const QString& barcode,
                                               const QString& priceType);

// The item's own price of a list price kind; nothing for any other kind.
std::optional<Money> ItemListPrice(const QString& priceType, Money purchasePrice, Money wholesalePrice,
                                   Money retailPrice);
