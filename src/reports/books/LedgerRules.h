#pragma once

#include "reports/common/ReportDescription.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <vector>

// The rows of the note, income/expense, card and voucher-list reports, built without a window.
// Every condition value is bound; total rows are known by their row kind.

// Note registers. Detail: transactdate, transactid, noteid, notenumber, amount, paydate,
// receivefrom, transferto. Due: the same plus busipartname, publisher, payer, status.
std::vector<ReportColumn> NoteRegisterColumns();
// Notes received or issued in the period, one row per note line (kinds 221/222). A partner range
// holds when the partner the note came from or the one it went to lies inside it.
TSQLStatement NoteDetailStatement(const QDate& dateFrom, const QDate& dateTo, bool selfPublished,
                                  const TBoundRange<TBusiPartRecord>& partners);
// Notes maturing in the period with the state word of each; a note without a note line is
// listed with an empty partner unless a partner bound is set.
TSQLStatement NoteDueStatement(const QDate& dateFrom, const QDate& dateTo, bool selfPublished,
                               const TBoundRange<TBusiPartRecord>& partners);
void FillNoteDue(ReportRowStore& store, const QDate& dateFrom, const QDate& dateTo, bool selfPublished,
                 const TBoundRange<TBusiPartRecord>& partners);
// "미결", "상환", "부도", "할인" or "양도".
QString NoteStateWord(bool expired, bool cleared, bool dishonored, bool discounted, bool selfPublished, bool owned);

// Notes per partner: busipartid, busipartalias, busipartname, noteid, paydate, notenumber, amount,
// receivedate, publisher, transferdate, transferto, transactdate, payer.
std::vector<ReportColumn> NotesPerPartnerColumns();
// kind 221: received notes; 222: issued notes.
TSQLStatement NotesPerPartnerStatement(int kind, const QDate& dateFrom, const QDate& dateTo,
                                       const TBoundRange<TBusiPartRecord>& partners);

// Income and expense. Detail: TransactDate, TransactId, InoutAccountId, GroupName, Name, refname,
// Expense, Income, Remark. Summary: PKID, Alias, GroupName, Name, Amount.
inline constexpr int kExpenseKind = 5;
inline constexpr int kIncomeKind = 6;
std::vector<ReportColumn> InoutDetailColumns();
// The related range compares "type|code|name" of the voucher's own journal row (side 0).
TSQLStatement InoutDetailStatement(const QDate& dateFrom, const QDate& dateTo, int accountKind, const QString& group,
                                   const TBoundRange<TInOutAccount>& accounts,
                                   const TBoundRange<TTaggedBound>& related = {});
void FillInoutDetail(ReportRowStore& store, const QDate& dateFrom, const QDate& dateTo, int accountKind,
                     const QString& group, const TBoundRange<TInOutAccount>& accounts,
                     const TBoundRange<TTaggedBound>& related);
std::vector<ReportColumn> InoutSummaryColumns();
TSQLStatement InoutSummaryStatement(const QDate& dateFrom, const QDate& dateTo, int accountKind, const QString& group,
                                    const TBoundRange<TInOutAccount>& accounts);

// Card sales ledger: transactdate, cardid, cardalias, cardname, dr, cr, bal, description,
// transactid. Per card a "(전일이월)" row with the balance before the period, then the card's
// movements with the running balance.
std::vector<ReportColumn> CardDetailColumns();
TSQLStatement CardDetailStatement(const QDate& dateFrom, const QDate& dateTo, const TBoundRange<TCreditCardRecord>& cards);
void FillCardDetail(ReportRowStore& store, const QDate& dateFrom, const QDate& dateTo,
                    const TBoundRange<TCreditCardRecord>& cards);
// Per card three total rows (sales, settlements, fees) when `cardTotals`, three cumulative rows
// at the end when `grandTotals`. A card line with both a debit and a credit counts its credit as
// a fee.
std::vector<uint32_t> CardDetailTotals(ReportRowStore& store, const std::vector<uint32_t>& rows, bool cardTotals,
                                       bool grandTotals);
inline const QString kCardBroughtForward = QStringLiteral("(전일이월)");

// Voucher list: pkid, entered, bpalias, bpname, inchargealias, inchargename, transacttype,
// trstypename, amount, remark. Kind 0 lists every kind.
std::vector<ReportColumn> VoucherListColumns();
TSQLStatement VoucherListStatement(const QDate& dateFrom, const QDate& dateTo,
                                   const TBoundRange<TBusiPartRecord>& partners, int kind);
// The kind selector's entries and the kinds they stand for.
QStringList VoucherKindChoices();
int VoucherKindOfChoice(int choice);
