/*
 * Describes the item table and holds the lookups and writes that the item list and editor rest on.
 * The code, name and specification lists scan the rows TMasterTable already holds, while the
 * same-name and barcode checks ask the database. Writes go through the table's Post and Delete,
 * whose callbacks carry the change to related rows. ItemOfRow and itemValues are counterparts, one
 * reading and one writing the same fields, so a new column belongs in both.
 */
#include "masters/ItemRules.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Dbacc.h"
#include "masters/ItemAssemblyRules.h"

TMasterTableSpec ItemTableSpec()
{
    TMasterTableSpec spec;
    spec.Table = QStringLiteral("Item");
    spec.Select = QStringLiteral("select * from item");
    spec.Labels = {{QStringLiteral("pkid"), QStringLiteral("PKId")},
                   {QStringLiteral("alias"), QStringLiteral("코드")},
                   {QStringLiteral("itemname"), QStringLiteral("품목명")},
                   {QStringLiteral("subitemname"), QStringLiteral("규격")},
                   {QStringLiteral("shortname"), QStringLiteral("상세규격")},
                   {QStringLiteral("stockunit"), QStringLiteral("재고단위")},
                   {QStringLiteral("optimalstock"), QStringLiteral("적정재고")},
                   {QStringLiteral("purchaseprice"), QStringLiteral("입고가")},
                   {QStringLiteral("wholesaleprice"), QStringLiteral("도매가")},
                   {QStringLiteral("retailprice"), QStringLiteral("소매가")},
                   {QStringLiteral("barcode"), QStringLiteral("바코드")}};
    // The same four fields that ItemOfRow reads as Money.
    spec.RoundedFields = {QStringLiteral("PurchasePrice"), QStringLiteral("WholesalePrice"),
                          QStringLiteral("RetailPrice"), QStringLiteral("OptimalStock")};
    return spec;
}

// The row counts over all rows held, not over the filtered view; a view position has to go through
// ViewRow first.
TItemFields ItemOfRow(const TMasterTable& t, int row)
{
    const auto money = [&](const char* field) { return VariantToMoney(t.Value(row, QString::fromLatin1(field))); };
    TItemFields f;
    f.PKId = t.RowId(row);
    f.Barcode = t.Text(row, QStringLiteral("barcode"));
    f.Alias = t.Text(row, QStringLiteral("Alias"));
    f.ItemName = t.Text(row, QStringLiteral("ItemName"));
    f.SubItemName = t.Text(row, QStringLiteral("SubItemName"));
    f.ShortName = t.Text(row, QStringLiteral("ShortName"));
    f.StockUnit = t.Text(row, QStringLiteral("StockUnit"));
    f.PurchasePrice = money("PurchasePrice");
    f.WholesalePrice = money("WholesalePrice");
    f.RetailPrice = money("RetailPrice");
    f.OptimalStock = money("OptimalStock");
    // A null column reads as 0 here, not as the default 2 that TItemFields gives a new item.
    f.IncludeTax = t.Value(row, QStringLiteral("IncludeTax")).toInt();
    return f;
}

QStringList ItemCodes(const TMasterTable& t)
{
    return SortedUnique(ColumnTexts(t, QStringLiteral("Alias")));
}

// ownName is a pointer so that "leave nothing out" (null) differs from an empty name, which leaves
// out the rows with an empty name. The comparison ignores case: "bolt" also drops "Bolt" and
// "BOLT". Null names are skipped.
QStringList ItemNamesExcept(const TMasterTable& t, const QString* ownName)
{
    QStringList out;
    const int field = t.FieldIndex(QStringLiteral("ItemName"));
    for (int row = 0; row < t.RowCount(); ++row) {
        const QVariant v = t.Value(row, field);
        if (v.isNull())
            continue;
        const QString name = v.toString();
        if (ownName && name.compare(*ownName, Qt::CaseInsensitive) == 0)
            continue;
        out.append(name);
    }
    return SortedUnique(out);
}

// Code and specification are both compared without case. With the rows (A1, S), (a1, M) and (B2,
// L), code "A1" and ownSpec "s" the result is just "M".
QStringList SpecificationsOfCode(const TMasterTable& t, const QString& code, const QString* ownSpec)
{
    QStringList out;
    const int alias = t.FieldIndex(QStringLiteral("Alias"));
    const int spec = t.FieldIndex(QStringLiteral("SubItemName"));
    QString scratch;
    for (int row = 0; row < t.RowCount(); ++row) {
        if (t.TextView(row, alias, scratch).compare(code, Qt::CaseInsensitive) != 0)
            continue;
        const QVariant v = t.Value(row, spec);
        if (v.isNull())
            continue;
        if (ownSpec && v.toString().compare(*ownSpec, Qt::CaseInsensitive) == 0)
            continue;
        out.append(v.toString());
    }
    return SortedUnique(out);
}

// The pkid value is bound only when the chosen statement has a place for it. By SQL's rules a
// stored NULL in one of the three columns never equals anything, so such a row is not reported.
bool FindSameNameItem(const QString& itemName, const QString& subItemName, const QString& shortName, int64_t excludeId)
{
    TSQLStatement sql(excludeId > 0 ? "select pkid from item where pkid<>:pkid: and itemname = :itemname: and "
                                      "subitemname=:subitemname: and shortname=:shortname:"
                                    : "select pkid from item where itemname = :itemname: and "
                                      "subitemname=:subitemname: and shortname=:shortname:");
    sql.SetString("itemname", itemName).SetString("subitemname", subItemName).SetString("shortname", shortName);
    if (excludeId > 0)
        sql.SetInt64("pkid", excludeId);
    return !OpenDataSet(sql).Eof();
}

bool BarcodeTaken(const QString& barcode, int64_t excludeId)
{
    TSQLStatement sql("select pkid from item where barcode=:b:");
    sql.SetString("b", barcode);
    // With excludeId 0 any row carrying the barcode counts; a stored row must be left out, or it
    // would be found as its own duplicate.
    if (excludeId > 0) {
        sql.Add(QStringLiteral("and pkid<>:id:"));
        sql.SetInt64("id", excludeId);
    }
    return !OpenDataSet(sql).Eof();
}

namespace {

// Serves for the new values and for the shown ones alike, so Post gets two maps with the same keys
// to compare. OnHand and InStock stay out because an edit must not touch them.
TFieldValues itemValues(const TItemFields& f)
{
    return {
        {QStringLiteral("barcode"), f.Barcode},
        {QStringLiteral("Alias"), f.Alias},
        {QStringLiteral("ItemName"), f.ItemName},
        {QStringLiteral("SubItemName"), f.SubItemName},
        {QStringLiteral("ShortName"), f.ShortName},
        {QStringLiteral("PurchasePrice"), MoneyVariant(f.PurchasePrice)},
        {QStringLiteral("WholesalePrice"), MoneyVariant(f.WholesalePrice)},
        {QStringLiteral("RetailPrice"), MoneyVariant(f.RetailPrice)},
        {QStringLiteral("OptimalStock"), MoneyVariant(f.OptimalStock)},
        {QStringLiteral("IncludeTax"), f.IncludeTax},
        {QStringLiteral("StockUnit"), f.StockUnit},
    };
}

} // namespace

// Example: ids 4, 7 and 9 are shown as "Bolt", and 4 is saved as "Nut" with oldNameToCarry "Bolt".
// Then others holds 7 and 9; if 9 has meanwhile been renamed elsewhere, its update changes no row
// and the result is 1.
int SaveItemFields(TMasterTable& table, TItemFields& f, const TItemFields& shown, const QString* oldNameToCarry)
{
    const bool isNew = f.PKId <= 0;
    TFieldValues values = itemValues(f);
    // The stock figures start at 0 on insert only; sent with an update they would wipe out the
    // present stock.
    if (isNew) {
        values.insert(QStringLiteral("OnHand"), 0);
        values.insert(QStringLiteral("InStock"), 0);
    }

    // The rows to rename are the ones the list shows, as the user sees them now.
    std::vector<int64_t> others;
    if (oldNameToCarry) {
        const int field = table.FieldIndex(QStringLiteral("ItemName"));
        QString scratch;
        for (int i = 0; i < table.Count(); ++i) {
            const int row = table.ViewRow(i);
            // An exact comparison, like the binary collation in the update below: "bolt" does not
            // follow "Bolt". The edited row itself is left out because Post already writes it.
            if (table.TextView(row, field, scratch) == *oldNameToCarry && table.RowId(row) != f.PKId)
                others.push_back(table.RowId(row));
        }
    }
    int renamed = 0;
    // The callback works on local variables by reference, so renamed is final once Post returns.
    // If Post throws, f.PKId keeps its old value.
    f.PKId = table.Post(isNew ? 0 : f.PKId, values, itemValues(shown), [&](int64_t) {
        if (others.empty())
            return;
        Database& db = DBConnection();
        // A namesake another workstation renamed meanwhile keeps its new name.
        PreparedStatement rename =
            db.Prepare(QStringLiteral("update item set itemname=?1 where pkid=?2 and itemname=?3 collate binary"));
        // Names are bound once and only the id changes in the loop, which relies on Reset keeping
        // the bindings, as SQLite does.
        rename.Bind(1, f.ItemName);
        rename.Bind(3, *oldNameToCarry);
        for (int64_t id : others) {
            rename.Bind(2, id);
            rename.Step();
            renamed += db.Changes();
            rename.Reset();
        }
    });
    // The renamed rows are read again so that the list shows their new name; locating the saved id
    // afterwards leaves that item current, whatever the refresh did to the position.
    if (!others.empty()) {
        const int64_t current = f.PKId;
        table.RefreshRows(others);
        table.Locate(current);
    }
    return renamed;
}

void DeleteItemRow(TMasterTable& table, int64_t itemId)
{
    // The carry-over rows and the bill entries go in the table's delete callback, so the deletion
    // and its consequences are handed over as one operation.
    table.Delete(itemId, [itemId] {
        TdmBLL::DeleteItemCarryOver(itemId);
        RemovePartsFromBills({itemId});
    });
}

// The four texts are filled in by one arg call, so a "%1" inside an item name is not replaced in
// turn. Code A1 and name Bolt with the rest empty give "(A1) Bolt"; blanks left in the middle by
// an empty specification stay.
QString ItemDeleteText(const TItemFields& f)
{
    return QStringLiteral("(%1) %2 %3 %4").arg(f.Alias, f.ItemName, f.SubItemName, f.ShortName).trimmed();
}
