#pragma once

#include "data/Closing.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class Database;

// Shared by the closing's run (Closing.cpp) and the settling of what killed runs left
// (ClosingLeftovers.cpp): the names a run gives its files and marks, and the file operations both
// rely on. Nothing else uses them.
namespace closing {

inline const QString kDatabaseName = QStringLiteral("default.mdb");
inline const QString kNewDatabaseName = QStringLiteral("defaultnew.mdb");
// The archive folder is made under a hidden name of this form, ".closing-" and six letters or
// digits, and takes the month's name only once its copy is whole and checked: a run that is
// killed leaves nothing that looks like an archive or a business place.
inline const QString kArchiveTempPrefix = QStringLiteral(".closing-");
inline constexpr int kArchiveTempSuffixLength = 6;
// Lies in the archive folder from before it takes the month's name until the new file has taken
// the place's. It holds the token that the run also wrote into its new file, before the swap.
// Where the place's file carries the token, the swap happened and the folder is the month's
// archive. Where the new file still lies beside the place with the token as its own, the swap
// never happened (a run was killed between its two renames) and the folder is a copy of the place's
// file as it was then: the place may have been restored from an older backup since, so that copy
// goes only where the place's file holds every row it holds as it is (a partner's totals aside).
// Anything else is uncertain: the place
// may have been restored from a backup made before that closing, and the folder be the only copy
// of what was entered since.
// Only file contents decide, so it works on every file system the place may live on, shared
// folders that hold no hard links included.
inline const QString kUnfinishedMarker = QStringLiteral(".closing-unfinished");
// Beside a run's copy: the identity of the place's file the run read, written before the run derives
// anything from it.
inline const QString kSourceIdentity = QStringLiteral(".closing-source");

// The option row of a place's file that holds the tokens of the closings that made it: those of
// every closing before it, copied with the option rows, then its own. So a marker that a run
// killed just after its swap left behind still finds its token once the place is closed again,
// and a later closing's marker never takes an earlier one's token for its own. The settings read
// their rows by name and pass this one by.
inline const QString kClosingTokensOption = QStringLiteral("ClosingTokens");
inline constexpr qsizetype kClosingTokenLength = 32;

inline const QString kStoppedMessage = QStringLiteral("사용자가 작업을 중지하였습니다.");

QString fileIn(const QString& folder, const QString& name);
void removeDatabaseFiles(const QString& file);
// Data and name on disk before the next step relies on them.
void syncPath(const QString& path);
// A new folder under a temporary name; "" when none could be made.
QString makeArchiveTempFolder(const QString& folder);
// The closing tokens a file carries (its schema "main" or an attached one).
QStringList closingTokens(Database& db, const QString& schema);
// The token a marker names; "" for anything that is not a plain file holding one (such as the
// second name of a database that an earlier version of the program made): that folder is kept.
QString markerToken(const QString& marker);
// "base" + suffix when nothing is there yet, else the first free one of "base(1)" + suffix,
// "base(2)" + suffix, ... (a folder has no suffix).
QString freeName(const QString& base, const QString& suffix = {});
// A run's marks taken out of a folder that is no run's to settle any more: a real archive, or a
// folder kept under a name of its own.
void removeMarks(const QString& folder);
// What tells the place's file as a run read it from any other: its inode, length, time of last
// change to the nanosecond and header (which counts every change committed). A restore puts another
// file in its place, and any save changes the time and the count.
QByteArray placeIdentity(const QString& file);

// The run's log as whoever follows it shows it, and the question whether the user stopped the run.
class ClosingLog
{
protected:
    explicit ClosingLog(const ClosingObserver& observer) : m_observer(observer) {}

    void add(const QString& line) const
    {
        if (m_observer.Add)
            m_observer.Add(line);
    }
    void rewrite(const QString& line) const
    {
        if (m_observer.RewriteLast)
            m_observer.RewriteLast(line);
    }
    bool stopped() const { return m_observer.Cancelled && m_observer.Cancelled(); }

    const ClosingObserver& m_observer;
};

// What killed runs left beside the place's file in the folder, settled before a run makes its own:
// the place's file is held exclusively, and carries placeTokens. The observer's log tells what is
// kept and why; a stop the user asks for during a compare raises AppError(kStoppedMessage).
void SettleKilledRuns(const QString& folder, const QStringList& placeTokens, const ClosingObserver& observer);

} // namespace closing
