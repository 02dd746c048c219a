/*
 * Draws the settlement list of a voucher window and builds its pop-up menu. NewSettlementList
 * gives the list a TSettlementDelegate, which splits each item's text at the first TAB into a left
 * part and an amount. Double-clicks and menu choices only trigger the actions passed in, so the
 * settlement lines are changed by whoever owns those actions.
 */
#include "money/SettlementList.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPainter>

#include <algorithm>

void TSettlementDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // With the text removed, the style draws just the background and selection; otherwise it would
    // print the raw text under the two parts drawn below.
    opt.text.clear();
    opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    painter->save();
    painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect r = opt.rect.adjusted(2, 3, -2, 0);
    const int tab = text.indexOf(u'\t');
    if (tab < 0) {
        painter->drawText(r, Qt::AlignLeft | Qt::AlignTop, text);
    } else {
        const QString amount = text.mid(tab + 1);
        const int amountWidth = opt.fontMetrics.horizontalAdvance(amount);
        // The amount is measured first and keeps its full width. In a 200 pixel row with a 60
        // pixel amount the left part gets 200 - 7 - 60 = 133 pixels: 4 go to the side margins and
        // 3 keep the texts apart.
        const QString left =
            opt.fontMetrics.elidedText(text.left(tab), Qt::ElideRight, std::max(0, opt.rect.width() - 7 - amountWidth));
        painter->drawText(r, Qt::AlignLeft | Qt::AlignTop, left);
        painter->drawText(r, Qt::AlignRight | Qt::AlignTop, amount);
    }
    painter->restore();
}

QSize TSettlementDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), 18};
}

QListWidget* NewSettlementList(QWidget* parent, const TSettlementListActions& a)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QStringLiteral("ePayment"));
    list->setItemDelegate(new TSettlementDelegate(list));
    list->setUniformItemSizes(true);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QListWidget::itemDoubleClicked, a.Modify, &QAction::trigger);
    // The action pointers are captured by value because the menu opens long after the caller's
    // struct may be gone.
    QObject::connect(list, &QListWidget::customContextMenuRequested, list, [list, a](const QPoint& at) {
        list->setFocus();
        QMenu menu(list);
        QMenu* add = menu.addMenu(QStringLiteral("대금결제 추가"));
        add->addActions({a.Cash, a.Bank, a.Note, a.Card});
        // These entries belong to the temporary menu and forward to the shared actions, so
        // disabling them below leaves a.Modify and a.Delete as they were.
        QAction* modify = menu.addAction(QStringLiteral("선택한 대금결제 수정"), a.Modify, &QAction::trigger);
        QAction* remove = menu.addAction(QStringLiteral("선택한 대금결제 삭제"), a.Delete, &QAction::trigger);
        modify->setEnabled(list->currentItem() != nullptr);
        remove->setEnabled(list->currentItem() != nullptr);
        menu.exec(list->viewport()->mapToGlobal(at));
    });
    return list;
}
