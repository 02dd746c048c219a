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
// version written last, so a step that fails leaves the database at the previous version and
// raises. Returns the versions of the steps that ran.
QStringList UpgradeDatabase(const QString& dataFolder, ProgressSink& progress);

// The steps' versions, oldest first.
QStringList UpgradeStepVersions();
