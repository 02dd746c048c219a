#include "data/StockVouchers.h"

#include "data/Common.h"
#include "data/Costing.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Services.h"
#include "data/TableWriters.h"

namespace {

Money twoDecimals(Money value)
{
    return Money::parse(value.format(2, false)).value_or(Money());
}

void deleteAdjustment(const QString& ymd)
{
    ExecSQL(TSQLStatement("delete from inventorytrack where transactid=:t: and transactdate=:d:")
                .SetInt64("t", kAdjustmentTransactId)
                .SetString("d", ymd));
    ExecSQL(TSQLStatement("delete from invadjust where transactdate=:d:").SetString("d", ymd));
}

} // namespace

std::vector<TAdjustmentRow> StockAdjustmentRules::Load(const QDate& date, bool adjustedOnly)
{
    const QString ymd = DateToYmdStr(date);
    TSQLStatement sql(
        "select a.pkid, a.alias, a.itemname, a.subitemname, a.shortname, a.purchaseprice, c.prc, c.q0, b.q1, b.p1\n"
        "from item a\n"
        "left join (\n"
        "    select itemid, quantityin as q1, unitprice as p1 from inventorytrack\n"
        "    where transactdate=:trsdate: and transactid=:trsid:) b on b.itemid=a.pkid\n"
        "left join (\n"
        "    select itemid, sum(quantityin-quantityout) as q0, sum(stockvalue) as prc from inventorytrack\n"
        "    where skey<:skey: group by itemid) c on c.itemid=a.pkid");
    if (adjustedOnly)
        sql.Add(QStringLiteral("where b.q1<>0"));
    sql.Add(QStringLiteral("order by a.alias, a.itemname, a.subitemname, a.shortname"));
    sql.SetString("trsdate", ymd)
        .SetInt64("trsid", kAdjustmentTransactId)
        // Every row up to the end of the day except the adjustment rows themselves.
        .SetString("skey", ymd + QStringLiteral("4294967294"));
    std::vector<TAdjustmentRow> rows;
    for (DataSet ds = OpenDataSet(sql); !ds.Eof(); ds.Next()) {
        TAdjustmentRow r;
        r.ItemId = ds.AsInt64(0);
        r.Alias = ds.AsString(1);
        r.ItemName = ds.AsString(2);
        r.SubItemName = ds.AsString(3);
        r.ShortName = ds.AsString(4);
        r.OnHand = ds.AsMoney(7);
        r.Quantity = ds.AsMoney(8);
        if (!ds.IsNull(9))
            r.Price = ds.AsMoney(9);
        else if (ds.IsNull(6))
            r.Price = ds.AsMoney(5);
        else
            r.Price = DivideOrZero(ds.AsMoney(6), r.OnHand);
        rows.push_back(std::move(r));
    }
    return rows;
}

bool StockAdjustmentRules::Exists(const QDate& date)
{
    return QueryIntegerDef(TSQLStatement("select count(*) from invadjust where transactdate=:d:")
                               .SetString("d", DateToYmdStr(date)),
                           0) > 0;
}

QString StockAdjustmentRules::Remark(const QDate& date)
{
    return QueryStringDef(TSQLStatement("select remark from invadjust where transactdate=:d:")
                              .SetString("d", DateToYmdStr(date)),
                          QString());
}

void StockAdjustmentRules::Delete(const QDate& date)
{
    Transaction tx(DBConnection());
    deleteAdjustment(DateToYmdStr(date));
    tx.Commit();
}

QString StockAdjustmentRules::Summary(const TAdjustmentRow& first, int count)
{
    const QString text = (first.ItemName + u' ' + first.SubItemName + u' ' + first.ShortName).trimmed();
    return count >= 2 ? QStringLiteral("%1 외 %2 건").arg(text).arg(count - 1) : text;
}

int StockAdjustmentRules::Save(const QDate& openedDate, const QDate& date, const QString& remark,
                               const std::vector<TAdjustmentRow>& rows)
{
    if (!date.isValid())
        throw AppError(kBadDateMessage);
    const QString ymd = DateToYmdStr(date);
    Transaction tx(DBConnection());
    if (openedDate.isValid())
        deleteAdjustment(DateToYmdStr(openedDate));
    deleteAdjustment(ymd);
    int count = 0;
    Money amount;
    const TAdjustmentRow* first = nullptr;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TAdjustmentRow& r = rows[i];
        if (r.Quantity.isZero())
            continue;
        if (QueryIntegerDef(TSQLStatement("select count(*) from item where pkid=:id:").SetInt64("id", r.ItemId), 0) == 0)
            throw AppError(kAdjustmentItemGoneMessage.arg(r.ItemName));
        ++count;
        amount += RoundAmount(r.Quantity * r.Price);
        if (!first)
            first = &r;
        TInventoryLine line;
        line.TransactDate = ymd;
        line.TransactId = kAdjustmentTransactId;
        line.ItemNo = int64_t(i) + 1;
        line.ItemId = r.ItemId;
        line.InvType = kAdjustmentInvType;
        line.InvType2 = kAdjustmentInvType;
        line.QuantityIn = r.Quantity;
        line.UnitPrice = r.Price;
        line.StockValue = r.Quantity * r.Price;
        line.SKey = SortKey(ymd, kAdjustmentTransactId, line.ItemNo);
        TInventoryController::Insert(line);
    }
    ExecSQL(TSQLStatement("insert into invadjust (transactdate, remark, summary, amount) values (:d:, :r:, :s:, :a:)")
                .SetString("d", ymd)
                .SetString("r", remark)
                .SetString("s", first ? Summary(*first, count) : QString())
                .SetMoney("a", twoDecimals(amount)));
    tx.Commit();
    return count;
}

TAssemblyVoucher AssemblyVoucherRules::Load(int64_t transactId)
{
    TAssemblyVoucher v;
    {
        DataSet ds = OpenDataSet(
            TSQLStatement("select entered, remark, amount, revision from transactlog where pkid=:id:")
                .SetInt64("id", transactId));
        if (ds.Eof())
            throw AppError(QStringLiteral("전표를 찾을 수 없습니다. 다른 사용자가 삭제했을 수 있습니다."));
        v.Id = transactId;
        v.Date = YmdStrToDate(ds.AsString(0));
        v.Remark = ds.AsString(1);
        v.Amount = ds.AsMoney(2);
        v.Revision = ds.AsInt64(3);
    }
    for (DataSet ds = OpenDataSet(
             TSQLStatement("select a.itemno, a.itemid, b.itemname, b.subitemname, b.shortname, b.stockunit, a.qty "
                           "from assemblyitem a left join item b on a.itemid=b.pkid where a.asmno=:id: "
                           "order by a.itemno")
                 .SetInt64("id", transactId));
         !ds.Eof(); ds.Next()) {
        TAssemblyVoucherLine l;
        l.ItemNo = ds.AsInt64(0);
        l.ItemId = ds.AsInt64(1);
        l.ItemName = ds.AsString(2);
        l.SubItemName = ds.AsString(3);
        l.ShortName = ds.AsString(4);
        l.StockUnit = ds.AsString(5);
        l.Quantity = ds.AsMoney(6);
        v.Lines.push_back(std::move(l));
    }
    return v;
}

Money AssemblyVoucherRules::StoredQuantity(Money quantity)
{
    return twoDecimals(quantity);
}

void AssemblyVoucherRules::Save(TAssemblyVoucher& voucher)
{
    if (!voucher.Date.isValid())
        throw AppError(kBadDateMessage);
    for (const TAssemblyVoucherLine& l : voucher.Lines)
        if (l.ItemId <= 0)
            throw AppError(kAssemblyNoItemMessage.arg(l.ItemNo));
    const QString ymd = DateToYmdStr(voucher.Date);
    int64_t id = voucher.Id;
    Money total;
    int64_t revision = 0;
    {
        Transaction tx(DBConnection());
        if (id == 0) {
            id = TTransactLogController::Insert({.Entered = ymd, .TransactType = 70, .Remark = voucher.Remark});
        } else {
            DataSet stored =
                OpenDataSet(TSQLStatement("select revision from transactlog where pkid=:id:").SetInt64("id", id));
            if (stored.Eof())
                throw AppError(QStringLiteral("전표를 찾을 수 없습니다. 다른 사용자가 삭제했을 수 있습니다."));
            if (stored.AsInt64(0) != voucher.Revision)
                throw AppError(kVoucherChangedMessage);
            stored = DataSet();
            ExecSQL(TSQLStatement("update transactlog set entered=:d:, remark=:r:, amount=0 where pkid=:id:")
                        .SetString("d", ymd)
                        .SetString("r", voucher.Remark)
                        .SetInt64("id", id));
            ExecSQL(TSQLStatement("delete from assemblyitem where asmno=:id:").SetInt64("id", id));
            ExecSQL(TSQLStatement("delete from inventorytrack where transactid=:id:").SetInt64("id", id));
        }
        for (const TAssemblyVoucherLine& l : voucher.Lines) {
            const Money quantity = StoredQuantity(l.Quantity);
            ExecSQL(TSQLStatement("insert into assemblyitem (asmno, itemno, itemid, qty) values (:a:, :n:, :i:, :q:)")
                        .SetInt64("a", id)
                        .SetInt64("n", l.ItemNo)
                        .SetInt64("i", l.ItemId)
                        .SetMoney("q", quantity));
            total += StockCostingRules::PostAssembly(id, l.ItemId, voucher.Date, quantity);
        }
        ExecSQL(TSQLStatement("update transactlog set amount=:a:, busipartid=0, busipartname='', inchargeid=0, "
                              "inchargename='', revision=ifnull(revision, 0)+1 where pkid=:id:")
                    .SetMoney("a", twoDecimals(total))
                    .SetInt64("id", id));
        revision = QueryInteger(TSQLStatement("select revision from transactlog where pkid=:id:").SetInt64("id", id));
        tx.Commit();
    }
    voucher.Id = id;
    voucher.Revision = revision;
    voucher.Amount = twoDecimals(total);
    for (TAssemblyVoucherLine& l : voucher.Lines)
        l.Quantity = StoredQuantity(l.Quantity);
    ReloadJournal(id);
}
