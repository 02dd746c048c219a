/*
 * Shows the VAT types as a fixed table in a modal dialog and returns the chosen one as a code,
 * which is the table row plus one. ChooseTaxType sets the prompt and the search text, preselects
 * the caller's code, runs a search if there is a text, and writes the code back after acceptance.
 * The current row of the table is the whole state: Search and SetCurrentCode move it and
 * CurrentCode reads it. Buttons, double click and the key filter end in accept or reject.
 */
#include "trade/TaxTypePicker.h"

#include "trade/rules/TaxTypes.h"

#include "data/Notifier.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmSelectTaxType::TfrmSelectTaxType(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectTaxType"));
    setWindowTitle(QStringLiteral("세액처리방법 선택"));
    auto* top = new QVBoxLayout(this);
    lblTitle = new QLabel(QStringLiteral("부가세계산방법을 선택하세요."), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    top->addWidget(lblTitle);

    DataView = new QTableWidget(kTaxTypeCount, 3, this);
    DataView->setObjectName(QStringLiteral("DataView"));
    DataView->horizontalHeader()->hide();
    DataView->verticalHeader()->hide();
    DataView->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataView->setSelectionMode(QAbstractItemView::SingleSelection);
    DataView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DataView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DataView->setShowGrid(false);
    // These widths are repeated as a sum where the view gets its fixed size, so both places have
    // to change together.
    const int widths[] = {74, 116, 74};
    for (int c = 0; c < 3; ++c)
        DataView->setColumnWidth(c, widths[c]);
    for (int r = 0; r < kTaxTypeCount; ++r) {
        DataView->setRowHeight(r, 16);
        // The loop below reads cells 0 to 2 without a test, so TaxTypeRow has to give at least
        // three strings for each row.
        const QStringList cells = TaxTypeRow(r);
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignVCenter | (c == 2 ? Qt::AlignRight : Qt::AlignLeft));
            // The table takes ownership of the item.
            DataView->setItem(r, c, item);
        }
    }
    // Both scroll bars are off, so the view must be large enough for its whole content: 74 + 116 +
    // 74 = 264 pixels wide and 16 for each row, 80 for five types, plus the frame on both sides.
    DataView->setFixedSize(74 + 116 + 74 + 2 * DataView->frameWidth(), 16 * kTaxTypeCount + 2 * DataView->frameWidth());
    top->addWidget(DataView);

    auto* find = new QHBoxLayout;
    lblFind = new QLabel(QStringLiteral("검색:"), this);
    eFind = new QLineEdit(this);
    eFind->setObjectName(QStringLiteral("eFind"));
    btnFindPrior = new QToolButton(this);
    btnFindPrior->setObjectName(QStringLiteral("btnFindPrior"));
    btnFindPrior->setArrowType(Qt::UpArrow);
    btnFindNext = new QToolButton(this);
    btnFindNext->setObjectName(QStringLiteral("btnFindNext"));
    btnFindNext->setArrowType(Qt::DownArrow);
    find->addWidget(lblFind);
    find->addWidget(eFind, 1);
    find->addWidget(btnFindPrior);
    find->addWidget(btnFindNext);
    // The search line is shown but not offered; F3 still searches with the caller's text.
    for (QWidget* w : std::initializer_list<QWidget*>{lblFind, eFind, btnFindPrior, btnFindNext})
        w->setEnabled(false);
    top->addLayout(find);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSelect = new QPushButton(QStringLiteral("선택"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnCancel);
    top->addLayout(buttons);

    actFindNext = new QAction(this);
    actFindNext->setObjectName(QStringLiteral("actFindNext"));
    actFindNext->setShortcut(Qt::Key_F3);
    // A shortcut works only when its action belongs to a widget; without this F3 would do nothing.
    addAction(actFindNext);
    actFindPrior = new QAction(this);
    actFindPrior->setObjectName(QStringLiteral("actFindPrior"));
    addAction(actFindPrior);
    connect(actFindNext, &QAction::triggered, this, [this] { Search(true); });
    connect(actFindPrior, &QAction::triggered, this, [this] { Search(false); });
    connect(btnFindNext, &QToolButton::clicked, actFindNext, &QAction::trigger);
    connect(btnFindPrior, &QToolButton::clicked, actFindPrior, &QAction::trigger);
    connect(btnSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(DataView, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    DataView->installEventFilter(this);
    eFind->installEventFilter(this);
    SetCurrentCode(1);
    // Comes last, since the size hint is complete only when the layout holds its widgets.
    setFixedSize(sizeHint());
}

int TfrmSelectTaxType::CurrentCode() const
{
    // currentRow is -1 without a current cell; it is raised to 0, so the result is then code 1.
    return std::max(DataView->currentRow(), 0) + 1;
}

void TfrmSelectTaxType::SetCurrentCode(int code)
{
    // A code out of range goes to the nearest row: 0 selects row 0, and 9 with five types selects
    // row 4.
    DataView->setCurrentCell(std::clamp(code, 1, kTaxTypeCount) - 1, 0);
}

bool TfrmSelectTaxType::Search(bool forward)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int row = FindTaxTypeRow(eFind->text(), CurrentCode() - 1, forward);
    // Each override cursor needs its own restore, and it is done before the message, which would
    // otherwise appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (row < 0) {
        AppNotifier().Show(QString(), kNoMatchMessage, Notifier::Icon::Information);
        return false;
    }
    DataView->setCurrentCell(row, 0);
    // With the focus in the table, the next Enter accepts the row that was found.
    DataView->setFocus();
    return true;
}

bool TfrmSelectTaxType::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == DataView && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            accept();
            return true;
        }
        if (watched == eFind && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            Search(true);
            return true;
        }
        // The filter is installed on the table and on the search box, so this covers Escape in
        // either of them.
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool ChooseTaxType(const QString& prompt, const QString& searchText, int& code, QWidget* parent)
{
    TfrmSelectTaxType dialog(parent);
    if (!prompt.isEmpty())
        dialog.lblTitle->setText(prompt);
    dialog.eFind->setText(searchText);
    // A code of 0 or less means no choice yet and keeps the first row, which the constructor
    // selected.
    if (code > 0)
        dialog.SetCurrentCode(code);
    // Runs after the preselection because the search starts from the current row. If nothing
    // matches, the message appears before the dialog opens and the preselected row stays.
    if (!searchText.isEmpty())
        dialog.Search(true);
    dialog.DataView->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    code = dialog.CurrentCode();
    return true;
}
