/*
 * Turns a scanned barcode into a voucher line in two steps. PlanBarcodeScan picks the price kind
 * and, where needed, a default partner from the settings of the voucher's side; ResolveItemBarcode
 * then looks the code up in the item table and prices the line. The partner has to be on the
 * voucher before the second step, because a last price is looked up by doc.PartnerId(). Nothing
 * here changes the voucher itself.
 */
#include "trade/rules/Barcode.h"

#include "data/Dbacc.h"
#include "data/Settings.h"

namespace {

bool isPurchase(const TVoucherDocument& doc) { return doc.Traits().LineTypes == LineTypeTable::Purchase; }

} // namespace

TBarcodeOptions BarcodeOptionsFor(const TVoucherDocument& doc)
{
    if (isPurchase(doc))
        return {BarcodePurchasePriceType, BarcodePurchasePriceTypeNoCustomer, BarcodePurchaseDefaultBp,
                BarcodePurchaseShowItemEditor == 1};
    return {BarcodeSalePriceType, BarcodeSalePriceTypeNoCustomer, BarcodeSaleDefaultBp, BarcodeSaleShowItemEditor == 1};
}

TBarcodeScanPlan PlanBarcodeScan(const TVoucherDocument& doc, bool defaultPartnerUsed)
{
    const TBarcodeOptions options = BarcodeOptionsFor(doc);
    const bool noPartner = doc.PartnerId() <= 0;
    TBarcodeScanPlan plan;
    // Once the default partner is on the voucher noPartner turns false, and only
    // defaultPartnerUsed keeps the no-partner kind.
    plan.PriceType = noPartner || defaultPartnerUsed ? options.PriceTypeNoPartner : options.PriceType;
    if (noPartner && options.DefaultPartnerId > 0) {
        TBusiPartRecord partner;
        partner.PKId = options.DefaultPartnerId;
        if (TdmBLL::GetBusiPartRecord(partner))
            plan.TakePartner = partner;
    }
    return plan;
}

std::optional<Money> ItemListPrice(const QString& priceType, Money purchasePrice, Money wholesalePrice,
                                   Money retailPrice)
{
    if (priceType == kPriceTypeIn)
        return purchasePrice;
    if (priceType == kPriceTypeWholesale)
        return wholesalePrice;
    if (priceType == kPriceTypeRetail)
        return retailPrice;
    return std::nullopt;
}

std::optional<TBarcodeLine> ResolveItemBarcode(const TVoucherDocument& doc, const QString& barcode,
                                               const QString& priceType)
{
    DataSet ds = OpenDataSet(TSQLStatement()
                                 .Add("select pkid, itemname, subitemname, shortname, stockunit,")
                                 .Add("  purchaseprice, wholesaleprice, retailprice")
                                 .Add("from item where barcode=:code:")
                                 .Add("order by pkid limit 1")
                                 .SetString("code", barcode));
    if (ds.Eof())
        return std::nullopt;
    const bool purchase = isPurchase(doc);
    TBarcodeLine out;
    TVoucherLine& l = out.Line;
    l.ItemId = ds.AsInt64(0);
    l.ItemName = ds.AsString(1);
    l.SubItemName = ds.AsString(2);
    l.ShortName = ds.AsString(3);
    l.StockUnit = ds.AsString(4);
    l.Quantity = Money::fromInt(1);
    l.LineType = purchase ? QStringLiteral("매입") : QStringLiteral("매출");
    l.PriceType = purchase ? kPurchasePriceType : priceType;
    // A list price kind is settled from the row just read, and PriceFound keeps its default true
    // even when that price is 0. Other kinds need a query by partner and item; when it finds
    // nothing, UnitPrice is left untouched.
    if (const auto listPrice = ItemListPrice(priceType, ds.AsMoney(5), ds.AsMoney(6), ds.AsMoney(7))) {
        l.UnitPrice = *listPrice;
    } else {
        const TLastPrice last = purchase ? TdmBLL::GetLastPurchasePrice(doc.PartnerId(), l.ItemId)
                                         : TdmBLL::GetLastPrice(doc.PartnerId(), l.ItemId);
        out.PriceFound = last.Found;
        if (last.Found) {
            l.UnitPrice = last.Price;
            // A sale line takes over the kind of the last price found, in place of the one asked
            // for; a purchase line keeps the fixed kind set above.
            if (!purchase)
                l.PriceType = last.PriceType;
        }
    }
    return out;
}
