#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Another workstation may delete a master row (the master lists only warn) while a window that
// chose it is open. A save that names such a row anew is refused inside its transaction, naming
// it; what a stored document named before the deletion stays as it was stored.

class Database;
class TSQLStatement;

// A master row a save names: its key, and its name as the user saw it when it was chosen.
struct TNamedRow
{
    int64_t Id = 0;
    QString Name;
};

enum class NamedMaster { Item, Partner, BankAccount, Card, Employee, InOutAccount };

// The master's own message: "거래처(…)를 찾을 수 없어 저장하지 않았습니다. …"; a row without a name
// is told by its kind alone.
QString DeletedRowMessage(NamedMaster master, const QString& name);

// The row's name as a save's message shows it (an item's name, a partner's short name, a bank
// account's bank and number ...); empty when there is no such row. Read when a row is chosen,
// since once it is gone nothing names it any more.
QString NamedRowName(NamedMaster master, int64_t id);

// Run inside the save's transaction, before anything is written: raises AppError with the
// message (DeletedRowMessage when empty) naming the first of the rows, in their order, that is
// no longer stored. An id of 0 or below names nothing. One statement for all of them, so a
// voucher of hundreds of lines costs one lookup.
void RefuseDeletedRows(Database& db, NamedMaster master, const std::vector<TNamedRow>& rows,
                       const QString& message = QString());
void RefuseDeletedRows(NamedMaster master, const std::vector<TNamedRow>& rows, const QString& message = QString());

// What a report or printout shows of the masters a stored document named, in a statement that
// left-joins each master by its key under the alias `master`.
inline const QString kDeletedItemName = QStringLiteral("(삭제된 상품)");

// "case when <master>.pkid is null then <stored> else <master>.<column> end": the master's own
// name while it exists (a rename shows), else the name the document stored when it was saved
// (`stored` may be an aggregate where the statement groups).
QString StoredNameWhereGone(const QString& master, const QString& column, const QString& stored);

// The name of the item a line names, or kDeletedItemName (bound in sql) where `lineItem` names an
// item that is gone; NULL on a row without a line. The item's other texts stay empty.
QString ItemNameWhereGone(TSQLStatement& sql, const QString& master, const QString& lineItem);
