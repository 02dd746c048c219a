#pragma once

#include <QObject>

#include <functional>
#include <initializer_list>
#include <vector>

class QAction;
class QDateEdit;
class QFocusEvent;
class QKeyEvent;
class QWidget;

// A key a row of the table answers to. Without modifiers it matches the key whatever modifiers
// are held; Enter stands for Return and the keypad's Enter alike; AnyKey matches every key.
struct TKey
{
    static constexpr int Enter = -1;
    static constexpr int AnyKey = -2;

    TKey(int key) : Key(key) {}
    TKey(int key, Qt::KeyboardModifiers modifiers) : Key(key), Modifiers(modifiers), ExactModifiers(true) {}

    bool Matches(const QKeyEvent& event) const;

    int Key;
    Qt::KeyboardModifiers Modifiers;
    bool ExactModifiers = false;
};

// A focused button of the window takes Return and Enter as it takes Space, so the Enter chains
// that end on a button can be finished from the keyboard (the buttons are no default buttons,
// so Enter in a field never presses one). Every window with a key table has this; a window
// without one calls it. Calling it again for the same window changes nothing.
void PressFocusedButtonOnEnter(QWidget* window);

// A window's keyboard navigation as a table of field, key and action, read by one event filter.
// A field's own rows are tried first, in the order they were added, then the rows every field of
// the table shares; the first whose action takes the key ends the search and the field never
// sees the key. A key no row takes goes to the field as usual; Enter on a focused button
// presses it (PressFocusedButtonOnEnter) unless a row of the button takes it. No row runs once a
// destructor of the window's own classes has run, which the table sees by the window's meta-object:
// the window's class, or a base class of ours, declares Q_OBJECT.
class TKeyTable : public QObject
{
public:
    // true: the key is taken. The event is there for a row that looks at the typed text.
    using Action = std::function<bool(QKeyEvent& key)>;

    explicit TKeyTable(QWidget* window);

    // A row whose action always takes the key.
    TKeyTable& On(std::initializer_list<QWidget*> fields, TKey key, std::function<void()> action);
    TKeyTable& On(QWidget* field, TKey key, std::function<void()> action);
    // A row whose action decides whether it takes the key.
    TKeyTable& When(std::initializer_list<QWidget*> fields, TKey key, Action action);
    TKeyTable& When(QWidget* field, TKey key, Action action);
    // A row every field of the table shares; Watch adds a field that has no row of its own.
    TKeyTable& Everywhere(TKey key, std::function<void()> action);
    TKeyTable& EverywhereWhen(TKey key, Action action);
    TKeyTable& Watch(std::initializer_list<QWidget*> fields);
    // Runs when the field gets or loses the focus; a FocusIn row returning true swallows the event.
    TKeyTable& OnFocusIn(QWidget* field, std::function<bool()> action);
    TKeyTable& OnFocusOut(QWidget* field, std::function<void(QFocusEvent& event)> action);

    // The actions most rows run.
    static std::function<void()> NextField(QWidget* window);
    static std::function<void()> PreviousField(QWidget* window);
    static std::function<void()> Focus(QWidget* field);
    static std::function<void()> Trigger(QAction* action);
    static std::function<void()> Close(QWidget* window);
    // Opens the date field's calendar (OpenCalendar); the date stays as it is.
    static std::function<void()> Calendar(QDateEdit* date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row
    {
        QWidget* Field;
        TKey Key;
        Action Run;
    };
    void watch(QWidget* field);

    QWidget* m_window;
    // The most derived class the window was seen as.
    const QMetaObject* m_windowClass;
    std::vector<Row> m_keys;
    std::vector<std::pair<QWidget*, std::function<bool()>>> m_focusIn;
    std::vector<std::pair<QWidget*, std::function<void(QFocusEvent&)>>> m_focusOut;
    std::vector<QWidget*> m_watched;
};
