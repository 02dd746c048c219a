/*
 * Shows the rows that a spec's search returns and answers with the index of the chosen one, not
 * with the row itself. RunRowPicker decides whether a dialog is needed at all; if so,
 * TfrmSelectRows runs a first search while it is built and again on request. Each search replaces
 * the grid, so the index refers to the latest search only, and the caller has to keep its own rows
 * in the order of that search.
 */
#include "money/RowPicker.h"

#include "data/Notifier.h"
#include "masters/Pickers.h"
#include "shell/common/MessageNotifier.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

// The dialog keeps a reference to the spec, not a copy, so the spec must outlive it; RunRowPicker
// meets this because exec() ends before it returns.
TfrmSelectRows::TfrmSelectRows(const TRowPickerSpec& spec, const QString& prompt, const QString& findText,
                               QWidget* parent)
    : QDialog(parent), m_spec(spec)
{
    setObjectName(spec.ObjectName);
    setWindowTitle(spec.Caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(300, 360);
    auto* title = new QLabel(prompt.isEmpty() ? spec.DefaultPrompt : prompt, this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setGeometry(8, 8, 284, 16);
    auto* find = new QLabel(QStringLiteral("검색:"), this);
    find->setGeometry(8, 32, 36, 20);
    eFind = new QLineEdit(findText, this);
    eFind->setObjectName(QStringLiteral("eFind"));
    eFind->setGeometry(44, 32, 160, 20);
    auto* btnFind = new QToolButton(this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setText(QStringLiteral("찾기"));
    btnFind->setShortcut(Qt::Key_F3);
    btnFind->setGeometry(206, 32, 36, 20);
    auto* all = new QPushButton(QStringLiteral("전체보기"), this);
    all->setObjectName(QStringLiteral("Label35"));
    all->setFlat(true);
    all->setGeometry(244, 32, 52, 20);
    DataView = new QTableWidget(this);
    DataView->setObjectName(QStringLiteral("DataView"));
    DataView->setGeometry(8, 58, 284, 260);
    DataView->setColumnCount(int(spec.Columns.size()));
    for (int i = 0; i < int(spec.Columns.size()); ++i) {
        DataView->setHorizontalHeaderItem(i, new QTableWidgetItem(spec.Columns[size_t(i)].Caption));
        // A width of 0 leaves the column at the grid's default.
        if (spec.Columns[size_t(i)].Width > 0)
            DataView->setColumnWidth(i, spec.Columns[size_t(i)].Width);
    }
    DataView->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataView->setSelectionMode(QAbstractItemView::SingleSelection);
    DataView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataView->verticalHeader()->hide();
    btnSelect = new QPushButton(QStringLiteral("선택"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setGeometry(136, 326, 76, 26);
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(216, 326, 76, 26);
    auto* related = new QLabel(QStringLiteral("관련항목"), this);
    related->setObjectName(QStringLiteral("lblRelated"));
    related->setEnabled(false);
    related->setGeometry(8, 330, 60, 16);
    connect(btnFind, &QToolButton::clicked, this, [this] { RunGuarded([this] { Search(); }); });
    connect(eFind, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { Search(); }); });
    // Clearing the box starts no search by itself, since only returnPressed is connected, so the
    // search for the empty text is called here.
    connect(all, &QPushButton::clicked, this, [this] {
        eFind->clear();
        RunGuarded([this] { Search(); });
    });
    connect(btnSelect, &QPushButton::clicked, this, [this] { Choose(); });
    connect(DataView, &QTableWidget::cellDoubleClicked, this, [this] { Choose(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // This first search runs outside RunGuarded: a failing query leaves the constructor as an
    // exception and reaches the caller of RunRowPicker.
    Search();
    // Search moves the focus to the grid when it finds rows; this puts it back so that the user
    // can type at once.
    eFind->setFocus();
}

// The spec's search runs before the grid is touched, so if it raises, the grid and m_rows keep the
// previous result. A row with fewer texts than columns is filled up with blanks: value(c) gives an
// empty string past the end, so two texts in a grid of three columns leave the third cell empty.
void TfrmSelectRows::Search()
{
    const std::vector<QStringList> rows = m_spec.Search(eFind->text());
    m_rows = int(rows.size());
    DataView->setRowCount(m_rows);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < DataView->columnCount(); ++c)
            DataView->setItem(r, c, new QTableWidgetItem(rows[size_t(r)].value(c)));
    btnSelect->setEnabled(m_rows > 0);
    // Selecting the first row and focusing the grid lets Enter choose it straight away.
    if (m_rows > 0) {
        DataView->selectRow(0);
        DataView->setFocus();
    }
}

void TfrmSelectRows::Choose()
{
    // currentRow() is -1 when no cell is current, which is refused just like an empty grid.
    const int row = DataView->currentRow();
    if (m_rows == 0 || row < 0) {
        AppNotifier().Show(QString(), kPickerNothingChosen, Notifier::Icon::Information);
        return;
    }
    m_chosen = row;
    accept();
}

void TfrmSelectRows::keyPressEvent(QKeyEvent* event)
{
    // Enter counts as choosing only while the grid has the focus. The other keys keep QDialog's
    // handling, such as Esc to cancel.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && DataView->hasFocus()) {
        Choose();
        return;
    }
    QDialog::keyPressEvent(event);
}

namespace {
RowPickerStandIn& rowStandIn()
{
    static RowPickerStandIn f;
    return f;
}
} // namespace

void SetRowPickerStandIn(RowPickerStandIn standIn)
{
    rowStandIn() = std::move(standIn);
}

int RunRowPicker(const TRowPickerSpec& spec, const QString& prompt, const QString& findText, bool alwaysShow)
{
    // Index 0 is the single row found. With none or several the code goes on and the search runs
    // again, so a spec's Search must be repeatable and must refill the caller's rows each time.
    if (!alwaysShow && spec.Search(findText).size() == 1)
        return 0;
    if (rowStandIn())
        return rowStandIn()(spec, prompt, findText, spec.Search(findText));
    // An open modal dialog is preferred as parent, so the picker is stacked above it and not just
    // above the window beneath.
    QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    TfrmSelectRows dialog(spec, prompt, findText, parent);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return dialog.Chosen();
}
