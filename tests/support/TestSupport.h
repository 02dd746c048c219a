#pragma once

#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Notifier.h"

#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

// A business place of its own in a temporary folder: default.mdb made from the schema with the
// template's rows, opened and installed as the shared connection for the test's lifetime.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();

    Database& db() { return m_db; }
    QString folder() const { return m_dir.path(); }
    QString file() const { return m_dir.path() + QStringLiteral("/default.mdb"); }

private:
    QTemporaryDir m_dir;
    Database m_db;
    Database* m_previous = nullptr;
};

// Makes a business place's database file at that path (schema and template rows), closed again.
void CreatePlaceFile(const QString& file);

// Runs the work with a connection of its own to the same file as the shared one, as another
// workstation would; the shared connection is back afterwards, also when the work raises.
void OnAnotherWorkstation(const QString& file, const std::function<void()>& work);

// What the queries read on the shared connection, every value as text: to see that nothing changed.
QString StoredText(std::initializer_list<const char*> queries);

// Back to no business place open: the shared connection closed, the stored folder, shortcuts and
// options removed, the settings, rights and user reset, the open and switch callbacks emptied.
void ResetPlaceState();

// Keeps every notice; answers questions from a queue (the default answer once it is empty).
// Installed for its lifetime.
class RecordingNotifier : public Notifier
{
public:
    struct Notice
    {
        QString caption;
        QString text;
        Icon icon;
        QStringList buttons = {}; // a question's named buttons, in their order
    };

    RecordingNotifier();
    ~RecordingNotifier() override;

    void Show(const QString& caption, const QString& text, Icon icon) override;
    bool Ask(const QString& caption, const QString& text, bool defaultYes) override;
    Answer AskYesNoCancel(const QString& caption, const QString& text) override;
    int Choose(const QString& caption, const QString& text, const QStringList& buttons) override;

    std::vector<Notice> notices;
    std::vector<Notice> questions;
    std::deque<bool> answers;
    // The Yes/No/Cancel questions, answered by onChoice when set, else from the queue and then
    // with `choice`.
    std::vector<Notice> choiceQuestions;
    std::function<Answer(const QString& caption)> onChoice;
    std::deque<Answer> choices;
    Answer choice = Answer::Cancel;
    // The questions with named buttons, answered by the button texts queued, then with Esc.
    std::vector<Notice> buttonQuestions;
    std::deque<QString> pressed;

private:
    Notifier* m_previous;
};
