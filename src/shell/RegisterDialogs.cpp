/*
 * Enters two dialogs in the map DispatchTarget consults after its right check.
 */
#include "shell/RegisterDialogs.h"

#include "shell/CompanyInfo.h"
#include "shell/Options.h"
#include "shell/Targets.h"

void RegisterShellDialogs()
{
    RegisterTargetOpener(1070, [] { ShowUserInfoEditor(); });
    RegisterTargetOpener(2010, [] { ShowOptionDialog(); });
}
