#pragma once

// A folder of the test process's own (a QTemporaryDir), made before Qt starts. TMPDIR, and the
// settings, data and runtime folders Qt finds through XDG_CONFIG_HOME, XDG_DATA_HOME and
// XDG_RUNTIME_DIR, point into it, so QDir::tempPath(), QTemporaryDir, QSettings and the local
// sockets of this process, and of the programs it starts, never meet another test's files (ctest
// runs many test processes at once). When it cannot be made the process stops: falling back to the
// shared folder is what would let two tests meet. It goes when the process ends. It is made in the
// system's temporary folder, not the build tree: the single-instance sockets the tests make inside it
// must fit the 107 bytes a local socket's path may have, and a build tree can lie at any depth.
// Nothing else in that shared folder is read.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

class TestTempFolder
{
public:
    TestTempFolder()
    {
        if (!m_dir.isValid())
            fail("cannot make the test process's own folder", m_dir.errorString());
        removeAtExit(m_dir.path());
        point("TMPDIR", m_dir.filePath(QStringLiteral("tmp")));
        point("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")));
        point("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")));
        // Qt wants the runtime folder private to the user, or it warns and uses a shared one.
        const QString runtime = m_dir.filePath(QStringLiteral("run"));
        point("XDG_RUNTIME_DIR", runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The variables keep naming this folder to the end: what still runs after main has
        // returned writes here too, and the folder goes after it.
    }
    TestTempFolder(const TestTempFolder&) = delete;
    TestTempFolder& operator=(const TestTempFolder&) = delete;

private:
    [[noreturn]] static void fail(const char* what, const QString& why)
    {
        std::fprintf(stderr, "%s: %s\n", what, qPrintable(why));
        std::exit(1);
    }

    static void point(const char* variable, const QString& folder)
    {
        if (!QDir().mkpath(folder))
            fail("cannot make a folder of the test process", folder);
        qputenv(variable, QFile::encodeName(folder));
    }

    // Settings kept in statics are flushed when those go, after main has returned and this folder
    // with it, and would make it again. This runs after every static made during the tests is gone.
    static void removeAtExit(const QString& path)
    {
        static const std::string* folder = nullptr;
        folder = new std::string(QFile::encodeName(path).toStdString());
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*folder, ignored);
        });
    }

    // A folder of a name nobody had (QTemporaryDir draws names until mkdir makes a new one), so no
    // other process writes into it. Its parent is the system's temporary folder for the short path
    // the sockets need (see above); nothing else there is read.
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/tessaro-test-XXXXXX")};
};

// For one test: a folder of its own that TMPDIR names while the object lives, so what the code under
// test puts in QDir::tempPath() is the test's alone and can be listed; TMPDIR is set back after.
class ScopedTempPath
{
public:
    ScopedTempPath()
    {
        if (m_dir.isValid())
            qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
        else
            ADD_FAILURE() << "cannot make the test's own temporary folder: " << qPrintable(m_dir.errorString());
    }
    ~ScopedTempPath() { qputenv("TMPDIR", m_before); }
    ScopedTempPath(const ScopedTempPath&) = delete;
    ScopedTempPath& operator=(const ScopedTempPath&) = delete;

    QString path() const { return m_dir.path(); }

private:
    const QByteArray m_before = qgetenv("TMPDIR");
    QTemporaryDir m_dir;
};

// For one test: HOME names the given folder (made when missing) while the object lives, so what the
// program finds or makes under the home folder ("~" typed by the user, the suggested place of the
// places) is the test's alone; HOME is set back after.
class ScopedHome
{
public:
    explicit ScopedHome(const QString& folder)
    {
        if (!QDir().mkpath(folder))
            ADD_FAILURE() << "cannot make the test's home folder: " << qPrintable(folder);
        qputenv("HOME", QFile::encodeName(folder));
    }
    ~ScopedHome() { qputenv("HOME", m_before); }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    const QByteArray m_before = qgetenv("HOME");
};

// Every test a folder of its own inside the process's: TMPDIR names it from the test's start to its
// end, and it goes with whatever the test left there. Tests run one after another in a process, so
// none of them meets another's temporary files even when a whole test program runs at once.
class TempFolderPerTest : public ::testing::EmptyTestEventListener
{
public:
    // Adds the listener to the test program; call after InitGoogleTest.
    static void Install()
    {
        ::testing::UnitTest::GetInstance()->listeners().Append(new TempFolderPerTest);
    }

private:
    void OnTestStart(const ::testing::TestInfo&) override { m_folder = std::make_unique<ScopedTempPath>(); }
    void OnTestEnd(const ::testing::TestInfo&) override { m_folder.reset(); }

    std::unique_ptr<ScopedTempPath> m_folder;
};
