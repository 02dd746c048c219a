#include "stock/AssemblyEditor.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Notifier.h"
#include "data/Rights.h"
#include "masters/Pickers.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"

#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QLabel* linkLabel(const QString& text, const QString& verb, const char* name, QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setToolTip(QStringLiteral("상품을 \"%1\"합니다.").arg(verb));
    return label;
}

const QString kNoItemChosen = QStringLiteral("조립할 상품을 선택하십시오.");

} // namespace

TfrmAssemblyItemEditor::TfrmAssemblyItemEditor(std::vector<TAssemblyVoucherLine>& lines, int editing,
                                               QWidget* parent)
    : QDialog(parent), m_lines(lines), m_editing(editing)
{
    setObjectName(QStringLiteral("TfrmAssemblyItemEditor"));
    setWindowTitle(kAssemblyCaption);
    auto* form = new QFormLayout;
    auto* itemRow = new QHBoxLayout;
    eItem = new QLineEdit(this);
    eItem->setObjectName(QStringLiteral("eItem"));
    btnItem = new QToolButton(this);
    btnItem->setObjectName(QStringLiteral("btnItem"));
    btnItem->setText(QStringLiteral("..."));
    itemRow->addWidget(eItem, 1);
    itemRow->addWidget(btnItem);
    form->addRow(QStringLiteral("조립 상품은?"), itemRow);
    eSubItem = new QLineEdit(this);
    eSubItem->setObjectName(QStringLiteral("eSubItem"));
    eSubItem->setReadOnly(true);
    form->addRow(QStringLiteral("규격"), eSubItem);
    eShortName = new QLineEdit(this);
    eShortName->setObjectName(QStringLiteral("eShortName"));
    eShortName->setReadOnly(true);
    form->addRow(QStringLiteral("상세규격"), eShortName);
    auto* qtyRow = new QHBoxLayout;
    eQty = new QLineEdit(QStringLiteral("0"), this);
    eQty->setObjectName(QStringLiteral("eQty"));
    lblStockUnit = new QLabel(this);
    lblStockUnit->setObjectName(QStringLiteral("lblStockUnit"));
    qtyRow->addWidget(eQty, 1);
    qtyRow->addWidget(lblStockUnit);
    form->addRow(QStringLiteral("조립수량은?"), qtyRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSaveAdd = new QPushButton(QStringLiteral("저장후추가"), this);
    btnSaveAdd->setObjectName(QStringLiteral("btnSaveAdd"));
    btnSaveClose = new QPushButton(QStringLiteral("저장후닫기"), this);
    btnSaveClose->setObjectName(QStringLiteral("btnSaveClose"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnSaveAdd, btnSaveClose, btnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);

    if (m_editing >= 0) {
        m_line = m_lines[size_t(m_editing)];
        eItem->setText(m_line.ItemName);
        eSubItem->setText(m_line.SubItemName);
        eShortName->setText(m_line.ShortName);
        lblStockUnit->setText(m_line.StockUnit);
        eQty->setText(m_line.Quantity.toSqlText());
    }
    connect(btnItem, &QToolButton::clicked, this, [this] { RunGuarded([this] { ChooseItem(); }); });
    connect(eItem, &QLineEdit::returnPressed, this, [this] {
        if (m_line.ItemId == 0)
            RunGuarded([this] { ChooseItem(); });
        else
            focusNextChild();
    });
    connect(btnSaveClose, &QPushButton::clicked, this, [this] {
        if (Store())
            accept();
    });
    connect(btnSaveAdd, &QPushButton::clicked, this, [this] {
        if (Store()) {
            m_editing = -1;
            clear();
        }
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAssemblyItemEditor::ChooseItem()
{
    TItemRecord record;
    if (!SelectItem(QString(), PickerFilter::HasAssembly(), eItem->text(), true, record))
        return;
    m_line.ItemId = record.PKId;
    m_line.ItemName = record.ItemName;
    m_line.SubItemName = record.SubItemName;
    m_line.ShortName = record.ShortName;
    m_line.StockUnit = record.StockUnit;
    eItem->setText(record.ItemName);
    eSubItem->setText(record.SubItemName);
    eShortName->setText(record.ShortName);
    lblStockUnit->setText(record.StockUnit);
}

bool TfrmAssemblyItemEditor::Store()
{
    const std::optional<Money> quantity = Money::parse(eQty->text().trimmed());
    if (!quantity) {
        AppNotifier().Show(windowTitle(), QStringLiteral("'%1'은(는) 올바른 숫자가 아닙니다.").arg(eQty->text()),
                           Notifier::Icon::Error);
        return false;
    }
    if (m_line.ItemId <= 0) {
        AppNotifier().Show(windowTitle(), kNoItemChosen, Notifier::Icon::Warning);
        return false;
    }
    TAssemblyVoucherLine line = m_line;
    line.Quantity = *quantity;
    if (m_editing >= 0) {
        line.ItemNo = m_editing + 1;
        m_lines[size_t(m_editing)] = line;
    } else {
        line.ItemNo = int64_t(m_lines.size()) + 1;
        m_lines.push_back(line);
    }
    return true;
}

void TfrmAssemblyItemEditor::clear()
{
    m_line = TAssemblyVoucherLine();
    eItem->clear();
    eSubItem->clear();
    eShortName->clear();
    lblStockUnit->clear();
    eQty->setText(QStringLiteral("0"));
    eItem->setFocus();
}

TfrmAssemblyEditor::TfrmAssemblyEditor(const TAssemblyVoucher& voucher, QWidget* parent)
    : QDialog(parent), Voucher(voucher)
{
    setObjectName(QStringLiteral("TfrmAssemblyEditor"));
    setWindowTitle(kAssemblyCaption);
    resize(640, 420);
    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("일자"), this));
    eAsmDate = new QDateEdit(this);
    eAsmDate->setObjectName(QStringLiteral("eAsmDate"));
    eAsmDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    eAsmDate->setCalendarPopup(true);
    eAsmDate->setDate(Voucher.Date.isValid() ? Voucher.Date : QDate::currentDate());
    head->addWidget(eAsmDate);
    head->addWidget(new QLabel(QStringLiteral("적요"), this));
    eRemark = new QLineEdit(Voucher.Remark, this);
    eRemark->setObjectName(QStringLiteral("eRemark"));
    eRemark->setMaxLength(30);
    head->addWidget(eRemark, 1);
    lblAsmNo = new QLabel(Voucher.Id == 0 ? QStringLiteral("(새로등록)") : QStringLiteral("(전표번호: %1)").arg(Voucher.Id),
                          this);
    lblAsmNo->setObjectName(QStringLiteral("lblAsmNo"));
    head->addWidget(lblAsmNo);
    top->addLayout(head);

    auto* links = new QHBoxLayout;
    links->addStretch();
    lblAppendItem = linkLabel(QStringLiteral("추가"), QStringLiteral("입력"), "lblAppendItem", this);
    lblModifyItem = linkLabel(QStringLiteral("수정"), QStringLiteral("수정"), "lblModifyItem", this);
    lblDeleteItem = linkLabel(QStringLiteral("삭제"), QStringLiteral("삭제"), "lblDeleteItem", this);
    for (QLabel* l : {lblAppendItem, lblModifyItem, lblDeleteItem})
        links->addWidget(l);
    top->addLayout(links);

    ItemView = new QTreeWidget(this);
    ItemView->setObjectName(QStringLiteral("ItemView"));
    ItemView->setRootIsDecorated(false);
    ItemView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ItemView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ItemView->setHeaderLabels({QString(), QStringLiteral("No"), QStringLiteral("품목명"), QStringLiteral("규격"),
                               QStringLiteral("상세규격"), QStringLiteral("단위"), QStringLiteral("수량")});
    ItemView->setColumnHidden(0, true);
    const int widths[] = {0, 40, 120, 120, 120, 54, 80};
    for (int c = 1; c < 7; ++c)
        ItemView->setColumnWidth(c, widths[c]);
    top->addWidget(ItemView, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = new QPushButton(QStringLiteral("저장"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnSave, btnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);

    connect(lblAppendItem, &QLabel::linkActivated, this, [this] { RunGuarded([this] { AddAssemblyLine(); }); });
    connect(lblModifyItem, &QLabel::linkActivated, this, [this] { RunGuarded([this] { EditAssemblyLine(); }); });
    connect(lblDeleteItem, &QLabel::linkActivated, this, [this] { RunGuarded([this] { DeleteAssemblyLine(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { RunGuarded([this] { Save(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ItemView, &QTreeWidget::itemDoubleClicked, this, [this] { RunGuarded([this] { EditAssemblyLine(); }); });
    ShowLines(0);
}

void TfrmAssemblyEditor::ShowLines(int current)
{
    ItemView->clear();
    for (const TAssemblyVoucherLine& l : Voucher.Lines) {
        auto* row = new QTreeWidgetItem(ItemView, {QString::number(l.ItemId), QString::number(l.ItemNo), l.ItemName,
                                                   l.SubItemName, l.ShortName, l.StockUnit, l.Quantity.toSqlText()});
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(5, Qt::AlignCenter);
    }
    if (current >= 0 && current < ItemView->topLevelItemCount())
        ItemView->setCurrentItem(ItemView->topLevelItem(current));
}

void TfrmAssemblyEditor::AddAssemblyLine()
{
    TfrmAssemblyItemEditor dialog(Voucher.Lines, -1, this);
    dialog.exec();
    ShowLines(int(Voucher.Lines.size()) - 1);
}

void TfrmAssemblyEditor::EditAssemblyLine()
{
    const int index = ItemView->currentItem() ? ItemView->indexOfTopLevelItem(ItemView->currentItem()) : -1;
    if (index < 0)
        return;
    TfrmAssemblyItemEditor dialog(Voucher.Lines, index, this);
    dialog.exec();
    ShowLines(index);
}

void TfrmAssemblyEditor::DeleteAssemblyLine()
{
    const int index = ItemView->currentItem() ? ItemView->indexOfTopLevelItem(ItemView->currentItem()) : -1;
    if (index < 0 || !AppNotifier().Ask(QStringLiteral("삭제 확인"), QStringLiteral("정말 삭제하시겠습니까?"), false))
        return;
    // The other lines keep their numbers.
    Voucher.Lines.erase(Voucher.Lines.begin() + index);
    ShowLines(std::min(index, int(Voucher.Lines.size()) - 1));
}

void TfrmAssemblyEditor::Save()
{
    TAssemblyVoucher work = Voucher;
    work.Date = eAsmDate->date();
    work.Remark = eRemark->text();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        AssemblyVoucherRules::Save(work);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    Voucher = work;
    accept();
}

void TfrmAssemblyEditor::keyPressEvent(QKeyEvent* event)
{
    if (ItemView->hasFocus()) {
        switch (event->key()) {
        case Qt::Key_Insert: RunGuarded([this] { AddAssemblyLine(); }); return;
        case Qt::Key_Return:
        case Qt::Key_Enter: RunGuarded([this] { EditAssemblyLine(); }); return;
        case Qt::Key_Delete: RunGuarded([this] { DeleteAssemblyLine(); }); return;
        default: break;
        }
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (eRemark->hasFocus() || eAsmDate->hasFocus())) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void NewAssembly(const QDate& date)
{
    if (NoPermission(70))
        return;
    TAssemblyVoucher voucher;
    voucher.Date = date.isValid() ? date : QDate::currentDate();
    TfrmAssemblyEditor editor(voucher, QApplication::activeWindow());
    editor.exec();
}

void EditAssembly(int64_t transactId)
{
    if (NoPermission(70))
        return;
    TAssemblyVoucher voucher;
    if (!RunGuarded([&] { voucher = AssemblyVoucherRules::Load(transactId); }))
        return;
    TfrmAssemblyEditor editor(voucher, QApplication::activeWindow());
    editor.exec();
}
