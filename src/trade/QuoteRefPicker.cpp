/*
 * Lets the user pick a stock phrase of one code and maintain the phrases. ChooseQuoteRef answers
 * straight from a single match or runs TfrmSelectQuoteRef, whose grid shows m_refs row for row.
 * The refresh method fills both together, and the current row then tells which phrase is chosen,
 * edited or deleted. Adding and changing share TfrmQuoteRefEditor, which receives the storing step
 * as a callback and closes only when that succeeds.
 */
#include "trade/QuoteRefPicker.h"

#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"

#include "data/Notifier.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Qt reports the main key as Key_Return and the keypad's as Key_Enter.
bool isEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// The "#" target exists only to make the label emit linkActivated. The text is inserted as markup,
// so it must not hold characters that HTML treats specially.
QLabel* linkLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

// The first refresh comes last, because it reads eFind and sets the grid, btnSelect, actEdit and
// actDelete. It is not guarded here, so a failing query reaches whoever creates the dialog.
TfrmSelectQuoteRef::TfrmSelectQuoteRef(const QString& title, const QString& code, const QString& searchText,
                                       QWidget* parent)
    : QDialog(parent), m_title(title), m_code(code)
{
    setObjectName(QStringLiteral("frmSelectQuoteRef"));
    setWindowTitle(QStringLiteral("항목 찾기"));
    auto* top = new QVBoxLayout(this);
    lblTitle = new QLabel(QStringLiteral("항목을 선택하세요."), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    top->addWidget(lblTitle);

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(QStringLiteral("검색:"), this));
    eFind = new QLineEdit(searchText, this);
    eFind->setObjectName(QStringLiteral("eFind"));
    findRow->addWidget(eFind, 1);
    btnFind = new QPushButton(QStringLiteral("찾기"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    // Without this, Enter in the dialog could press a button on its own, besides the handling in
    // eventFilter.
    btnFind->setAutoDefault(false);
    findRow->addWidget(btnFind);
    top->addLayout(findRow);

    DataView = new QTableWidget(0, 1, this);
    DataView->setObjectName(QStringLiteral("DataView"));
    DataView->setHorizontalHeaderLabels({QStringLiteral("항목")});
    DataView->setColumnWidth(0, 250);
    DataView->horizontalHeader()->setStretchLastSection(true);
    DataView->verticalHeader()->hide();
    DataView->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataView->setSelectionMode(QAbstractItemView::SingleSelection);
    DataView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataView->setMinimumSize(280, 200);
    top->addWidget(DataView, 1);

    auto* bottom = new QHBoxLayout;
    Label35 = linkLabel(this, "Label35", QStringLiteral("전체보기"));
    lblRelated = linkLabel(this, "lblRelated", QStringLiteral("관련항목"));
    bottom->addWidget(Label35);
    bottom->addWidget(lblRelated);
    bottom->addStretch();
    btnSelect = new QPushButton(QStringLiteral("선택"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnSelect, btnCancel}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    top->addLayout(bottom);

    actFind = new QAction(QStringLiteral("찾기"), this);
    actFind->setObjectName(QStringLiteral("actFind"));
    actFind->setShortcut(Qt::Key_F3);
    // The action is in no menu, so it has to belong to the dialog for F3 to work.
    addAction(actFind);
    mnuRelated = new QMenu(this);
    mnuRelated->setObjectName(QStringLiteral("mnuRelated"));
    actNew = mnuRelated->addAction(QStringLiteral("항목 등록"));
    actNew->setObjectName(QStringLiteral("actNew"));
    actEdit = mnuRelated->addAction(QStringLiteral("항목 수정"));
    actEdit->setObjectName(QStringLiteral("actEdit"));
    actDelete = mnuRelated->addAction(QStringLiteral("항목 삭제"));
    actDelete->setObjectName(QStringLiteral("actDelete"));

    connect(actFind, &QAction::triggered, this, [this] { RunGuarded([this] { Search(); }); });
    // The button triggers the action, so a click and F3 take the same guarded path.
    connect(btnFind, &QPushButton::clicked, actFind, &QAction::trigger);
    connect(btnSelect, &QPushButton::clicked, this, [this] { Select(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(DataView, &QTableWidget::cellDoubleClicked, this, [this] { Select(); });
    // Clearing the field starts no search by itself, so the search for the empty text is called
    // explicitly.
    connect(Label35, &QLabel::linkActivated, this, [this] {
        eFind->clear();
        RunGuarded([this] { Search(); });
    });
    connect(lblRelated, &QLabel::linkActivated, this, [this] { PopupMenuUnder(lblRelated, mnuRelated); });
    // The list is read again even when the editor was cancelled. Calling refresh instead of Search
    // leaves the focus alone.
    connect(actNew, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            NewQuoteRef(m_title, m_code, this);
            refresh();
        });
    });
    connect(actEdit, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            // An id of 0 means no current row, so there is nothing to edit.
            if (CurrentId() == 0)
                return;
            EditQuoteRef(m_title, {CurrentId(), CurrentText()}, this);
            refresh();
        });
    });
    connect(actDelete, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            if (CurrentId() == 0)
                return;
            DeleteQuoteRef(CurrentId(), this);
            refresh();
        });
    });
    eFind->installEventFilter(this);
    DataView->installEventFilter(this);
    refresh();
    eFind->setFocus();
}

// Reads the phrases first, so a failing query leaves m_refs and the grid as they were. Afterwards
// the first row is current, whichever one was before.
void TfrmSelectQuoteRef::refresh()
{
    m_refs = FindQuoteRefs(m_code, eFind->text());
    // Going through zero rows drops the old items and the current cell; an empty result then
    // leaves currentRow at -1, which CurrentId turns into 0.
    DataView->setRowCount(0);
    DataView->setRowCount(int(m_refs.size()));
    for (size_t i = 0; i < m_refs.size(); ++i)
        DataView->setItem(int(i), 0, new QTableWidgetItem(m_refs[i].RefText));
    if (!m_refs.empty())
        DataView->setCurrentCell(0, 0);
    updateButtons();
}

// Adding stays possible on an empty list; only the commands that need a phrase are switched off.
void TfrmSelectQuoteRef::updateButtons()
{
    const bool any = !m_refs.empty();
    btnSelect->setEnabled(any);
    actEdit->setEnabled(any);
    actDelete->setEnabled(any);
}

// With hits the focus moves to the grid, so a second Enter chooses the first phrase; without hits
// it stays put and the text can be corrected.
void TfrmSelectQuoteRef::Search()
{
    refresh();
    if (!m_refs.empty())
        DataView->setFocus();
}

// Double click and Enter come here even while btnSelect is disabled, so the choice is checked
// again.
void TfrmSelectQuoteRef::Select()
{
    if (CurrentId() == 0) {
        AppNotifier().Show(QString(), kNoQuoteRefChosenMessage, Notifier::Icon::None);
        return;
    }
    accept();
}

// Rows and m_refs share one index, which holds as long as the grid is not sorted on its own. With
// three phrases, row 2 gives m_refs[2], while -1 gives an empty string. The sign is tested before
// the cast, which would turn -1 into a huge number.
QString TfrmSelectQuoteRef::CurrentText() const
{
    const int row = DataView->currentRow();
    return row >= 0 && size_t(row) < m_refs.size() ? m_refs[size_t(row)].RefText : QString();
}

int64_t TfrmSelectQuoteRef::CurrentId() const
{
    const int row = DataView->currentRow();
    return row >= 0 && size_t(row) < m_refs.size() ? m_refs[size_t(row)].RefId : 0;
}

// Enter searches from the text field and chooses from the grid, and is consumed in both cases so
// the dialog does not act on it too. Alt+Enter on the grid is passed on.
bool TfrmSelectQuoteRef::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (watched == eFind && isEnter(k)) {
            RunGuarded([this] { Search(); });
            return true;
        }
        if (watched == DataView && isEnter(k) && !(k->modifiers() & Qt::AltModifier)) {
            Select();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TfrmQuoteRefEditor::TfrmQuoteRefEditor(const QString& caption, const QString& text,
                                       std::function<void(const QString&)> store, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQuoteRefEditor"));
    setWindowTitle(caption);
    auto* top = new QVBoxLayout(this);
    lblHeader = new QLabel(caption + QStringLiteral(" 편집"), this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont bold = lblHeader->font();
    bold.setBold(true);
    lblHeader->setFont(bold);
    top->addWidget(lblHeader);
    eRefText = new QLineEdit(text, this);
    eRefText->setObjectName(QStringLiteral("eRefText"));
    eRefText->setMinimumWidth(300);
    top->addWidget(eRefText);
    AddOkCancelButtons(this, top, btnOk, btnCancel);
    // The callback is moved into the connection and lives as long as the editor. Anything it
    // captures by reference must outlive the dialog.
    connect(btnOk, &QPushButton::clicked, this, [this, store = std::move(store)] {
        if (RunGuarded([&] { store(eRefText->text()); }))
            accept();
    });
}

// The phrase is written only when true comes back, so a cancelled picker leaves the caller's text
// alone.
bool ChooseQuoteRef(const QString& caption, const QString& code, const QString& searchText, bool alwaysShow,
                    QString& phrase, QWidget* parent)
{
    const QString title = caption + QStringLiteral(" 선택");
    // Only exactly one match skips the dialog; with none or with two the user gets the picker,
    // already filtered by the same text.
    if (!alwaysShow) {
        const std::vector<TQuoteRef> refs = FindQuoteRefs(code, searchText);
        if (refs.size() == 1) {
            phrase = refs.front().RefText;
            return true;
        }
    }
    TfrmSelectQuoteRef dialog(title, code, searchText, parent);
    if (!caption.isEmpty())
        dialog.lblTitle->setText(caption);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    phrase = dialog.CurrentText();
    return true;
}

bool NewQuoteRef(const QString& caption, const QString& code, QWidget* parent)
{
    // Capturing the code by reference works because exec returns before this function does.
    TfrmQuoteRefEditor editor(caption, QString(), [&](const QString& text) { InsertQuoteRef(code, text); }, parent);
    return editor.exec() == QDialog::Accepted;
}

bool EditQuoteRef(const QString& caption, const TQuoteRef& phrase, QWidget* parent)
{
    // The update receives the phrase as it was when the editor opened, id and old text, along with
    // the new text.
    TfrmQuoteRefEditor editor(caption, phrase.RefText, [&](const QString& text) { UpdateQuoteRef(phrase, text); },
                              parent);
    return editor.exec() == QDialog::Accepted;
}

// False means the user declined. A failing delete raises through here, so true is returned only
// after the call has completed.
bool DeleteQuoteRef(int64_t refId, QWidget* parent)
{
    if (!ConfirmDelete(parent))
        return false;
    DeleteQuoteRefRow(refId);
    return true;
}
