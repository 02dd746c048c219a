// The main of every test executable: temporary files and the user's settings go to a folder of
// the process's own, each test's temporary files to a folder of its own inside it, and Qt runs
// offscreen so window tests need no display.

#include "TestTempFolder.h"
#include "WithoutPrivileges.h"

#include "data/KoreanLocale.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    DropPrivilegesWhenAsked();
    const TestTempFolder home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PreferKoreanSystemLocale(); // as the programs start
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    TempFolderPerTest::Install();
    return RUN_ALL_TESTS();
}
