#pragma once

#include "backup/Prompter.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ctime>
#include <deque>
#include <vector>

// Records every box the code under test would show, and answers from a script.
class TRecordingPrompter : public TPrompter {
public:
    struct Box {
        QString Kind;
        QString Caption;
        QString Text;
    };
    std::vector<Box> Boxes;
    bool OkAnswer = true;
    bool YesAnswer = true;

    void Error(const QString& text) override { Boxes.push_back({QStringLiteral("error"), QString(), text}); }
    bool OkCancel(const QString& text) override
    {
        Boxes.push_back({QStringLiteral("okcancel"), QString(), text});
        return OkAnswer;
    }
    void Message(const QString& text) override { Boxes.push_back({QStringLiteral("message"), QString(), text}); }
    void Information(const QString& caption, const QString& text) override
    {
        Boxes.push_back({QStringLiteral("information"), caption, text});
    }
    void Warning(const QString& caption, const QString& text) override
    {
        Boxes.push_back({QStringLiteral("warning"), caption, text});
    }
    bool Question(const QString& caption, const QString& text, bool defaultYes = true) override
    {
        Boxes.push_back({defaultYes ? QStringLiteral("question") : QStringLiteral("question, No by default"), caption, text});
        return YesAnswer;
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (const Box& b : Boxes)
            texts << b.Text;
        return texts;
    }
};

QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& data);
QByteArray RandomBytes(qsizetype size, quint32 seed);
void SetModified(const QString& path, time_t when);
time_t LocalTime(int year, int month, int day, int hour, int minute, int second);
QStringList FilesUnder(const QString& folder);
// The permission bits, as in 0640.
int FileMode(const QString& path);

// A small SQLite database in the shape of a business place's file: its tables, the current
// version mark, and rows in "item".
void MakeDatabase(const QString& path, int rows, int deletedRows = 0);
QStringList DatabaseNames(const QString& path);
// Runs statements on a database file (made when there is none).
void ExecOn(const QString& path, const QString& sql);

// Another process holding the shared lock on a data folder, as a running main program does.
class TLockHolder {
public:
    explicit TLockHolder(const QString& dataFolder);
    ~TLockHolder();

private:
    QProcess FProcess;
};

// Points the settings the backup program reads at a data folder, in a private settings file.
void UseDataFolderSetting(const QString& settingsDir, const QString& dataFolder);
