#pragma once

#include "data/BLL.h"

#include <QString>

#include <functional>

// The master-data pickers the shell's dialogs use (the options dialog's default partners, the
// own-business editor's zip code). The master-data windows are built on top of the shell, so
// the program installs them here at start-up; until then the search buttons tell the user the
// function is not available.
struct ShellPickerHooks
{
    // (prompt, filter, find text, always show, record) -> a row was chosen.
    std::function<bool(const QString& prompt, const QString& filter, const QString& findText, bool alwaysShow,
                       TBusiPartRecord& record)>
        selectBusiPart;
    // The zip code is cleared at once; on a choice both take the chosen row's values.
    std::function<void(QString& address, QString& zipCode)> selectZipCode;
};
ShellPickerHooks& ShellPickers();

// The zip-code panel of an editor whose row has no zip code.
inline const QString kEmptyZipCode = QStringLiteral("(   -   )");
