#include "masters/EditorChrome.h"

#include "shell/common/MessageNotifier.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QLabel* navLabel(const QString& text, const char* name, QAction* action, QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    QObject::connect(label, &QLabel::linkActivated, action, &QAction::trigger);
    return label;
}

QAction* moveAction(const QString& text, const char* name, int where, QDialog* owner,
                    const std::function<void(int)>& moveTo)
{
    auto* action = new QAction(text, owner);
    action->setObjectName(QString::fromLatin1(name));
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
    head->addWidget(lblHeader, 1);
    lblFirst = navLabel(QStringLiteral("처음"), "lblFirst", MoveFirst, owner);
    lblPrior = navLabel(QStringLiteral("이전"), "lblPrior", MovePrior, owner);
    lblNext = navLabel(QStringLiteral("다음"), "lblNext", MoveNext, owner);
    lblLast = navLabel(QStringLiteral("마지막"), "lblLast", MoveLast, owner);
    for (QLabel* l : {lblFirst, lblPrior, lblNext, lblLast})
        head->addWidget(l);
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

void TEditorChrome::enableMoves(bool back, bool forward)
{
    for (QAction* a : {MoveFirst, MovePrior})
        a->setEnabled(back);
    for (QAction* a : {MoveNext, MoveLast})
        a->setEnabled(forward);
    for (QLabel* l : {lblFirst, lblPrior})
        l->setEnabled(back);
    for (QLabel* l : {lblNext, lblLast})
        l->setEnabled(forward);
}

void TEditorChrome::showPosition(bool shown, int index, int count)
{
    lblPosition->setText(shown ? QStringLiteral("%1/%2").arg(index + 1).arg(count) : QString());
}

QLineEdit* EditorField(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

void FocusList(QListWidget* list)
{
    list->setFocus();
    if (!list->currentItem() && list->count() > 0)
        list->setCurrentRow(0);
}
