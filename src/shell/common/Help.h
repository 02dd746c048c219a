#pragma once

class QWidget;

// Help pages beside the program (help/<context>.html), opened in the desktop's viewer. A window
// or any widget in it names its page with the "helpContext" property; F1 opens the page named
// nearest to the focus, in every window and dialog.

void SetHelpContext(QWidget* widget, int context);
// The context of the widget or of the nearest parent that names one; 0 when none does.
int HelpContextOf(const QWidget* widget);
// False when the page is not installed.
bool ShowHelpPage(int context);
// Makes F1 open the help of the focused widget's context in every window. Once per process.
void InstallHelpKey();
