#pragma once

#include "reports/common/ReportDescription.h"

class TReportWindow;

// "계좌입출금명세서": the movements of one bank account with the running balance. Opened for an
// account (its record opener), it shows the last month.
TReportDescription BankbookTrackReport();
TReportWindow* ShowBankbookTrack();
TReportWindow* ShowBankbookTrackForBankbook(int64_t bankbookId);

inline constexpr int kBankbookTrackRight = 80101;
inline const QString kChooseAccountMessage = QStringLiteral("은행계좌를 선택하세요.");
