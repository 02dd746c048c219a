#pragma once

#include "masters/MasterTable.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The rules behind the business-partner editor and list, callable without a window.

// "매출처", "매입처", "매입매출처", "고객".
const QStringList& PartnerRoles();

// The partner table as the list and the editor see it, with the salesman's name looked up.
TMasterTableSpec BusiPartTableSpec();

// True when another partner (not excludeId) has this short name / barcode. An empty barcode
// names no barcode and is never a duplicate.
bool FindSameNameBusiPart(const QString& shortName, int64_t excludeId);
bool FindSameBarcodeBusiPart(const QString& barcode, int64_t excludeId);
// Writes the partner (id 0: a new one) with the fields that differ from what the window showed,
// and, when the short name differs from the one shown (always for a new partner), copies it into
// the partner's vouchers, in one transaction. The id. A salesman ("Inchargeid") other than the one
// shown that is no longer stored refuses the save, naming it by salesmanName.
int64_t SaveBusiPart(TMasterTable& table, int64_t id, const TFieldValues& values, const TFieldValues& shown,
                     const QString& salesmanName = QString());
// The partner's carry-over row and the partner, in one transaction.
void DeleteBusiPartRow(TMasterTable& table, int64_t id);
// The delete question for a partner.
QString DeleteBusiPartQuestion(const QString& alias, const QString& shortName);
// Asks, then deletes the table's current partner with its carry-over row.
void DeleteBusiPart(TMasterTable& table);
// The same for the partner with that id, on a table of its own; true when deleted.
bool DeleteBusiPartById(int64_t id);
