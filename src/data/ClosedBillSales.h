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

// The sales each bill covered that closings moved away, as the month archives beside the place hold
// them ("마감(yyyy-mm)", "마감(yyyy-mm)(n)": the place's file as it was before that month was closed):
// each archive's sales linked to the same bill and dated in or before its month. A sale two archives
// hold alike is found once; one they hold apart is left out, as it cannot be told which is its last
// state. An archive that cannot be read is passed by.
std::map<int64_t, std::vector<TSaleAsBilled>> FindClosedBillSales(const QString& placeFolder,
                                                                  const std::vector<TBillToFind>& bills);

// The last day of the latest month the place was closed for, by the archives beside it; "" for none.
QString LatestClosedDay(const QString& placeFolder);
