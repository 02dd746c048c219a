/*
 * Loads records and single values from the database, proposes new codes, and passes requests to
 * open a voucher on to whichever editor is registered for it. A record loader takes the id from
 * the record's PKId and fills that same record; when no row matches it returns false and leaves
 * the record as it was, whereas the Reload variants blank it. Voucher editors are reached only
 * through a table of functions, so RegisterVoucherOpener has to run before an Open call can have
 * an effect. OpenTransaction looks up a voucher's type first and then takes the same route.
 */
#include "data/BLL.h"

#include "data/Dbacc.h"

#include <array>
#include <optional>

bool ExcelInstalled = true;

namespace {

TdmBLL g_instance;

// The table is created at the first call, so an opener can be registered even while other static
// objects are still being set up. Its slots start empty, and the editor's value is the index, so
// it has to lie below VoucherEditor::Count.
std::array<VoucherOpener, size_t(VoucherEditor::Count)>& openers()
{
    static std::array<VoucherOpener, size_t(VoucherEditor::Count)> table;
    return table;
}

// An editor with no registered opener is passed over silently. An id of 0 asks for a new voucher
// on the given date; an existing voucher comes with its id and a null date.
void open(VoucherEditor editor, int64_t transactId, const QDate& date)
{
    const VoucherOpener& opener = openers()[size_t(editor)];
    if (opener)
        opener(transactId, date);
}

// The SQL has to name its parameter :id:, with a colon on both sides, for the value to find its
// place.
DataSet byId(const char* sql, int64_t id)
{
    return OpenDataSet(TSQLStatement(QString::fromUtf8(sql)).SetInt64("id", id));
}

// Gives the first column of the first row. A missing row and a blank value both come back as empty
// text, so callers cannot tell them apart.
QString firstText(const char* sql, int64_t id)
{
    DataSet ds = byId(sql, id);
    return ds.Eof() ? QString() : ds.AsString(0);
}

// Step 4 of the suggestions: for every digit count, the largest number that follows the
// prefix in an existing code, proposed plus one with at least that many digits.
QStringList nextNumbers(const QString& prefix, const QStringList& existing)
{
    // Indexed by digit count, 1 to 10; slot 0 stays unused. An empty slot means no code had that
    // many digits, which a stored 0 could not express, since "A0" is a real code.
    std::array<std::optional<int64_t>, 11> bySize;
    for (const QString& code : existing) {
        // A code no longer than the prefix has no number after it.
        if (code.size() <= prefix.size() || !code.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        qsizetype end = prefix.size();
        // Only the digits right after the prefix count, and whatever follows them is ignored: with
        // prefix "A", "A12B" counts as 12.
        while (end < code.size() && code[end] >= u'0' && code[end] <= u'9')
            ++end;
        const qsizetype digits = end - prefix.size();
        // Longer runs are skipped; ten digits always fit in an int64_t.
        if (digits < 1 || digits > 10)
            continue;
        const int64_t value = code.mid(prefix.size(), digits).toLongLong();
        // Leading zeros count towards the size: "A007" puts 7 in slot 3, "A12" puts 12 in slot 2.
        auto& slot = bySize[size_t(digits)];
        if (!slot || *slot < value)
            slot = value;
    }
    QStringList out;
    // Shortest numbers come first, padded with zeros to their slot's size: prefix "A" with "A007"
    // and "A12" gives "A13", then "A008". The arg call works on the literal alone, so a percent
    // sign in the prefix stays as typed.
    for (int digits = 1; digits <= 10; ++digits)
        if (bySize[size_t(digits)])
            out << prefix + QStringLiteral("%1").arg(*bySize[size_t(digits)] + 1, digits, 10, QChar(u'0'));
    return out;
}

} // namespace

// Points to a static object, so it must never be deleted.
TdmBLL* dmBLL = &g_instance;

TdmBLL::TdmBLL() = default;

// ---- record loaders

bool TdmBLL::GetBusiPartRecord(TBusiPartRecord& r)
{
    // A salesman deleted since is none: a voucher would carry an id nobody can see or choose.
    DataSet ds = byId("SELECT bp.*, emp.pkid as inchargeemployee, emp.fullname as inchargename FROM busipart bp "
                      "left join employee emp on emp.pkid=bp.inchargeid WHERE bp.PKId = :id:",
                      r.PKId);
    if (ds.Eof())
        return false;
    r.PKId = ds.AsInt64("PKId");
    r.Alias = ds.AsString("Alias");
    r.ShortName = ds.AsString("ShortName");
    r.LegalName = ds.AsString("LegalName");
    r.OwnerName = ds.AsString("OwnerName");
    r.PartnerRoll = ds.AsString("PartnerRoll");
    r.ZipCode = ds.AsString("ZipCode");
    r.Address1 = ds.AsString("Address1");
    r.Address2 = ds.AsString("Address2");
    r.PhoneNumber = ds.AsString("PhoneNumber");
    r.FaxNumber = ds.AsString("FaxNumber");
    r.EMailAddress = ds.AsString("EMailAddress");
    r.HomepageAddress = ds.AsString("HomepageAddress");
    r.ORN = ds.AsString("ORN");
    r.BusinessType = ds.AsString("BusinessType");
    r.BusinessItem = ds.AsString("BusinessItem");
    r.InCharge = ds.AsString("InCharge");
    r.CreditLimit = ds.AsMoney("CreditLimit");
    r.TotalCredit = ds.AsMoney("TotalCredit");
    r.CreditTransfer = ds.AsMoney("CreditTransfer");
    r.LastTransact = ds.AsString("LastTransact");
    // Taken from the joined employee row. The row's own inchargeid also arrives through bp.* and
    // would still hold the id of a deleted salesman.
    r.InChargeId = ds.AsInt64("inchargeemployee");
    r.InChargeName = ds.AsString("inchargename");
    return true;
}

// InStock is the figure stored in the item's row, while OnHand is worked out by GetStockQuantity,
// so the two need not agree. The inner block ends the data set before the stock functions run.
bool TdmBLL::GetItemRecord(TItemRecord& r)
{
    {
        DataSet ds = byId("SELECT * FROM Item WHERE PKId = :id:", r.PKId);
        if (ds.Eof())
            return false;
        r.PKId = ds.AsInt64("PKId");
        r.Alias = ds.AsString("Alias");
        r.ItemName = ds.AsString("ItemName");
        r.ShortName = ds.AsString("ShortName");
        r.SubItemName = ds.AsString("SubItemName");
        r.PurchasePrice = ds.AsMoney("PurchasePrice");
        r.WholesalePrice = ds.AsMoney("WholesalePrice");
        r.RetailPrice = ds.AsMoney("RetailPrice");
        r.IncludeTax = ds.AsInteger("IncludeTax");
        r.StockUnit = ds.AsString("StockUnit");
        r.InStock = ds.AsMoney("InStock");
        r.OptimalStock = ds.AsMoney("OptimalStock");
    }
    r.OnHand = GetStockQuantity(r.PKId);
    // Needs OnHand from the line before. With nothing on hand no average is asked for and the
    // price stays a default Money; a negative quantity still asks for one.
    r.AveragePrice = r.OnHand.isZero() ? Money() : GetAverageStockPrice(r.PKId);
    return true;
}

bool TdmBLL::GetEmployeeRecord(TEmployee& r)
{
    DataSet ds = byId("SELECT * FROM Employee WHERE PKId = :id:", r.PKId);
    if (ds.Eof())
        return false;
    r.Alias = ds.AsString("Alias");
    r.DivisionName = ds.AsString("DivisionName");
    r.FullName = ds.AsString("FullName");
    r.SSN = ds.AsString("SSN");
    r.Address1 = ds.AsString("Address1");
    r.Address2 = ds.AsString("Address2");
    r.ZipCode = ds.AsString("ZipCode");
    r.HomePhone = ds.AsString("HomePhone");
    r.CellPhone = ds.AsString("CellPhone");
    r.HireDate = ds.AsString("HireDate");
    return true;
}

bool TdmBLL::GetNoteRecord(TNoteRecord& r)
{
    DataSet ds = byId("SELECT * FROM [Note] WHERE PKId = :id:", r.PKId);
    if (ds.Eof())
        return false;
    r.NoteNumber = ds.AsString("NoteNumber");
    r.Publisher = ds.AsString("Publisher");
    r.PublishDate = ds.AsString("PublishDate");
    r.Payer = ds.AsString("Payer");
    r.PayDate = ds.AsString("PayDate");
    r.Amount = ds.AsMoney("Amount");
    r.LinkedBankbookId = ds.AsInt64("LinkedBankbookId");
    r.Owned = ds.AsBool("Owned");
    r.SelfPublished = ds.AsBool("SelfPublished");
    r.Expired = ds.AsBool("Expired");
    r.Cleared = ds.AsBool("Cleared");
    r.Dishonored = ds.AsBool("Dishonored");
    r.Discounted = ds.AsBool("Discounted");
    r.ReceiveFromId = ds.AsInt64("ReceiveFromId");
    r.ReceiveFrom = ds.AsString("ReceiveFrom");
    r.ReceiveDate = ds.AsString("ReceiveDate");
    r.TransferToId = ds.AsInt64("TransferToId");
    r.TransferTo = ds.AsString("TransferTo");
    r.TransferDate = ds.AsString("TransferDate");
    // Set only once the row has been read, so it tells which note the fields came from even if
    // PKId is changed afterwards.
    r.LoadedPKId = r.PKId;
    return true;
}

bool TdmBLL::GetBankbookRecord(TBankbookRecord& r)
{
    DataSet ds = byId("SELECT * FROM Bankbook WHERE PKId = :id:", r.PKId);
    if (ds.Eof())
        return false;
    r.Alias = ds.AsString("Alias");
    r.BankName = ds.AsString("BankName");
    r.AccountNumber = ds.AsString("AccountNumber");
    r.AccountBalance = ds.AsMoney("AccountBalance");
    r.Url = ds.AsString("Url");
    return true;
}

bool TdmBLL::GetCreditCardRecord(TCreditCardRecord& r)
{
    DataSet ds = byId("SELECT * FROM CreditCard WHERE PKId = :id:", r.PKId);
    if (ds.Eof())
        return false;
    r.Alias = ds.AsString("Alias");
    r.Name = ds.AsString("Name");
    r.FeeRate = ds.AsMoney("FeeRate");
    return true;
}

bool TdmBLL::GetInOutAccountRecord(TInOutAccount& r)
{
    // An id of 0 or below means no account and is answered without a query.
    if (r.PKId <= 0)
        return false;
    DataSet ds = byId("select * from inoutaccount where pkid=:id:", r.PKId);
    if (ds.Eof())
        return false;
    r.Alias = ds.AsString("Alias");
    r.GroupName = ds.AsString("GroupName");
    r.Name = ds.AsString("Name");
    r.InoutType = ds.AsInteger("InoutType");
    r.Acct = ds.AsInteger("acct");
    r.RefType = ds.AsInteger("RefType");
    r.SysRec = ds.AsBool("sysrec");
    return true;
}

namespace {

// The loader is called without an object, so the members passed in have to be static. On success
// the record holds the row's current values.
template <class Record, class Load>
bool reload(Record& record, Load load)
{
    if (record.PKId > 0 && load(record))
        return true;
    // Clears the whole record, PKId included, so a row deleted meanwhile leaves neither old values
    // nor a dead id behind. An id of 0 or below ends here too, without a query.
    record = Record();
    return false;
}

} // namespace

bool TdmBLL::ReloadBusiPartRecord(TBusiPartRecord& record) { return reload(record, &TdmBLL::GetBusiPartRecord); }
bool TdmBLL::ReloadItemRecord(TItemRecord& record) { return reload(record, &TdmBLL::GetItemRecord); }
bool TdmBLL::ReloadEmployeeRecord(TEmployee& record) { return reload(record, &TdmBLL::GetEmployeeRecord); }

// ---- single values

QString TdmBLL::GetEmployeeName(int64_t employeeId)
{
    return firstText("SELECT FullName FROM Employee WHERE PKId = :id:", employeeId);
}

QString TdmBLL::GetCreditCardName(int64_t cardId)
{
    return firstText("SELECT Name FROM CreditCard WHERE PKId = :id:", cardId);
}

QString TdmBLL::GetBankbookUrl(int64_t bankbookId)
{
    return firstText("SELECT Url FROM Bankbook WHERE PKId = :id:", bankbookId);
}

QString TdmBLL::GetBankAccountText(int64_t bankbookId)
{
    if (bankbookId <= 0)
        return {};
    DataSet ds = byId("SELECT BankName, AccountNumber FROM Bankbook WHERE PKId = :id:", bankbookId);
    return ds.Eof() ? QString() : ds.AsString(0) + QStringLiteral(", ") + ds.AsString(1);
}

QString TdmBLL::GetInOutAccountNameOfTransaction(int64_t transactId)
{
    // A transaction can have several inout rows; the one with the lowest pkid decides. Because of
    // the left join, that row still counts when its account is gone, and a later row's name is not
    // used instead.
    return firstText("select b.name from inout a left join inoutaccount b on a.inoutaccountid=b.pkid where "
                     "a.transactid=:id: order by a.pkid limit 1",
                     transactId);
}

// ---- codes

TCodeSuggestions TdmBLL::SuggestCodes(const QString& typed, const QStringList& existing, const QString& stored)
{
    // Empty input gives no lines at all, not even a verdict.
    TCodeSuggestions out;
    if (typed.isEmpty())
        return out;
    // A record's own saved code is in the list of existing ones too, so it is not held against
    // itself. Case is ignored in both comparisons: with "A1" stored, typing "a1" is no duplicate.
    const bool duplicate = existing.contains(typed, Qt::CaseInsensitive) &&
                           typed.compare(stored, Qt::CaseInsensitive) != 0;
    // The verdict is the first line; the proposals follow it.
    out.Lines << (duplicate ? kCodeDuplicate : kCodeAvailable);
    out.Lines << nextNumbers(typed, existing);

    // Walks back over the digits at the end: "A12" leaves start at 1 and "12" as the trailing
    // part.
    qsizetype start = typed.size();
    while (start > 0 && typed[start - 1] >= u'0' && typed[start - 1] <= u'9')
        --start;
    const QString trailing = typed.mid(start);
    // The trailing digits now serve as a prefix of their own: typing "A12" with "127" among the
    // existing codes proposes "128". If the input is all digits, this repeats the first search,
    // and the check below drops the doubles.
    if (!trailing.isEmpty())
        for (const QString& proposal : nextNumbers(trailing, existing))
            if (!out.Lines.contains(proposal))
                out.Lines << proposal;
    return out;
}

bool TdmBLL::ValidateCode(const QString&, const QString&, const QStringList&)
{
    return true;
}

// ---- voucher openers

void TdmBLL::RegisterVoucherOpener(VoucherEditor editor, VoucherOpener opener)
{
    // A later registration for the same editor replaces the earlier one, and an empty function
    // switches that editor off.
    openers()[size_t(editor)] = std::move(opener);
}

void TdmBLL::OpenNewSale(const QDate& date) { open(VoucherEditor::Sale, 0, date); }
void TdmBLL::OpenSale(int64_t transactId) { open(VoucherEditor::Sale, transactId, {}); }
void TdmBLL::OpenNewPurchase(const QDate& date) { open(VoucherEditor::Purchase, 0, date); }
void TdmBLL::OpenPurchase(int64_t transactId) { open(VoucherEditor::Purchase, transactId, {}); }
void TdmBLL::OpenNewReceive(const QDate& date) { open(VoucherEditor::Receive, 0, date); }
void TdmBLL::OpenReceive(int64_t transactId) { open(VoucherEditor::Receive, transactId, {}); }
void TdmBLL::OpenNewPay(const QDate& date) { open(VoucherEditor::Pay, 0, date); }
void TdmBLL::OpenPay(int64_t transactId) { open(VoucherEditor::Pay, transactId, {}); }
void TdmBLL::OpenNewInOut(const QDate& date) { open(VoucherEditor::InOut, 0, date); }
void TdmBLL::OpenInOut(int64_t transactId) { open(VoucherEditor::InOut, transactId, {}); }
void TdmBLL::OpenNewAssembly(const QDate& date) { open(VoucherEditor::Assembly, 0, date); }
void TdmBLL::OpenAssembly(int64_t transactId) { open(VoucherEditor::Assembly, transactId, {}); }
void TdmBLL::OpenPaymentSlip(int64_t) {}

void TdmBLL::OpenTransaction(int64_t transactId)
{
    // The type is read in a block of its own so that the data set is gone before an editor opens
    // and runs queries of its own.
    int kind = 0;
    {
        DataSet ds = byId("select transacttype from transactlog where pkid = :id:", transactId);
        // No such transaction: nothing opens, and the caller is not told.
        if (ds.Eof())
            return;
        kind = ds.AsInteger(0);
    }
    // These numbers are the transacttype values stored in transactlog and must stay in step with
    // them. A type not listed opens nothing.
    switch (kind) {
    case 10: OpenSale(transactId); break;
    case 20: OpenPurchase(transactId); break;
    case 30: OpenReceive(transactId); break;
    case 40: OpenPay(transactId); break;
    case 50: OpenInOut(transactId); break;
    default: break;
    }
}
