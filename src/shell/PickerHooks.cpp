/*
 * Hands out the program's one hook set, created on first use.
 */
#include "shell/PickerHooks.h"

ShellPickerHooks& ShellPickers()
{
    static ShellPickerHooks hooks;
    return hooks;
}
