#pragma once

#include <QString>
#include <QStringList>

// The data layer shows nothing itself: notices, questions and progress reach the user through
// these interfaces, which the shell implements with message boxes and the progress window.
// Tests install recording versions.
class Notifier
{
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Answer { Yes, No, Cancel };

    virtual ~Notifier() = default;
    virtual void Show(const QString& caption, const QString& text, Icon icon) = 0;
    // A Yes/No question; defaultYes picks the preselected button.
    virtual bool Ask(const QString& caption, const QString& text, bool defaultYes) = 0;
    // An OK/Cancel question with OK preselected; true for OK.
    virtual bool Confirm(const QString& caption, const QString& text) { return Ask(caption, text, true); }
    // A Yes/No/Cancel question with Yes preselected and Esc for Cancel ("변경된 내용을 저장하시겠습니까?").
    virtual Answer AskYesNoCancel(const QString& caption, const QString& text)
    {
        return Ask(caption, text, true) ? Answer::Yes : Answer::No;
    }
    // A question answered by one of the named buttons, the first preselected and the last taken
    // by Esc; the index of the button pressed. Without a window, the last.
    virtual int Choose(const QString& caption, const QString& text, const QStringList& buttons)
    {
        Show(caption, text, Icon::Question);
        return int(buttons.size()) - 1;
    }
};

// The process-wide notifier. Without one installed, notices go to standard error and
// questions take their default answer.
Notifier& AppNotifier();
// Installs n (not owned); nullptr restores the fallback. Returns the previous one.
Notifier* SetAppNotifier(Notifier* n);

class ProgressSink
{
public:
    virtual ~ProgressSink() = default;
    virtual void Begin(const QString& caption, const QString& message, int maximum) = 0;
    virtual void SetMessage(const QString& message) = 0;
    virtual void SetPosition(int position) = 0;
    virtual void End() = 0;
};

// Shows nothing; for callers that have no window.
class NullProgress final : public ProgressSink
{
public:
    void Begin(const QString&, const QString&, int) override {}
    void SetMessage(const QString&) override {}
    void SetPosition(int) override {}
    void End() override {}
};

// The product name that captions the main window's own boxes.
inline const QString kProductName = QStringLiteral("테사로장부 바코드");
