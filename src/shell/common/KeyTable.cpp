#include "shell/common/KeyTable.h"

#include "shell/common/Widgets.h"

#include <QAction>
#include <QAbstractButton>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

bool TKey::Matches(const QKeyEvent& event) const
{
    if (ExactModifiers && (event.modifiers() & ~Qt::KeypadModifier) != Modifiers)
        return false;
    if (Key == AnyKey)
        return true;
    if (Key == Enter)
        return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    return event.key() == Key;
}

namespace {

// Sits on the window: a Return or Enter that the focused button did not take itself travels up
// to the window, where this presses the button.
class ButtonEnterFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || watched != parent())
            return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if ((key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) ||
            (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // Push and tool buttons only: Enter does not tick a check box. The window's own focus
        // widget, which it keeps while another window is active.
        auto* window = static_cast<QWidget*>(watched);
        auto* button = qobject_cast<QAbstractButton*>(window->window()->focusWidget());
        if (!button || (!qobject_cast<QPushButton*>(button) && !qobject_cast<QToolButton*>(button)) ||
            !window->isAncestorOf(button) || !button->isEnabled() || !button->isVisible())
            return false;
        button->click();
        return true;
    }
};

} // namespace

void PressFocusedButtonOnEnter(QWidget* window)
{
    static const QString name = QStringLiteral("ButtonEnterFilter");
    if (!window || window->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new ButtonEnterFilter(window);
    filter->setObjectName(name);
    window->installEventFilter(filter);
}

TKeyTable::TKeyTable(QWidget* window) : QObject(window), m_window(window), m_windowClass(window->metaObject())
{
    PressFocusedButtonOnEnter(window);
}

void TKeyTable::watch(QWidget* field)
{
    if (!field || std::find(m_watched.begin(), m_watched.end(), field) != m_watched.end())
        return;
    m_watched.push_back(field);
    field->installEventFilter(this);
    // A field deleted before the window leaves no dangling row.
    connect(field, &QObject::destroyed, this, [this, field] {
        m_watched.erase(std::remove(m_watched.begin(), m_watched.end(), field), m_watched.end());
        std::erase_if(m_keys, [field](const Row& r) { return r.Field == field; });
        std::erase_if(m_focusIn, [field](const auto& r) { return r.first == field; });
        std::erase_if(m_focusOut, [field](const auto& r) { return r.first == field; });
    });
}

TKeyTable& TKeyTable::When(std::initializer_list<QWidget*> fields, TKey key, Action action)
{
    for (QWidget* f : fields) {
        watch(f);
        m_keys.push_back({f, key, action});
    }
    return *this;
}

TKeyTable& TKeyTable::When(QWidget* field, TKey key, Action action)
{
    return When({field}, key, std::move(action));
}

TKeyTable& TKeyTable::On(std::initializer_list<QWidget*> fields, TKey key, std::function<void()> action)
{
    return When(fields, key, [action = std::move(action)](QKeyEvent&) {
        action();
        return true;
    });
}

TKeyTable& TKeyTable::On(QWidget* field, TKey key, std::function<void()> action)
{
    return On({field}, key, std::move(action));
}

TKeyTable& TKeyTable::EverywhereWhen(TKey key, Action action)
{
    m_keys.push_back({nullptr, key, std::move(action)});
    return *this;
}

TKeyTable& TKeyTable::Everywhere(TKey key, std::function<void()> action)
{
    return EverywhereWhen(key, [action = std::move(action)](QKeyEvent&) {
        action();
        return true;
    });
}

TKeyTable& TKeyTable::Watch(std::initializer_list<QWidget*> fields)
{
    for (QWidget* f : fields)
        watch(f);
    return *this;
}

TKeyTable& TKeyTable::OnFocusIn(QWidget* field, std::function<bool()> action)
{
    watch(field);
    m_focusIn.emplace_back(field, std::move(action));
    return *this;
}

TKeyTable& TKeyTable::OnFocusOut(QWidget* field, std::function<void(QFocusEvent&)> action)
{
    watch(field);
    m_focusOut.emplace_back(field, std::move(action));
    return *this;
}

bool TKeyTable::eventFilter(QObject* watched, QEvent* event)
{
    // Qt's own destructors close the window and delete its fields, moving the focus, once the
    // window's own classes, which the rows reach into, are gone: the window is then of a class above
    // the most derived one it was seen as, and no row runs.
    const QMetaObject* windowClass = m_window->metaObject();
    if (!windowClass->inherits(m_windowClass))
        return false;
    m_windowClass = windowClass;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto& key = static_cast<QKeyEvent&>(*event);
        for (const QWidget* field : {static_cast<const QWidget*>(watched), static_cast<const QWidget*>(nullptr)}) {
            // A row's action may change the table (a window rebuilding a field): run on a copy.
            const std::vector<Row> rows = m_keys;
            for (const Row& r : rows)
                if (r.Field == field && r.Key.Matches(key) && r.Run(key))
                    return true;
        }
        return false;
    }
    case QEvent::FocusIn: {
        bool swallowed = false;
        for (const auto& [field, run] : std::vector(m_focusIn))
            if (field == watched && run())
                swallowed = true;
        return swallowed;
    }
    case QEvent::FocusOut:
        for (const auto& [field, run] : std::vector(m_focusOut))
            if (field == watched)
                run(static_cast<QFocusEvent&>(*event));
        return false;
    default: return false;
    }
}

namespace {

// The window's own focusNextChild and focusPreviousChild, which are protected; a Tab sent to the
// field would step through a date's sections or a grid's cells instead.
struct FocusAccess : QWidget
{
    using QWidget::focusNextPrevChild;
};

} // namespace

std::function<void()> TKeyTable::NextField(QWidget* window)
{
    return [window] { (window->*&FocusAccess::focusNextPrevChild)(true); };
}

std::function<void()> TKeyTable::PreviousField(QWidget* window)
{
    return [window] { (window->*&FocusAccess::focusNextPrevChild)(false); };
}

std::function<void()> TKeyTable::Focus(QWidget* field)
{
    return [field] { field->setFocus(); };
}

std::function<void()> TKeyTable::Trigger(QAction* action)
{
    return [action] { action->trigger(); };
}

std::function<void()> TKeyTable::Close(QWidget* window)
{
    return [window] { window->close(); };
}

std::function<void()> TKeyTable::Calendar(QDateEdit* date)
{
    return [date] { OpenCalendar(date); };
}
