/*
 * Writes and removes the receivepay rows of vouchers and turns their sums into the totals cached
 * on BusiPart. Saving a row leaves those totals as they were until UpdateBusiPartBalance runs,
 * while deleting one refreshes them itself. GetReceivableTotal and GetPayableTotal sum the rows
 * directly and do not read the cache. No method here opens a transaction, so a caller that needs
 * several steps to stand or fall together must open one.
 */
#include "data/Balances.h"

#include "data/Common.h"
#include "data/Dbacc.h"

// When an edit gives the voucher another partner, the update moves the row, so the former
// partner's totals need recomputing as well as the new one's.
void BalanceRules::SaveReceivePay(int64_t transactId, const QDate& date, int64_t busiPartId,
                                  const TReceivePayAmounts& amounts)
{
    // The row is found by voucher id alone, which fits vouchers with a single row; opening rows
    // share one id and are written by CarryOverRules.
    const bool existing =
        !OpenDataSet(TSQLStatement("SELECT PKId FROM ReceivePay WHERE TransactId = :id:").SetInt64("id", transactId))
             .Eof();
    // Both statements use the same parameter names, so one chain of bindings serves either.
    TSQLStatement s(!existing
                        ? QStringLiteral("INSERT INTO ReceivePay (TransactId, TransactDate, BusiPartId, ReceivableC, "
                                         "ReceivableD, DebtC, DebtD) VALUES (:id:, :date:, :bp:, :rc:, :rd:, :dc:, :dd:)")
                        : QStringLiteral("UPDATE ReceivePay SET TransactDate = :date:, BusiPartId = :bp:, "
                                         "ReceivableC = :rc:, ReceivableD = :rd:, DebtC = :dc:, DebtD = :dd: "
                                         "WHERE TransactId = :id:"));
    // Four decimals from the fixed-point value, so balances match the vouchers at any setting.
    ExecSQL(s.SetInt64("id", transactId)
                .SetString("date", DateToYmdStr(date))
                .SetInt64("bp", busiPartId)
                .SetMoney("rc", amounts.ReceivableC)
                .SetMoney("rd", amounts.ReceivableD)
                .SetMoney("dc", amounts.DebtC)
                .SetMoney("dd", amounts.DebtD));
}

void BalanceRules::UpdateBusiPartBalance(int64_t busiPartId)
{
    if (busiPartId <= 0)
        return;
    Money credit;
    Money debt;
    {
        // Rows charged 100 and 50 with 30 received give a credit of 120. SQL leaves a row out of
        // the sum when either side of its subtraction is NULL.
        DataSet ds = OpenDataSet(TSQLStatement("SELECT SUM(ReceivableC-ReceivableD), sum(DebtD-DebtC) FROM ReceivePay "
                                               "WHERE BusiPartId = :id:")
                                     .SetInt64("id", busiPartId));
        if (!ds.Eof()) {
            credit = ds.AsMoney(0); // a NULL sum reads as 0
            debt = ds.AsMoney(1);
        }
    }
    // Runs even when the partner has no rows left, so old totals are replaced by zero.
    ExecSQL(TSQLStatement("UPDATE BusiPart SET TotalCredit=:credit:, TotalDebt=:debt: WHERE PKId = :id:")
                .SetMoney("credit", credit)
                .SetMoney("debt", debt)
                .SetInt64("id", busiPartId));
}

void BalanceRules::UpdateBusiPartBalance(const QString& /*dataFolder*/, int64_t busiPartId)
{
    UpdateBusiPartBalance(busiPartId);
}

void BalanceRules::DeleteReceivePayOfTransaction(int64_t transactId)
{
    // The partner must be read before the delete, because only this row links the voucher to it.
    int64_t partner = 0;
    {
        DataSet ds = OpenDataSet(
            TSQLStatement("select busipartid from receivepay where transactid=:id:").SetInt64("id", transactId));
        if (ds.Eof())
            return;
        partner = ds.AsInt64(0);
    }
    ExecSQL(TSQLStatement("delete from receivepay where transactid=:id:").SetInt64("id", transactId));
    UpdateBusiPartBalance(partner);
}

Money BalanceRules::GetReceivableTotal(int64_t busiPartId)
{
    return QueryCurrency(TSQLStatement("select sum(receivablec-receivabled) from receivepay where busipartid = :id:")
                             .SetInt64("id", busiPartId));
}

Money BalanceRules::GetPayableTotal(int64_t busiPartId)
{
    return QueryCurrency(
        TSQLStatement("select sum(debtd-debtc) from receivepay where busipartid = :id:").SetInt64("id", busiPartId));
}

QString BalanceRules::GetLastTransactDate(int64_t busiPartId)
{
    return QueryStringDef(
        TSQLStatement("select max(entered) from transactlog where busipartid=:id:").SetInt64("id", busiPartId),
        QString());
}
