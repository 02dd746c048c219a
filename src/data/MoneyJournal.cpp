/*
 * Writes the money journal rows in receivepay2, keeps the notes in step with what refers to them,
 * and packs card details into a fixed-width text and reads them back. Each save looks for a stored
 * row first and then binds one set of values to either an update or an insert. Note data and note
 * flags are written apart: SaveNoteRecord stores what was entered, while RebuildNoteState derives
 * the flags from payment and journal rows, so it has to run after those rows have changed.
 */
#include "data/MoneyJournal.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/SettlementKinds.h"

// Removes every row of the voucher, card and note entries included. The flags of a note those rows
// named stay as they were until RebuildNoteState runs for it.
void MoneyJournalRules::DeleteJournalOfTransaction(int64_t transactId)
{
    ExecSQL(TSQLStatement("delete from receivepay2 where transactid=:id:").SetInt64("id", transactId));
}

namespace {

// Binds by name, so one helper serves the insert and both updates although they order the columns
// differently. A column added to the journal needs its placeholder in all three statements and its
// value here.
TSQLStatement& bindEntry(TSQLStatement& s, const TJournalEntry& e)
{
    return s.SetInt64("transactid", e.TransactId)
        .SetInt64("acctype", e.AccType)
        .SetString("transactdate", DateToYmdStr(e.Date))
        .SetString("accname", e.AccName)
        .SetInt64("reftype", e.RefType)
        .SetInt64("refid", e.RefId)
        .SetString("refalias", e.RefAlias)
        .SetString("refname", e.RefName)
        .SetMoney("dr", e.Dr)
        .SetMoney("cr", e.Cr)
        .SetString("description", e.Description);
}

const QString kInsertEntry = QStringLiteral(
    "insert into receivepay2 (transactid, transactdate, accname, reftype, refid, refalias, refname, dr, cr, bal, "
    "description, acctype) values (:transactid:, :transactdate:, :accname:, :reftype:, :refid:, :refalias:, "
    ":refname:, :dr:, :cr:, 0, :description:, :acctype:)");

bool exists(const TSQLStatement& s)
{
    return !OpenDataSet(s).Eof();
}

} // namespace

// Updates the row with the same voucher, reftype and refid, or inserts one. Saving the same card
// twice for voucher 7 leaves one row with the later values; a card with another refid gets its own
// row.
void MoneyJournalRules::SaveJournalEntryForRef(const TJournalEntry& entry)
{
    const bool found = exists(TSQLStatement("select TransactId from receivepay2 where transactid=:transactid: and "
                                            "reftype=:reftype: and refid=:refid:")
                                  .SetInt64("transactid", entry.TransactId)
                                  .SetInt64("reftype", entry.RefType)
                                  .SetInt64("refid", entry.RefId));
    TSQLStatement s(found ? QStringLiteral("update receivepay2 set transactdate=:transactdate:, accname=:accname:, "
                                           "refalias=:refalias:, refname=:refname:, dr=:dr:, cr=:cr:, bal=0, "
                                           "description=:description:, acctype=:acctype: where "
                                           "transactid=:transactid: and reftype=:reftype: and refid=:refid:")
                          : kInsertEntry);
    ExecSQL(bindEntry(s, entry));
}

// Reftype and refid are no part of the key here, so the update may change them: a voucher moved
// from partner 5 to employee 9 keeps its row. An entry passed with reftype 3 or 4 would not be
// found again by the next call.
void MoneyJournalRules::SaveJournalEntry(const TJournalEntry& entry)
{
    const bool found = exists(
        TSQLStatement("select TransactId from receivepay2 where transactid=:transactid: and reftype not in (3,4)")
            .SetInt64("transactid", entry.TransactId));
    // The where clause repeats the condition of the lookup; without its reftype part the update
    // would overwrite the voucher's card and note rows as well.
    TSQLStatement s(found ? QStringLiteral("update receivepay2 set transactdate=:transactdate:, accname=:accname:, "
                                           "reftype=:reftype:, refid=:refid:, refalias=:refalias:, refname=:refname:, "
                                           "dr=:dr:, cr=:cr:, bal=0, description=:description:, acctype=:acctype: "
                                           "where transactid=:transactid: and reftype not in (3,4)")
                          : kInsertEntry);
    ExecSQL(bindEntry(s, entry));
}

void MoneyJournalRules::SaveNoteRecord(TNoteRecord& note)
{
    // Temporary ids are negative, so they skip the query. A positive id without a row also leads
    // to the insert, and is replaced by a new id rather than reused.
    const bool found =
        note.PKId > 0 && exists(TSQLStatement("select pkid from [note] where pkid=:id:").SetInt64("id", note.PKId));
    // Both texts take the same placeholders except :id:, which only the update has and which is
    // bound separately below. Revision starts at 1 and grows by one with each update.
    TSQLStatement s(found ? QStringLiteral("update [note] set NoteNumber=:no:, Publisher=:publisher:, "
                                           "PublishDate=:publishdate:, Payer=:payer:, PayDate=:paydate:, "
                                           "Amount=:amount:, LinkedBankbookId=:bank:, ReceiveFromId=:fromid:, "
                                           "ReceiveFrom=:from:, ReceiveDate=:fromdate:, TransferToId=:toid:, "
                                           "TransferTo=:to:, TransferDate=:todate:, Revision=ifnull(Revision, 0)+1 "
                                           "where PKId=:id:")
                          : QStringLiteral("insert into [note] (NoteNumber, Publisher, PublishDate, Payer, PayDate, "
                                           "Amount, LinkedBankbookId, ReceiveFromId, ReceiveFrom, ReceiveDate, "
                                           "TransferToId, TransferTo, TransferDate, Revision) values (:no:, "
                                           ":publisher:, :publishdate:, :payer:, :paydate:, :amount:, :bank:, "
                                           ":fromid:, :from:, :fromdate:, :toid:, :to:, :todate:, 1)"));
    s.SetString("no", note.NoteNumber)
        .SetString("publisher", note.Publisher)
        .SetString("publishdate", note.PublishDate)
        .SetString("payer", note.Payer)
        .SetString("paydate", note.PayDate)
        .SetMoney("amount", note.Amount)
        .SetInt64("bank", note.LinkedBankbookId)
        .SetInt64("fromid", note.ReceiveFromId)
        .SetString("from", note.ReceiveFrom)
        .SetString("fromdate", note.ReceiveDate)
        .SetInt64("toid", note.TransferToId)
        .SetString("to", note.TransferTo)
        .SetString("todate", note.TransferDate);
    if (found) {
        ExecSQL(s.SetInt64("id", note.PKId));
    } else {
        note.PKId = ExecInsert(s);
    }
}

// Reads seven yes/no facts in one query and turns them into flags. With a received line and a
// discounted line, expired is true and owned false; once nothing records the discount any more,
// the next run gives expired false and owned true again.
void MoneyJournalRules::RebuildNoteState(int64_t noteId)
{
    if (noteId <= 0 || !exists(TSQLStatement("select pkid from [note] where pkid=:n:").SetInt64("n", noteId)))
        return;
    bool received = false, issued = false, endorsed = false, settled = false, discounted = false, dishonored = false,
         referenced = false;
    {
        // Settlement, discount and dishonour are found by payment kind or by journal description,
        // so the texts bound below must equal what the journal rows hold. The block ends the data
        // set's life before the delete or update that follows.
        DataSet ds = OpenDataSet(
            TSQLStatement()
                .Add("select")
                .Add("  exists(select 1 from payment where refid=:n: and transacttype=:received:),")
                .Add("  exists(select 1 from payment where refid=:n: and transacttype=:issued:),")
                .Add("  exists(select 1 from payment where refid=:n: and transacttype=:endorsed:),")
                .Add("  exists(select 1 from payment where refid=:n: and transacttype=:settledline:)")
                .Add("    or exists(select 1 from receivepay2 where refid=:n: and description in (:s1:, :s2:)),")
                .Add("  exists(select 1 from payment where refid=:n: and transacttype=:discountedline:)")
                .Add("    or exists(select 1 from receivepay2 where refid=:n: and description in (:d1:, :d2:)),")
                .Add("  exists(select 1 from payment where refid=:n: and transacttype=:dishonoredline:)")
                .Add("    or exists(select 1 from receivepay2 where refid=:n: and description in (:x1:, :x2:)),")
                .Add("  exists(select 1 from payment where refid=:n: and transacttype between :firstnote: and :lastnote:)")
                .Add("    or exists(select 1 from receivepay2 where refid=:n: and reftype=:noteref:)")
                .SetInt64("n", noteId)
                .SetInt64("received", kNoteReceived)
                .SetInt64("issued", kNoteIssued)
                .SetInt64("endorsed", kNoteEndorsed)
                .SetInt64("settledline", kNoteSettled)
                .SetInt64("discountedline", kNoteDiscounted)
                .SetInt64("dishonoredline", kNoteDishonored)
                .SetInt64("firstnote", kNoteReceived)
                .SetInt64("lastnote", kNoteDishonored)
                .SetInt64("noteref", kJournalRefNote)
                .SetString("s1", QStringLiteral("받을어음 만기상환"))
                .SetString("s2", QStringLiteral("지급어음 만기상환"))
                .SetString("d1", QStringLiteral("받을어음 할인"))
                .SetString("d2", QStringLiteral("지급어음 할인"))
                .SetString("x1", QStringLiteral("받을어음 부도"))
                .SetString("x2", QStringLiteral("지급어음 부도")));
        // The indexes follow the order of the select list; an exists() put in the middle shifts
        // all those after it.
        received = ds.AsBool(0);
        issued = ds.AsBool(1);
        endorsed = ds.AsBool(2);
        settled = ds.AsBool(3);
        discounted = ds.AsBool(4);
        dishonored = ds.AsBool(5);
        referenced = ds.AsBool(6);
    }
    // Any one of these four events ends the holding of a received note. A note that was only
    // issued is never owned.
    const bool expired = endorsed || settled || discounted || dishonored;
    const bool owned = received && !expired;
    const bool selfPublished = issued;

    if (!referenced) {
        ExecSQL(TSQLStatement("delete from [note] where pkid=:n:").SetInt64("n", noteId));
        return;
    }
    TSQLStatement s(QStringLiteral("update [note] set owned=:owned:, selfpublished=:self:, expired=:expired:, "
                                   "discounted=:discounted:, cleared=:cleared:, dishonored=:dishonored:"));
    // A note received and still held: a former endorsement no longer stands.
    if (owned && !selfPublished)
        s.Add(QStringLiteral(", TransferToId=0, TransferTo='', TransferDate=''"));
    // Added last, because the optional columns above still belong to the set list.
    s.Add(QStringLiteral("where pkid=:n:"));
    ExecSQL(s.SetInt64("owned", owned)
                .SetInt64("self", selfPublished)
                .SetInt64("expired", expired)
                .SetInt64("discounted", discounted)
                .SetInt64("cleared", settled)
                .SetInt64("dishonored", dishonored)
                .SetInt64("n", noteId));
}

// Tests the fields in their order in the text, so the first one too wide decides the message.
QString CardDetailOverflow(const QString& months, const QString& approvalNo, const QString& memberName,
                           int64_t amount, const QString& lineRate, const QString& cardRate)
{
    if (months.size() > 2)
        return QStringLiteral("할부횟수는 2자리까지 입력할 수 있습니다.");
    if (approvalNo.size() > 20)
        return QStringLiteral("승인번호는 20자리까지 입력할 수 있습니다.");
    if (memberName.size() > 10)
        return QStringLiteral("회원명은 10자리까지 입력할 수 있습니다.");
    // A minus sign takes one of the ten places: 9999999999 fits, while -1234567890 has 11
    // characters and does not.
    if (QString::number(amount).size() > 10)
        return QStringLiteral("카드 금액은 10자리까지 입력할 수 있습니다.");
    if (lineRate.size() > 5)
        return QStringLiteral("수수료율은 5자리까지 입력할 수 있습니다.");
    if (cardRate.size() > 5)
        return QStringLiteral("카드의 수수료율은 5자리까지 기록할 수 있습니다.");
    return {};
}

QString CardDetailText(const QString& months, const QString& approvalNo, const QString& memberName,
                       const QDate& cardDate, int64_t amount, const QString& lineRate, const QString& cardRate)
{
    const QString overflow = CardDetailOverflow(months, approvalNo, memberName, amount, lineRate, cardRate);
    if (!overflow.isEmpty())
        throw AppError(overflow);
    // rightJustified pads but does not cut, so the total is 60 only because the widths were
    // checked first. An invalid date formats as empty text and becomes eight blanks.
    const auto field = [](const QString& v, int width) { return v.rightJustified(width, u' '); };
    return field(months, 2) + field(approvalNo, 20) + field(memberName, 10) +
           field(cardDate.toString(QStringLiteral("yyyyMMdd")), 8) + field(QString::number(amount), 10) +
           field(lineRate, 5) + field(cardRate, 5);
}

// The amount starts after 2+20+10+8 = 40 characters and the rate after 50. On false neither output
// is touched; an amount field that is blank or not a number gives 0.
bool ParseCardDetailAmount(const QString& text, int64_t& amount, QString& lineRate)
{
    if (text.size() != 60)
        return false;
    amount = text.mid(40, 10).trimmed().toLongLong();
    lineRate = text.mid(50, 5).trimmed();
    return true;
}

bool ParseCardDetailText(const QString& text, TCardDetail& detail)
{
    if (!ParseCardDetailAmount(text, detail.Amount, detail.LineRate))
        return false;
    // Going through a number drops padding and leading zeros: " 3" and "03" both give "3".
    detail.Months = QString::number(text.mid(0, 2).trimmed().toInt());
    detail.ApprovalNo = text.mid(2, 20).trimmed();
    detail.MemberName = text.mid(22, 10).trimmed();
    detail.CardDate = QDate::fromString(text.mid(32, 8), QStringLiteral("yyyyMMdd"));
    detail.CardRate = text.mid(55, 5).trimmed();
    return true;
}

// The column goes into the SQL text as it stands, so it must be an expression written in code,
// never user input. The returned expression belongs in the same statement, which holds its
// bindings.
QString JournalRefTypeWord(TSQLStatement& sql, const QString& column, const QString& other)
{
    sql.SetString("rt_partner", QStringLiteral("거래처"))
        .SetString("rt_employee", QStringLiteral("사원"))
        .SetString("rt_card", QStringLiteral("신용카드"))
        .SetString("rt_note", QStringLiteral("어음"));
    QString word = QStringLiteral("case %1 when 1 then :rt_partner: when 2 then :rt_employee: when 3 then :rt_card: "
                                  "when 4 then :rt_note:")
                       .arg(column);
    // isNull, not isEmpty: an empty but non-null text still gets its else branch.
    if (!other.isNull()) {
        sql.SetString("rt_other", other);
        word += QStringLiteral(" else :rt_other:");
    }
    return word + QStringLiteral(" end");
}
