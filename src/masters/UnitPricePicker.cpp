/*
 * Lets the user pick a unit price for a partner and an item, or name a price type of their own.
 * SelectUnitPrice loads the rows, runs the list dialog and turns the cursor row into a type and a
 * price; for the user's own type it runs a second, small dialog for the name. The list dialog
 * keeps its rows both as data and as table items in the same order, so a row number is valid in
 * either.
 */
#include "masters/UnitPricePicker.h"

#include "data/Common.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TfrmSelectUnitPrice::TfrmSelectUnitPrice(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectUnitPrice"));
    setWindowTitle(kSelectUnitPriceCaption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(320, 300);

    auto* layout = new QVBoxLayout(this);
    lblPrompt = new QLabel(kSelectUnitPricePrompt, this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    layout->addWidget(lblPrompt);

    PriceTable = new QStandardItemModel(0, 2, this);
    PriceTable->setObjectName(QStringLiteral("PriceTable"));
    PriceTable->setHorizontalHeaderLabels({QStringLiteral("단가종류"), QStringLiteral("금액")});
    PriceTable->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PriceView = new QTableView(this);
    PriceView->setObjectName(QStringLiteral("PriceView"));
    PriceView->setModel(PriceTable);
    PriceView->setSelectionBehavior(QAbstractItemView::SelectRows);
    PriceView->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list is for choosing only; without this a double click could open a cell editor besides
    // accepting the dialog.
    PriceView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PriceView->verticalHeader()->hide();
    PriceView->horizontalHeader()->setStretchLastSection(true);
    PriceView->setColumnWidth(0, 160);
    // Enter has to be caught at the view, which has the focus while the user moves through the
    // list.
    PriceView->installEventFilter(this);
    layout->addWidget(PriceView, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("선택"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(PriceView, &QTableView::doubleClicked, this, &QDialog::accept);
}

// Replaces both copies of the rows together. CurrentRow and SelectUnitPrice use the table's row
// number as an index into m_rows, so the table must not be sorted or filled separately.
void TfrmSelectUnitPrice::SetRows(std::vector<TUnitPriceRow> rows)
{
    m_rows = std::move(rows);
    // Dropping the rows this way keeps the header labels, which clear() would remove as well.
    PriceTable->setRowCount(0);
    for (const TUnitPriceRow& row : m_rows) {
        auto* description = new QStandardItem(row.Description);
        auto* price = new QStandardItem(FormatAmount(row.Price));
        price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        PriceTable->appendRow({description, price});
    }
    // With a first row current, Enter works at once. An empty list has no current row, and
    // CurrentRow then gives -1.
    if (!m_rows.empty())
        PriceView->setCurrentIndex(PriceTable->index(0, 0));
    PriceView->setFocus();
}

int TfrmSelectUnitPrice::CurrentRow() const
{
    const QModelIndex current = PriceView->currentIndex();
    return current.isValid() && current.row() < int(m_rows.size()) ? current.row() : -1;
}

bool TfrmSelectUnitPrice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PriceView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            // The key ends here, so neither the view nor the dialog's default button acts on it a
            // second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TfrmNewPriceType::TfrmNewPriceType(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewPriceType"));
    setWindowTitle(kNewPriceTypeCaption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(kNewPriceTypePrompt, this);
    prompt->setObjectName(QStringLiteral("lblPrompt"));
    layout->addWidget(prompt);
    ePriceType = new QLineEdit(this);
    ePriceType->setObjectName(QStringLiteral("ePriceType"));
    layout->addWidget(ePriceType);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("확인"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Cancel would otherwise take over the default role whenever it gets the focus.
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // Enter in the edit presses the default button; Esc rejects.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void AskNewPriceType(QString& name)
{
    TfrmNewPriceType dialog(QApplication::activeWindow());
    dialog.ePriceType->setFocus();
    // Cancel and an empty name both come back as an empty string; the caller treats them alike.
    name = dialog.exec() == QDialog::Accepted ? dialog.ePriceType->text() : QString();
}

// The output arguments are written only after the last question has been answered, so each return
// of false leaves them untouched.
bool SelectUnitPrice(int64_t busiPartId, int64_t itemId, QString& priceType, Money& price)
{
    TfrmSelectUnitPrice dialog(QApplication::activeWindow());
    dialog.SetRows(UnitPriceRows(busiPartId, itemId));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const int row = dialog.CurrentRow();
    // OK can be pressed on an empty list; that counts as no choice.
    if (row < 0)
        return false;
    // The reference points into the dialog's own rows and is good only while the dialog exists,
    // which is until this function returns.
    const TUnitPriceRow& chosen = dialog.Rows()[size_t(row)];
    // The user's own type is always the last row (a stored type may carry the same name).
    if (row == int(dialog.Rows().size()) - 1 && chosen.PriceType == kPriceTypeUserDefined) {
        // Both the position and the type must fit. Of five rows, row 4 with this type asks for a
        // name, while row 2 with the same type text is an ordinary stored price and is taken as it
        // stands.
        QString name;
        AskNewPriceType(name);
        if (name.isEmpty())
            return false;
        priceType = name;
        price = Money();
        return true;
    }
    priceType = chosen.PriceType;
    price = chosen.Price;
    return true;
}
