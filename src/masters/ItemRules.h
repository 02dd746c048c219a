#pragma once

#include "data/Money.h"
#include "masters/MasterTable.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The columns of an item row that the item editor reads and writes.
struct TItemFields
{
    int64_t PKId = 0;
    QString Barcode, Alias, ItemName, SubItemName, ShortName, StockUnit;
    Money PurchasePrice, WholesalePrice, RetailPrice, OptimalStock;
    int IncludeTax = 2; // "부가세없음" for every new item or specification
};

// The item table as the list and the editor hold it.
TMasterTableSpec ItemTableSpec();
TItemFields ItemOfRow(const TMasterTable& table, int row);

// The lists behind the item editor's code proposals and duplicate questions, from every row of
// the table whatever its filter:
// every non-empty code, sorted without case and each once;
QStringList ItemCodes(const TMasterTable& table);
// the item names, all of them or all but the rows that carry ownName;
QStringList ItemNamesExcept(const TMasterTable& table, const QString* ownName);
// the specifications of the rows with that code (an empty code: rows without one), less the
// rows that carry ownSpec when given.
QStringList SpecificationsOfCode(const TMasterTable& table, const QString& code, const QString* ownSpec);

// Another row with the same item name, specification and detailed specification (excludeId 0
// for a row not yet written).
bool FindSameNameItem(const QString& itemName, const QString& subItemName, const QString& shortName,
                      int64_t excludeId);
// Another row carrying the barcode.
bool BarcodeTaken(const QString& barcode, int64_t excludeId);

// Writes the row through the table (a new one, with OnHand 0, when PKId is 0; it then receives
// its id) with the fields that differ from what the window showed; the prices and optimal stock
// pass through the amount rounding. With oldNameToCarry the item name is carried, in the same
// transaction, to the other rows of the old name that the table's view shows and that still
// hold it as stored. Returns the number of other rows renamed.
int SaveItemFields(TMasterTable& table, TItemFields& fields, const TItemFields& shown,
                   const QString* oldNameToCarry = nullptr);

// Deletes the item with its carry-over stock rows, and takes it out of the bills of materials
// that use it as a part (RemovePartsFromBills); its stock lines, last prices and own bill stay.
void DeleteItemRow(TMasterTable& table, int64_t itemId);

// The text of the delete question: "(code) name spec detail", trimmed.
QString ItemDeleteText(const TItemFields& fields);
