// Tessaro: the main program.

#include "app/Windows.h"
#include "data/KoreanLocale.h"
#include "data/Pieces.h"
#include "masters/Pickers.h"
#include "masters/ZipCode.h"
#include "shell/CompanyMenu.h"
#include "shell/MainForm.h"
#include "shell/PickerHooks.h"
#include "shell/ProgressDlg.h"
#include "shell/Startup.h"
#include "shell/print/SimpleReport.h"
#include "stock/CalcStockValue.h"

#include <QApplication>

int main(int argc, char** argv)
{
    Pieces::KeepFreedMemoryInHeap();
    PreferKoreanSystemLocale();
    TessaroApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tessaro"));
    QApplication::setApplicationName(QStringLiteral("Tessaro"));
    QApplication::setQuitOnLastWindowClosed(false);

    InstallShellDefaults();
    // The stock-value queue runs while the main window is up; its drain shows the progress window.
    static ProgressWindowSink stockDrain;
    MainHooks().startStockQueue = [] { StartStockValueQueue(&stockDrain); };
    MainHooks().stopStockQueue = [] { StopStockValueQueue(); };
    // The subsystems register their windows' openers here, after the shell's defaults.
    RegisterBusinessPlaceWindows();
    InstallPrintSupport();
    RegisterSubsystemWindows();
    // The shell's setting dialogs choose their partners and zip codes with the master pickers.
    ShellPickers().selectBusiPart = [](const QString& prompt, const QString& filter, const QString& findText,
                                       bool alwaysShow, TBusiPartRecord& record) {
        return SelectBusiPart(prompt, PickerFilter(filter), findText, alwaysShow, record);
    };
    ShellPickers().selectZipCode = [](QString& address, QString& zipCode) { SelectZipCode(address, zipCode); };

    return RunTessaro();
}
