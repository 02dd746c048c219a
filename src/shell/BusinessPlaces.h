#pragma once

#include "data/TableCopy.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Database;

// The rules behind the business-place wizards and the shortcut manager. They show nothing: the
// windows pass a log and answer questions through the notifier, so each rule runs in a test.

// The lines a wizard writes while it works; rewriteLast replaces the line added last.
struct WizardLog
{
    std::function<void(const QString& line)> add;
    std::function<void(const QString& line)> rewriteLast;
};

// ---- new business place

// One master table the import copies: its caption in the log, and the table.
struct ImportTable
{
    QString caption;
    QString source;
    QString target; // "" means the source's name
};
const std::vector<ImportTable>& ImportTables();

// Why a new place cannot be made in the folder ("" when it can): a path that is not whole, a
// file in the way, or a folder that is not there and cannot be made, or cannot be written.
QString NewPlaceFolderProblem(const QString& target);

// Makes the target folder and its Backup folder when they are missing. Raises AppError with
// NewPlaceFolderProblem, or when one cannot be made.
void MakeCompanyFolders(const QString& target, const WizardLog& log);

// The template a new place is copied from: the given file, or the program's default.dat. Raises
// AppError, naming it, when it is missing or no whole place (checked as a place is opened).
QString CheckedPlaceTemplate(const QString& templateFile = QString());

// Copies the template (CheckedPlaceTemplate) to the target's default.mdb. A database already
// there is replaced only when the user agrees and no other program holds it; otherwise false,
// with "작업 취소" logged. Raises AppError when the template is bad or cannot be copied, before
// the database there is touched.
bool CopyTemplateDatabase(const QString& target, const QString& caption, const WizardLog& log,
                          const QString& templateFile = QString());

// Names the new database, gives it a fresh key (returned) and, with an import folder, copies the
// master tables from that business place. Works on an exclusive connection of its own, closed
// however the run ends. Raises on failure; the tables copied before stay.
QString FillNewCompany(const QString& target, const QString& name, const QString& importDir, const WizardLog& log);
// %1: the folder whose masters were to be imported; the reason follows.
inline const QString kImportSourceUnreadable = QStringLiteral("기초자료를 가져올 사업장(%1)의 데이터를 읽을 수 없습니다.\n");

// ---- data deletion

// The voucher and movement tables, and the master tables "모든 자료 삭제" empties as well.
const QStringList& VoucherTables();
const QStringList& MasterTables();

// Empties the open business place's database on an exclusive connection of its own, in one
// transaction: the voucher tables, and with all the master tables too, after which the built-in
// administrator row (EmpId 0) is the only user and the login is off. Counters restart at 1.
// position(value, maximum) follows the tables. Raises on failure with nothing deleted.
void ResetCompanyData(const QString& folder, bool deleteAll, const WizardLog& log,
                      const std::function<void(int position, int maximum)>& position = {});

void EmptyTable(Database& db, const QString& table);
// The table's counter starts again at 1.
void ResetIdentityColumns(Database& db, const QString& table);

// ---- shortcuts

// The refusal for renaming shortcut index to name, or "" when the rename is allowed: a blank
// name, or a name another shortcut has exactly.
QString ShortcutRenameRefusal(int index, const QString& name);
// Renames and saves the list. False (and nothing changed) when refused.
bool RenameShortcut(int index, const QString& name);
// Removes the shortcut, the ones after it moving up, and saves the list.
void DeleteShortcut(int index);

// The log's "done" form of a step line.
QString DoneLine(const QString& line);
// "%-50s%-26s" of the two texts.
QString PaddedLogLine(const QString& step, const QString& state);

inline const QString kWorkCancelled = QStringLiteral("작업 취소");
inline const QString kWorkFinished = QStringLiteral("작업을 완료 하였습니다.");
inline const QString kReplaceDatabaseQuestion =
    QStringLiteral("대상폴더에 이미 데이터파일이 있습니다. \r기존의 파일을 삭제하고 새로 만드시겠습니까?");
inline const QString kDatabaseHeldMessage =
    QStringLiteral("대상폴더의 데이터파일을 다른 프로그램이나 사용자가 사용하고 있어 삭제할 수 없습니다.");
inline const QString kShortcutDuplicate =
    QStringLiteral("의 이름을 바꿀 수 없습니다. 지정한 이름을 가진 항목이 이미 있습니다. 다른 이름을 지정하십시오.");
inline const QString kShortcutBlank = QStringLiteral("사업장 바로가기의 이름을 입력하십시오.");
