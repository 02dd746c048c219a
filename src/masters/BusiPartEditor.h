#pragma once

#include "masters/MasterTable.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The business-partner editor "거래처 등록정보" and the rules behind it.
//
// The openers work on the list's table when given one, so the list shows every change at
// once; without one (a picker, the quick search) they open a table of their own positioned on
// the partner. The window is modal.
void EditBusiPart(TMasterTable& table);     // the table's current row
void EditBusiPartById(int64_t id);          // an unknown id shows a message and opens nothing
void NewBusiPart(TMasterTable* table = nullptr);
// As NewBusiPart, with the role box on entry roleIndex of PartnerRoles() (0 to 3).
void NewBusiPartWithRole(TMasterTable* table, int roleIndex);
// Asks, then deletes the table's current partner with its carry-over row.
void DeleteBusiPart(TMasterTable& table);
// The same for the partner with that id, on a table of its own; true when deleted.
bool DeleteBusiPartById(int64_t id);

// "매출처", "매입처", "매입매출처", "고객".
const QStringList& PartnerRoles();

// The partner table as the list and the editor see it, with the salesman's name looked up.
TMasterTableSpec BusiPartTableSpec();

// Rules, callable without a window.
// True when another partner (not excludeId) has this short name / barcode.
bool FindSameNameBusiPart(const QString& shortName, int64_t excludeId);
bool FindSameBarcodeBusiPart(const QString& barcode, int64_t excludeId);
// Writes the partner (id 0: a new one) and, when the short name differs from oldName (always
// for a new partner), copies it into the partner's vouchers, in one transaction. The id.
int64_t SaveBusiPart(TMasterTable& table, int64_t id, const TFieldValues& values, const QString& oldName);
// The partner's carry-over row and the partner, in one transaction.
void DeleteBusiPartRow(TMasterTable& table, int64_t id);
// The delete question for a partner.
QString DeleteBusiPartQuestion(const QString& alias, const QString& shortName);
// The code prefix for the next suggestions: the code's leading characters up to its first digit.
QString TakeCodePrefix(const QString& code);

inline const QString kBusiPartEditorTitle = QStringLiteral("거래처 등록정보");
inline const QString kBusiPartNotFound = QStringLiteral("거래처를 찾을 수 없습니다. 다른 사용자가 삭제하였을 수 있습니다.");
