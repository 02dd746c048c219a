#pragma once

#include <QStyledItemDelegate>

// The settlement list of every voucher window: the text before the TAB at the left, shortened
// with "..." when the amount after it would not fit, and the amount right-aligned; a text
// without a TAB is drawn whole at the left.
class TSettlementDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class QAction;
class QListWidget;

// The actions of a settlement list: the four add actions, modify and delete.
struct TSettlementListActions
{
    QAction* Cash;
    QAction* Bank;
    QAction* Note;
    QAction* Card;
    QAction* Modify;
    QAction* Delete;
};
// The settlement list "ePayment" of a voucher window: drawn by TSettlementDelegate, a
// double-click modifies, and its pop-up menu adds ("대금결제 추가"), modifies and deletes.
QListWidget* NewSettlementList(QWidget* parent, const TSettlementListActions& actions);
