/*
 * Draws a voucher's settlement lines as rows of text and amount, and turns the user's choices into
 * changes of the document. The list keeps no copy of the lines: a row holds its text and, under
 * Qt::UserRole, the line's key, and Show rebuilds the rows from the document. Adding, editing and
 * deleting call Show after the change, so rows and document stay in step. The context menu opens
 * only once SetActions has handed over the window's actions.
 */
#include "vouchers/SettlementList.h"

#include "shell/common/Widgets.h"

#include "trade/rules/VoucherDocument.h"
#include "trade/rules/VoucherPanels.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class SettlementDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // The text is taken out so that the style draws just the row's background and selection;
        // the two parts are painted by hand below.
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
            // A row 200 wide with an amount of 60 leaves 133 for the left text. The drawing area
            // is 196 wide, so the amount starts at 136 within it and a gap of 3 remains. An amount
            // wider than the row gives a limit of 0, not a negative one.
            const QString left =
                opt.fontMetrics.elidedText(text.left(tab), Qt::ElideRight, std::max(0, opt.rect.width() - 7 - amountWidth));
            painter->drawText(r, Qt::AlignLeft | Qt::AlignTop, left);
            painter->drawText(r, Qt::AlignRight | Qt::AlignTop, amount);
        }
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 18};
    }
};

} // namespace

TSettlementList::TSettlementList(TSettlementDialogs dialogs, QWidget* parent)
    : QListWidget(parent), m_dialogs(std::move(dialogs))
{
    setObjectName(QStringLiteral("ePayment"));
    setItemDelegate(new SettlementDelegate(this));
    setUniformItemSizes(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!m_modify)
            return;
        setFocus();
        QMenu menu(this);
        QMenu* add = menu.addMenu(QStringLiteral("대금결제 추가"));
        // These are the window's own actions, so their texts and enabled states come along; the
        // menu does not own them and they outlive it.
        for (QAction* a : m_adds)
            add->addAction(a);
        QAction* modify = menu.addAction(QStringLiteral("선택한 대금결제 수정"), m_modify, &QAction::trigger);
        QAction* remove = menu.addAction(QStringLiteral("선택한 대금결제 삭제"), m_remove, &QAction::trigger);
        modify->setEnabled(currentItem() != nullptr);
        remove->setEnabled(currentItem() != nullptr);
        menu.exec(viewport()->mapToGlobal(at));
    });
}

void TSettlementList::SetActions(QAction* cash, QAction* bank, QAction* note, QAction* card, QAction* modify,
                                 QAction* remove)
{
    m_adds[0] = cash;
    m_adds[1] = bank;
    m_adds[2] = note;
    m_adds[3] = card;
    m_modify = modify;
    m_remove = remove;
    connect(this, &QListWidget::itemDoubleClicked, modify, &QAction::trigger);
}

void TSettlementList::Show(TVoucherDocument& doc)
{
    // Must be read before clear(), which drops the current item. An empty result equals no key in
    // the comparison below, so no row is then selected again.
    const std::optional<int64_t> selected = Selected();
    clear();
    for (const TSettlementLine& s : doc.Settlements()) {
        auto* item = new QListWidgetItem(SettlementListText(doc, s), this);
        item->setData(Qt::UserRole, qlonglong(s.PKId));
        if (s.PKId == selected)
            setCurrentItem(item);
    }
}

std::optional<int64_t> TSettlementList::Selected() const
{
    const QListWidgetItem* item = currentItem();
    if (!item || !item->isSelected())
        return std::nullopt;
    return item->data(Qt::UserRole).toLongLong();
}

bool TSettlementList::AddLine(TVoucherDocument& doc, int kind, Money proposed)
{
    setFocus();
    if (!m_dialogs.New || !m_dialogs.New(window(), doc, kind, proposed))
        return false;
    Show(doc);
    // Relies on the document listing a new line last.
    setCurrentRow(count() - 1);
    return true;
}

bool TSettlementList::EditSelected(TVoucherDocument& doc)
{
    const std::optional<int64_t> key = Selected();
    const bool edited = key && m_dialogs.Edit && m_dialogs.Edit(window(), doc, *key);
    // Runs after a cancelled dialog as well; the selection survives because Show finds it by key.
    Show(doc);
    return edited;
}

bool TSettlementList::DeleteSelected(TVoucherDocument& doc)
{
    const std::optional<int64_t> key = Selected();
    if (!key || !ConfirmDelete(window()))
        return false;
    doc.DeleteSettlement(*key);
    Show(doc);
    return true;
}
