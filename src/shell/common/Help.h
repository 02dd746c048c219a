#pragma once

#include <QString>

#include <vector>

class QAction;
class QMenuBar;
class QWidget;

// Help pages beside the program (help/<context>.html), opened in the desktop's viewer. A window
// or any widget in it names its page with the "helpContext" property; F1 opens the page named
// nearest to the focus, in every window and dialog.

inline const QString kHelpCaption = QStringLiteral("도움말");
inline const QString kNoHelpMessage = QStringLiteral("도움말이 없습니다.");

void SetHelpContext(QWidget* widget, int context);

// The windows that name no context themselves, by object name.
struct WindowHelp
{
    const char* ObjectName;
    int Context;
};
const std::vector<WindowHelp>& WindowHelpTable();

// The context of the widget or of the nearest parent in its window that names one, else the
// window's entry in the table; a window with neither takes its owner's the same way. 0 when
// none does.
int HelpContextOf(const QWidget* widget);
// True when the context's page is installed.
bool HelpPageExists(int context);
// Opens the context's page; without one (or without a context) it says there is no help and
// gives false.
bool ShowHelpPage(int context);
// The page of the widget's context (ShowHelpPage of HelpContextOf): what a window's "도움말"
// entry and F1 do.
bool ShowHelpFor(const QWidget* widget);
// The window's "도움말" menu on its menu bar, with the one entry that opens the window's page.
QAction* AddHelpMenu(QMenuBar* bar, QWidget* window, const QString& title = kHelpCaption);
// Makes F1 open the help of the focused widget's context in every window. Once per process.
void InstallHelpKey();
