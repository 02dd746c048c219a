#pragma once

#include "data/Money.h"

#include <QString>
#include <QStringList>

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
    int64_t Revision = 0; // of the save that wrote the lines; 0 without lines
};

TItemAssembly LoadItemAssembly(int64_t itemId);
// Replaces the item's bill with the lines, numbered as given, and marks the item as having one;
// one transaction, so a failure leaves the old bill. revision is the one the lines were loaded
// with: a bill saved elsewhere since (or an item deleted) is refused, and nothing is written;
// after a save it holds the revision written.
void SaveItemAssembly(int64_t itemId, const std::vector<TAssemblyLine>& lines, int64_t& revision);

// The products whose bills of materials use any of the items as a part, as "name spec", by name;
// a product among the items themselves is left out (it goes with them). The bills are read once.
QStringList ProductsUsingParts(const std::vector<int64_t>& partIds);
// Inside the transaction that deletes the items: takes them out of every bill that uses them,
// renumbers those bills' lines from 1 in their order, and raises their revision, so a bill editor
// still holding a part refuses its save. A bill left naming a part that is gone would refuse every
// new assembly of its product. The bills are read once however many items go.
void RemovePartsFromBills(const std::vector<int64_t>& partIds);

// Numbers the lines from 1 in their order.
void RenumberAssemblyLines(std::vector<TAssemblyLine>& lines);
// Removes the line at index and renumbers; returns the index that takes the focus (-1 when
// the bill is empty).
int DeleteAssemblyLine(std::vector<TAssemblyLine>& lines, int index);

inline const QString kAssemblyLineWithoutItem =
    QStringLiteral("%1번 줄에 구성품목이 선택되지 않았습니다. 상품을 선택하거나 줄을 삭제하십시오.");
inline const QString kAssembledItemGone =
    QStringLiteral("구성상품을 저장할 상품을 찾을 수 없습니다. 다른 사용자가 삭제하였을 수 있습니다.");

// The quantity field read as a number ("1.5", "2"); nullopt when it is no number.
std::optional<Money> ParseAssemblyQuantity(const QString& text);
inline QString AssemblyQuantityError(const QString& text)
{
    return QStringLiteral("'%1'은(는) 올바른 숫자가 아닙니다.").arg(text);
}
