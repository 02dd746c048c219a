#include "shell/common/Help.h"

#include "data/Common.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QUrl>
#include <QWidget>

namespace {

const char* const kHelpContextProperty = "helpContext";

class HelpKeyFilter final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        // The first receiver is the focused widget: its own context, or the nearest around it.
        const int context = HelpContextOf(static_cast<QWidget*>(watched));
        if (context <= 0)
            return false;
        ShowHelpPage(context);
        return true;
    }
};

} // namespace

void SetHelpContext(QWidget* widget, int context)
{
    widget->setProperty(kHelpContextProperty, context);
}

int HelpContextOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant context = w->property(kHelpContextProperty);
        if (context.isValid() && context.toInt() > 0)
            return context.toInt();
    }
    return 0;
}

bool ShowHelpPage(int context)
{
    const QString page = ProgramFile(QStringLiteral("help/%1.html").arg(context));
    if (page.isEmpty() || !QFileInfo::exists(page))
        return false;
    QDesktopServices::openUrl(QUrl::fromLocalFile(page));
    return true;
}

void InstallHelpKey()
{
    static HelpKeyFilter* filter = nullptr;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new HelpKeyFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}
