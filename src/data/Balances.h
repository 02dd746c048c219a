#pragma once

#include "data/Money.h"

#include <QDate>
#include <QString>

#include <cstdint>

// One voucher's movement on its partner's balance: what the partner owes us (receivable) and
// what we owe the partner (debt), each as charged (C / D) and settled.
struct TReceivePayAmounts
{
    Money ReceivableC; // charged to the partner
    Money ReceivableD; // received from the partner
    Money DebtC;       // paid to the partner
    Money DebtD;       // owed to the partner
};

// Partner balances: one receivepay row per voucher, and the partner's totals on BusiPart as a
// cache recomputed in full from all of the partner's rows (opening row included).
class BalanceRules
{
public:
    // Upserts the voucher's receivepay row. Does not recompute the totals: the saves call
    // UpdateBusiPartBalance at their end.
    static void SaveReceivePay(int64_t transactId, const QDate& date, int64_t busiPartId,
                               const TReceivePayAmounts& amounts);
    // TotalCredit := Σ(receivablec − receivabled), TotalDebt := Σ(debtd − debtc); an id of 0
    // or less does nothing.
    static void UpdateBusiPartBalance(int64_t busiPartId);
    // The data folder is accepted for the callers that pass it and not needed.
    static void UpdateBusiPartBalance(const QString& dataFolder, int64_t busiPartId);
    // Removes the voucher's row and recomputes its partner's totals.
    static void DeleteReceivePayOfTransaction(int64_t transactId);
    static Money GetReceivableTotal(int64_t busiPartId);
    static Money GetPayableTotal(int64_t busiPartId);
    // "yyyy-mm-dd" of the partner's last voucher; empty when there is none.
    static QString GetLastTransactDate(int64_t busiPartId);
};
