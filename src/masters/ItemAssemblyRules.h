#pragma once

#include "data/Money.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// One component line of a bill of materials, as the bill editor shows it.
struct TAssemblyLine
{
    int No = 0;
    QString ItemName, SubItemName, Unit;
    Money Quantity;
    int64_t ComponentId = 0; // 0: no component chosen
};

struct TItemAssembly
{
    QString Header; // "name, specification" of the assembled item
    bool AutoAsm = false;
    std::vector<TAssemblyLine> Lines;
};

TItemAssembly LoadItemAssembly(int64_t itemId);
// Replaces the item's bill with the lines, numbered as given, and marks the item as having one;
// one transaction, so a failure leaves the old bill.
void SaveItemAssembly(int64_t itemId, const std::vector<TAssemblyLine>& lines);

// Numbers the lines from 1 in their order.
void RenumberAssemblyLines(std::vector<TAssemblyLine>& lines);
// Removes the line at index and renumbers; returns the index that takes the focus (-1 when
// the bill is empty).
int DeleteAssemblyLine(std::vector<TAssemblyLine>& lines, int index);

// The quantity field read as a number ("1.5", "2"); nullopt when it is no number.
std::optional<Money> ParseAssemblyQuantity(const QString& text);
inline QString AssemblyQuantityError(const QString& text)
{
    return QStringLiteral("'%1'은(는) 올바른 숫자가 아닙니다.").arg(text);
}
