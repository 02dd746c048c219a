#include "data/Deletion.h"

#include "data/Balances.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/MoneyJournal.h"
#include "data/Notifier.h"
#include "data/Rights.h"
#include "data/Schema.h"
#include "data/SettlementKinds.h"
#include "data/TableWriters.h"

#include <vector>

namespace {

// Table names come only from the schema, never from outside text.
QString tableName(const QString& table)
{
    const TableDef* def = FindTable(table);
    if (!def)
        throw AppError(QStringLiteral("알 수 없는 테이블입니다: %1").arg(table));
    return u'[' + def->name + u']';
}

// The first column of the first row, 0 when there is none; a failing query raises, so the
// deletion rolls back instead of going on with a wrong value.
int64_t firstIdOrZero(const TSQLStatement& sql)
{
    DataSet ds = OpenDataSet(sql);
    return ds.Eof() ? 0 : ds.AsInt64(0);
}

int64_t partnerOf(int64_t transactId, int kind)
{
    return firstIdOrZero(TSQLStatement("select busipartid from transactlog where pkid=:id: and transacttype=:kind:")
                             .SetInt64("id", transactId)
                             .SetInt64("kind", kind));
}

// Whether anything of another voucher (or an opening row) still refers to the note.
bool noteUsedElsewhere(int64_t noteId, int64_t transactId)
{
    DataSet ds = OpenDataSet(
        TSQLStatement()
            .Add("select")
            .Add("  exists(select 1 from payment where refid=:n: and transacttype between :firstnote: and :lastnote:")
            .Add("         and transactid<>:t:)")
            .Add("  or exists(select 1 from receivepay2 where refid=:n: and reftype=:noteref: and transactid<>:t:)")
            .Add("  or exists(select 1 from inout where refid=:n: and reftype=:noteref: and transactid<>:t:)")
            .SetInt64("n", noteId)
            .SetInt64("firstnote", kNoteReceived)
            .SetInt64("lastnote", kNoteDishonored)
            .SetInt64("noteref", kJournalRefNote)
            .SetInt64("t", transactId));
    return ds.AsBool(0);
}

void deleteSaleOrPurchase(int64_t transactId, int kind)
{
    const int64_t partner = partnerOf(transactId, kind);
    DeletionRules::DeleteTransactionRows(kind == 10 ? QStringLiteral("Sale") : QStringLiteral("Purchase"), transactId);
    DeletionRules::DeletePaymentsOfTransaction(transactId);
    BalanceRules::DeleteReceivePayOfTransaction(transactId);
    DeletionRules::DeleteTransactionRows(QStringLiteral("inventorytrack"), transactId);
    if (partner > 0)
        DeletionRules::RebuildPriceTable(transactId);
    DeletionRules::DeleteTransactionRows(QStringLiteral("ReceivePay2"), transactId);
    DeletionRules::DeleteRowByPKId(QStringLiteral("TransactLog"), transactId);
    if (kind == 10) {
        // Read after the header is gone, so it reflects the remaining sales.
        const QString last = QueryString(
            TSQLStatement("select max(entered) from transactlog where busipartid=:bp: and transacttype=10")
                .SetInt64("bp", partner));
        ExecSQL(TSQLStatement("update busipart set lasttransact=:last: where pkid=:bp:")
                    .SetString("last", last)
                    .SetInt64("bp", partner));
    }
}

void deleteReceiptOrPayment(int64_t transactId)
{
    DeletionRules::DeletePaymentsOfTransaction(transactId);
    BalanceRules::DeleteReceivePayOfTransaction(transactId);
    DeletionRules::DeleteTransactionRows(QStringLiteral("ReceivePay2"), transactId);
    DeletionRules::DeleteRowByPKId(QStringLiteral("TransactLog"), transactId);
}

void deleteInOut(int64_t transactId)
{
    const int64_t note =
        firstIdOrZero(TSQLStatement("select refid from inout where transactid=:id: and reftype=:noteref:")
                          .SetInt64("id", transactId)
                          .SetInt64("noteref", kJournalRefNote));
    DeletionRules::DeletePaymentsOfTransaction(transactId);
    BalanceRules::DeleteReceivePayOfTransaction(transactId);
    DeletionRules::DeleteTransactionRows(QStringLiteral("ReceivePay2"), transactId);
    DeletionRules::DeleteTransactionRows(QStringLiteral("InOut"), transactId);
    DeletionRules::DeleteRowByPKId(QStringLiteral("TransactLog"), transactId);
    if (note > 0)
        MoneyJournalRules::RebuildNoteState(note);
}

void deleteNoteHandling(int64_t transactId)
{
    // A discount, settlement or dishonour line marks its note while it exists.
    DeletionRules::DeletePaymentsOfTransaction(transactId);
    DeletionRules::DeleteRowByPKId(QStringLiteral("TransactLog"), transactId);
}

// Every note a line of the voucher names: its settlement lines, its journal rows and its
// income/expense row.
std::vector<int64_t> notesNamedBy(int64_t transactId)
{
    std::vector<int64_t> notes;
    DataSet ds = OpenDataSet(
        TSQLStatement()
            .Add("select refid from payment where transactid=:t: and transacttype between :firstnote: and :lastnote:")
            .Add("  and refid > 0")
            .Add("union select refid from receivepay2 where transactid=:t: and reftype=:noteref: and refid > 0")
            .Add("union select refid from inout where transactid=:t: and reftype=:noteref: and refid > 0")
            .SetInt64("t", transactId)
            .SetInt64("firstnote", kNoteReceived)
            .SetInt64("lastnote", kNoteDishonored)
            .SetInt64("noteref", kJournalRefNote));
    for (; !ds.Eof(); ds.Next())
        notes.push_back(ds.AsInt64(0));
    return notes;
}

void runCascade(int64_t transactId, int kind)
{
    // The steps rebuild a note while the voucher's own journal rows still name it; once they are
    // gone too, a note that nothing names any more must go and the others get their state from
    // what remains.
    const std::vector<int64_t> notes = notesNamedBy(transactId);
    switch (kind) {
    case 10:
    case 20: deleteSaleOrPurchase(transactId, kind); break;
    case 30:
    case 40: deleteReceiptOrPayment(transactId); break;
    case 50: deleteInOut(transactId); break;
    case 60: deleteNoteHandling(transactId); break;
    case 70: DeleteAssembly(transactId); break;
    default: break;
    }
    for (int64_t note : notes)
        MoneyJournalRules::RebuildNoteState(note);
}

bool knownKind(int kind)
{
    return kind == 10 || kind == 20 || kind == 30 || kind == 40 || kind == 50 || kind == 60 || kind == 70;
}

} // namespace

bool DeletionRules::DeleteTransaction(int64_t transactId, int transactType)
{
    if (!knownKind(transactType))
        return false;
    if (NoPermission(transactType))
        return false;
    try {
        Transaction tx(DBConnection());
        // Opening rows (-1) and stock adjustments have no header: only a real voucher of the
        // kind the caller names is deleted.
        DataSet ds = OpenDataSet(
            TSQLStatement("select transacttype from transactlog where pkid=:id:").SetInt64("id", transactId));
        if (ds.Eof())
            throw AppError(kVoucherNotFoundMessage);
        if (ds.AsInt64(0) != transactType)
            throw AppError(kVoucherKindMismatchMessage);
        ds = DataSet();
        runCascade(transactId, transactType);
        tx.Commit();
        return true;
    } catch (const AppError& e) {
        const QString text = e.message() == kVoucherNotFoundMessage || e.message() == kVoucherKindMismatchMessage
                                 ? e.message()
                                 : kDeleteFailedMessage + QStringLiteral("\n\n") + e.message();
        AppNotifier().Show(kProductName, text, Notifier::Icon::Error);
        return false;
    }
}

bool DeletionRules::DeleteInOut(int64_t transactId)
{
    return DeleteTransaction(transactId, 50);
}

void DeletionRules::DeleteTransactionRows(const QString& table, int64_t transactId)
{
    ExecSQL(TSQLStatement(QStringLiteral("delete from %1 WHERE TransactId = :id:").arg(tableName(table)))
                .SetInt64("id", transactId));
}

void DeletionRules::DeleteRowByPKId(const QString& table, int64_t id)
{
    ExecSQL(TSQLStatement(QStringLiteral("delete from %1 WHERE PKId = :id:").arg(tableName(table))).SetInt64("id", id));
}

void DeletionRules::DeletePaymentsOfTransaction(int64_t transactId)
{
    struct Line
    {
        int64_t pkid;
        int kind;
        int64_t refId;
    };
    std::vector<Line> rows;
    {
        DataSet ds = OpenDataSet(TSQLStatement("select pkid, transacttype, refid from payment where transactid=:id: "
                                               "order by pkid")
                                     .SetInt64("id", transactId));
        for (; !ds.Eof(); ds.Next())
            rows.push_back({ds.AsInt64(0), ds.AsInteger(1), ds.AsInt64(2)});
    }
    for (const Line& row : rows) {
        DeleteRowByPKId(QStringLiteral("payment"), row.pkid);
        if (row.refId <= 0)
            continue;
        if (row.kind == kNoteReceived || row.kind == kNoteIssued) {
            if (noteUsedElsewhere(row.refId, transactId))
                MoneyJournalRules::RebuildNoteState(row.refId);
            else
                DeleteRowByPKId(QStringLiteral("note"), row.refId);
        } else if (IsNoteKind(row.kind)) {
            MoneyJournalRules::RebuildNoteState(row.refId);
        }
    }
}

void DeletionRules::RebuildPriceTable(int64_t transactId)
{
    std::vector<std::pair<int64_t, QString>> lines;
    {
        DataSet ds = OpenDataSet(TSQLStatement()
                                     .Add("select itemno, skey from prctable")
                                     .Add("where transactid=:transactid:")
                                     .SetInt64("transactid", transactId));
        for (; !ds.Eof(); ds.Next())
            lines.emplace_back(ds.AsInt64(0), ds.AsString(1));
    }
    for (const auto& [itemNo, sKey] : lines)
        TPrcTableController::Remove(transactId, itemNo, sKey);
}

void DeleteAssembly(int64_t transactId)
{
    if (NoPermission(70))
        return;
    Transaction tx(DBConnection());
    ExecSQL(TSQLStatement("delete from assemblyitem where asmno=:id:").SetInt64("id", transactId));
    ExecSQL(TSQLStatement("delete from inventorytrack where transactid=:id:").SetInt64("id", transactId));
    ExecSQL(TSQLStatement("delete from transactlog where pkid=:id:").SetInt64("id", transactId));
    tx.Commit();
}
