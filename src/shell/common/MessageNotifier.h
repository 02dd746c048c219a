#pragma once

#include "data/Notifier.h"

#include <functional>

class QWidget;

// Shows the data layer's notices and questions in message boxes.
class MessageNotifier : public Notifier
{
public:
    void Show(const QString& caption, const QString& text, Icon icon) override;
    bool Ask(const QString& caption, const QString& text, bool defaultYes) override;
    bool Confirm(const QString& caption, const QString& text) override;
    Answer AskYesNoCancel(const QString& caption, const QString& text) override;
    int Choose(const QString& caption, const QString& text, const QStringList& buttons) override;
};

// Runs an entry point of a window (a slot, a dispatch, a wizard step). An error is shown with
// its text and the window stays usable; nothing crosses the event loop. True when work ran
// to its end.
bool RunGuarded(const std::function<void()>& work);
