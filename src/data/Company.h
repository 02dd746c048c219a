#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ProgressSink;

// One business-place shortcut: the database key behind it, its display name and its folder.
struct TCompanyListItem
{
    QString Key;
    QString Name;
    QString Path;
};

// The open business place. The shared connection itself is DBConnection() (Dbacc.h); this unit
// owns it while a business place is open.
extern QString DataFolder;
extern QString CompanyLegalName;
extern QString ComputerName;
extern QList<TCompanyListItem> CompanyList;

inline constexpr int kCompanySlotCount = 100;

// The folder after the first argument that begins with "database=" (any case); "" when none.
// The arguments are those after the program's name.
QString GetDatabaseParam(const QStringList& arguments);
QString GetDatabaseParam();
// The workstation's name, at most 80 characters.
QString GetComputerNameStr();
// userinfo.legalname of the open business place; "" without a row.
QString GetCompanyLegalName();

// A data folder is acceptable when it is an absolute path of an existing directory holding
// default.mdb, and both the folder and the file can be written (the database keeps its journal
// beside the file). A file that cannot be read cannot be written either. A folder that cannot
// be read or entered, or that lies in one that cannot be entered (also where a symbolic link on
// the way, or the data file's own, leads through one), is unreadable, not missing.
enum class DataFolderState {
    Acceptable,
    NotSet,
    NotAbsolute,
    NotFound,
    NotAFolder,
    FolderUnreadable,
    ReadOnly,
    Unreadable
};
DataFolderState CheckDataFolder(const QString& folder);
// The notice for a folder that is not acceptable; an unreadable folder's names the folder that
// keeps the user out, with its permissions, and says where a link leads through it.
QString DataFolderMessage(DataFolderState state, const QString& folder);
// The notice for an absolute folder the user cannot get into, or that lies in one they cannot
// enter (also where a link on the way leads through one), naming that folder with its permissions;
// empty where nothing keeps them out (the folder may still be missing).
QString ClosedFolderMessage(const QString& folder);
// Whether the absolute path is a symbolic link the user cannot follow because it leads through a
// folder they cannot enter: the folder pickers list and open on it as on a folder, and choosing it
// tells why, as its typed path does.
bool IsClosedFolderLink(const QString& path);
// Where the data-folder picker opens: the folder given (the place in use, or the one a start
// could not open) or else the place used last, where it is there (a link into a folder the user
// cannot enter is there too); else the folder places are
// suggested in (~/.local/share/Tessaro) where that is there; else the home folder. Never the
// program's folder, which holds no place.
QString PickerStartFolder(const QString& folder);
// The stored last data folder (also read by the backup program).
QString StoredDefaultDatabase();
void StoreDefaultDatabase(const QString& folder);

// The shortcut slots "Company00Key" ... "Company99Path" of the user's settings.
QString CompanySlotValueName(int slot, const QString& part);
void LoadCompanyList();
// Slots 00, 01, ... hold the list in order; every other slot is emptied.
void SaveCompanyList();
// Adds a shortcut unless one has exactly this path; a name already used gets "(2)" ... "(99)".
void AddCompany(const QString& key, const QString& name, const QString& path);
// Every slot whose path is exactly the folder gets the key.
void SyncShortcutKeys(const QString& folder, const QString& key);

// What the shell supplies to the open and switch sequences. Each may be left empty.
struct DataFolderChoice
{
    bool chosen = false;
    QString folder;
    bool addToShortcuts = false;
};

struct CompanyCallbacks
{
    // The data-folder picker (title, starting folder).
    std::function<DataFolderChoice(const QString& title, const QString& folder)> pickDataFolder;
    // Makes a new business place (the new-place wizard) for a start without one; its folder.
    std::function<DataFolderChoice()> makePlace;
    // The login after a switch: true when the user logged in, false when cancelled. Without
    // one, the switch logs in only while the new place does not ask for a login.
    std::function<bool()> login;
    // Closes every window but the main window; false when one stayed open (the switch stops).
    std::function<bool()> closeOtherWindows;
    // Applies CompanyLegalName to the window captions.
    std::function<void()> applyLegalName;
    // Recreates the data-access and business-rules modules for the new place.
    std::function<void()> recreateModules;
    // The main window reloads today's journal.
    std::function<void()> reloadJournal;
    // Shows the schema upgrade's progress; none shows nothing.
    ProgressSink* progress = nullptr;
};

CompanyCallbacks& CompanyHooks();

// Hooks around the shared connection: before it closes (while it is still open) and after a
// database has been opened and upgraded. The returned id removes the hook again.
int AddBeforeCloseHook(std::function<void()> hook);
int AddAfterOpenHook(std::function<void()> hook);
void RemoveConnectionHook(int id);

// Start-up: chooses the data folder (command line, stored folder), opens and upgrades it. When
// that folder holds no place that can be opened (none, or one damaged, foreign or newer) the
// user is told which folder and why, in Korean, and makes a new place or picks one, or ends the
// program; the file that could not be opened is left as it is. False when the user chose to end.
bool OpenDatabase();
// The switch through the picker; nothing changes when it is cancelled.
void SelectCompany();
// The switch to a folder (the picker when empty). Always false, as the menu expects.
bool OpenCompany(const QString& folder, bool addToShortcuts);
// Closes and frees the shared connection after the before-close hooks (wizards, shutdown).
void CloseDatabase();

inline const QString kOpenFailedMessage = QStringLiteral("데이터를 읽는 중 오류가 발생하였습니다.\r\n\r\n");
