#include "shell/common/Widgets.h"

#include "data/Common.h"
#include "data/Notifier.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

bool AskText(const QString& caption, const QString& prompt, QString& text, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(prompt, &dialog);
    label->setWordWrap(true);
    auto* edit = new QLineEdit(text, &dialog);
    edit->setObjectName(QStringLiteral("eText"));
    edit->setMaxLength(255);
    edit->selectAll();
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("확인"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("취소"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    dialog.setMinimumWidth(label->fontMetrics().averageCharWidth() * 45);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = edit->text();
    return true;
}

std::vector<QPushButton*> AddButtonRow(QWidget* owner, QBoxLayout* layout,
                                       std::initializer_list<std::pair<const char*, const char*>> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    std::vector<QPushButton*> made;
    for (const auto& [name, text] : buttons) {
        auto* b = new QPushButton(QString::fromUtf8(text), owner);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        row->addWidget(b);
        made.push_back(b);
    }
    layout->addLayout(row);
    return made;
}

void AddOkCancelButtons(QDialog* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel)
{
    const std::vector<QPushButton*> buttons = AddButtonRow(dialog, layout, {{"btnOk", "확인"}, {"btnCancel", "취소"}});
    ok = buttons[0];
    cancel = buttons[1];
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

bool ConfirmDelete(QWidget* parent)
{
    return QMessageBox::warning(parent, QStringLiteral("삭제 확인"), QStringLiteral("정말 삭제하시겠습니까?"),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

QWidget* FindAppComponent(const QString& className)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (QString::fromLatin1(w->metaObject()->className()).compare(className, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

void PopupMenuUnder(QLabel* label, QMenu* menu)
{
    menu->popup(label->mapToGlobal(QPoint(0, label->height())));
}

int TextPixelWidth(const QString& text, const QFont& font)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

QColor DarkenColor(const QColor& color, int percent)
{
    const auto darken = [percent](int c) { return c - int(SafeTrunc((100.0 - percent) * c / 100.0)); };
    return QColor(darken(color.red()), darken(color.green()), darken(color.blue()));
}

void PaintTitleGradient(QWidget* window)
{
    const QColor shadow = window->palette().color(QPalette::Dark);
    const QColor face = window->palette().color(QPalette::Button);
    QLinearGradient gradient(0, 0, window->width(), 0);
    gradient.setColorAt(0, shadow);
    gradient.setColorAt(1, face);
    QPainter painter(window);
    painter.fillRect(QRect(0, 0, window->width(), 29), gradient);
}

namespace {

void switchImeOff(QWidget* box)
{
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->setInputMethodHints(box->inputMethodHints() | Qt::ImhLatinOnly | Qt::ImhPreferLatin);
}

// A line edit switches its input method back on whenever it is made writable or its echo mode
// changes: it goes off again at once, and again as the box takes the focus.
class ImeOffFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ReadOnlyChange || event->type() == QEvent::FocusIn)
            if (auto* box = qobject_cast<QWidget*>(watched))
                switchImeOff(box);
        return false;
    }
};

// Marks a box whose input method is kept off, so a second call adds no second filter.
const char* const kImeKeptOff = "tessaroImeKeptOff";

void (*g_busyHandler)(const QString&) = nullptr;

} // namespace

void KeepImeOff(QWidget* control)
{
    // A date box types into the line edit it hands its focus to.
    for (QWidget* box = control; box; box = box->focusProxy()) {
        if (!box->property(kImeKeptOff).toBool()) {
            box->setProperty(kImeKeptOff, true);
            box->installEventFilter(new ImeOffFilter(box));
        }
        switchImeOff(box);
    }
}

void MakeShowOnly(QLineEdit* box)
{
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::ClickFocus);
}

void SetBusyText(const QString& text)
{
    if (g_busyHandler)
        g_busyHandler(text);
}

void SetBusyTextHandler(void (*handler)(const QString&))
{
    g_busyHandler = handler;
}

bool KeepsUnchosenFocus(QWidget* window, QEvent* event)
{
    auto* focus = static_cast<QFocusEvent*>(event);
    const bool userMove = focus->reason() == Qt::TabFocusReason || focus->reason() == Qt::BacktabFocusReason ||
                          focus->reason() == Qt::MouseFocusReason;
    const QWidget* cancel = window->findChild<QWidget*>(QStringLiteral("btnCancel"));
    return userMove && QApplication::focusWidget() != cancel;
}

void HoldFocusWhileUnchosen(QLineEdit* edit, int64_t chosenId)
{
    if (!edit->text().isEmpty() && chosenId == 0)
        QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
}

namespace {

const char* const kChoiceCaption = "tessaroChoiceCaption";
const char* const kChoiceHow = "tessaroChoiceHow";

// The pages in front from the window down to the widget, so it can take the focus.
void bringForward(QWidget* widget, QWidget* window)
{
    for (QWidget* w = widget; w && w != window; w = w->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget())) {
            // A tab page is brought forward through its tab widget, so the tab shown is its own.
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()); tabs && tabs->indexOf(w) >= 0)
                tabs->setCurrentWidget(w);
            else
                stack->setCurrentWidget(w);
        }
}

} // namespace

void MarkChoiceBox(QLineEdit* box, const QString& caption, const QString& howToChoose)
{
    // Every edit dropped the window's choice, and an undo back to the chosen text does not bring it
    // back: the box holds typed text until the window puts a record's there again, whatever Qt's own
    // undo makes of its modified flag.
    if (!box->property(kChoiceCaption).isValid())
        QObject::connect(box, &QLineEdit::textEdited, box, [box] { box->setModified(true); });
    box->setProperty(kChoiceCaption, caption);
    box->setProperty(kChoiceHow, howToChoose);
}

bool HoldsUnchosenText(const QLineEdit* box)
{
    return box->isModified() && !box->text().trimmed().isEmpty();
}

bool RefuseUnchosenText(QWidget* window, const QString& caption, const QString& message)
{
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        const QString what = box->property(kChoiceCaption).toString();
        if (what.isEmpty() || !box->isEnabledTo(window) || box->isReadOnly() || !HoldsUnchosenText(box))
            continue;
        RefuseUnchosenBox(window, box, caption, message);
        return false;
    }
    return true;
}

void RefuseUnchosenBox(QWidget* window, QLineEdit* box, const QString& caption, const QString& message)
{
    const QString what = box->property(kChoiceCaption).toString();
    QString how = box->property(kChoiceHow).toString();
    if (how.isEmpty())
        how = QStringLiteral("F12나 찾기 단추로 %1을(를)").arg(what);
    AppNotifier().Show(caption, message.arg(what, box->text().trimmed(), how), Notifier::Icon::Warning);
    bringForward(box, window);
    box->setFocus();
}

void UseCalendarPopup(QDateEdit* date)
{
    date->setCalendarPopup(true);
    // Qt's calendar puts every day the cursor moves to into the field at once, so the field and all
    // that follows it (a voucher's date) move with the cursor, and Esc puts back only the day put
    // there last. Without that link the field changes only when a day is picked (the calendar's
    // `activated` and `clicked`), and the calendar closing otherwise sets the date it opened with.
    QCalendarWidget* calendar = date->calendarWidget(); // makes the calendar on first use
    // Korean calendars start their week on Sunday, whatever the locale's own first day.
    if (calendar)
        calendar->setFirstDayOfWeek(Qt::Sunday);
    QWidget* popup = calendar ? calendar->window() : nullptr;
    if (popup && popup != date->window())
        QObject::disconnect(calendar, &QCalendarWidget::selectionChanged, popup, nullptr);
}

QPoint CalendarArrow(const QDateEdit* date)
{
    // Found as the field finds it, through the style's combo box parts.
    QStyleOptionComboBox option;
    option.initFrom(date);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    return date->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, date).center();
}

void OpenCalendar(QDateEdit* date)
{
    if (!date || !date->calendarPopup() || date->isReadOnly() || !date->isEnabled() || CalendarOpen(date))
        return;
    // Qt's date field opens its calendar only from a press on its arrow: a key sent to it
    // (Alt+Down, F4) steps the section under the cursor instead and changes the date.
    const QPointF arrow = CalendarArrow(date);
    QMouseEvent press(QEvent::MouseButtonPress, arrow, date->mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(date, &press);
}

bool CalendarOpen(const QDateEdit* date)
{
    const QCalendarWidget* calendar = date->calendarWidget();
    return calendar && calendar->isVisible();
}
