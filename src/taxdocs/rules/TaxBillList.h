#pragma once

#include "data/Money.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <vector>

class Database;

// One bill of the tax-bill list.
struct TTaxBillListRow
{
    int64_t PKId = 0;
    QString TaxBillNo;  // at most 12 characters
    QString Published;  // at most 10
    int64_t CustomerId = 0;
    QString ROrn;       // at most 13
    QString RName;      // at most 30 bytes in the Korean code page
    Money SupplyPrice, Tax, TotalPrice;
};

// The bills issued from `from` to `to` (both included), of one partner when partnerId > 0, by
// issue date and number. Read whole: no statement stays open on the shared file.
std::vector<TTaxBillListRow> LoadTaxBillList(Database& db, const QDate& from, const QDate& to, int64_t partnerId);

// The list's columns by field name: numbers, dates and names compare as text (ordinal), the
// amounts as numbers; equal rows follow issue date, then number. An unknown field keeps the
// order of date and number.
void SortTaxBillList(std::vector<TTaxBillListRow>& rows, const QString& field, bool ascending);
// The cell text of a column by field name (lower case compared); amounts ",0.".
QString TaxBillListText(const TTaxBillListRow& row, const QString& field);

// The longest head of the text that fits `bytes` in the Korean code page (two bytes for every
// character outside ASCII), so no syllable is cut in half.
QString LeftCodePageBytes(const QString& text, int bytes);
