#pragma once

#include <QString>

#include <functional>

// Closing a period: the business place gets a fresh database made from the template, holding the
// master data, every balance at the end of the closed month as an opening row (voucher -1, dated
// that day) and, when asked, the vouchers after it with their own numbers; the old file stays,
// unchanged, in the archive folder "마감(yyyy-mm)" (or "마감(yyyy-mm)(k)") beside it.
//
// Nothing may be lost whatever fails: the new file is built beside the old one ("defaultnew.mdb")
// in one transaction and checked, the old file is copied meanwhile into a hidden folder
// (".closing-" and six letters or digits) and the copy compared with it; only then does that
// folder take the archive's name, and one rename put the new file in place. Until that rename the
// place's file is only read; on any failure it is left exactly as it was and the half-built file
// and the copy go. A run killed half-way leaves no folder under an archive's name, only its copy
// under the hidden name and its new file. One killed between its two renames, or after them before
// its last step, leaves the copy under the month's name with a marker naming a token that the run
// wrote into its new file. The next run removes the marker where the place's file carries the token
// (the swap happened: a real archive). What the last killed run left otherwise (its copies, under
// the hidden name or under the month's name with the token of the new file still lying beside the
// place, and that new file) it removes only where the place's file holds everything they hold: the
// place may have been restored from an older backup since, and they be the only copy of what was
// entered after it. Such a copy is kept as "마감(yyyy-mm)(보존)" (a hidden one as "마감(보존)"), the
// new file as "defaultnew(보존).mdb", and the log says so. A copy under the month's name leaves that
// name before the new file is settled (nothing would tell it from an archive once the new file is
// gone); while somebody has it open the run stops before it settles anything. No run removes any
// other marked folder, which may be a month's only archive (the place restored from a backup made
// before that closing): the log says what it is, and a run that needs its name keeps it beside as
// "마감(yyyy-mm)(보존)" (or "…(보존)(k)") and says so. A folder kept under such a name carries none
// of a run's marks; a run finds those a killed run left there and takes them out.
// The old file's lock is held exclusively from the first read to the rename, so no other program
// opens the place in between. The new file takes the old one's mode and group.

struct ClosingRequest
{
    QString Folder; // the data folder holding default.mdb
    int Year = 0;   // 0: not chosen
    int Month = 0;  // 1 to 12; 0: not chosen
    bool KeepLaterTransactions = true;
    QString TemplateFile; // "": default.dat beside the program
};

// The run's log (a line added, the last line rewritten), its progress in percent and the
// question whether the user stopped it (asked between steps, until the rename).
struct ClosingObserver
{
    std::function<void(const QString& line)> Add;
    std::function<void(const QString& line)> RewriteLast;
    std::function<void(int percent)> Progress;
    std::function<bool()> Cancelled;
};

struct ClosingResult
{
    bool Ok = false;
    // The shared connection was open on the place and was closed for the run: whoever started
    // the run opens the business place again, whatever the outcome.
    bool ConnectionClosed = false;
    QString Message;       // what the user is told, success or failure
    QString CloseDate;     // "yyyy-mm-dd"
    QString ArchiveFolder; // on success
};

// The last day of the month as "yyyy-mm-dd"; "" when the year or month is not a valid choice.
QString ClosingDate(int year, int month);
// The first archive folder name that does not exist yet for the closing date.
QString ClosingArchiveFolder(const QString& folder, const QString& closeDate);

// The whole closing. When the shared connection is open on the place, the stock-value queue is
// drained and every line still uncosted up to the closing date is costed first (the close is
// refused when one cannot be), then the queue is paused and the connection closed for the run.
// Never raises: a failure comes back as a result with its message.
ClosingResult ClosePeriod(const ClosingRequest& request, const ClosingObserver& observer = {});

inline const QString kClosingNoMonthMessage = QStringLiteral("마감할 년도와 월을 선택하십시오.");
inline const QString kClosingDoneLine = QStringLiteral("작업을 완료 하였습니다.");
