#pragma once

#include "data/Dbacc.h"

// The data-access module of the open business place: three calls on the shared connection
// that let every failure reach the caller.
class TdmDAL
{
public:
    DataSet OpenQuery(const TSQLStatement& sql) { return OpenDataSet(sql); }
    // The data folder is accepted for the callers' sake and not needed.
    void ExecSQL(const QString& /*dataFolder*/, const TSQLStatement& sql) { ::ExecSQL(sql); }
    // 0 when there is no row or the value is NULL (a sum over no rows).
    Money ReadCurrency(const TSQLStatement& sql)
    {
        DataSet ds = OpenDataSet(sql);
        return ds.Eof() ? Money() : ds.AsMoney(0);
    }
};
