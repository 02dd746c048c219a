#pragma once

#include "data/SalesAsBilled.h"

#include <map>
#include <vector>

class Database;

// A bill as the place holds it, whose sales a closing may have moved into a month's archive.
struct TBillToFind
{
    int64_t Id = 0;
    QString Number;         // its serial: an archive's bill of the same key is this bill only with it
    int64_t CustomerId = 0; // and with this customer
};

// What the month archives beside a place tell of the sales closings moved out of its bills. An archive
// ("마감(yyyy-mm)", "마감(yyyy-mm)(n)": the place's file as it was before that month was closed) speaks
// only where the place holds none of the vouchers it holds up to its month's last day: a closing took
// them out, where one a restore undid did not. An archive that cannot be read is passed by.
struct TClosedBillSales
{
    // Each bill's sales such an archive holds linked to the same bill and dated in or before its month.
    // A sale two archives hold alike is found once; one they hold apart is left out, as it cannot be
    // told which is its last state.
    std::map<int64_t, std::vector<TSaleAsBilled>> Sales;
    // The last day of the latest month such an archive shows closed; "" for none.
    QString LatestClosedDay;
};
TClosedBillSales FindClosedBillSales(Database& place, const QString& placeFolder, const std::vector<TBillToFind>& bills);
