/*
 * Splits an amount into supply and VAT in whole units, looks up a partner's newest price of an
 * item, and deletes opening rows by item or partner. CalcTax overwrites its three Money arguments,
 * reading only supply as input. Both price lookups build their own query and share one reader,
 * which turns the newest row into a result or leaves Found false.
 */
#include "data/TaxPrices.h"

#include "data/Common.h"
#include "data/Dbacc.h"

namespace {

using i128 = __int128;

// n / d in whole units, halves away from zero.
int64_t roundedUnits(i128 n, i128 d)
{
    i128 q = n / d;
    const i128 r = n % d;
    if (r != 0) {
        const i128 ar = r < 0 ? -r : r;
        const i128 ad = d < 0 ? -d : d;
        // A tie counts as a full unit: 5/10 gives 1 and -5/10 gives -1. The sign comes from n and
        // d because q may be 0 and carry none.
        if (2 * ar >= ad)
            q += ((n < 0) != (d < 0)) ? -1 : 1;
    }
    return int64_t(q);
}

TLastPrice readLastPrice(const TSQLStatement& sql, bool withPriceType)
{
    TLastPrice out;
    DataSet ds = OpenDataSet(sql);
    if (ds.Eof() || ds.IsNull(0))
        return out;
    out.Found = true;
    if (withPriceType)
        out.PriceType = ds.AsString("pricetype").trimmed();
    out.Price = ds.AsMoney("price");
    out.Date = YmdStrToDate(ds.AsString("skey").left(10));
    return out;
}

} // namespace

void TaxPriceRules::CalcTax(Money& supply, Money& tax, Money& total, int taxType, Money rate)
{
    const int64_t whole = supply.units(); // four decimals: rounding to six first changes nothing
    int64_t taxUnits = 0;
    int64_t supplyUnits = whole;
    // The rate is a fixed-point percentage: rate.raw() / Money::Scale per cent.
    if (taxType == 1) {
        // Both factors carry Money::Scale, so it cancels: 1005 at 10 per cent is 100.5, giving
        // 101. The product is formed in 128 bits because it can exceed 64.
        taxUnits = roundedUnits(i128(whole) * rate.raw(), i128(100) * Money::Scale);
    } else if (taxType == 2) {
        // Tax is rate/(100+rate) of the amount: 11000 at 10 per cent gives tax 1000, supply 10000.
        // A rate of -100 would divide by zero, so tax is then 0.
        const i128 denominator = rate.raw() + i128(100) * Money::Scale;
        taxUnits = denominator == 0 ? 0 : roundedUnits(i128(whole) * rate.raw(), denominator);
        // Subtracting instead of rounding separately keeps supply plus tax equal to the whole
        // amount.
        supplyUnits = whole - taxUnits;
    }
    supply = Money::fromInt(supplyUnits);
    tax = Money::fromInt(taxUnits);
    total = supply + tax;
}

Money TaxPriceRules::RoundAmount(Money amount)
{
    // Without the leading :: the call would find this member and recurse endlessly.
    return ::RoundAmount(amount);
}

TLastPrice TaxPriceRules::GetLastPrice(int64_t busiPartId, int64_t itemId)
{
    if (busiPartId == 0 || itemId == 0)
        return {};
    return readLastPrice(TSQLStatement()
                             .Add("select * from prctable ")
                             .Add("where itemid=:item: and busipartid=:bp:")
                             .Add("order by skey desc limit 1")
                             .SetInt64("item", itemId)
                             .SetInt64("bp", busiPartId),
                         true);
}

TLastPrice TaxPriceRules::GetLastPurchasePrice(int64_t busiPartId, int64_t itemId)
{
    if (busiPartId == 0 || itemId == 0)
        return {};
    return readLastPrice(TSQLStatement()
                             .Add("select * from prctable ")
                             .Add("where pricetype=:kind: and itemid=:item: and busipartid=:bp:")
                             .Add("order by skey desc limit 1")
                             .SetString("kind", kPurchasePriceType)
                             .SetInt64("item", itemId)
                             .SetInt64("bp", busiPartId),
                         false);
}

void TaxPriceRules::DeleteItemCarryOver(int64_t itemId)
{
    ExecSQL(TSQLStatement("delete from inventorytrack where transactid=-1 and itemid=:id:").SetInt64("id", itemId));
}

void TaxPriceRules::DeleteBusiPartCarryOver(int64_t busiPartId)
{
    ExecSQL(TSQLStatement("delete from receivepay where transactid=-1 and busipartid=:id:").SetInt64("id", busiPartId));
}
