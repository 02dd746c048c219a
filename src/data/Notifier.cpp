/*
 * Holds the pointer to the installed notifier and falls back to one that prints to standard error
 * and answers questions with their default.
 */
#include "data/Notifier.h"

#include <cstdio>

namespace {

class StderrNotifier final : public Notifier
{
public:
    void Show(const QString& caption, const QString& text, Icon) override
    {
        std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(caption), qUtf8Printable(text));
    }
    bool Ask(const QString& caption, const QString& text, bool defaultYes) override
    {
        Show(caption, text, Icon::Question);
        return defaultYes;
    }
};

StderrNotifier g_fallback;
Notifier* g_notifier = nullptr;

} // namespace

Notifier& AppNotifier()
{
    return g_notifier ? *g_notifier : g_fallback;
}

// The returned pointer lets a caller put the previous notifier back when it is done.
Notifier* SetAppNotifier(Notifier* n)
{
    Notifier* previous = g_notifier;
    g_notifier = n;
    return previous;
}
