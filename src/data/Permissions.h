#pragma once

#include <QString>

#include <span>

// One right of the catalogue. The id is also the numeric target id of the window it guards;
// its column in chmod is "F" followed by the id.
struct TPermissionRecord
{
    int Id;
    QString Caption;
    QString Value; // the default, "N" for every right
};

// The 86 rights, in the order the rights grid shows them.
std::span<const TPermissionRecord> PermissionTable();

// "F1010" for 1010.
QString PermissionColumn(int rightId);
