// Temporary files, settings and runtime files go to a folder of the process's own, each test's
// temporary files to one of its own inside it, and Qt runs offscreen.

#include "support/TestTempFolder.h"
#include "support/WithoutPrivileges.h"

#include "backup/KoreanTexts.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    DropPrivilegesWhenAsked();
    const TestTempFolder temp;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    MakeSystemLocaleKorean(); // as the programs start
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vaultro"));
    ::testing::InitGoogleTest(&argc, argv);
    TempFolderPerTest::Install();
    return RUN_ALL_TESTS();
}
