/*
 * Handles prompts with no user present: each text goes to standard error as UTF-8, and whatever is
 * asked is declined.
 */
#include "backup/Prompter.h"

#include <cstdio>

namespace {
void Print(const QString& caption, const QString& text)
{
    // Without a caption the colon goes too: caption "A" and text "b" print "A: b", an empty
    // caption just "b".
    const QByteArray line = (caption.isEmpty() ? text : caption + QStringLiteral(": ") + text).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
}
}

void TConsolePrompter::Error(const QString& text) { Print(QString(), text); }
bool TConsolePrompter::OkCancel(const QString& text)
{
    Print(QString(), text);
    return false;
}
void TConsolePrompter::Message(const QString& text) { Print(QString(), text); }
void TConsolePrompter::Information(const QString& caption, const QString& text) { Print(caption, text); }
void TConsolePrompter::Warning(const QString& caption, const QString& text) { Print(caption, text); }
// The default is ignored: the answer is No even when defaultYes is true.
bool TConsolePrompter::Question(const QString& caption, const QString& text, bool)
{
    Print(caption, text);
    return false;
}

TConsolePrompter& TConsolePrompter::Instance()
{
    // Created at the first call and shared by all callers, who must not delete it.
    static TConsolePrompter prompter;
    return prompter;
}
