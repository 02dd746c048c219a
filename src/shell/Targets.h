#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

// Every list, report, voucher kind and wizard has one numeric target id, which is also the user
// right that guards it. This unit holds the table of ids with the captions under which the main
// window offers them, and the dispatch: the right first, then the opener. Openers of windows
// built by other subsystems are registered here when the program starts.

// How a target is reached from the main window.
enum class TargetReach
{
    Tag,     // tagged menu entry or tool button (N105Click) and, with a tree caption, the report tree
    Handler, // a menu entry with a handler of its own
};

// How the right is tested before the opener runs.
enum class RightTest
{
    WithId,  // "해당 항목에 대한 권한이 없습니다. (id)"
    Short,   // "해당 항목에 대한 권한이 없습니다." (the stock adjustment entry)
};

struct TargetEntry
{
    int id;
    TargetReach reach;
    QString menuCaption; // "" when no menu entry
    QString menuPath;    // the menus above the entry, joined by "/" ("보고서/재고관리")
    QString toolCaption; // "" when no tool button
    QString treeCaption; // "" when no report-tree node
    QString opener;      // the opener's name, for the notice of a window not built yet
    RightTest right = RightTest::WithId;
};

// All 83 ids, in the table's order: the 65 reached by tag or caption, then the 18 with handlers.
const std::vector<TargetEntry>& TargetTable();
const TargetEntry* FindTarget(int id);

struct ReportGroup
{
    QString caption;
    QStringList leaves; // tree captions
};
// The report tree's 17 groups in order.
const std::vector<ReportGroup>& ReportTreeGroups();
// The "보고서" menu's 16 groups in order, with the menu's own order of their entries.
const std::vector<ReportGroup>& ReportMenuGroups();

// Exact, case-sensitive: the tree captions plus "사용자정보", "견적서발행" and "견적현황"; -1 for any
// other text.
int CaptionToTargetId(const QString& caption);

using TargetOpener = std::function<void()>;
// Installs the opener of a target (replacing an earlier one); an empty function removes it.
void RegisterTargetOpener(int id, TargetOpener opener);
bool HasTargetOpener(int id);

// The date new vouchers take: the journal's date; today until the main window sets one.
void SetNewVoucherDateSource(std::function<QDate()> source);
QDate NewVoucherDate();

// Tests the right of the id and, when granted, runs its opener. An id not in the table does
// nothing. A target whose window is not part of this build shows kNotAvailableMessage.
// False when nothing opened (unknown id or refused right).
bool DispatchTarget(int id);
// Dispatch by tag: only the ids reached by tag.
bool DispatchTag(int tag);
// The tree and the caption map: CaptionToTargetId, then DispatchTarget.
bool OpenTargetByCaption(const QString& caption);

inline const QString kNotAvailableMessage = QStringLiteral("이 기능은 아직 준비 중입니다.\r\n(%1)");

// Quick-search links ("id?pkid"): the editors and reports narrowed to one partner or item.
using RecordOpener = std::function<void(int64_t pkid)>;
void RegisterRecordOpener(int id, RecordOpener opener);
// Opens the record opener of the id for one row behind the id's right: the related-reports menus
// and the reports that trace to another report. False when refused or nothing is registered.
bool OpenRecordTarget(int id, int64_t pkid);
bool HasRecordOpener(int id);
// Reports opened for a period, and for one master row where the report takes one (0: none):
// the related reports of windows below the reports' libraries. Behind the id's right, like
// OpenRecordTarget.
using PeriodOpener = std::function<void(int64_t pkid, const QDate& from, const QDate& to)>;
void RegisterPeriodOpener(int id, PeriodOpener opener);
bool OpenPeriodTarget(int id, int64_t pkid, const QDate& from, const QDate& to);

// Splits a link at its first "?"; a half that is no number gives 0.
void ParseTargetLink(const QString& link, int& id, int64_t& pkid);
// Opens a link's target: 1010 and 1020 behind their rights, the reports behind theirs. Ids not
// among the fourteen link targets do nothing. False when nothing opened.
bool OpenTargetLink(const QString& link);
