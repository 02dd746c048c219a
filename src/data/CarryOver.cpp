/*
 * Reads and writes opening balances, stored as rows under the single voucher id
 * kCarryOverTransactId in the same tables that hold voucher movements. The stock, partner and bank
 * grids load into the column store TCarryOverRows and are saved one row at a time through
 * saveWhole, while cash, notes and other accounts have their own load and save paths. Saves of
 * existing rows compare the stored revision with the one the caller read, in the same transaction
 * as the write. The caller's copy gets its new revision only after the commit. OpeningRowWriter
 * holds the plain inserts, which take their connection from the caller.
 */
#include "data/CarryOver.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Database.h"
#include "data/DataSet.h"
#include "data/Dbacc.h"
#include "data/DeletedRows.h"
#include "data/Errors.h"
#include "data/MoneyJournal.h"
#include "data/SettlementKinds.h"
#include "data/TableWriters.h"

#include <functional>

#include <sqlite3.h>

// Gives a cell without building a QString. A text cell is a view into the shared byte store, so it
// must not be kept across an append or Reset; an amount is formatted with the caller's buffer,
// which must outlive the view.
QByteArrayView TCarryOverRows::Utf8(int row, int column, Money::TextBuffer& buffer) const
{
    if (column < m_textColumns) {
        // Spans lie row after row: with 5 text columns, row 2, column 3 is span 13.
        const Span span = m_spans[size_t(row * m_textColumns + column)];
        return QByteArrayView(m_utf8.constData() + span.Start, span.Size);
    }
    // Amounts follow the texts: with 5 text columns, column 5 is amount 0, column 6 is amount 1,
    // and column 7 gives an empty view.
    const size_t amount = size_t(column - m_textColumns);
    return amount < 2 ? m_amounts[size_t(row)][amount].toSqlText(buffer) : QByteArrayView();
}

QString TCarryOverRows::Text(int row, int column) const
{
    Money::TextBuffer buffer;
    return QString::fromUtf8(Utf8(row, column, buffer));
}

TCarryOverGridRow TCarryOverRows::Row(int row) const
{
    TCarryOverGridRow r;
    r.PKId = PKId(row);
    for (int c = 0; c < m_textColumns; ++c)
        r.Texts.append(Text(row, c));
    r.Amounts = m_amounts[size_t(row)];
    r.Revision = m_revisions[size_t(row)];
    return r;
}

// Must run before rows of another layout are loaded, since the text column count decides how spans
// are indexed.
void TCarryOverRows::Reset(int textColumns)
{
    m_textColumns = textColumns;
    m_ids.clear();
    m_amounts.clear();
    m_revisions.clear();
    m_spans.clear();
    // Unlike clear(), resize(0) can keep the allocated storage for the next load.
    m_utf8.resize(0);
}

// Bytes are only added at the end and spans hold offsets, not pointers, so earlier spans stay
// valid when the store is reallocated.
TCarryOverRows::Span TCarryOverRows::append(QByteArrayView text)
{
    const Span span{m_utf8.size(), text.size()};
    m_utf8.append(text);
    return span;
}

// Each call must be followed by one AppendText per text column, in column order; a missing or
// extra text would shift the spans of later rows.
void TCarryOverRows::Append(int64_t pkid, const std::array<Money, 2>& amounts, int64_t revision)
{
    m_ids.push_back(pkid);
    m_amounts.push_back(amounts);
    m_revisions.push_back(revision);
}

// Puts an edited row back in place; the row's key is not changed. Texts missing from the edited
// copy become empty.
void TCarryOverRows::Replace(int row, const TCarryOverGridRow& edited)
{
    for (int c = 0; c < m_textColumns; ++c) {
        Span& span = m_spans[size_t(row * m_textColumns + c)];
        const QByteArray utf8 = edited.Texts.value(c).toUtf8();
        // An unchanged text keeps its span. A changed one goes to the end of the store and the
        // span is redirected: with 200 bytes stored, the new text starts at 200. The old bytes
        // stay unused until Reset.
        if (utf8 != QByteArrayView(m_utf8.constData() + span.Start, span.Size))
            span = append(utf8);
    }
    m_amounts[size_t(row)] = edited.Amounts;
    m_revisions[size_t(row)] = edited.Revision;
}

namespace {

// The stored form of a typed date; a text that is no date is refused before anything is written.
QString checkedYmd(const QString& text)
{
    const QDate date = YmdStrToDate(text.trimmed());
    if (!date.isValid())
        throw AppError(kBadDateMessage);
    return DateToYmdStr(date);
}

// For statements that must hit an existing row. The throw leaves the caller's transaction before
// its Commit. Some callers pass 0 simply to raise the error.
void requireRow(int changed)
{
    if (changed == 0)
        throw AppError(kCarryOverGoneMessage);
}

// Writes an opening row back whole in one transaction: the stored revision (the query's one value)
// must still be the one the copy was read with; write takes the revision to store, which the copy
// holds afterwards.
void saveWhole(const TSQLStatement& storedRevision, int64_t& revision, const std::function<void(int64_t next)>& write)
{
    Database& db = DBConnection();
    Transaction tx(db);
    // Throws when the row is gone or its revision differs, so write is reached only with a
    // matching copy.
    const int64_t next = NextRevision(db, storedRevision, revision, kCarryOverGoneMessage);
    write(next);
    tx.Commit();
    // Assigned after the commit, so a failed save leaves the caller holding the revision it read
    // and a retry is still compared with that one.
    revision = next;
}

// The revision of an opening row of the table, by its key.
TSQLStatement storedRevision(const char* table, int64_t pkid)
{
    // A table name cannot be bound as a parameter, so it goes into the text and must come from a
    // literal in the code. The voucher condition keeps ordinary voucher rows in the same table
    // from matching, and a row without a revision counts as 0.
    return TSQLStatement(QStringLiteral("select ifnull(revision, 0) from %1 where pkid=:id: and transactid=:t:")
                             .arg(QLatin1String(table)))
        .SetInt64("id", pkid)
        .SetInt64("t", kCarryOverTransactId);
}

// Key, texts, amounts and, with a revision, the revision last; the statement's one parameter is
// the opening rows' voucher.
void gridRows(const QString& sql, int textColumns, TCarryOverRows& rows, bool revision = false)
{
    rows.Reset(textColumns);
    PreparedStatement stmt = DBConnection().Prepare(sql);
    stmt.Bind(1, int64_t(kCarryOverTransactId));
    sqlite3_stmt* h = stmt.handle();
    // What remains after the key, the texts and the revision are amounts. The stock query has 9
    // columns, so 9 - 1 - 5 - 1 = 2; the bank query has 7, so 7 - 1 - 4 - 1 = 1, and its second
    // amount stays at the default.
    const int amounts = sqlite3_column_count(h) - 1 - textColumns - (revision ? 1 : 0);
    Q_ASSERT(amounts >= 0 && amounts <= 2);
    QByteArray scratch;
    while (stmt.Step()) {
        std::array<Money, 2> values;
        for (int i = 0; i < amounts; ++i)
            values[size_t(i)] = CellMoney(h, 1 + textColumns + i);
        const int last = 1 + textColumns + amounts;
        rows.Append(CellInt64(h, 0), values, revision ? CellInt64(h, last) : 0);
        // Texts are copied into the store before the next Step, because SQLite keeps a row's cell
        // memory valid only until then.
        for (int i = 0; i < textColumns; ++i)
            rows.AppendText(CellUtf8(h, 1 + i, scratch));
    }
}

} // namespace

// The left join keeps an opening row whose item is gone, with empty names. The five texts must
// stay between the key and the amounts, matching the count passed to gridRows.
void CarryOverRules::StockRows(TCarryOverRows& rows)
{
    gridRows(QStringLiteral("select t.pkid, i.alias, i.itemname, i.subitemname, i.shortname, t.transactdate, "
                            "t.quantityin, t.unitprice, ifnull(t.revision, 0) from inventorytrack t left join item i "
                            "on i.pkid=t.itemid where t.transactid=?1 order by t.pkid"),
             5, rows, true);
}

// The two amounts are the charged receivable and the owed debt, the same columns that
// SavePartnerRow writes from its arguments.
void CarryOverRules::PartnerRows(TCarryOverRows& rows)
{
    gridRows(QStringLiteral("select r.pkid, b.alias, b.shortname, r.transactdate, r.receivablec, r.debtd, "
                            "ifnull(r.revision, 0) from receivepay r left join busipart b on b.pkid=r.busipartid "
                            "where r.transactid=?1 order by r.pkid"),
             3, rows, true);
}

// The payment table also holds cash and note rows under the opening voucher id, so the kind must
// be tested too. The refid of these rows is the bankbook's key.
void CarryOverRules::BankRows(TCarryOverRows& rows)
{
    gridRows(QStringLiteral("select p.pkid, k.alias, k.bankname, k.accountnumber, p.transactdate, p.amount, "
                            "ifnull(p.revision, 0) from payment p left join bankbook k on k.pkid=p.refid "
                            "where p.transactid=?1 and p.transacttype=%1 order by p.pkid")
                 .arg(kCashToBank),
             4, rows, true);
}

// Gives each item without an opening row one of zero quantity and value. Existing rows are
// untouched, so a second run adds nothing; the result is the number of rows added.
int CarryOverRules::AddMissingStockRows(const QDate& today)
{
    const QString ymd = DateToYmdStr(today);
    // The test for a non-null itemid matters: in SQL, NOT IN over a list holding a NULL is never
    // true, so one such row would stop every insert. The voucher id also serves as itemno here.
    return ExecSQL(
        TSQLStatement(
            "insert into inventorytrack (transactdate, transactid, itemno, itemid, invtype, invtype2, pricetype, "
            "quantityin, quantityout, unitprice, supplyprice, tax, stockvalue, skey, inouttype, stockvaluestate)\n"
            "select :d:, :t:, :t:, i.pkid, :k:, :k:, '', 0, 0, 0, 0, 0, 0, :skey:, 0, 0 from item i\n"
            "where i.pkid not in (select itemid from inventorytrack where transactid=:t: and itemid is not null)")
            .SetString("d", ymd)
            .SetInt64("t", kCarryOverTransactId)
            .SetString("k", kCarryOverInvType)
            .SetString("skey", SortKey(ymd, kCarryOverTransactId, kCarryOverTransactId)));
}

// The date is checked before the transaction opens. The stock value is derived here and not taken
// from the caller.
void CarryOverRules::SaveStockRow(int64_t pkid, const QString& dateText, Money quantity, Money unitPrice,
                                  int64_t& revision)
{
    const QString ymd = checkedYmd(dateText);
    saveWhole(storedRevision("inventorytrack", pkid), revision, [&](int64_t next) {
        // A quantity of 3 at 1,250 gives a value of 3,750 before rounding. The sort key contains
        // the date, so it must be rebuilt whenever the date is written; inouttype is 1 for a
        // positive quantity and 2 otherwise.
        requireRow(ExecSQL(TSQLStatement("update inventorytrack set transactdate=:d:, quantityin=:q:, unitprice=:p:, "
                                         "stockvalue=:v:, inouttype=:k:, skey=:s:, revision=:rev: where pkid=:id: and "
                                         "transactid=:t:")
                               .SetString("d", ymd)
                               .SetMoney("q", quantity)
                               .SetMoney("p", unitPrice)
                               .SetMoney("v", RoundAmount(quantity * unitPrice))
                               .SetInt64("k", quantity.sign() > 0 ? 1 : 2)
                               .SetString("s", SortKey(ymd, kCarryOverTransactId, kCarryOverTransactId))
                               .SetInt64("rev", next)
                               .SetInt64("id", pkid)
                               .SetInt64("t", kCarryOverTransactId)));
    });
}

// The added rows are all zeros and leave each partner's sums as they were, so no totals are
// recomputed here.
int CarryOverRules::AddMissingPartnerRows(const QDate& today)
{
    // As for stock, NULL partner ids are kept out of the NOT IN list, where one would block all
    // inserts.
    return ExecSQL(
        TSQLStatement("insert into receivepay (transactid, transactdate, busipartid, receivablec, receivabled, debtc, "
                      "debtd)\n"
                      "select :t:, :d:, pkid, 0, 0, 0, 0 from busipart\n"
                      "where pkid not in (select busipartid from receivepay where transactid=:t: and busipartid is not "
                      "null)")
            .SetInt64("t", kCarryOverTransactId)
            .SetString("d", DateToYmdStr(today)));
}

void CarryOverRules::SavePartnerRow(int64_t pkid, const QString& dateText, Money receivable, Money payable,
                                    int64_t& revision)
{
    const QString ymd = checkedYmd(dateText);
    saveWhole(storedRevision("receivepay", pkid), revision, [&](int64_t next) {
        // Settled sides that are NULL are filled with 0, because UpdateBusiPartBalance subtracts
        // them and a NULL result would drop the opening row from the partner's sum.
        requireRow(ExecSQL(TSQLStatement("update receivepay set transactdate=:d:, receivablec=:r:, "
                                         "receivabled=coalesce(receivabled,0), debtc=coalesce(debtc,0), debtd=:p:, "
                                         "revision=:rev: where pkid=:id: and transactid=:t:")
                               .SetString("d", ymd)
                               .SetMoney("r", receivable)
                               .SetMoney("p", payable)
                               .SetInt64("rev", next)
                               .SetInt64("id", pkid)
                               .SetInt64("t", kCarryOverTransactId)));
        // The caller knows only the row's key, so the partner is looked up from the row. Running
        // inside the same transaction keeps the cached totals in step with the row.
        TdmBLL::UpdateBusiPartBalance(
            QueryInteger(TSQLStatement("select busipartid from receivepay where pkid=:id:").SetInt64("id", pkid)));
    });
}

// The kind is tested in the inner query as well: a note's payment row may carry a refid equal to a
// bankbook's key, and would otherwise make that bankbook seem to have its row already.
int CarryOverRules::AddMissingBankRows(const QDate& today)
{
    return ExecSQL(
        TSQLStatement("insert into payment (transactid, transactdate, transacttype, busipartid, amount, refid, refid2)\n"
                      "select :t:, :d:, :k:, 0, 0, pkid, 0 from bankbook\n"
                      "where pkid not in (select refid from payment where transactid=:t: and transacttype=:k: and "
                      "refid is not null)")
            .SetInt64("t", kCarryOverTransactId)
            .SetString("d", DateToYmdStr(today))
            .SetInt64("k", kCashToBank));
}

void CarryOverRules::SaveBankRow(int64_t pkid, const QString& dateText, Money amount, int64_t& revision)
{
    const QString ymd = checkedYmd(dateText);
    saveWhole(storedRevision("payment", pkid), revision, [&](int64_t next) {
        // The revision query does not look at the kind, so this condition is what refuses a key
        // belonging to a cash or note row.
        requireRow(ExecSQL(TSQLStatement("update payment set transactdate=:d:, amount=:a:, revision=:rev: where "
                                         "pkid=:id: and transactid=:t: and transacttype=:k:")
                               .SetString("d", ymd)
                               .SetMoney("a", amount)
                               .SetInt64("rev", next)
                               .SetInt64("id", pkid)
                               .SetInt64("t", kCarryOverTransactId)
                               .SetInt64("k", kCashToBank)));
    });
}

namespace {

// Cash is treated as a single row, the one with the lowest key. LoadCash and SaveCash must share
// this query so that both speak of the same row.
TSQLStatement firstCashRow()
{
    return TSQLStatement("select pkid, transactdate, amount, ifnull(revision, 0) from payment where transactid=:t: and "
                         "transacttype=:k: order by pkid limit 1")
        .SetInt64("t", kCarryOverTransactId)
        .SetInt64("k", kCashIn);
}

} // namespace

// With no stored row the record keeps its defaults; SaveCash takes a key of 0 to mean that none
// was read.
TCashCarryOver CarryOverRules::LoadCash()
{
    TCashCarryOver cash;
    DataSet ds = OpenDataSet(firstCashRow());
    if (!ds.Eof()) {
        cash.PKId = ds.AsInt64(0);
        cash.Date = YmdStrToDate(ds.AsString(1));
        cash.Amount = ds.AsMoney(2);
        cash.Revision = ds.AsInt64(3);
    }
    return cash;
}

void CarryOverRules::SaveCash(TCashCarryOver& cash)
{
    if (!cash.Date.isValid())
        throw AppError(kBadDateMessage);
    const Money amount = RoundAmount(cash.Amount);
    Database& db = DBConnection();
    Transaction tx(db);
    // The dialog shows one row and writes it back whole: the row it read, at the revision it read,
    // must still be the first one, and where it read none, a row made elsewhere meanwhile is not
    // written over either.
    DataSet stored = OpenDataSet(db, firstCashRow());
    int64_t pkid = stored.Eof() ? 0 : stored.AsInt64(0);
    // A row was read earlier but none is stored now, so it was deleted meanwhile and is not made
    // again.
    if (pkid == 0 && cash.PKId > 0)
        throw AppError(kCarryOverGoneMessage);
    // Covers both a different first row and a newer revision of the same one. If none was read (0)
    // and row 7 is stored now, the save is refused; so is row 7 read at revision 3 and stored at
    // 4.
    if (pkid != cash.PKId || (pkid > 0 && stored.AsInt64(3) != cash.Revision))
        throw AppError(kVoucherChangedMessage);
    // A new row is told from any before it by its key, which is never used again.
    int64_t revision = 0;
    if (pkid > 0) {
        // The check above proved the stored revision equal to the copy's, so revision 3 becomes 4.
        revision = cash.Revision + 1;
        ExecSQL(db, TSQLStatement("update payment set transactdate=:d:, amount=:a:, revision=:rev: where pkid=:id:")
                        .SetString("d", DateToYmdStr(cash.Date))
                        .SetMoney("a", amount)
                        .SetInt64("rev", revision)
                        .SetInt64("id", pkid));
    } else {
        // The insert names no revision, which firstCashRow reads as 0 when NULL; the copy
        // therefore keeps revision 0.
        pkid = OpeningRowWriter(db).Payment(kCashIn, DateToYmdStr(cash.Date), 0, amount, 0);
    }
    tx.Commit();
    // The copy changes only after the commit and receives the rounded amount, so it matches what
    // is stored.
    cash.PKId = pkid;
    cash.Amount = amount;
    cash.Revision = revision;
}

namespace {

// Ends inside its where clause so that List can add an order and Load a further condition. Both
// must bind the voucher id and the two note kinds.
TSQLStatement noteListSql()
{
    return TSQLStatement(
        "select p.pkid, p.transacttype, p.transactdate, p.amount, p.refid, p.busipartid, n.notenumber, n.paydate, "
        // A partner deleted since is named as the note stored it with that partner's id.
        "coalesce(b.shortname, case when p.transacttype=:r: and n.receivefromid=p.busipartid then n.receivefrom "
        "when p.transacttype=:i: and n.transfertoid=p.busipartid then n.transferto end), "
        "n.publisher, n.publishdate, n.payer, ifnull(n.revision, 0)\n"
        "from payment p left join [note] n on n.pkid=p.refid left join busipart b on b.pkid=p.busipartid\n"
        "where p.transactid=:t: and p.transacttype in (:r:, :i:)");
}

// Reads by position, so it must change together with the column list of noteListSql. The revision
// is that of the note, not of the payment row; with the note's row gone, the note fields read as
// empty and the revision as 0.
TNoteCarryOver readNote(const DataSet& ds)
{
    TNoteCarryOver n;
    n.PaymentId = ds.AsInt64(0);
    n.Kind = ds.AsInteger(1);
    n.Date = YmdStrToDate(ds.AsString(2));
    n.Amount = ds.AsMoney(3);
    n.NoteId = ds.AsInt64(4);
    n.PartnerId = ds.AsInt64(5);
    n.NoteNumber = ds.AsString(6);
    n.PayDate = ds.AsString(7);
    n.PartnerName = ds.AsString(8);
    n.Publisher = ds.AsString(9);
    n.PublishDate = ds.AsString(10);
    n.Payer = ds.AsString(11);
    n.Revision = ds.AsInt64(12);
    return n;
}

} // namespace

std::vector<TNoteCarryOver> NoteCarryOverRules::List()
{
    std::vector<TNoteCarryOver> notes;
    TSQLStatement sql = noteListSql();
    sql.Add(QStringLiteral("order by p.transacttype, p.transactdate, p.pkid"));
    sql.SetInt64("t", kCarryOverTransactId).SetInt64("r", kNoteReceived).SetInt64("i", kNoteIssued);
    for (DataSet ds = OpenDataSet(sql); !ds.Eof(); ds.Next())
        notes.push_back(readNote(ds));
    return notes;
}

TNoteCarryOver NoteCarryOverRules::Load(int64_t paymentId)
{
    TSQLStatement sql = noteListSql();
    sql.Add(QStringLiteral("and p.pkid=:id:"));
    sql.SetInt64("t", kCarryOverTransactId).SetInt64("r", kNoteReceived).SetInt64("i", kNoteIssued);
    DataSet ds = OpenDataSet(sql.SetInt64("id", paymentId));
    // A payment that is gone, or is not an opening note, raises the error instead of returning an
    // empty record.
    if (ds.Eof())
        requireRow(0);
    return readNote(ds);
}

// Writes the note, the opening payment row that points to it and the journal entry in one
// transaction. The note goes first because the other two store its key. A PaymentId of 0 makes a
// new opening row.
void NoteCarryOverRules::Save(TNoteCarryOver& n)
{
    if (!n.Date.isValid())
        throw AppError(kBadDateMessage);
    const bool received = n.Kind == kNoteReceived;
    const Money amount = RoundAmount(n.Amount);
    const QString ymd = DateToYmdStr(n.Date);
    Transaction tx(DBConnection());
    // These stay 0 for a new opening row, so the later comparisons find no former note or partner.
    int64_t oldNoteId = 0;
    int oldKind = 0;
    int64_t oldPartnerId = 0;
    if (n.PaymentId > 0) {
        DataSet old = OpenDataSet(TSQLStatement("select p.refid, p.transacttype, ifnull(n.revision, 0), p.busipartid "
                                                "from payment p left join [note] n on n.pkid=p.refid where p.pkid=:id:")
                                      .SetInt64("id", n.PaymentId));
        if (old.Eof())
            requireRow(0);
        oldNoteId = old.AsInt64(0);
        oldKind = old.AsInteger(1);
        oldPartnerId = old.AsInt64(3);
        // The screen writes the note back whole: one another save changed since it was read (a
        // due date, a number) is not written over.
        if (oldNoteId != n.NoteId || old.AsInt64(2) != n.Revision)
            throw AppError(kVoucherChangedMessage);
    }
    // Only a newly named partner is tested, so a note whose partner was deleted later can still
    // have its other fields edited. For a new row any partner id other than 0 counts as newly
    // named.
    if (n.PartnerId != oldPartnerId)
        RefuseDeletedRows(NamedMaster::Partner, {{n.PartnerId, n.PartnerName}});
    TNoteRecord note;
    // The stored note is loaded first so that fields the screen does not carry survive the save.
    // If its row is gone, a fresh record takes its place.
    note.PKId = n.NoteId;
    if (note.PKId > 0 && !TdmBLL::GetNoteRecord(note))
        note = TNoteRecord();
    note.NoteNumber = n.NoteNumber;
    note.Amount = amount;
    note.Publisher = n.Publisher;
    note.PublishDate = n.PublishDate;
    note.Payer = n.Payer;
    note.PayDate = n.PayDate;
    // The opening row owns one side of the note: whom a received note came from, whom an issued
    // one went to. The other side of a note that stays of its kind is a later voucher's (a
    // received note passed on to a supplier) and stays as stored.
    const bool sameNote = note.PKId > 0 && note.PKId == oldNoteId && oldKind == n.Kind;
    // A received note always rewrites its giver, and an issued one does so only when it is not the
    // same note of the same kind. Changing a received note to issued makes sameNote false, so this
    // block empties the giver and the next one fills in the recipient.
    if (received || !sameNote) {
        note.ReceiveFromId = received ? n.PartnerId : 0;
        note.ReceiveFrom = received ? n.PartnerName : QString();
        note.ReceiveDate = received ? ymd : QString();
    }
    // For a received note that stays received this is skipped, which keeps the recipient a later
    // voucher entered.
    if (!received || !sameNote) {
        note.TransferToId = received ? 0 : n.PartnerId;
        note.TransferTo = received ? QString() : n.PartnerName;
        note.TransferDate = received ? QString() : ymd;
    }
    TdmBLL::SaveNoteRecord(note);
    n.NoteId = note.PKId;
    // The new revision is read back after the note is saved, and kept aside until the commit.
    const int64_t revision = QueryInteger(
        TSQLStatement("select ifnull(revision, 0) from [note] where pkid=:id:").SetInt64("id", note.PKId));

    // The payment row may change its kind as well as its note, so both are written along with the
    // partner and amount.
    if (n.PaymentId > 0)
        requireRow(ExecSQL(TSQLStatement("update payment set transacttype=:k:, transactdate=:d:, busipartid=:bp:, "
                                         "amount=:a:, refid=:r: where pkid=:id:")
                               .SetInt64("k", n.Kind)
                               .SetString("d", ymd)
                               .SetInt64("bp", n.PartnerId)
                               .SetMoney("a", amount)
                               .SetInt64("r", n.NoteId)
                               .SetInt64("id", n.PaymentId)));
    else
        n.PaymentId = OpeningRowWriter(DBConnection()).Payment(n.Kind, ymd, n.PartnerId, amount, n.NoteId);

    // The opening row now points to another note. The entry saved below is for the new note's key,
    // so the old note's opening entry has to be removed here; entries of other vouchers about the
    // old note stay.
    if (oldNoteId > 0 && oldNoteId != n.NoteId)
        ExecSQL(TSQLStatement("delete from receivepay2 where transactid=:t: and reftype=:rt: and refid=:r:")
                    .SetInt64("t", kCarryOverTransactId)
                    .SetInt64("rt", kJournalRefNote)
                    .SetInt64("r", oldNoteId));
    // A received note is an entry of side 1 with the amount in Dr, an issued one of side 2 with
    // the amount in Cr. A received note of 1,000 thus sets Dr to 1,000 and leaves Cr at its
    // default.
    TJournalEntry e;
    e.TransactId = kCarryOverTransactId;
    e.AccType = received ? 1 : 2;
    e.Date = n.Date;
    e.AccName = received ? kAccNoteReceivable : kAccNotePayable;
    e.RefType = kJournalRefNote;
    e.RefId = n.NoteId;
    e.RefName = n.NoteNumber;
    (received ? e.Dr : e.Cr) = amount;
    e.Description = n.PartnerName;
    TdmBLL::SaveJournalEntryForRef(e);
    // Runs once the payment and journal rows are in place. A note that was replaced has lost its
    // opening row, so it is rebuilt too.
    TdmBLL::RebuildNoteState(n.NoteId);
    if (oldNoteId > 0 && oldNoteId != n.NoteId)
        TdmBLL::RebuildNoteState(oldNoteId);
    tx.Commit();
    n.Amount = amount;
    n.Revision = revision;
}

void NoteCarryOverRules::Delete(int64_t paymentId)
{
    Transaction tx(DBConnection());
    // The note's key must be read before the payment row that holds it is deleted. A missing
    // payment gives 0 and raises no error.
    const int64_t noteId =
        QueryIntegerDef(TSQLStatement("select refid from payment where pkid=:id:").SetInt64("id", paymentId), 0);
    ExecSQL(TSQLStatement("delete from payment where pkid=:id:").SetInt64("id", paymentId));
    ExecSQL(TSQLStatement("delete from receivepay2 where transactid=:t: and reftype=:rt: and refid=:r:")
                .SetInt64("t", kCarryOverTransactId)
                .SetInt64("rt", kJournalRefNote)
                .SetInt64("r", noteId));
    // No statement above touches the note's own row; it is handed on for rebuilding once its
    // opening payment and entry are gone.
    TdmBLL::RebuildNoteState(noteId);
    tx.Commit();
}

// Side 1 takes its amount from dr, the other from cr. The note account of that side is left out
// because NoteCarryOverRules keeps its entries in the same table.
std::vector<TEtcCarryOver> EtcCarryOverRules::List(int accType)
{
    std::vector<TEtcCarryOver> rows;
    for (DataSet ds = OpenDataSet(
             TSQLStatement("select accname, reftype, refid, refalias, refname, transactdate, case when :a: = 1 then dr "
                           "else cr end, ifnull(revision, 0) from receivepay2\n"
                           "where transactid=:t: and acctype=:a: and accname <> :note:\n"
                           "order by accname, reftype, refalias, refname")
                 .SetInt64("t", kCarryOverTransactId)
                 .SetInt64("a", accType)
                 .SetString("note", accType == 1 ? kAccNoteReceivable : kAccNotePayable));
         !ds.Eof(); ds.Next()) {
        // FromRow reads only the first seven columns, so the revision in the eighth is added here.
        rows.push_back(FromRow(ds, accType));
        rows.back().Revision = ds.AsInt64(7);
    }
    return rows;
}

// Expects the columns in the order List selects them. The side comes from the argument because it
// is not among those columns, and Revision keeps its default.
TEtcCarryOver EtcCarryOverRules::FromRow(const DataSet& ds, int accType)
{
    TEtcCarryOver r;
    r.AccType = accType;
    r.AccName = ds.AsString(0);
    r.RefType = ds.AsInteger(1);
    r.RefId = ds.AsInt64(2);
    r.RefAlias = ds.AsString(3);
    r.RefName = ds.AsString(4);
    r.Date = ds.AsString(5);
    r.Amount = ds.AsMoney(6);
    return r;
}

namespace {

// The key of an opening row: the side belongs to it, so the same group and related item on the
// other tab is another row.
TSQLStatement& bindKey(TSQLStatement& sql, const TEtcCarryOver& key)
{
    // These names must match kKeyWhere and the insert in OpeningRowWriter::Journal.
    return sql.SetInt64("transactid", kCarryOverTransactId)
        .SetString("accname", key.AccName)
        .SetInt64("reftype", key.RefType)
        .SetInt64("refid", key.RefId)
        .SetInt64("acctype", key.AccType);
}

// The alias and name of the related item are not part of the key, so changing them updates the
// same row.
const QString kKeyWhere = QStringLiteral(
    "where transactid = :transactid: and accname = :accname: and reftype = :reftype: and refid = :refid: and "
    "acctype = :acctype:");

// The values of an opening row besides its key.
TSQLStatement& bindRow(TSQLStatement& sql, const TEtcCarryOver& row)
{
    // Throws for a date that is none, before the statement runs. The amount goes to one column and
    // zero to the other: 250 on side 1 gives dr 250 and cr 0.
    return bindKey(sql, row)
        .SetString("transactdate", checkedYmd(row.Date))
        .SetString("refalias", row.RefAlias)
        .SetString("refname", row.RefName)
        .SetMoney("dr", row.AccType == 1 ? row.Amount : Money())
        .SetMoney("cr", row.AccType == 1 ? Money() : row.Amount)
        .SetString("description", kCarryOverDescription)
        .SetInt64("revision", row.Revision);
}

// A row made anew under a key, deleted and made again or not, never passes for an older copy.
void insertEtc(TEtcCarryOver& row)
{
    row.Revision = FirstRevision();
    OpeningRowWriter(DBConnection()).Journal(row);
}

// The next revision of the row stored under the key, which must still be at the key's revision.
int64_t nextEtcRevision(const TEtcCarryOver& key)
{
    TSQLStatement sql(QStringLiteral("select ifnull(revision, 0) from receivepay2 ") + kKeyWhere);
    // Throws when no row has the key or its revision has moved on, so callers may rely on the row
    // being there afterwards.
    return NextRevision(DBConnection(), bindKey(sql, key), key.Revision, kCarryOverGoneMessage);
}

// The number of rows deleted.
int deleteEtc(const TEtcCarryOver& key)
{
    TSQLStatement sql(QStringLiteral("delete from receivepay2 ") + kKeyWhere);
    return ExecSQL(bindKey(sql, key));
}

// Must compare the same fields that bindKey binds, apart from the fixed voucher id; otherwise
// Update would mistake a move for an edit in place.
bool sameKey(const TEtcCarryOver& a, const TEtcCarryOver& b)
{
    return a.AccType == b.AccType && a.AccName == b.AccName && a.RefType == b.RefType && a.RefId == b.RefId;
}

// The related partner, employee or card a row names anew must still be there.
void refuseDeletedRelated(const TEtcCarryOver& row)
{
    static const std::pair<int, NamedMaster> masters[] = {{kJournalRefPartner, NamedMaster::Partner},
                                                          {kJournalRefEmployee, NamedMaster::Employee},
                                                          {kJournalRefCard, NamedMaster::Card}};
    // A reference type that is not in the table passes without a check.
    for (const auto& [refType, master] : masters)
        if (row.RefType == refType)
            RefuseDeletedRows(master, {{row.RefId, row.RefName}});
}

} // namespace

bool EtcCarryOverRules::Exists(const TEtcCarryOver& key)
{
    TSQLStatement sql(QStringLiteral("select count(*) from receivepay2 ") + kKeyWhere);
    return QueryIntegerDef(bindKey(sql, key), 0) > 0;
}

void EtcCarryOverRules::Insert(TEtcCarryOver& row)
{
    // insertEtc sets the revision on the row it is given, so a copy is used and the caller's row
    // changes only after the commit.
    TEtcCarryOver work = row;
    Transaction tx(DBConnection());
    if (Exists(work))
        throw AppError(kDuplicateMessage);
    refuseDeletedRelated(work);
    insertEtc(work);
    tx.Commit();
    row = work;
}

// Edits the row in place when its key is unchanged, and otherwise deletes it and inserts it under
// the new key in one transaction.
void EtcCarryOverRules::Update(const TEtcCarryOver& old, TEtcCarryOver& row)
{
    TEtcCarryOver work = row;
    Transaction tx(DBConnection());
    // The dialog's row is written back whole, or moved: either way the stored one must be the
    // one it was read from; one deleted elsewhere is not made again under the new key.
    const int64_t next = nextEtcRevision(old);
    if (sameKey(old, work)) {
        work.Revision = next;
        TSQLStatement sql(QStringLiteral("update receivepay2 set transactdate = :transactdate:, refalias = :refalias:, "
                                         "refname = :refname:, dr = :dr:, cr = :cr:, bal = 0, description = "
                                         ":description:, revision = :revision: ") +
                          kKeyWhere);
        requireRow(ExecSQL(bindRow(sql, work)));
    } else {
        // The new key may already belong to another row, which must not be doubled or overwritten.
        if (Exists(work))
            throw AppError(kDuplicateMessage);
        // Moving a row to another account or side keeps its related item, so one deleted since
        // does not block the move.
        if (work.RefType != old.RefType || work.RefId != old.RefId)
            refuseDeletedRelated(work);
        // The row's presence was established by nextEtcRevision, so the count is not needed. The
        // moved row starts with a fresh revision from insertEtc, and next is not used on this
        // path.
        deleteEtc(old);
        insertEtc(work);
    }
    tx.Commit();
    row = work;
}

void EtcCarryOverRules::Delete(const TEtcCarryOver& row)
{
    Transaction tx(DBConnection());
    // Moved to another group or related item elsewhere meanwhile, it is no longer there to delete.
    requireRow(deleteEtc(row));
    tx.Commit();
}

// The value is stored as given, not computed from quantity and price, and ItemNo takes part in the
// sort key. Here inouttype is 1, 2 or 0 for a positive, negative or zero quantity.
void OpeningRowWriter::Stock(const TOpeningStock& row)
{
    ExecSQL(m_db, TSQLStatement("insert into inventorytrack (transactdate, transactid, itemno, itemid, invtype, "
                                "invtype2, pricetype, quantityin, quantityout, unitprice, supplyprice, tax, stockvalue, "
                                "skey, inouttype, stockvaluestate) values (:d:, :t:, :n:, :item:, :k:, :k2:, '', :q:, "
                                "0, :p:, 0, 0, :v:, :skey:, :io:, 0)")
                      .SetString("d", row.Ymd)
                      .SetInt64("t", kCarryOverTransactId)
                      .SetInt64("n", row.ItemNo)
                      .SetInt64("item", row.ItemId)
                      .SetString("k", kCarryOverInvType)
                      .SetString("k2", row.InvType2)
                      .SetMoney("q", row.Quantity)
                      .SetMoney("p", row.UnitPrice)
                      .SetMoney("v", row.Value)
                      .SetString("skey", SortKey(row.Ymd, kCarryOverTransactId, row.ItemNo))
                      .SetInt64("io", row.Quantity.sign() > 0 ? 1 : row.Quantity.sign() < 0 ? 2 : 0));
}

// Only inserts the row; the partner's cached totals stay as they are until UpdateBusiPartBalance
// is called.
void OpeningRowWriter::Partner(int64_t partnerId, const QString& ymd, Money receivable, Money payable)
{
    ExecSQL(m_db, TSQLStatement("insert into receivepay (transactid, transactdate, busipartid, receivablec, "
                                "receivabled, debtc, debtd) values (:t:, :d:, :bp:, :r:, 0, 0, :p:)")
                      .SetInt64("t", kCarryOverTransactId)
                      .SetString("d", ymd)
                      .SetInt64("bp", partnerId)
                      .SetMoney("r", receivable)
                      .SetMoney("p", payable));
}

// Returns the new row's key. SaveCash passes 0 for both partner and reference, while a note passes
// its partner and its own key.
int64_t OpeningRowWriter::Payment(int kind, const QString& ymd, int64_t partnerId, Money amount, int64_t refId)
{
    return ExecInsert(m_db, TSQLStatement("insert into payment (transactid, transactdate, transacttype, busipartid, "
                                          "amount, refid, refid2, opposite) values (:t:, :d:, :k:, :bp:, :a:, :r:, 0, "
                                          "'')")
                                .SetInt64("t", kCarryOverTransactId)
                                .SetString("d", ymd)
                                .SetInt64("k", kind)
                                .SetInt64("bp", partnerId)
                                .SetMoney("a", amount)
                                .SetInt64("r", refId));
}

// Shares bindRow with the update, so the date is checked and the amount placed by side in the same
// way. The row's Revision is stored as it stands and must be set beforehand, as insertEtc does.
void OpeningRowWriter::Journal(const TEtcCarryOver& row)
{
    TSQLStatement sql(QStringLiteral(
        "insert into receivepay2 (transactid, transactdate, accname, reftype, refid, refalias, refname, dr, cr, bal, "
        "description, acctype, revision) values (:transactid:, :transactdate:, :accname:, :reftype:, :refid:, "
        ":refalias:, :refname:, :dr:, :cr:, 0, :description:, :acctype:, :revision:)"));
    ExecSQL(m_db, bindRow(sql, row));
}
