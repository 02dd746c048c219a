/*
 * Builds the frame of a record editor dialog and offers helpers for its text fields and drop-down
 * lists. Each move is a QAction, and its link label copies the action's text and enabled state and
 * triggers it when clicked, so enabling or disabling the action is enough. buildChrome must run
 * before enableMoves and showPosition, which use the objects it creates. The list helpers pass
 * text and focus between a field and the list that belongs to it.
 */
#include "masters/EditorChrome.h"

#include "data/BLL.h"
#include "shell/common/KeyTable.h"
#include "shell/common/MessageNotifier.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QAction* moveAction(const QString& text, const char* name, int where, QDialog* owner,
                    const std::function<void(int)>& moveTo)
{
    auto* action = new QAction(text, owner);
    action->setObjectName(QString::fromLatin1(name));
    // The lambda keeps its own copy of moveTo, because the reference points to a parameter of
    // buildChrome that is gone once that function returns.
    QObject::connect(action, &QAction::triggered, owner, [moveTo, where] { RunGuarded([&] { moveTo(where); }); });
    return action;
}

} // namespace

void TEditorChrome::buildChrome(QDialog* owner, QVBoxLayout* top, std::function<void(int where)> moveTo)
{
    MoveFirst = moveAction(QStringLiteral("처음"), "MoveFirst", 0, owner, moveTo);
    MovePrior = moveAction(QStringLiteral("이전"), "MovePrior", 1, owner, moveTo);
    MoveNext = moveAction(QStringLiteral("다음"), "MoveNext", 2, owner, moveTo);
    MoveLast = moveAction(QStringLiteral("마지막"), "MoveLast", 3, owner, moveTo);

    auto* head = new QHBoxLayout;
    lblHeader = new QLabel(owner);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont bold = lblHeader->font();
    bold.setBold(true);
    lblHeader->setFont(bold);
    // The stretch of 1 gives the header text all spare width and pushes the links to the right
    // edge.
    head->addWidget(lblHeader, 1);
    const auto links = AddMoveLinks(head, {MoveFirst, MovePrior, MoveNext, MoveLast}, owner);
    lblFirst = links[0], lblPrior = links[1], lblNext = links[2], lblLast = links[3];
    head->setContentsMargins(4, 4, 4, 8);
    top->addLayout(head);

    PageControl1 = new QTabWidget(owner);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    lblPosition = new QLabel(PageControl1);
    lblPosition->setObjectName(QStringLiteral("lblPosition"));
    lblPosition->setContentsMargins(0, 0, 8, 0);
    PageControl1->setCornerWidget(lblPosition, Qt::TopRightCorner);
    top->addWidget(PageControl1);
}

// Changing an action's enabled state makes it emit changed, which redraws its link label.
void TEditorChrome::enableMoves(bool back, bool forward)
{
    for (QAction* a : {MoveFirst, MovePrior})
        a->setEnabled(back);
    for (QAction* a : {MoveNext, MoveLast})
        a->setEnabled(forward);
}

std::array<QLabel*, 4> AddMoveLinks(QBoxLayout* head, const std::array<QAction*, 4>& moves, QWidget* owner)
{
    // Names are given by position, so the moves must arrive in the order first, prior, next, last;
    // the labels are returned in that order too.
    const char* const names[] = {"lblFirst", "lblPrior", "lblNext", "lblLast"};
    std::array<QLabel*, 4> links{};
    for (size_t i = 0; i < moves.size(); ++i) {
        QAction* move = moves[i];
        auto* label = new QLabel(owner);
        label->setObjectName(QString::fromLatin1(names[i]));
        label->setTextFormat(Qt::RichText);
        // A disabled label still draws a link in the link colour: a move that cannot be made
        // is shown as plain text, which the disabled label greys.
        const auto follow = [label, move] {
            // The label shows rich text, so a "<" or "&" in the action's text has to be escaped to
            // appear as itself.
            const QString text = move->text().toHtmlEscaped();
            label->setEnabled(move->isEnabled());
            label->setText(move->isEnabled() ? QStringLiteral("<a href=\"#\">%1</a>").arg(text) : text);
        };
        // The signal reports later changes only, so the first state is set by hand.
        follow();
        QObject::connect(move, &QAction::changed, label, follow);
        QObject::connect(label, &QLabel::linkActivated, move, [move] {
            if (move->isEnabled())
                move->trigger();
        });
        head->addWidget(label);
        links[i] = label;
    }
    return links;
}

void TEditorChrome::showPosition(bool shown, int index, int count)
{
    // The index counts from zero: index 0 of 12 rows shows "1/12".
    lblPosition->setText(shown ? QStringLiteral("%1/%2").arg(index + 1).arg(count) : QString());
}

QLineEdit* EditorField(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // A length of 0 or less keeps the default limit of QLineEdit.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

void FocusList(QListWidget* list)
{
    list->setFocus();
    // Gives Enter an item to act on, while a row already chosen stays chosen.
    if (!list->currentItem() && list->count() > 0)
        list->setCurrentRow(0);
}

void ShowTextList(QListWidget* list, const QStringList& texts, bool shown)
{
    if (!shown) {
        list->hide();
        return;
    }
    list->clear();
    list->addItems(texts);
    // Three texts give 3 * 13 + 7 = 46 pixels and five give 72, where the height stops; longer
    // lists scroll.
    list->setFixedHeight(texts.size() < 6 ? int(texts.size()) * 13 + 7 : 72);
    list->show();
}

void TakeListText(QListWidget* list, QLineEdit* field)
{
    // Without a current item the field keeps its text, but the list still closes and the field
    // gets the focus.
    if (QListWidgetItem* item = list->currentItem())
        field->setText(item->text());
    list->hide();
    field->setFocus();
}

void AddCodeListKeys(TKeyTable& keys, QLineEdit* field, QListWidget* list, std::function<void()> down)
{
    // The list can also hold the notices kCodeAvailable and kCodeDuplicate, which are not codes.
    // Choosing one leaves the field's text and the open list alone and only returns the focus.
    const auto take = [field, list] {
        const QListWidgetItem* item = list->currentItem();
        if (item && item->text() != kCodeAvailable && item->text() != kCodeDuplicate) {
            field->setText(item->text());
            list->hide();
        }
        field->setFocus();
    };
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, take);
    keys.On(list, TKey::Enter, take);
    keys.On(list, Qt::Key_Escape, [field, list] {
        list->hide();
        field->setFocus();
    });
    // Down enters a list that is already open; otherwise the caller's function decides what
    // happens.
    keys.On(field, Qt::Key_Down, [list, down = std::move(down)] {
        if (list->isVisible())
            FocusList(list);
        else
            down();
    });
    // Reports true only when Escape closed the list. With the list already hidden it does nothing
    // and returns false, so the key is not claimed here.
    keys.When(field, Qt::Key_Escape, [list](QKeyEvent&) {
        if (!list->isVisible())
            return false;
        list->hide();
        return true;
    });
}
