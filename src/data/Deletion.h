#pragma once

#include <QString>

#include <cstdint>

// Removes a whole voucher, table by table, and brings the derived data back in line: partner
// totals, note states, last prices, the partner's last sale date. One transaction: a failure
// anywhere rolls the whole deletion back and is shown; nothing is left half deleted.
class DeletionRules
{
public:
    // Behind the right whose id is the voucher kind (10 .. 70). A kind not in that list, or a
    // voucher that does not exist, deletes nothing. True when the voucher was deleted.
    static bool DeleteTransaction(int64_t transactId, int transactType);
    // The income/expense branch (right 50).
    static bool DeleteInOut(int64_t transactId);

    // The steps of the cascade; they raise on failure and belong inside the caller's transaction.
    static void DeleteTransactionRows(const QString& table, int64_t transactId);
    static void DeleteRowByPKId(const QString& table, int64_t id);
    // Settlement lines first: notes received or issued by the voucher go with it unless another
    // voucher still refers to them; endorsed notes get their state back.
    static void DeletePaymentsOfTransaction(int64_t transactId);
    // Each last-price row that points at the voucher falls back to the partner's latest
    // remaining line; run after the voucher's stock lines are gone and before its header.
    static void RebuildPriceTable(int64_t transactId);
};

// An assembly voucher's part lines, stock lines and header (right 70). Raises on failure.
void DeleteAssembly(int64_t transactId);

inline const QString kDeleteFailedMessage = QStringLiteral("전표를 삭제하는 중 오류가 발생하였습니다.");
inline const QString kVoucherNotFoundMessage = QStringLiteral("삭제할 전표를 찾을 수 없습니다.");
inline const QString kVoucherKindMismatchMessage =
    QStringLiteral("전표의 종류가 맞지 않아 삭제하지 않았습니다.");
