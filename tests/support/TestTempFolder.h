#pragma once

// A temporary folder of the test process's own, made before Qt starts: TMPDIR points into it, so
// QDir::tempPath(), QTemporaryDir and QTemporaryFile of this process, and of the programs it
// starts, never meet another test's files (ctest runs many test processes at once). It goes when
// the process ends; one left by a process that was killed (a timeout, a crash) is removed by the
// next test process that starts. It lives in the system's temporary folder, not the build tree:
// the single-instance sockets the tests make inside it must fit the 107 bytes a local socket's
// path may have, and a build tree can lie at any depth.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <optional>
#include <sys/types.h>
#include <unistd.h>

class TestTempFolder
{
public:
    TestTempFolder()
    {
        const QString parent = QDir::tempPath();
        removeLeftovers(parent);
        m_dir.emplace(QStringLiteral("%1/%2%3-XXXXXX").arg(parent, prefix()).arg(::getpid()));
        if (m_dir->isValid() && QDir().mkpath(tempPath()))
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
    QString path() const { return m_dir && m_dir->isValid() ? m_dir->path() : QString(); }
    // What TMPDIR now names.
    QString tempPath() const { return path() + QStringLiteral("/tmp"); }

private:
    static QString prefix() { return QStringLiteral("tessaro-test-"); }

    // Folders "tessaro-test-<pid>-XXXXXX" of ours whose process is gone.
    static void removeLeftovers(const QString& parent)
    {
        const QDir dir(parent);
        for (const QFileInfo& entry : dir.entryInfoList({prefix() + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (entry.isSymLink() || entry.ownerId() != ::getuid())
                continue;
            const QString rest = entry.fileName().mid(prefix().size());
            bool ok = false;
            const qint64 pid = rest.section(u'-', 0, 0).toLongLong(&ok);
            if (!ok || pid <= 0 || rest.section(u'-', 1).size() != 6)
                continue;
            if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
                continue; // alive, or not ours to know
            QDir(entry.filePath()).removeRecursively();
        }
    }

    const bool m_hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray m_parentTmpDir = qgetenv("TMPDIR");
    std::optional<QTemporaryDir> m_dir;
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
