/*
 * Connects the business-place windows to the hooks and target numbers the rest of the program
 * calls. Both wizards go through one runner, which closes the other windows first and refreshes
 * the shortcut menu afterwards. Registration only stores callbacks; no window opens until one is
 * called.
 */
#include "shell/CompanyMenu.h"

#include "data/Company.h"
#include "data/Notifier.h"
#include "shell/BrowseForFolder.h"
#include "shell/CompanyShortcuts.h"
#include "shell/MainForm.h"
#include "shell/NewCompanyWizard.h"
#include "shell/ResetWizard.h"
#include "shell/Targets.h"

#include <functional>

namespace {

// A window left open on the business place would go on working on a database the wizard
// rewrites, and would stop the reopening afterwards.
bool otherWindowsClosed()
{
    const CompanyCallbacks& cb = CompanyHooks();
    // An unset hook counts as closed; only a hook returning false stops the wizard.
    if (!cb.closeOtherWindows || cb.closeOtherWindows())
        return true;
    AppNotifier().Show(kProductName, QStringLiteral("열려 있는 창을 모두 닫은 후 다시 시도하십시오."),
                       Notifier::Icon::Warning);
    return false;
}

} // namespace

void RunPlaceWizard(const std::function<void()>& show)
{
    if (!otherWindowsClosed())
        return;
    show();
    if (TfrmMain* main = MainForm())
        main->RebuildShortcutMenu();
}

void RegisterBusinessPlaceWindows()
{
    CompanyHooks().pickDataFolder = [](const QString& title, const QString& folder) {
        DataFolderChoice choice;
        QString path = folder;
        bool add = false;
        // When the picker is cancelled, choice keeps its default values, and the path edited here
        // is dropped.
        if (BrowseForDataFolder(title, path, add, false)) {
            choice.chosen = true;
            choice.folder = path;
            choice.addToShortcuts = add;
        }
        return choice;
    };
    CompanyHooks().makePlace = MakeCompanyAtStart;
    RegisterTargetOpener(970101, [] { RunPlaceWizard(ShowCompanyWizard); });
    RegisterTargetOpener(970103, [] { RunPlaceWizard(ShowResetWizard); });
}
