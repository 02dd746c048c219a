// A test of a file nobody may read runs where CI runs: as root, in a child process without
// capabilities, whatever the test runner's own settings for the whole run say.

#include "WithoutPrivileges.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An environment variable set while the object lives, as a runner sets it for the whole run.
class RunnerSetting
{
public:
    RunnerSetting(const char* name, const QByteArray& value)
        : m_name(name), m_before(qgetenv(name)), m_was(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~RunnerSetting()
    {
        if (m_was)
            qputenv(m_name, m_before);
        else
            qunsetenv(m_name);
    }
    RunnerSetting(const RunnerSetting&) = delete;
    RunnerSetting& operator=(const RunnerSetting&) = delete;

private:
    const char* m_name;
    QByteArray m_before;
    bool m_was;
};

} // namespace

// Coloured output and shards are a runner's choice for its own run: the child runs this test alone,
// to its end, and a file of mode 000 binds it.
TEST(WithoutPrivileges, TheChildRunsTheTestWhateverTheRunnersSettings)
{
    const RunnerSetting colour("GTEST_COLOR", "yes");
    const RunnerSetting shards("GTEST_TOTAL_SHARDS", "3");
    const RunnerSetting shard("GTEST_SHARD_INDEX", "2");
    if (!RunsWithoutPrivileges())
        return;
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/nobody");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("secret");
    }
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::Permissions()));
    QFile f(file);
    EXPECT_FALSE(f.open(QIODevice::ReadOnly));
}
