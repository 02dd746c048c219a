#include "data/Company.h"

#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "data/PlaceChecks.h"
#include "data/Preference.h"
#include "data/Rights.h"
#include "data/Schema.h"
#include "data/Settings.h"
#include "data/Upgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSysInfo>

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include <algorithm>
#include <map>
#include <memory>

QString DataFolder;
QString CompanyLegalName;
QString ComputerName;
QList<TCompanyListItem> CompanyList;

namespace {

std::unique_ptr<Database> g_connection;
std::map<int, std::function<void()>> g_beforeClose;
std::map<int, std::function<void()>> g_afterOpen;
int g_nextHookId = 1;

const QString kDatabaseKey = QStringLiteral("Software\\Tessaro\\Database");
const QString kDefaultDatabase = QStringLiteral("DefaultDatabase");
const QString kNotSetMessage = QStringLiteral("데이터원본의 위치가 설정되지 않았습니다.");
const QString kPickTitle = QStringLiteral("데이터원본의 위치를 지정하세요.");
const QString kSelectTitle = QStringLiteral("사업장을 선택하세요.");
const QString kMakePlace = QStringLiteral("새 사업장 만들기");
const QString kPickPlace = QStringLiteral("기존 사업장 선택");
const QString kQuit = QStringLiteral("종료");
const QString kTryAgain = QStringLiteral("다시 시도");
const QString kBusyStartQuestion =
    QStringLiteral("작업이 끝난 후 다시 시도하십시오. 새 사업장을 만들거나 기존 사업장을 선택할 수도 있습니다.");

// One store for the 300 shortcut values: opening the store per value would read the file
// 300 times.
std::unique_ptr<QSettings> companyStore()
{
    auto s = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaro"),
                                         QStringLiteral("Tessaro"));
    s->beginGroup(QStringLiteral("Company"));
    return s;
}

void runHooks(const std::map<int, std::function<void()>>& hooks)
{
    // A hook may remove itself.
    const auto copy = hooks;
    for (const auto& [id, hook] : copy)
        if (hook)
            hook();
}

void closeShared()
{
    if (g_connection && g_connection->IsOpen())
        runHooks(g_beforeClose);
    if (DBConnectionOrNull() == g_connection.get())
        SetDBConnection(nullptr);
    g_connection.reset();
}

// What makes a file a place this program may work on: its tables, whole where a quick look
// reaches, and a version mark no newer than the program's.
void checkPlace(Database& db)
{
    CheckBusinessDatabase(db);
    RefuseNewerDatabase(db);
}

// Raises kNotBusinessDatabaseMessage where the file, read as it lies without its journal, names none
// of a place's tables. One that cannot be read so is left to the writer: it may be our own place
// whose killed save only its journal can undo.
void refuseForeignAsItLies(const QString& file)
{
    QStringList tables;
    try {
        Database asItLies;
        asItLies.Open(file, OpenMode::AsItLies);
        for (DataSet ds = OpenDataSet(asItLies, TSQLStatement("select name from sqlite_master where type='table'"));
             !ds.Eof(); ds.Next())
            tables << ds.AsString(0);
    } catch (const DbError&) {
        return;
    }
    const std::vector<TableDef>& ours = SchemaTables();
    if (std::none_of(ours.begin(), ours.end(),
                     [&](const TableDef& t) { return tables.contains(t.name, Qt::CaseInsensitive); }))
        throw DbUnusableError(kNotBusinessDatabaseMessage.arg(file));
}

// Looks at a place's file on a read-only connection of its own before the shared connection
// opens it: that one sets the journal mode and the upgrade writes, and neither may touch a file
// that turns out to be no place (another program's database, an empty file), a damaged one or
// one a newer program wrote. False when the look had to be left to the shared connection.
bool checkPlaceFile(const QString& file)
{
    // A file that keeps a write-ahead log was left so by another program (ours keep a rollback
    // journal), and reading its log would make the log's index beside it. It is looked at as it
    // lies: one that shows no place so is refused, its folder left as it was; one that does is a
    // place another tool set to keep a log, which the shared connection reads with its log.
    if (Database::InWalMode(file)) {
        Database asItLies;
        asItLies.Open(file, OpenMode::AsItLies);
        checkPlace(asItLies);
        return false;
    }
    Database probe;
    try {
        probe.Open(file, OpenMode::ReadOnly);
    } catch (const DbError& e) {
        // A journal left by a save that never finished is rolled back only by a writer. Another
        // program's journal is not ours to roll back: looked at as it lies first, a file that holds
        // none of a place's tables is refused with its journal untouched.
        if ((e.code() & 0xff) == SQLITE_READONLY) {
            refuseForeignAsItLies(file);
            return false;
        }
        throw;
    }
    checkPlace(probe);
    return true;
}

// Opens the shared connection on the folder and upgrades it; raises, showing nothing, with a
// message in Korean only: where the engine's result stands behind it, why by its code, and the
// engine's own text goes to the log. No business place is open after a failure.
void openPlace(const QString& folder)
{
    closeShared();
    const QString file = folder + QStringLiteral("/default.mdb");
    try {
        auto db = std::make_unique<Database>();
        try {
            const bool checked = checkPlaceFile(file);
            db->Open(file, OpenMode::Shared);
            if (!checked)
                CheckBusinessDatabase(*db);
        } catch (const DbError& e) {
            if (e.code() == 0)
                throw;
            qWarning("cannot open %s: %s", qUtf8Printable(file), qUtf8Printable(e.message()));
            const int primary = e.code() & 0xff;
            if (primary == SQLITE_NOTADB)
                throw DbUnusableError(kNotBusinessDatabaseMessage.arg(file), e.code());
            if (primary == SQLITE_CORRUPT)
                throw DbUnusableError(kDbDamagedMessage, e.code());
            throw DbError(DbFailureReason(e.code()), e.code());
        }
        SetDBConnection(db.get());
        g_connection = std::move(db);
        NullProgress none;
        CompanyCallbacks& cb = CompanyHooks();
        UpgradeDatabase(folder, cb.progress ? *cb.progress : static_cast<ProgressSink&>(none));
    } catch (const AppError&) {
        SetDBConnection(nullptr);
        g_connection.reset();
        throw;
    }
}

// What a place that cannot be opened tells: the message of its failure, under the line that
// says a reading failed unless the message stands as it is.
QString openFailureText(const AppError& e)
{
    const bool unusable = dynamic_cast<const DbUnusableError*>(&e) != nullptr;
    return unusable ? e.message() : kOpenFailedMessage + e.message();
}

// A place another connection holds exclusively is busy, not failed: the same open succeeds once
// the other lets go. Looked at before the folder and its file, which a restore, a closing or a
// new place's wizard may be replacing meanwhile.
bool heldByAnother(const QString& folder)
{
    return QDir::isAbsolutePath(folder) && Database::IsHeldExclusively(folder + QStringLiteral("/default.mdb"));
}

// openPlace, its failure shown in the open box and raised.
void connectTo(const QString& folder)
{
    try {
        openPlace(folder);
    } catch (const DbInUseError& e) {
        AppNotifier().Show(kProductName, kPlaceBusyMessage.arg(folder), Notifier::Icon::Warning);
        throw AppError(e.message());
    } catch (const AppError& e) {
        AppNotifier().Show(kProductName, openFailureText(e), Notifier::Icon::Error);
        throw AppError(e.message());
    }
}

// The open place becomes the current one; then whoever waits for a database hears of it.
void becomeCurrent(const QString& folder)
{
    DataFolder = folder;
    StoreDefaultDatabase(folder);
    CompanyLegalName = GetCompanyLegalName();
    runHooks(g_afterOpen);
}

// Back to the place that was open before a switch; with none, nothing stays open.
void reopenPrevious(const QString& previous)
{
    if (previous.isEmpty()) {
        closeShared();
        DataFolder.clear();
        CompanyLegalName.clear();
        return;
    }
    connectTo(previous);
    becomeCurrent(previous);
}

void applyLegalName()
{
    if (CompanyHooks().applyLegalName)
        CompanyHooks().applyLegalName();
}

DataFolderChoice pick(const QString& title, const QString& folder)
{
    if (!CompanyHooks().pickDataFolder)
        return {};
    return CompanyHooks().pickDataFolder(title, PickerStartFolder(folder));
}

DataFolderChoice makePlace()
{
    if (!CompanyHooks().makePlace)
        return {};
    return CompanyHooks().makePlace();
}

// The folder that keeps the user out of an absolute path, and how it lies on the way.
struct ClosedFolder
{
    QString folder; // "" when none keeps the user out (the path may still be missing)
    bool itself = false; // the path's own folder, which cannot be read or entered
    bool byLink = false; // reached by following a symbolic link on the way
};

// Walks the path as the system resolves it, following every symbolic link where it lies, so that a
// place reached through a link into a folder the user cannot enter is found as closed as the same
// place typed by its real path (stat() answers both with EACCES, which is no missing folder). The
// first folder on the way that cannot be entered keeps the user out, and so does the path's own
// folder where it cannot be read (readOwn; a file at the end of the path is not looked at).
ClosedFolder closedOnTheWay(const QString& path, bool readOwn)
{
    // Names still to walk, the next one last.
    QStringList ahead = path.split(u'/', Qt::SkipEmptyParts);
    std::reverse(ahead.begin(), ahead.end());
    QString here = QStringLiteral("/");
    const auto enters = [](const QString& folder, int mode) {
        return ::access(QFile::encodeName(folder).constData(), mode) == 0;
    };
    int links = 0;
    while (!ahead.isEmpty()) {
        if (!enters(here, X_OK))
            return {here, false, links > 0};
        const QString name = ahead.takeLast();
        if (name == u".")
            continue;
        if (name == u"..") {
            here = here.left(std::max<qsizetype>(1, here.lastIndexOf(u'/')));
            continue;
        }
        const QString next = here == u"/" ? here + name : here + u'/' + name;
        const QByteArray native = QFile::encodeName(next);
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0)
            return {}; // missing: not a matter of permissions
        if (S_ISLNK(st.st_mode)) {
            // As many as the system follows before it gives up (ELOOP).
            if (++links > 40)
                return {};
            QByteArray target(qsizetype(PATH_MAX), '\0');
            const ssize_t length = ::readlink(native.constData(), target.data(), size_t(target.size()));
            if (length <= 0)
                return {};
            target.truncate(length);
            const QString to = QFile::decodeName(target);
            if (to.startsWith(u'/'))
                here = QStringLiteral("/");
            QStringList parts = to.split(u'/', Qt::SkipEmptyParts);
            std::reverse(parts.begin(), parts.end());
            ahead += parts;
            continue;
        }
        if (!S_ISDIR(st.st_mode))
            return {}; // a file: at the end, it is looked at by its own checks
        here = next;
    }
    if (!enters(here, readOwn ? (R_OK | X_OK) : X_OK))
        return {here, true, links > 0};
    return {};
}

// What keeps the user out of a data folder: the folder or one on the way to it, else one on the way
// to its data file (a link to the file elsewhere).
ClosedFolder closedFolder(const QString& folder, bool* toTheFile = nullptr)
{
    ClosedFolder closed = closedOnTheWay(folder, true);
    if (toTheFile)
        *toTheFile = false;
    if (!closed.folder.isEmpty())
        return closed;
    closed = closedOnTheWay(folder + QStringLiteral("/default.mdb"), false);
    closed.itself = false;
    if (toTheFile)
        *toTheFile = !closed.folder.isEmpty();
    return closed;
}

// Whether looking at the path was refused for lack of permission, where no folder on the way says
// why (an access control the modes do not show).
bool deniedLooking(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) != 0 && errno == EACCES;
}

// A folder's permissions as a listing shows them, with its owner and group.
QString folderPermissions(const QString& folder)
{
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return QString();
    static constexpr struct
    {
        mode_t bit;
        char letter;
    } kBits[] = {{S_IRUSR, 'r'}, {S_IWUSR, 'w'}, {S_IXUSR, 'x'}, {S_IRGRP, 'r'}, {S_IWGRP, 'w'},
                 {S_IXGRP, 'x'}, {S_IROTH, 'r'}, {S_IWOTH, 'w'}, {S_IXOTH, 'x'}};
    QString mode = QStringLiteral("d");
    for (const auto& [bit, letter] : kBits)
        mode += QLatin1Char((st.st_mode & bit) ? letter : '-');
    const QFileInfo info(folder);
    const QString owner = info.owner().isEmpty() ? QString::number(st.st_uid) : info.owner();
    const QString group = info.group().isEmpty() ? QString::number(st.st_gid) : info.group();
    return QStringLiteral("%1, 소유자 %2, 그룹 %3").arg(mode, owner, group);
}

// The notice naming the folder that keeps the user out of the folder (and, for a data folder, of
// its data file); empty where none does.
QString closedMessage(const QString& folder, bool dataFolder)
{
    bool toTheFile = false;
    const ClosedFolder closed = dataFolder ? closedFolder(folder, &toTheFile) : closedOnTheWay(folder, true);
    if (closed.folder.isEmpty())
        return QString();
    const QString permissions = folderPermissions(closed.folder);
    if (closed.itself)
        return QStringLiteral("지정한 위치 %1 의 폴더를 읽거나 열 수 없습니다. 폴더의 권한(%2)을 확인하십시오.")
            .arg(folder, permissions);
    if (toTheFile)
        return QStringLiteral("지정한 위치 %1 의 데이터 파일(default.mdb)은 링크를 따라 폴더 %2 을(를) 지나야 "
                              "하지만 이 폴더에 들어갈 수 없습니다. 이 폴더의 권한(%3)을 확인하십시오.")
            .arg(folder, closed.folder, permissions);
    // A folder on the way as the path names it: above the folder, or one the path enters and leaves
    // again by ".." (the system looks ".." up inside it); else one a link on the way leads through.
    if (!closed.byLink) {
        if ((QDir::cleanPath(folder) + u'/').startsWith(closed.folder == u"/" ? closed.folder : closed.folder + u'/'))
            return QStringLiteral("지정한 위치 %1 의 상위 폴더 %2 에 들어갈 수 없습니다. 이 폴더의 권한(%3)을 "
                                  "확인하십시오.")
                .arg(folder, closed.folder, permissions);
        return QStringLiteral("지정한 위치 %1 의 경로에 있는 폴더 %2 에 들어갈 수 없습니다. 이 폴더의 권한(%3)을 "
                              "확인하십시오.")
            .arg(folder, closed.folder, permissions);
    }
    return QStringLiteral("지정한 위치 %1 은(는) 링크를 따라 폴더 %2 을(를) 지나야 하지만 이 폴더에 들어갈 수 "
                          "없습니다. 이 폴더의 권한(%3)을 확인하십시오.")
        .arg(folder, closed.folder, permissions);
}

// The folder a data file that is a symbolic link leads into: the database follows the link and
// keeps its journal beside the file there. Empty where the data file is no link.
QString linkedFileFolder(const QString& folder)
{
    const QFileInfo file(folder + QStringLiteral("/default.mdb"));
    if (!file.isSymLink())
        return QString();
    const QString real = file.canonicalFilePath();
    return real.isEmpty() ? QString() : QFileInfo(real).absolutePath();
}

void showFolderNotice(DataFolderState state, const QString& folder)
{
    AppNotifier().Show(kProductName, DataFolderMessage(state, folder), Notifier::Icon::Warning);
}

// The switch once a folder is chosen, shared by SelectCompany and OpenCompany.
void switchTo(QString folder, bool add)
{
    const QString previous = DataFolder;
    CompanyCallbacks& cb = CompanyHooks();

    for (DataFolderState state = CheckDataFolder(folder); state != DataFolderState::Acceptable;
         state = CheckDataFolder(folder)) {
        showFolderNotice(state, folder);
        const DataFolderChoice choice = pick(kPickTitle, DataFolder);
        if (!choice.chosen) {
            folder = DataFolder;
            break;
        }
        folder = choice.folder;
    }
    if (folder.isEmpty())
        return;

    // An editor that stays open would later save into the other business place.
    if (cb.closeOtherWindows && !cb.closeOtherWindows()) {
        AppNotifier().Show(kProductName, QStringLiteral("열려 있는 창을 모두 닫은 후 다시 시도하십시오."),
                           Notifier::Icon::Warning);
        return;
    }

    try {
        connectTo(folder);
    } catch (const AppError&) {
        // Back to the place that was open, so the program is not left without one.
        if (!previous.isEmpty() && CheckDataFolder(previous) == DataFolderState::Acceptable) {
            try {
                reopenPrevious(previous);
                applyLegalName();
            } catch (const AppError&) {
            }
        }
        throw;
    }
    becomeCurrent(folder);
    applyLegalName();
    if (add)
        AddCompany(SyncDatabaseKey(DataFolder), CompanyLegalName, DataFolder);

    const int savedSecureMode = UseSecureMode;
    const QHash<QString, QString> savedRights = UserRights;
    const QString savedUserId = CurrentUserId;
    const QString savedUserPassword = CurrentUserPassword;
    const QString savedAdminId = DefaultAdminUserId;
    const QString savedAdminPassword = DefaultAdminPassword;

    LoadSecureMode();
    const bool loggedIn = cb.login ? cb.login() : UseSecureMode == 0;
    if (loggedIn) {
        ComputerName = GetComputerNameStr();
        CompanyLegalName = GetCompanyLegalName();
        if (cb.recreateModules)
            cb.recreateModules();
        LoadOptions();
    } else {
        reopenPrevious(previous);
        applyLegalName();
        UseSecureMode = savedSecureMode;
        UserRights = savedRights;
        CurrentUserId = savedUserId;
        CurrentUserPassword = savedUserPassword;
        DefaultAdminUserId = savedAdminId;
        DefaultAdminPassword = savedAdminPassword;
    }
    if (cb.reloadJournal)
        cb.reloadJournal();
}

} // namespace

QString GetDatabaseParam(const QStringList& arguments)
{
    const QString prefix = QStringLiteral("database=");
    for (const QString& arg : arguments)
        if (arg.startsWith(prefix, Qt::CaseInsensitive))
            return arg.mid(prefix.size());
    return QString();
}

QString GetDatabaseParam()
{
    return GetDatabaseParam(QCoreApplication::arguments().mid(1));
}

QString GetComputerNameStr()
{
    return QSysInfo::machineHostName().left(80);
}

QString GetCompanyLegalName()
{
    return QueryStringDef(TSQLStatement("select legalname from userinfo"), QString());
}

DataFolderState CheckDataFolder(const QString& folder)
{
    if (folder.isEmpty())
        return DataFolderState::NotSet;
    if (!QDir::isAbsolutePath(folder))
        return DataFolderState::NotAbsolute;
    if (!closedFolder(folder).folder.isEmpty())
        return DataFolderState::FolderUnreadable;
    const QFileInfo dir(folder);
    if (!dir.exists())
        return deniedLooking(folder) ? DataFolderState::FolderUnreadable : DataFolderState::NotFound;
    if (!dir.isDir())
        return DataFolderState::NotAFolder;
    const QFileInfo file(folder + QStringLiteral("/default.mdb"));
    if (!file.isFile())
        return deniedLooking(file.filePath()) ? DataFolderState::FolderUnreadable : DataFolderState::NotFound;
    if (!file.isReadable())
        return DataFolderState::Unreadable;
    if (!dir.isWritable() || !file.isWritable())
        return DataFolderState::ReadOnly;
    const QString linked = linkedFileFolder(folder);
    if (!linked.isEmpty() && !QFileInfo(linked).isWritable())
        return DataFolderState::ReadOnly;
    return DataFolderState::Acceptable;
}

QString DataFolderMessage(DataFolderState state, const QString& folder)
{
    switch (state) {
    case DataFolderState::NotSet: return kNotSetMessage;
    case DataFolderState::NotAbsolute:
        return QStringLiteral("지정한 위치 %1 은(는) 전체 경로가 아닙니다. / 또는 ~/ 로 시작하는 전체 경로로 "
                              "지정하십시오.")
            .arg(folder);
    case DataFolderState::NotAFolder:
        return QStringLiteral("지정한 위치 %1 은(는) 폴더가 아닙니다. 데이터 파일(default.mdb)이 있는 폴더를 "
                              "지정하십시오.")
            .arg(folder);
    case DataFolderState::FolderUnreadable: {
        const QString closed = closedMessage(folder, true);
        if (closed.isEmpty())
            return QStringLiteral("지정한 위치 %1 을(를) 볼 권한이 없습니다. 폴더와 데이터 파일의 권한을 확인하십시오.")
                .arg(folder);
        return closed;
    }
    case DataFolderState::ReadOnly: {
        // Told as the check found it: the folder and its file first, then where the link leads.
        const QString linked = linkedFileFolder(folder);
        const bool ownWritable =
            QFileInfo(folder).isWritable() && QFileInfo(folder + QStringLiteral("/default.mdb")).isWritable();
        if (ownWritable && !linked.isEmpty() && !QFileInfo(linked).isWritable())
            return QStringLiteral("지정한 위치 %1 의 데이터 파일(default.mdb)은 링크를 따라 폴더 %2 에 있지만 이 폴더에 "
                                  "쓸 수 없습니다. 이 폴더의 권한(%3)을 확인하십시오.")
                .arg(folder, linked, folderPermissions(linked));
        return QStringLiteral("지정한 위치 %1 의 데이터에 쓸 수 없습니다. 폴더와 파일의 쓰기 권한을 확인하십시오.")
            .arg(folder);
    }
    case DataFolderState::Unreadable:
        return QStringLiteral("지정한 위치 %1 의 데이터 파일은 읽을 수도 쓸 수도 없습니다. 데이터 파일의 권한을 확인하십시오.")
            .arg(folder);
    case DataFolderState::NotFound:
    case DataFolderState::Acceptable: break;
    }
    return QStringLiteral("지정한 위치 %1 에서 데이터를 찾을 수 없습니다.").arg(folder);
}

QString ClosedFolderMessage(const QString& folder)
{
    return QDir::isAbsolutePath(folder) ? closedMessage(folder, false) : QString();
}

QString TypedFolder(const QString& text)
{
    QString folder = text.trimmed();
    if (folder == u"~" || folder.startsWith(QStringLiteral("~/")))
        folder = QDir::homePath() + folder.mid(1);
    return folder.isEmpty() ? folder : QDir::cleanPath(folder);
}

bool IsClosedFolderLink(const QString& path)
{
    const QFileInfo link(path);
    return QDir::isAbsolutePath(path) && link.isSymLink() && !link.exists() &&
           !closedOnTheWay(path, false).folder.isEmpty();
}

QString PickerStartFolder(const QString& folder)
{
    for (const QString& candidate : {folder, StoredDefaultDatabase()})
        if (QDir::isAbsolutePath(candidate) && (QFileInfo(candidate).isDir() || IsClosedFolderLink(candidate)))
            return QDir::cleanPath(candidate);
    const QString places = QDir::homePath() + QStringLiteral("/.local/share/Tessaro");
    return QFileInfo(places).isDir() ? places : QDir::homePath();
}

void CheckTemplateFile(const QString& file)
{
    if (!QFileInfo(file).isFile())
        throw AppError(kTemplateMissingMessage.arg(file));
    try {
        Database probe;
        probe.Open(file, OpenMode::ReadOnly);
        checkPlace(probe);
    } catch (const AppError& e) {
        qWarning("the template %s is no place: %s", qUtf8Printable(file), qUtf8Printable(e.message()));
        throw AppError(kTemplateBadMessage.arg(file));
    }
}

QString StoredDefaultDatabase()
{
    return TPreference(TPreference::CurrentUser, kDatabaseKey).ReadString(kDefaultDatabase);
}

void StoreDefaultDatabase(const QString& folder)
{
    TPreference(TPreference::CurrentUser, kDatabaseKey).WriteString(kDefaultDatabase, folder);
}

QString CompanySlotValueName(int slot, const QString& part)
{
    return QStringLiteral("Company%1%2").arg(slot, 2, 10, QLatin1Char('0')).arg(part);
}

void LoadCompanyList()
{
    CompanyList.clear();
    const auto storePtr = companyStore();
    QSettings& store = *storePtr;
    for (int slot = 0; slot < kCompanySlotCount; ++slot) {
        const QString name = store.value(CompanySlotValueName(slot, QStringLiteral("Name"))).toString();
        const QString path = store.value(CompanySlotValueName(slot, QStringLiteral("Path"))).toString();
        if (name.isEmpty() || path.isEmpty())
            continue;
        CompanyList.append({store.value(CompanySlotValueName(slot, QStringLiteral("Key"))).toString(), name, path});
    }
}

void SaveCompanyList()
{
    const auto storePtr = companyStore();
    QSettings& store = *storePtr;
    for (int slot = 0; slot < kCompanySlotCount; ++slot)
        for (const char* part : {"Key", "Name", "Path"})
            store.remove(CompanySlotValueName(slot, QString::fromLatin1(part)));
    for (int slot = 0; slot < CompanyList.size() && slot < kCompanySlotCount; ++slot) {
        const TCompanyListItem& item = CompanyList[slot];
        store.setValue(CompanySlotValueName(slot, QStringLiteral("Key")), item.Key);
        store.setValue(CompanySlotValueName(slot, QStringLiteral("Name")), item.Name);
        store.setValue(CompanySlotValueName(slot, QStringLiteral("Path")), item.Path);
    }
    store.sync();
    if (store.status() != QSettings::NoError)
        throw AppError(QStringLiteral("사업장 바로가기를 저장할 수 없습니다."));
}

void AddCompany(const QString& key, const QString& name, const QString& path)
{
    const auto hasPath = [](const QString& p) {
        return std::any_of(CompanyList.cbegin(), CompanyList.cend(),
                           [&p](const TCompanyListItem& i) { return i.Path == p; });
    };
    const auto hasName = [](const QString& n) {
        return std::any_of(CompanyList.cbegin(), CompanyList.cend(),
                           [&n](const TCompanyListItem& i) { return i.Name == n; });
    };
    if (hasPath(path))
        return;
    if (CompanyList.size() >= kCompanySlotCount) {
        AppNotifier().Show(kProductName,
                           QStringLiteral("사업장 바로가기는 %1개까지 등록할 수 있습니다.").arg(kCompanySlotCount),
                           Notifier::Icon::Warning);
        return;
    }
    QString display = name;
    if (hasName(name)) {
        display = name + QStringLiteral("(99)");
        for (int n = 2; n <= 99; ++n) {
            const QString candidate = QStringLiteral("%1(%2)").arg(name).arg(n);
            if (!hasName(candidate)) {
                display = candidate;
                break;
            }
        }
    }
    CompanyList.append({key, display, path});
    SaveCompanyList();
}

void SyncShortcutKeys(const QString& folder, const QString& key)
{
    const auto storePtr = companyStore();
    QSettings& store = *storePtr;
    for (int slot = 0; slot < kCompanySlotCount; ++slot) {
        const QString pathName = CompanySlotValueName(slot, QStringLiteral("Path"));
        const QString keyName = CompanySlotValueName(slot, QStringLiteral("Key"));
        if (store.contains(pathName) && store.value(pathName).toString() == folder &&
            store.value(keyName).toString() != key)
            store.setValue(keyName, key);
    }
    for (TCompanyListItem& item : CompanyList)
        if (item.Path == folder)
            item.Key = key;
}

CompanyCallbacks& CompanyHooks()
{
    static CompanyCallbacks callbacks;
    return callbacks;
}

int AddBeforeCloseHook(std::function<void()> hook)
{
    g_beforeClose.emplace(g_nextHookId, std::move(hook));
    return g_nextHookId++;
}

int AddAfterOpenHook(std::function<void()> hook)
{
    g_afterOpen.emplace(g_nextHookId, std::move(hook));
    return g_nextHookId++;
}

void RemoveConnectionHook(int id)
{
    g_beforeClose.erase(id);
    g_afterOpen.erase(id);
}

bool OpenDatabase()
{
    QString folder = GetDatabaseParam();
    if (folder.isEmpty())
        folder = StoredDefaultDatabase();

    bool picked = false;
    bool add = false;
    // A start without a usable place (none yet, or one that cannot be opened) is no dead end: the
    // user makes one or picks one, told why; a cancelled wizard or picker asks again. A place that
    // is busy is asked about too, trying again first.
    for (;;) {
        bool busy = heldByAnother(folder);
        QString why;
        if (!busy) {
            const DataFolderState state = CheckDataFolder(folder);
            if (state != DataFolderState::Acceptable) {
                why = DataFolderMessage(state, folder);
            } else {
                try {
                    openPlace(folder);
                    break;
                } catch (const DbInUseError&) {
                    busy = true;
                } catch (const AppError& e) {
                    why = kPlaceNotOpenedMessage.arg(folder, openFailureText(e));
                }
            }
        }
        QStringList answers{kMakePlace, kPickPlace, kQuit};
        if (busy) {
            why = kPlaceBusyMessage.arg(folder) + QStringLiteral("\n\n") + kBusyStartQuestion;
            answers.prepend(kTryAgain);
        } else {
            why += QStringLiteral("\n\n새 사업장을 만들거나 기존 사업장을 선택하십시오.");
        }
        const QString answer = answers.value(AppNotifier().Choose(kProductName, why, answers), kQuit);
        if (answer == kTryAgain)
            continue;
        DataFolderChoice choice;
        if (answer == kMakePlace)
            choice = makePlace();
        else if (answer == kPickPlace)
            choice = pick(kPickTitle, folder);
        else
            return false; // the user chose to end: nothing failed, nothing more to say
        if (!choice.chosen)
            continue;
        folder = choice.folder;
        add = choice.addToShortcuts;
        picked = true;
    }

    becomeCurrent(folder);
    if (picked && add) {
        const QString key = SyncDatabaseKey(DataFolder);
        LoadCompanyList();
        AddCompany(key, CompanyLegalName, DataFolder);
    }
    return true;
}

void SelectCompany()
{
    const DataFolderChoice choice = pick(kSelectTitle, DataFolder);
    if (!choice.chosen)
        return;
    switchTo(choice.folder, choice.addToShortcuts);
}

bool OpenCompany(const QString& folder, bool addToShortcuts)
{
    if (folder.isEmpty()) {
        const DataFolderChoice choice = pick(kSelectTitle, DataFolder);
        if (!choice.chosen)
            return false;
        switchTo(choice.folder, choice.addToShortcuts);
    } else {
        switchTo(folder, addToShortcuts);
    }
    return false;
}

void CloseDatabase()
{
    closeShared();
}
