#pragma once

#include "reports/common/ReportRowStore.h"

#include <QString>

class DataSet;
class TSQLStatement;
struct TItemRecord;

// Appends every row of a query to the store: each query column fills the store column of the
// same name (compared without case) as the store column's type reads it; other columns are
// left empty. Returns the number of rows appended.
int AppendQueryRows(ReportRowStore& store, DataSet& rows);

// The condition clauses the reports append to their WHERE, with bound values.

// "and (col>=:name_from:)" when the lower code is given (fromId > 0), "and (col<=:name_to:)"
// when the upper one is.
void AddCodeRange(TSQLStatement& sql, const QString& column, const QString& name, int64_t fromId,
                  const QString& fromCode, int64_t toId, const QString& toCode);

// Items ordered by (code, item name, specification, detailed specification), a missing value
// read as empty text: the lower bound holds the items from it on, the upper one those up to it.
// `table` is the item table's alias in the statement ("c").
void AddItemRange(TSQLStatement& sql, const QString& table, const TItemRecord& from, const TItemRecord& to);
