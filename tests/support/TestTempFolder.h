#pragma once

// A temporary folder of the test process's own (a QTemporaryDir), made before Qt starts: TMPDIR
// points into it, so QDir::tempPath(), QTemporaryDir and QTemporaryFile of this process, and of the
// programs it starts, never meet another test's files (ctest runs many test processes at once). It
// goes when the process ends. It is made in the system's temporary folder, not the build tree: the
// single-instance sockets the tests make inside it must fit the 107 bytes a local socket's path may
// have, and a build tree can lie at any depth. Nothing else in that shared folder is read.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
            return;
        removeAtExit(m_dir.path());
        if (QDir().mkpath(tempPath()))
            qputenv("TMPDIR", QFile::encodeName(tempPath()));
    }
    ~TestTempFolder()
    {
        // The folder's contents go with it; TMPDIR is set back for whatever still runs at exit.
        qputenv("TMPDIR", m_parentTmpDir);
        if (!m_hadTmpDir)
            qunsetenv("TMPDIR");
    }
    TestTempFolder(const TestTempFolder&) = delete;
    TestTempFolder& operator=(const TestTempFolder&) = delete;

    // The folder of the process, for what is not temporary (settings, runtime files).
    QString path() const { return m_dir.isValid() ? m_dir.path() : QString(); }
    // What TMPDIR now names.
    QString tempPath() const { return path() + QStringLiteral("/tmp"); }

private:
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

    const bool m_hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray m_parentTmpDir = qgetenv("TMPDIR");
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/tessaro-test-XXXXXX")};
};

// For one test: a folder of its own that TMPDIR names while the object lives, so what the code under
// test puts in QDir::tempPath() is the test's alone and can be listed; TMPDIR is set back after.
class ScopedTempPath
{
public:
    ScopedTempPath() { qputenv("TMPDIR", QFile::encodeName(m_dir.path())); }
    ~ScopedTempPath() { qputenv("TMPDIR", m_before); }
    ScopedTempPath(const ScopedTempPath&) = delete;
    ScopedTempPath& operator=(const ScopedTempPath&) = delete;

    QString path() const { return m_dir.path(); }

private:
    const QByteArray m_before = qgetenv("TMPDIR");
    QTemporaryDir m_dir;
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
