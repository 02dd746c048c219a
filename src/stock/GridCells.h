#pragma once

#include <QTableWidgetItem>

// A grid cell of the stock windows: read-only unless editable, amounts right-aligned.
inline QTableWidgetItem* MakeGridCell(const QString& text, bool editable, bool right)
{
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}
