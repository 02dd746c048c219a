/*
 * Gives tests a database, a clean program state and a scripted notifier. The shared connection and
 * the application's notifier are process-wide, so each helper that replaces one keeps the previous
 * and puts it back. Helpers that overlap must therefore end in the reverse order of their start,
 * or a pointer to a destroyed object is put back.
 */
#include "TestSupport.h"

#include "data/Company.h"
#include "data/Rights.h"
#include "data/Schema.h"
#include "data/Settings.h"

#include <QSettings>

#include <gtest/gtest.h>

TestDatabase::TestDatabase()
{
    m_db.Open(file(), OpenMode::Shared, true);
    CreateSchema(m_db);
    WriteTemplateRows(m_db);
    // The shared connection is swapped last, so a failure while the file is being made leaves it
    // as it was.
    m_previous = DBConnectionOrNull();
    SetDBConnection(&m_db);
}

TestDatabase::~TestDatabase()
{
    // This runs before the members go, so the shared connection no longer points at m_db when it
    // is destroyed; the folder, declared before it, goes last.
    SetDBConnection(m_previous);
}

void CreatePlaceFile(const QString& file)
{
    Database db;
    db.Open(file, OpenMode::Shared, true);
    CreateSchema(db);
    WriteTemplateRows(db);
}

void OnAnotherWorkstation(const QString& file, const std::function<void()>& work)
{
    Database other;
    other.Open(file);
    Database* mine = DBConnectionOrNull();
    SetDBConnection(&other);
    // Declared after `other`, so it is destroyed first: the shared connection is back before the
    // second one goes.
    struct Back
    {
        Database* db;
        ~Back() { SetDBConnection(db); }
    } back{mine};
    work();
}

QString StoredText(std::initializer_list<const char*> queries)
{
    QString text;
    for (const char* sql : queries)
        for (DataSet ds = OpenDataSet(TSQLStatement(sql)); !ds.Eof(); ds.Next())
            for (int i = 0; i < ds.FieldCount(); ++i)
                text += ds.AsString(i) + u'|';
    // Rows and queries have no mark of their own, so compare only texts made by the same queries
    // in the same order.
    return text;
}

void ResetPlaceState()
{
    CloseDatabase();
    CompanyHooks() = CompanyCallbacks();
    // This is the user's own settings store; the test main redirects its folder before tests run.
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Tessaro", "Tessaro");
    store.remove("Company");
    store.remove("Database");
    store.remove("Option");
    store.sync();
    CompanyList.clear();
    DataFolder.clear();
    CompanyLegalName.clear();
    ResetSettingsToDefaults();
    UserRights.clear();
    CurrentUserId.clear();
}

RecordingNotifier::RecordingNotifier() : m_previous(SetAppNotifier(this)) {}

RecordingNotifier::~RecordingNotifier()
{
    SetAppNotifier(m_previous);
}

void RecordingNotifier::Show(const QString& caption, const QString& text, Icon icon)
{
    notices.push_back({caption, text, icon});
}

bool RecordingNotifier::Ask(const QString& caption, const QString& text, bool defaultYes)
{
    // Recorded before answering, so a test also sees the questions it queued no answer for.
    questions.push_back({caption, text, Icon::Question});
    if (answers.empty())
        return defaultYes;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

Notifier::Answer RecordingNotifier::AskYesNoCancel(const QString& caption, const QString& text)
{
    choiceQuestions.push_back({caption, text, Icon::Question});
    // While onChoice is set, the queue is left untouched.
    if (onChoice)
        return onChoice(caption);
    if (choices.empty())
        return choice;
    const Answer answer = choices.front();
    choices.pop_front();
    return answer;
}

int RecordingNotifier::Choose(const QString& caption, const QString& text, const QStringList& buttons)
{
    buttonQuestions.push_back({caption, text, Icon::Question, buttons});
    // The last button stands for Esc: with three buttons the result is 2.
    if (pressed.empty())
        return int(buttons.size()) - 1;
    const QString button = pressed.front();
    pressed.pop_front();
    const qsizetype index = buttons.indexOf(button);
    // A queued text that matches no button fails the test, but the code under test still gets a
    // valid index and runs on.
    if (index < 0) {
        ADD_FAILURE() << "no button " << button.toStdString();
        return int(buttons.size()) - 1;
    }
    return int(index);
}
