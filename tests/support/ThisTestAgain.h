#pragma once

// Runs the test now running again, alone, in a child process of this program whose environment has
// the variables given on top of this one's (the child tells by one of them that it is the second
// run). The child's outcome is reported as this test's: it must run the test to its end, neither
// skipped nor filtered out.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <string>

inline void RunThisTestAgain(const QProcessEnvironment& added)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // What a runner set for its own run (shards, colours, a report file, repeats) would have the
    // child run another test, or none, or print what the check below does not read.
    for (const QString& name : environment.keys())
        if (name.startsWith(QStringLiteral("GTEST_")))
            environment.remove(name);
    for (const QString& name : added.keys())
        environment.insert(name, added.value(name));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {filter});
    if (!child.waitForStarted(-1)) {
        ADD_FAILURE() << "cannot start the test again: " << child.errorString().toStdString();
        return;
    }
    child.waitForFinished(-1);
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}
