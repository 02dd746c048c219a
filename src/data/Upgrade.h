#pragma once

#include <QString>
#include <QStringList>

class Database;
class ProgressSink;

// True when version a is lower than version b. Both are four whole numbers joined by "."
// (anything after a fourth point is ignored); any other text raises AppError.
bool IsVersionLess(const QString& a, const QString& b);

// True when the table has a column of that name (case ignored).
bool FieldExists(const QString& table, const QString& column);
bool FieldExists(Database& db, const QString& table, const QString& column);

// A new database key: the MD5 of a fresh GUID's 32 hex digits followed by the local time as
// "yyyyMMddhhmmsszzz", in 32 lowercase hex digits.
QString NewDatabaseKey();

// The key of the open database, made when it has none; every shortcut slot whose path is the
// folder gets that key.
QString SyncDatabaseKey(const QString& dataFolder);

// Brings the open database up to the current schema version, one transaction per step with its
// version written last: a step that fails is undone while the steps before it stay, and the
// upgrade raises kUpgradeWriteFailedMessage naming the version the file is at now, with why in
// Korean below it (the engine's own text goes to the log). A database of a newer version than this program knows raises
// kNewerDatabaseMessage and is left as it is. Returns the versions of the steps that ran.
QStringList UpgradeDatabase(const QString& dataFolder, ProgressSink& progress);
// Raises kNewerDatabaseMessage for a database of a newer version than this program knows, and
// AppError for a version that is none; reads only, so a read-only connection may ask.
void RefuseNewerDatabase(Database& db);

inline const QString kNewerDatabaseMessage = QStringLiteral(
    "이 사업장의 데이터는 더 새로운 버전의 프로그램이 사용한 데이터(버전 %1)입니다.\r\n"
    "이 프로그램은 %2 버전까지의 데이터만 열 수 있습니다. 사업장을 함께 쓰는 모든 컴퓨터의 프로그램을 "
    "같은 버전으로 업데이트하십시오.");
// %1: the version the file holds after the failure.
inline const QString kUpgradeWriteFailedMessage = QStringLiteral(
    "데이터베이스를 새 버전으로 바꾸는 중 자료를 기록하지 못했습니다. 실패한 단계는 기록되지 않았고, "
    "이 사업장의 데이터는 지금 %1 버전입니다.\r\n\r\n");

// The steps' versions, oldest first.
QStringList UpgradeStepVersions();
