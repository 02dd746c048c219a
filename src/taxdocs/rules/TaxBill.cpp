#include "taxdocs/rules/TaxBill.h"

#include "data/Dbacc.h"
#include "data/Errors.h"

namespace {

const char* const kItemFields[] = {"month", "date", "name", "quantity", "unitprice", "price", "tax"};

QString* itemCell(TTaxBillItemLine& line, int field)
{
    QString* cells[] = {&line.Month, &line.Date, &line.Name, &line.Quantity, &line.UnitPrice, &line.Price, &line.Tax};
    return cells[field];
}

TTaxBill readBill(const DataSet& ds)
{
    TTaxBill b;
    b.PKId = ds.AsInt64("pkid");
    b.TaxBillNo = ds.AsString("taxbillno");
    b.Published = ds.AsString("published");
    b.PubType = ds.AsInteger("pubtype");
    b.PaymentType = ds.AsInteger("paymenttype");
    b.ItemType = ds.AsInteger("itemtype");
    b.CustomerId = ds.AsInt64("customerid");
    b.SaleDate1 = ds.AsString("saledate1");
    b.SaleDate2 = ds.AsString("saledate2");
    b.TaxType1 = ds.AsInteger("taxtype1");
    b.TaxType2 = ds.AsInteger("taxtype2");
    b.ROrn = ds.AsString("rorn");
    b.RName = ds.AsString("rname");
    b.ROwner = ds.AsString("rowner");
    b.RAddress1 = ds.AsString("raddress1");
    b.RAddress2 = ds.AsString("raddress2");
    b.RBusinessType = ds.AsString("rbusinesstype");
    b.RBusinessItem = ds.AsString("rbusinessitem");
    b.PubYear = ds.AsString("pubyear");
    b.PubMonth = ds.AsString("pubmonth");
    b.PubDate = ds.AsString("pubdate");
    b.NumberOfBlank = ds.AsInteger("numberofblank");
    b.SupplyPrice = ds.AsMoney("supplyprice");
    b.Tax = ds.AsMoney("tax");
    b.TotalPrice = ds.AsMoney("totalprice");
    b.Remark = ds.AsString("remark");
    for (int line = 0; line < kTaxBillItemLines; ++line)
        for (int field = 0; field < 7; ++field)
            *itemCell(b.Items[line], field) =
                ds.AsString(QStringLiteral("item%1%2").arg(line).arg(QLatin1StringView(kItemFields[field])));
    return b;
}

} // namespace

bool TTaxBillItemLine::IsEmpty() const
{
    return Month.isEmpty() && Date.isEmpty() && Name.isEmpty() && Quantity.isEmpty() && UnitPrice.isEmpty()
        && Price.isEmpty() && Tax.isEmpty();
}

const QStringList& TaxBillPubTypeNames()
{
    static const QStringList names{QStringLiteral("직접 입력하여 작성"), QStringLiteral("거래를 선택하여 작성")};
    return names;
}

const QStringList& TaxBillPaymentTypeNames()
{
    static const QStringList names{QStringLiteral("해당 금액을 영수"), QStringLiteral("해당 금액을 청구")};
    return names;
}

const QStringList& TaxBillPaymentTexts()
{
    static const QStringList names{QStringLiteral("이 금액을 영수함."), QStringLiteral("이 금액을 청구함.")};
    return names;
}

const QStringList& TaxBillItemTypeNames()
{
    static const QStringList names{QStringLiteral("모든 거래를 종합하여 한 항목으로 표시"),
                                   QStringLiteral("각 거래를 별도의 항목으로 표시")};
    return names;
}

const QStringList& TaxBillVatTypeNames()
{
    static const QStringList names{QStringLiteral("부가세별도"), QStringLiteral("부가세포함"), QStringLiteral("영세율"),
                                   QStringLiteral("면세율"), QStringLiteral("부가세없음")};
    return names;
}

std::optional<TTaxBill> FindTaxBill(Database& db, int64_t id)
{
    DataSet ds = OpenDataSet(db, TSQLStatement("select * from taxbill where pkid = :pkid:").SetInt64("pkid", id));
    if (ds.Eof())
        return std::nullopt;
    return readBill(ds);
}

TTaxBill LoadTaxBill(Database& db, int64_t id)
{
    std::optional<TTaxBill> bill = FindTaxBill(db, id);
    if (!bill)
        throw AppError(kTaxBillNotFoundMessage);
    return *bill;
}

TTaxBill LoadTaxBill(int64_t id)
{
    return LoadTaxBill(DBConnection(), id);
}

bool IsWellFormedTaxBillNo(const QString& number)
{
    if (number.size() != 12 || number[4] != u'-' || number[7] != u'-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 10, 11})
        if (number[i] < u'0' || number[i] > u'9')
            return false;
    return true;
}

QString NextTaxBillNo(Database&, const QString& month)
{
    return month + QStringLiteral("-0001");
}

QString NextTaxBillNo(const QString& month)
{
    return NextTaxBillNo(DBConnection(), month);
}

int TaxBillBlankCount(Money)
{
    return 0;
}

void CheckTaxBill(const TTaxBill&) {}

void SaveTaxBill(Database&, TTaxBill&, const TTaxBillSaveOptions&)
{
    throw AppError(QStringLiteral("not built"));
}

void SaveTaxBill(TTaxBill& bill, const TTaxBillSaveOptions& options)
{
    SaveTaxBill(DBConnection(), bill, options);
}

void DeleteTaxBill(Database&, int64_t) {}

void DeleteTaxBill(int64_t id)
{
    DeleteTaxBill(DBConnection(), id);
}

int64_t BuildTaxBillFromSale(Database&, int64_t)
{
    throw AppError(kTaxBillSaleNotFoundMessage);
}

int64_t BuildTaxBillFromSale(int64_t transactId)
{
    return BuildTaxBillFromSale(DBConnection(), transactId);
}
