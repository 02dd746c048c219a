#pragma once

#include "vouchers/SettlementList.h"

#include "trade/rules/VoucherDocument.h"
#include "trade/rules/VoucherPanels.h"

#include "masters/Pickers.h"
#include "shell/common/MessageNotifier.h"

#include "data/Rights.h"

#include <QDate>
#include <QKeySequence>
#include <QWidget>

#include <array>
#include <memory>

class QAction;
class QBoxLayout;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TKeyTable;

// What every voucher window says; each kind of window adds its own texts.
struct TVoucherWindowTexts
{
    QString Title;   // the close question's and the save's caption; the window title when Caption is empty
    QString Caption; // the window title before the business place's name
    QString Header;  // the text on the title band
    QString DateCaption;
    QString PartnerCaption;
    QString EmployeeCaption;
    QString PartnerPrompt;
    PickerFilter PartnerFilter;
    QString EmployeePrompt;
    // The settlement and save actions' captions and the settlement links' hints, which the
    // item voucher windows and the receipt and payment windows word differently.
    QString ModifySettlementText = QStringLiteral("선택된 대금결제 수정");
    QString DeleteSettlementText = QStringLiteral("선택된 대금결제 삭제");
    QString SaveAndCloseText = QStringLiteral("저장후닫기(&S)");
    QString MemoText;
    bool SettlementHints = false;
    // The voucher number label of a voucher not stored yet.
    QString NewVoucherNo = QStringLiteral("(새 전표)");
};

// A voucher window over one voucher document: the date, partner and employee, the settlement
// lines, the discount, memo and related links, the save buttons, their actions and keys and the
// close question. The kinds' windows lay these out among their own parts; a part a kind does not
// build stays null (the income/expense and assembly windows have no partner).
class TVoucherWindow : public QWidget
{
    Q_OBJECT
public:
    // The settlement list opens the given dialogs (none for a kind without settlements).
    TVoucherWindow(int kind, TVoucherWindowTexts texts, TSettlementDialogs dialogs = {});
    ~TVoucherWindow() override;

    // Loads the voucher (0: a new one dated `date`, today when invalid) and shows the window.
    // Raises when a stored voucher cannot be read.
    void Open(int64_t transactId, const QDate& date);
    // Writes the whole document in one transaction. On failure the user is told (the rule's
    // message, or the database's) and the window and its document keep every entry; true when
    // the voucher was stored.
    bool SaveSlip();
    // Saves and starts a new voucher on the saved date.
    bool SaveAndNew();

    TVoucherDocument& Document() { return *m_doc; }

    // An entry the user made since the last save (the item voucher windows ask about it).
    bool Changed = false;
    bool CloseWithoutAsking = false;
    QDate DefaultDate;

    QDateEdit* eTransactDate = nullptr;
    QLineEdit* eCustomer = nullptr;
    QToolButton* btnFindCustomer = nullptr;
    QLineEdit* eInCharge = nullptr;
    QToolButton* btnFindInCharge = nullptr;
    QLabel* lblTransactId = nullptr;
    TSettlementList* ePayment = nullptr;
    QLineEdit* eDiscount = nullptr;
    QLabel* lblPayment = nullptr;
    QLabel* lblCustomerInfoPhone = nullptr;
    QLabel* lblCustomerInfoLastTransact = nullptr;
    QLabel* lblCustomerInfoTotalCredit = nullptr;
    QLabel* lblCustomerInfoCreditLimit = nullptr;
    QLabel* lblCash = nullptr;
    QLabel* lblBank = nullptr;
    QLabel* lblNote = nullptr;
    QLabel* lblCard = nullptr;
    QLabel* Label35 = nullptr;
    QLabel* lblRelated = nullptr;
    QPushButton* btnSaveNew = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

    QAction* actSelectCustomer;
    QAction* actSelectInCharge;
    QAction* actAppendCash;
    QAction* actAppendBank;
    QAction* actAppendNote;
    QAction* actAppendCard;
    QAction* actModifyPayment;
    QAction* actDeletePayment;
    QAction* actSaveAndClose;
    QAction* actEditMemo;

protected:
    // The pieces, built where the kind's layout places them (the order makes the tab order).
    // The date field alone, for a kind that lays it out itself.
    QDateEdit* buildDate(const char* name = "eTransactDate");
    // The date, partner and employee with their find buttons, as the header's first three columns.
    void buildPartyColumns(QGridLayout* head);
    // The "대금결제" links above the settlement list, both added to the box.
    void buildSettlements(QBoxLayout* box);
    // The four add links and the settlement list, for a kind that lays them out itself.
    void buildSettlementParts();
    // The memo link, "관련항목 >>" and the three save buttons, for a kind that lays them out itself.
    void buildBottomParts();
    // The memo link, the given links, "관련항목 >>" and the save buttons in one row.
    QHBoxLayout* buildBottomRow(const QList<QLabel*>& links = {});
    // After the window is built: the shared wiring and the shared rows of the key table.
    void wireCommon();
    // The window's keys; a kind adds the rows of its own fields.
    TKeyTable& keys() { return *m_keys; }

    // The header fields from the document, with the kind's own in showKindHeader.
    void showHeader();
    virtual void showKindHeader() {}
    void showVoucherNo();
    // Before a save: the kind's own checks and offers; false stops the save with the window as it is.
    virtual bool readyToSave() { return true; }
    // After a save: the kind shows what the save changed (keys, numbers).
    virtual void showSaved() {}

    // The voucher Open loaded, before the window shows; shown() after it shows with the date focused.
    virtual void showLoaded() = 0;
    virtual void shown() {}
    // The new voucher after "저장후추가".
    virtual void showNewDocument() = 0;
    virtual void showTotals() = 0;
    virtual void showCustomerInfo() {}
    // The partner the picker returned.
    virtual void choosePartner(const TBusiPartRecord&) {}
    // The amount a new settlement line offers.
    virtual Money offeredSettlement() const { return Money(); }
    // The kinds the cash, bank, note and card actions add (the kind's row of the traits table).
    virtual std::array<int, 4> settlementKinds() const;
    // After a settlement line was added, changed or deleted.
    virtual void settlementsEdited() { showTotals(); }
    // The memo of the slip.
    virtual void editMemo();
    // Whether closing asks to save (CloseWithoutAsking and a new voucher with nothing in it aside).
    virtual bool unsavedOnClose() { return true; }

    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    int m_kind;
    std::unique_ptr<TVoucherDocument> m_doc;
    TPartnerInfo m_partner;
    int64_t m_customerTag = 0;
    int64_t m_inChargeTag = 0;
    bool m_loading = false;

private:
    void buildActions();
    void selectCustomer();
    void selectInCharge();

    TVoucherWindowTexts m_windowTexts;
    TSettlementDialogs m_dialogs;
    TKeyTable* m_keys;
};

// The pieces every voucher window is built of.
QLabel* VoucherValueLabel(QWidget* owner, const char* name);
QLineEdit* VoucherEdit(QWidget* owner, const char* name);
QToolButton* VoucherFindButton(QWidget* owner, const char* name);
// An action of the window; with keys it is the window's shortcut.
QAction* VoucherAction(QWidget* owner, const char* name, const QString& text, const QList<QKeySequence>& keys = {});
// The title band: the header text and the voucher number label.
QHBoxLayout* VoucherTitleBand(QWidget* owner, const QString& header, QLabel*& voucherNo);
QDateEdit* VoucherDateEdit(QWidget* owner);
// An edit with its find button at its right.
QHBoxLayout* VoucherFieldRow(QLineEdit* edit, QToolButton* find);
// A partner's or employee's name in its box, its start in view when the box is too narrow for it,
// also when the box gets the focus by Tab (which selects the whole name).
void ShowPartyName(QLineEdit* box, const QString& name);
// The date, the partner and the employee, each under its caption, as the header's first three columns.
void AddVoucherPartyColumns(QGridLayout* head, QWidget* owner, const QStringList& captions, QDateEdit* date,
                            QLineEdit* partner, QToolButton* findPartner, QLineEdit* employee, QToolButton* findEmployee);
// "저장후추가", the save button with the given text and "취소", added to the row (if any).
void AddVoucherButtons(QWidget* owner, QBoxLayout* row, const QString& saveText, QPushButton*& saveNew,
                       QPushButton*& save, QPushButton*& cancel);

// The hourglass while a voucher loads or saves.
struct TWaitCursor
{
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// A label that runs an action, greyed while the action is disabled.
QLabel* ActionLink(QWidget* owner, const char* name, const QString& text, QAction* action);
// A related report of a voucher window: for the record (a partner or item) when there is one and
// the report opens for one, else the report as its menu entry opens it.
void OpenRelatedReport(int targetId, int64_t record);
// The opener of a voucher window: the right first, then a new window on the voucher (0: a new
// one dated `date`, today when invalid). nullptr when the right is missing or the voucher could
// not be read (the user has been told).
template <class Window>
Window* OpenVoucherWindow(int right, int64_t transactId, const QDate& date)
{
    if (NoPermission(right))
        return nullptr;
    auto* w = new Window;
    if (!RunGuarded([&] { w->Open(transactId, date); })) {
        delete w;
        return nullptr;
    }
    return w;
}

// Return or the keypad's Enter.
bool IsEnterKey(const QKeyEvent* key);
