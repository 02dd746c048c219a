#pragma once

#include "reports/common/ReportDescription.h"

class TReportWindow;

// "제어음발생기입장": notes received or issued in a period; "제어음기일도래장": notes maturing in it
// with their state; "업체별받을어음명세" / "업체별지급어음명세": the notes of a period partner by
// partner (opened for one partner, the last six months).
TReportDescription NoteDetailReport();
TReportDescription NoteDueReport();
TReportDescription NoteReceivableReport();
TReportDescription NotePayableReport();

TReportWindow* ShowNoteDetail();
TReportWindow* ShowNoteDetailForPeriod(bool selfPublished, const QDate& dateFrom, const QDate& dateTo);
TReportWindow* ShowNoteDue();
TReportWindow* ShowNoteReceivable();
TReportWindow* ShowNoteReceivableForPartner(int64_t partnerId);
TReportWindow* ShowNotePayable();
TReportWindow* ShowNotePayableForPartner(int64_t partnerId);

inline constexpr int kNoteDetailRight = 90101;
inline constexpr int kNoteDueRight = 90201;
inline constexpr int kNoteReceivableRight = 90301;
inline constexpr int kNotePayableRight = 90401;
