#pragma once

#include <QString>

#include <cstdint>

// The tax bill of a saved sale voucher: behind right 5101 the bill is built or refreshed from
// the voucher, linked, and printed. The bill's id; 0 when the right was refused, or when the sale's
// bill is no longer in the place and the user would not bill it again.
int64_t PrintTaxBillOfSale(int64_t transactId);

inline const QString kSaveBeforeTaxBillQuestion =
    QStringLiteral("세금계산서를 인쇄하기 전에 변경된 내용을 저장해야 합니다. 지금 저장하시겠습니까?");
