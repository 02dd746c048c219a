/*
 * Shows and saves one item in a dialog over a TMasterTable, and gives the rest of the program
 * functions that open that dialog or delete an item. Start sets the mode, collects the lists used
 * for suggestions and duplicate questions, then fills the boxes from the current row or prepares a
 * new entry. Typing marks the record modified. SaveRecord reads the boxes, asks its questions, and
 * writes against m_shown, the state last loaded or saved. The save-and-add buttons and the moves
 * run Start again in the same window, so leftover state has to be reset there. The openers taking
 * an id work on a table of their own.
 */
#include "masters/ItemEditor.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "masters/EmployeeEditor.h"
#include "masters/ItemAssemblyRules.h"
#include "masters/SaveQuestion.h"
#include "shell/common/CodeSuggest.h"
#include "shell/common/DropList.h"
#include "shell/common/Help.h"
#include "shell/common/KeyTable.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// Returns a table held only by the caller. It can be null when opened for an id, which the openers
// taking an id test before going on.
std::unique_ptr<TMasterTable> ownItemTable(int64_t id)
{
    return OpenMasterTableAt(ItemTableSpec(), id);
}

} // namespace

// Leaves the boxes unfilled: Start has to run before the dialog is shown. The table is kept by
// reference and must outlive the dialog.
TfrmItemEditor::TfrmItemEditor(TMasterTable& table, QWidget* parent) : QDialog(parent), m_table(table)
{
    buildWindow();
}

TfrmItemEditor::~TfrmItemEditor() = default;

void TfrmItemEditor::buildWindow()
{
    setObjectName(QStringLiteral("TfrmItemEditor"));
    setWindowTitle(kItemEditorTitle);
    SetHelpContext(this, 5003);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(8, 4, 8, 8);

    // Comes before the pages: PageControl1 and the header label are used from here on but not
    // created in this class's own code.
    buildChrome(this, top, [this](int where) { MoveTo(where); });

    auto* general = new QWidget;
    auto* g = new QFormLayout(general);
    eBarcode = EditorField(general, "eBarcode");
    KeepImeOff(eBarcode);
    g->addRow(QStringLiteral("바코드"), eBarcode);
    eAlias = EditorField(general, "eAlias", 20);
    KeepImeOff(eAlias);
    g->addRow(QStringLiteral("코드"), eAlias);
    ListBox2 = AddCodeList(eAlias, this, g, "ListBox2");
    eItemName = EditorField(general, "eItemName", 30);
    g->addRow(QStringLiteral("품목명"), eItemName);
    eSubItemName = EditorField(general, "eSubItemName", 30);
    g->addRow(QStringLiteral("규격"), eSubItemName);
    eShortName = EditorField(general, "eShortName", 30);
    g->addRow(QStringLiteral("상세규격"), eShortName);
    eStockUnit = EditorField(general, "eStockUnit", 6);
    // A unit is as often Korean (개, 자루) as Latin (EA, BOX): the input method stays on, asked to
    // start in Latin where it honours the hint.
    eStockUnit->setInputMethodHints(eStockUnit->inputMethodHints() | Qt::ImhPreferLatin);
    g->addRow(QStringLiteral("재고단위"), eStockUnit);
    PageControl1->addTab(general, QStringLiteral("일반"));

    auto* prices = new QWidget;
    auto* p = new QFormLayout(prices);
    ePurchasePrice = EditorField(prices, "ePurchasePrice");
    p->addRow(QStringLiteral("입고가"), ePurchasePrice);
    eWholesalePrice = EditorField(prices, "eWholesalePrice");
    p->addRow(QStringLiteral("도매가"), eWholesalePrice);
    eRetailPrice = EditorField(prices, "eRetailPrice");
    p->addRow(QStringLiteral("소매가"), eRetailPrice);
    PageControl1->addTab(prices, QStringLiteral("단가"));

    auto* other = new QWidget;
    auto* o = new QFormLayout(other);
    eOptimalStock = EditorField(other, "eOptimalStock");
    o->addRow(QStringLiteral("적정재고"), eOptimalStock);
    PageControl1->addTab(other, QStringLiteral("기타"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSaveAndNew = new QPushButton(QStringLiteral("규격추가"), this);
    btnSaveAndNew->setObjectName(QStringLiteral("btnSaveAndNew"));
    btnSaveAndNew2 = new QPushButton(QStringLiteral("품목추가"), this);
    btnSaveAndNew2->setObjectName(QStringLiteral("btnSaveAndNew2"));
    btnSaveAndClose = new QPushButton(QStringLiteral("저장후닫기"), this);
    btnSaveAndClose->setObjectName(QStringLiteral("btnSaveAndClose"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Qt makes buttons in a dialog auto-default, so Enter in a text box would press one of them.
    // Here Enter has to stay free for the key table, which moves from field to field.
    for (QPushButton* b : {btnSaveAndNew, btnSaveAndNew2, btnSaveAndClose, btnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);
    resize(400 + CodeListRoom(ListBox2), 330);

    connect(btnSaveAndNew, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSaveAndNewClick(); }); });
    connect(btnSaveAndNew2, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSaveAndNew2Click(); }); });
    connect(btnSaveAndClose, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSaveAndCloseClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // The suggestion list belongs to the code box on the first page, so it is hidden on the
    // others. Going to page 0 leaves it alone, which lets prepareNew show it and then select that
    // page.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index != 0)
            ListBox2->hide();
    });
    // textEdited comes from typing only, not from setText, so loading a row opens no suggestions.
    connect(eAlias, &QLineEdit::textEdited, this, [this] { refreshSuggestions(); });
    for (QLineEdit* e : {eBarcode, eAlias, eItemName, eSubItemName, eShortName, eStockUnit, ePurchasePrice,
                         eWholesalePrice, eRetailPrice, eOptimalStock}) {
        // textChanged also comes from setText, so m_loading has to be set while boxes are filled;
        // otherwise a row just loaded would count as modified. A price reset to 0 on leaving its
        // box does count as a change.
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!m_loading)
                setModified(true);
        });
    }
    for (QLineEdit* e : {ePurchasePrice, eWholesalePrice, eRetailPrice, eOptimalStock})
        KeepImeOff(e);
    // Runs last because the key table copies the widget pointers, which have to be assigned by
    // then.
    buildKeys();
}

void TfrmItemEditor::buildKeys()
{
    auto* k = new TKeyTable(this);
    // The name questions wait until the focus has settled, and never for the way out; a price
    // that is no number becomes 0.
    for (QLineEdit* name : {eItemName, eSubItemName})
        k->OnFocusOut(name, [this, name](QFocusEvent&) {
            // A question box takes the focus itself, and that raises another focus-out; m_asking
            // keeps it from asking a second time.
            if (m_loading || m_asking)
                return;
            // Queued so that focusWidget() already names the widget that received the focus;
            // during the focus-out the Cancel button could not be recognised yet. The state is
            // tested again when the call runs, since the window may have closed or another
            // question may have opened meanwhile.
            QTimer::singleShot(0, this, [this, name] {
                if (QApplication::focusWidget() == btnCancel || !isVisible() || m_asking)
                    return;
                m_asking = true;
                if (name == eItemName)
                    CheckItemName();
                else
                    CheckSubItemName();
                m_asking = false;
            });
        });
    for (QLineEdit* price : {ePurchasePrice, eWholesalePrice, eRetailPrice, eOptimalStock})
        k->OnFocusOut(price, [this, price](QFocusEvent&) {
            // Text that is no number becomes 0; an amount out of range stays, for the save to refuse.
            if (m_loading || m_asking || Money::parse(price->text()))
                return;
            // Only whether StrToMoney throws matters here; its result is dropped. When it throws,
            // the text stays, and the same call in fieldsFromBoxes throws again at the save, which
            // SaveRecord reports as Failed.
            try {
                StrToMoney(price->text());
                price->setText(QStringLiteral("0"));
            } catch (const MoneyError&) {
            }
        });

    // Esc closes the code suggestions first (back to the code), else the window.
    AddCodeListKeys(*k, eAlias, ListBox2, TKeyTable::Focus(eItemName));
    k->Watch({eBarcode, btnSaveAndNew, btnSaveAndNew2, btnSaveAndClose, btnCancel});
    // Goes through the overridden reject(), which offers to save changes, whereas the Cancel
    // button drops them.
    k->Everywhere(Qt::Key_Escape, [this] { reject(); });

    // CheckBarcode moves the focus itself, and only when the barcode is accepted, so no plain
    // focus step is used here.
    k->On(eBarcode, TKey::Enter, [this] { RunGuarded([this] { CheckBarcode(); }); });
    k->On(eBarcode, Qt::Key_Down, [this] { RunGuarded([this] { CheckBarcode(); }); });
    k->On(eAlias, TKey::Enter, TKeyTable::Focus(eItemName));
    k->On(eAlias, Qt::Key_Up, TKeyTable::Focus(eBarcode));
    // Opens the suggestions without typing, for new entries only. In Edit mode they appear just
    // while the code is being typed.
    k->When(eAlias, Qt::Key_F12, [this](QKeyEvent&) {
        if (m_mode == Mode::Edit)
            return false;
        refreshSuggestions();
        return true;
    });

    // Enter and Down go to the next field (the last of a group to the default button), Up back.
    struct Step
    {
        QWidget* from;
        QWidget* next; // nullptr: the default button
        QWidget* prior;
    };
    // Each page forms its own chain: the last box of a page has no next, and the first box of the
    // price and stock pages has no prior, so Up gets no handler there.
    const Step steps[] = {
        {eItemName, eSubItemName, eAlias},       {eSubItemName, eShortName, eItemName},
        {eShortName, eStockUnit, eSubItemName},  {eStockUnit, nullptr, eShortName},
        {ePurchasePrice, eWholesalePrice, nullptr}, {eWholesalePrice, eRetailPrice, ePurchasePrice},
        {eRetailPrice, nullptr, eWholesalePrice}, {eOptimalStock, nullptr, nullptr},
    };
    for (const Step& step : steps) {
        // next is copied because the array is gone when the key is pressed. The default button is
        // looked up at that moment, since it depends on the mode and on which buttons are enabled.
        const auto forward = [this, next = step.next] { (next ? next : defaultButton())->setFocus(); };
        k->On(step.from, TKey::Enter, forward);
        k->On(step.from, Qt::Key_Down, forward);
        if (step.prior)
            k->On(step.from, Qt::Key_Up, TKeyTable::Focus(step.prior));
    }
}

// Falls back to the current row when no base was saved yet, or when the table no longer finds a
// row for that id. The result is negative when there is no current row either.
int TfrmItemEditor::specBaseRow() const
{
    const int row = m_specOf > 0 ? m_table.RowOfId(m_specOf) : -1;
    return row >= 0 ? row : m_table.CurrentRow();
}

// Depends on m_mode. In Edit the row's own name and specification are left out, so leaving them
// unchanged raises no question. A new specification also leaves out the name it shares with its
// base, but keeps all specifications of the code, because it should differ from them.
void TfrmItemEditor::buildLists()
{
    m_codes = ItemCodes(m_table);
    const int row = m_mode == Mode::NewSpec ? specBaseRow() : m_table.CurrentRow();
    const TItemFields current = row >= 0 ? ItemOfRow(m_table, row) : TItemFields();
    if (m_mode == Mode::NewItem) {
        m_names = ItemNamesExcept(m_table, nullptr);
        m_specs = SpecificationsOfCode(m_table, QString(), nullptr);
    } else {
        m_names = ItemNamesExcept(m_table, &current.ItemName);
        m_specs = SpecificationsOfCode(m_table, current.Alias,
                                       m_mode == Mode::Edit ? &current.SubItemName : nullptr);
    }
}

// The order matters: buildLists reads m_mode, and prepareNew locks the code and name according to
// the m_specs that buildLists has just filled.
void TfrmItemEditor::Start(Mode mode)
{
    m_mode = mode;
    buildLists();
    if (mode == Mode::Edit)
        loadRow();
    else
        prepareNew();
}

// Disables the save and move buttons; SaveRecord, MoveTo, reject and the two name checks test
// m_readOnly for themselves. Start does not reset it.
void TfrmItemEditor::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    updateButtons();
}

// Everything from here until m_loading is cleared is the program's own filling: it must neither
// mark the record modified nor, through the focus change, start a name check. Without a current
// row the boxes show default fields.
void TfrmItemEditor::loadRow()
{
    m_loading = true;
    const int row = m_table.CurrentRow();
    const TItemFields f = row >= 0 ? ItemOfRow(m_table, row) : TItemFields();
    m_id = f.PKId;
    m_loadedCode = f.Alias;
    m_loadedName = f.ItemName;
    eBarcode->setText(f.Barcode);
    eAlias->setText(f.Alias);
    eItemName->setText(f.ItemName);
    eSubItemName->setText(f.SubItemName);
    eShortName->setText(f.ShortName);
    eStockUnit->setText(f.StockUnit);
    ePurchasePrice->setText(f.PurchasePrice.toSqlText());
    eWholesalePrice->setText(f.WholesalePrice.toSqlText());
    eRetailPrice->setText(f.RetailPrice.toSqlText());
    eOptimalStock->setText(f.OptimalStock.toSqlText());
    // No box shows this value. It is kept aside so that fieldsFromBoxes hands the row's own value
    // back to the save.
    m_includeTax = f.IncludeTax;
    eAlias->setReadOnly(false);
    eItemName->setReadOnly(false);
    PageControl1->setCurrentIndex(0);
    ListBox2->hide();
    // Follows the filling of the boxes, because the header text is taken from them.
    showHeader();
    eBarcode->setFocus();
    // What the boxes show, in the form a save reads them: a field its user does not touch
    // compares equal, whatever the stored value's fraction or length.
    m_shown = fieldsFromBoxes();
    m_loading = false;
    setModified(false);
    m_saved = false;
}

// Prepares an entry with id 0 and an empty comparison state. NewItem clears every text box;
// NewSpec keeps the base row's code, name and unit and clears what tells specifications apart.
// Prices and optimal stock start at 0 in both.
void TfrmItemEditor::prepareNew()
{
    m_loading = true;
    m_id = 0;
    m_shown = TItemFields();
    if (m_mode == Mode::NewItem) {
        for (QLineEdit* e : {eBarcode, eAlias, eItemName, eSubItemName, eShortName, eStockUnit})
            e->clear();
        m_loadedCode.clear();
        m_loadedName.clear();
        eAlias->setReadOnly(false);
        eItemName->setReadOnly(false);
    } else {
        const int row = specBaseRow();
        const TItemFields f = row >= 0 ? ItemOfRow(m_table, row) : TItemFields();
        eBarcode->clear();
        eSubItemName->clear();
        eShortName->clear();
        eAlias->setText(f.Alias);
        eItemName->setText(f.ItemName);
        eStockUnit->setText(f.StockUnit);
        m_loadedCode = f.Alias;
        m_loadedName = f.ItemName;
        // Once the code has listed specifications, its code and name can't be edited here, so the
        // new row stays in the same group. With an empty list both remain open.
        const bool locked = !m_specs.isEmpty();
        eAlias->setReadOnly(locked);
        eItemName->setReadOnly(locked);
    }
    for (QLineEdit* e : {ePurchasePrice, eWholesalePrice, eRetailPrice, eOptimalStock})
        e->setText(QStringLiteral("0"));
    m_includeTax = 2;
    ListBox2->hide();
    // The prefix comes from the code of the entry just left, so the next item can continue its
    // series. Clearing the box leaves the choice open, and since clear() emits no textEdited, the
    // list is not rebuilt for the empty text.
    if (m_mode == Mode::NewItem && !m_codePrefix.isEmpty()) {
        SuggestCodes(m_codePrefix, m_codes, QString(), ListBox2, eAlias);
        eAlias->clear();
    }
    showHeader();
    PageControl1->setCurrentIndex(0);
    eBarcode->setFocus();
    m_loading = false;
    setModified(false);
    m_saved = false;
}

void TfrmItemEditor::showHeader()
{
    if (m_mode != Mode::Edit) {
        lblHeader->setText(kNewItemHeader);
    } else {
        // Reads the boxes rather than the table, so after a save it shows the text just written.
        lblHeader->setText(ShortenToWidth(eItemName->text() + eSubItemName->text(), lblHeader->font(), 92));
    }
    const int index = m_table.CurrentIndex();
    showPosition(m_mode == Mode::Edit && index >= 0, index, m_table.Count());
    updateButtons();
}

// The one place that changes m_modified once the dialog exists, so that the save button always
// follows it.
void TfrmItemEditor::setModified(bool modified)
{
    m_modified = modified;
    updateButtons();
}

void TfrmItemEditor::updateButtons()
{
    // Closing with a save needs a change to write, while the two add buttons also work on an
    // unmodified record: SaveRecord then returns Nothing and they simply go on.
    btnSaveAndClose->setEnabled(m_modified && !m_readOnly);
    btnSaveAndNew->setEnabled(!m_readOnly);
    btnSaveAndNew2->setEnabled(!m_readOnly);
    const int index = m_table.CurrentIndex();
    const bool edit = m_mode == Mode::Edit && !m_readOnly && index >= 0;
    // With 3 rows, index 0 allows only forward (0 < 2) and index 2 only back (2 < 2 is false). A
    // negative index allows neither.
    const bool back = edit && index > 0;
    const bool forward = edit && index < m_table.Count() - 1;
    enableMoves(back, forward);
}

void TfrmItemEditor::refreshSuggestions()
{
    if (eAlias->isReadOnly())
        return;
    SuggestCodes(eAlias->text(), m_codes, m_mode == Mode::Edit ? m_loadedCode : QString(), ListBox2, eAlias);
}

// True means the name may stand: it is not in the list, or the user agreed to the duplicate. Case
// is ignored, so "Bolt" matches "BOLT". On refusal the focus returns to the box and the text is
// kept.
bool TfrmItemEditor::CheckItemName()
{
    if (m_readOnly || !m_names.contains(eItemName->text(), Qt::CaseInsensitive))
        return true;
    if (AppNotifier().Ask(QString(), kSameItemName, true))
        return true;
    eItemName->setFocus();
    return false;
}

// Works like CheckItemName, but against the specifications buildLists collected at Start; a code
// typed since then does not change that list.
bool TfrmItemEditor::CheckSubItemName()
{
    if (m_readOnly || !m_specs.contains(eSubItemName->text(), Qt::CaseInsensitive))
        return true;
    if (AppNotifier().Ask(QString(), kSameSpecName, true))
        return true;
    eSubItemName->setFocus();
    return false;
}

// Runs on Enter or Down in the barcode box. A taken barcode is cleared and the focus stays for
// another try; otherwise it moves on to the code. In Edit the row's own id goes along, so its own
// barcode is not taken for a duplicate.
void TfrmItemEditor::CheckBarcode()
{
    const QString barcode = eBarcode->text();
    // An empty field names no barcode: nothing to compare.
    if (!barcode.isEmpty() && BarcodeTaken(barcode, m_mode == Mode::Edit ? m_id : 0)) {
        AppNotifier().Show(kItemCaption, kSameBarcode, Notifier::Icon::Warning);
        eBarcode->clear();
        return;
    }
    eAlias->setFocus();
}

// Throws when StrToMoney refuses an amount, so a save has to call it inside a try. The id is 0 in
// both new modes, even after a save, which is how SaveRecord recognises a new row.
TItemFields TfrmItemEditor::fieldsFromBoxes() const
{
    TItemFields f;
    f.PKId = m_mode == Mode::Edit ? m_id : 0;
    f.Barcode = eBarcode->text();
    f.Alias = eAlias->text();
    f.ItemName = eItemName->text();
    f.SubItemName = eSubItemName->text();
    f.ShortName = eShortName->text();
    f.StockUnit = eStockUnit->text();
    f.PurchasePrice = StrToMoney(ePurchasePrice->text());
    f.WholesalePrice = StrToMoney(eWholesalePrice->text());
    f.RetailPrice = StrToMoney(eRetailPrice->text());
    f.OptimalStock = StrToMoney(eOptimalStock->text());
    f.IncludeTax = m_includeTax;
    return f;
}

// Nothing means there was no change or the window is read-only, and callers treat it as success.
// Declined means the user refused the duplicate question; Failed means an error was already shown.
// In neither case does the editor's state change, so the typed text can be corrected and saved
// again.
TfrmItemEditor::SaveResult TfrmItemEditor::SaveRecord()
{
    if (!m_modified || m_readOnly)
        return SaveResult::Nothing;
    TItemFields f;
    try {
        f = fieldsFromBoxes();
    } catch (const std::exception& error) {
        ShowSaveFailure(kItemEditorTitle, error);
        return SaveResult::Failed;
    }
    if (FindSameNameItem(f.ItemName, f.SubItemName, f.ShortName, f.PKId) &&
        !AppNotifier().Ask(QString(), kSameItemSave, false))
        return SaveResult::Declined;
    // The question about the item's other rows comes before the write, so the row and its
    // namesakes change in one transaction.
    const QString oldName = m_loadedName;
    // The conditions are tested in order, so the question appears only in Edit and only when the
    // name differs. Renaming "Bolt" to "Screw" and answering yes passes "Bolt" to the save as the
    // name to replace; answering no passes nullptr.
    const bool carry = m_mode == Mode::Edit && f.ItemName != oldName &&
                       AppNotifier().Ask(kItemCaption, kItemRenamed, true);
    // Taken before the write, because f.PKId is read afterwards as the id of the saved row.
    const bool isNew = f.PKId <= 0;
    int renamed = 0;
    try {
        renamed = SaveItemFields(m_table, f, m_shown, carry ? &oldName : nullptr);
    } catch (const std::exception& error) {
        ShowSaveFailure(kItemEditorTitle, error);
        return SaveResult::Failed;
    }
    // Keeps the suggestions current without reading the table again. A new code is added only if
    // no entry equals it regardless of case: "ab1" is not put beside "AB1".
    if (isNew) {
        if (!f.Alias.isEmpty() && !m_codes.contains(f.Alias, Qt::CaseInsensitive))
            m_codes.append(f.Alias);
    } else if (f.Alias != m_loadedCode) {
        m_codes.removeOne(m_loadedCode);
        if (!f.Alias.isEmpty())
            m_codes.append(f.Alias);
    }
    m_codes.sort(Qt::CaseInsensitive);
    // From here the saved row is the comparison state, so a further save in Edit writes only later
    // changes. In the new modes the id serves as the base for the next specification.
    m_id = f.PKId;
    m_shown = f;
    m_loadedCode = f.Alias;
    m_loadedName = f.ItemName;
    // Other rows changed along with this one, so the lists are read again from the table, with
    // this row made current first.
    if (renamed > 0) {
        m_table.Locate(f.PKId);
        m_codes = ItemCodes(m_table);
        m_names = ItemNamesExcept(m_table, &f.ItemName);
    }
    setModified(false);
    m_saved = true;
    if (m_mode == Mode::Edit)
        showHeader();
    return SaveResult::Saved;
}

// Closes after Saved and also after Nothing; a failed or declined save keeps the window open with
// its text.
void TfrmItemEditor::btnSaveAndCloseClick()
{
    const SaveResult r = SaveRecord();
    if (r == SaveResult::Failed || r == SaveResult::Declined)
        return;
    accept();
}

void TfrmItemEditor::btnSaveAndNew2Click()
{
    // Only a failure stops here. A declined save goes on to the new entry without writing, unlike
    // in btnSaveAndCloseClick.
    if (SaveRecord() == SaveResult::Failed)
        return;
    // Must precede Start, which empties the code box.
    m_codePrefix = TakeCodePrefix(eAlias->text());
    Start(Mode::NewItem);
}

void TfrmItemEditor::btnSaveAndNewClick()
{
    if (SaveRecord() == SaveResult::Failed)
        return;
    // m_id is set by the save or by loading a row. It is 0 in a new entry where nothing was
    // written, and then the earlier base stays.
    if (m_id > 0)
        m_specOf = m_id;
    m_codePrefix = TakeCodePrefix(eAlias->text());
    Start(Mode::NewSpec);
}

// Calls the base class directly, past the override that would ask about saving, so changes are
// dropped without a question.
void TfrmItemEditor::btnCancelClick()
{
    setModified(false);
    m_saved = true;
    QDialog::reject();
}

// Reached by Esc and by the window's close button, since QDialog turns a close into reject(). A
// save that fails or is declined keeps the window open; a read-only window passes false and has
// nothing to save.
void TfrmItemEditor::reject()
{
    if (SaveBeforeLeaving(this, windowTitle(), !m_readOnly && m_modified, [this] {
            const SaveResult r = SaveRecord();
            return r != SaveResult::Failed && r != SaveResult::Declined;
        }))
        QDialog::reject();
}

void TfrmItemEditor::MoveTo(int where)
{
    if (m_mode != Mode::Edit || m_readOnly)
        return;
    // Read before the save, which can change where the row stands in the list. MoveFrom gets both
    // the id and this earlier position to step from.
    const int index = m_table.CurrentIndex();
    if (!SaveBeforeLeaving(this, windowTitle(), m_modified, [this] { return SaveRecord() != SaveResult::Failed; }))
        return;
    m_table.MoveFrom(m_id, index, where);
    Start(Mode::Edit);
}

// In Edit without changes the save button is disabled, and a disabled button can't take the focus,
// so Cancel gets it. The same holds for a read-only window.
QPushButton* TfrmItemEditor::defaultButton() const
{
    QPushButton* b = m_mode == Mode::Edit ? btnSaveAndClose : btnSaveAndNew;
    return b->isEnabled() ? b : btnCancel;
}

void TfrmItemEditor::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    PaintTitleGradient(this);
}

// ---- openers

namespace {

// exec() blocks until the window closes, which is why callers may pass a table they hold in a
// local pointer.
int runEditor(TMasterTable& table, TfrmItemEditor::Mode mode, bool readOnly = false)
{
    TfrmItemEditor editor(table, QApplication::activeWindow());
    editor.Start(mode);
    editor.SetReadOnly(readOnly);
    return editor.exec();
}

} // namespace

void NewItem(TMasterTable* table)
{
    if (table) {
        runEditor(*table, TfrmItemEditor::Mode::NewItem);
        return;
    }
    std::unique_ptr<TMasterTable> own = ownItemTable(0);
    runEditor(*own, TfrmItemEditor::Mode::NewItem);
}

void NewSubItem(TMasterTable& table)
{
    runEditor(table, TfrmItemEditor::Mode::NewSpec);
}

// The table opens positioned on the id, and a fresh editor has no saved base yet, so specBaseRow
// takes that row.
void NewSubItemById(int64_t id)
{
    if (std::unique_ptr<TMasterTable> own = ownItemTable(id))
        runEditor(*own, TfrmItemEditor::Mode::NewSpec);
    else
        AppNotifier().Show(kItemEditorTitle, kItemNotFound, Notifier::Icon::Warning);
}

void EditItem(TMasterTable& table)
{
    if (table.CurrentRow() >= 0)
        runEditor(table, TfrmItemEditor::Mode::Edit);
}

// True tells that the editor was opened, not that anything was saved.
bool EditItemById(int64_t id)
{
    std::unique_ptr<TMasterTable> own = ownItemTable(id);
    if (!own) {
        AppNotifier().Show(kItemEditorTitle, kItemNotFound, Notifier::Icon::Warning);
        return false;
    }
    runEditor(*own, TfrmItemEditor::Mode::Edit);
    return true;
}

int ShowItemInfo(TMasterTable& table)
{
    return runEditor(table, TfrmItemEditor::Mode::Edit, true);
}

// Rejected is also the result of closing the window with Esc, so the value alone does not tell
// that the item was gone.
int ShowItemInfoById(int64_t id)
{
    std::unique_ptr<TMasterTable> own = ownItemTable(id);
    if (!own) {
        AppNotifier().Show(kItemEditorTitle, kItemNotFound, Notifier::Icon::Warning);
        return QDialog::Rejected;
    }
    return ShowItemInfo(*own);
}

void DeleteItem(TMasterTable& table)
{
    const int row = table.CurrentRow();
    if (row < 0)
        return;
    const TItemFields f = ItemOfRow(table, row);
    // The products are looked up before the question so that it can name the bills that will lose
    // this part. Refusing leaves everything as it was.
    if (!AppNotifier().Ask(QStringLiteral("삭제 확인"), ItemDeleteQuestion(ItemDeleteText(f), ProductsUsingParts({f.PKId})),
                           false))
        return;
    DeleteItemRow(table, f.PKId);
}

bool DeleteItemById(int64_t id)
{
    std::unique_ptr<TMasterTable> own = ownItemTable(id);
    if (!own)
        return false;
    // DeleteItem returns nothing, so the row count tells the outcome: 5 rows before and 4 after
    // give true, while a refused question leaves 5 and gives false.
    const int before = own->RowCount();
    DeleteItem(*own);
    return own->RowCount() < before;
}
