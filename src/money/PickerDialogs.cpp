/*
 * Sets up the shared picker dialog for bank accounts, cards, in/out accounts, their groups and
 * notes. Each constructor works in one order: caption, prompt and find button through startPicker,
 * then the related menu where the picker has one, and finishSetup last. The new and edit menu
 * entries call the same NewRow and EditCurrent overrides the base class declares. Where
 * UpdateDataStatus is overridden, it derives the enabled state of the actions and of the select
 * button from the query's row count and the user's right.
 */
#include "money/PickerDialogs.h"

#include "money/MoneyEditors.h"
#include "money/MoneyPickers.h"

#include "shell/Targets.h"
#include "shell/common/MessageNotifier.h"

#include "data/Rights.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

// The bank reports narrowed to one account.
constexpr int kBankbookTrackTarget = 80101;
constexpr int kBankbookSummaryTarget = 80201;

// Entries appear in the menu in the order of these calls. The dialog is both parent of the action
// and context of the connection, so the action and its handler go away with the dialog and a
// `this` captured in `run` is not used after it.
QAction* menuAction(TfrmSelectMaster* owner, const char* name, const QString& caption, std::function<void()> run)
{
    auto* a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    owner->mnuRelated->addAction(a);
    QObject::connect(a, &QAction::triggered, owner, [run] { RunGuarded(run); });
    return a;
}

// The title goes to the window frame and the prompt to the label inside. The find button goes
// through RunGuarded, as the menu entries do.
void startPicker(TfrmSelectMaster* dialog, const char* name, const QString& title, const QString& prompt)
{
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    dialog->lblTitle->setText(prompt);
    QObject::connect(dialog->btnFind, &QToolButton::clicked, dialog,
                     [dialog] { RunGuarded([dialog] { dialog->actFindExecute(); }); });
}

} // namespace

TfrmSelectBankbook::TfrmSelectBankbook(PickerQuery* query, QWidget* parent) : TfrmSelectMaster(query, parent)
{
    startPicker(this, "frmSelectBankbook", QStringLiteral("은행계좌 선택"), QStringLiteral("은행계좌를 선택하세요."));
    lblRelated->setText(QStringLiteral("<a href=\"#\">관련항목 &gt;&gt;</a>"));
    // The handler calls the virtual NewRow when the entry is chosen, so the right is looked at
    // then and not while the dialog is built.
    actNewBankbook = menuAction(this, "actNewBankbook", QStringLiteral("신규 은행계좌 등록"), [this] { NewRow(); });
    actEditBankbook = menuAction(this, "actEditBankbook", QStringLiteral("선택된 은행계좌 수정"), [this] { EditCurrent(); });
    mnuRelated->addSeparator();
    // CurrentId() is read when the entry is chosen, so the report opens for the row that is
    // current at that moment.
    mnuBankbookTrack = menuAction(this, "mnuBankbookTrack", QStringLiteral("계좌입출금명세서"),
                                  [this] { OpenRecordTarget(kBankbookTrackTarget, CurrentId()); });
    mnuBankbookSummary = menuAction(this, "mnuBankbookSummary", QStringLiteral("계좌 잔고"),
                                    [this] { OpenRecordTarget(kBankbookSummaryTarget, CurrentId()); });
    // The base class gets the same action objects, not copies: disabling actNewBankbook also
    // disables what mnuNew points to.
    mnuNew = actNewBankbook;
    mnuEdit = actEditBankbook;
    // Stays last: UpdateDataStatus dereferences the four actions, so they must exist before
    // anything can call it.
    finishSetup(false);
}

// Editing needs a row and the right, a new account only the right, and the reports and selecting
// only a row. With no rows and the right granted, just the new entry stays enabled; with 3 rows
// and no right, the two reports and the select button do.
void TfrmSelectBankbook::UpdateDataStatus()
{
    const bool rows = m_query->RowCount() > 0;
    const bool right = HasPermission(kBankbookListRight, true);
    actNewBankbook->setEnabled(right);
    actEditBankbook->setEnabled(rows && right);
    mnuBankbookTrack->setEnabled(rows);
    mnuBankbookSummary->setEnabled(rows);
    btnSelect->setEnabled(rows);
}

// runOnRow supplies the id of the row, so the callback captures nothing from the dialog.
void TfrmSelectBankbook::EditCurrent()
{
    runOnRow([](int64_t id) { EditBankbookById(id); }, kBankbookListRight, true);
}

// Takes no row id, so it also serves an empty list, where UpdateDataStatus leaves the new entry
// enabled.
void TfrmSelectBankbook::NewRow()
{
    runNew([] { NewBankbook(); }, kBankbookListRight);
}

TfrmSelectCard::TfrmSelectCard(PickerQuery* query, QWidget* parent) : TfrmSelectMaster(query, parent)
{
    startPicker(this, "frmSelectCard", QStringLiteral("카드 선택"), QStringLiteral("카드를 선택하세요."));
    actNewCard = menuAction(this, "actNewCard", QStringLiteral("신용카드 등록"), [this] { NewRow(); });
    actEditCard = menuAction(this, "actEditCard", QStringLiteral("선택된 신용카드 수정"), [this] { EditCurrent(); });
    mnuNew = actNewCard;
    mnuEdit = actEditCard;
    finishSetup(true);
}

// Same rule as for bank accounts without the reports: with rows but no right, a card can still be
// selected but not edited.
void TfrmSelectCard::UpdateDataStatus()
{
    const bool rows = m_query->RowCount() > 0;
    const bool right = HasPermission(kCreditCardListRight, true);
    actNewCard->setEnabled(right);
    actEditCard->setEnabled(rows && right);
    btnSelect->setEnabled(rows);
}

void TfrmSelectCard::EditCurrent()
{
    runOnRow([](int64_t id) { EditCreditCardById(id); }, kCreditCardListRight, false);
}

void TfrmSelectCard::NewRow()
{
    runNew([] { NewCreditCard(); }, kCreditCardListRight);
}

TfrmSelectInOutAccount::TfrmSelectInOutAccount(PickerQuery* query, QWidget* parent) : TfrmSelectMaster(query, parent)
{
    startPicker(this, "frmSelectInOutAccount", QStringLiteral("입출금항목 선택"),
                QStringLiteral("입출금항목을 선택하세요."));
    lblRelated->setText(QStringLiteral("<a href=\"#\">관련항목 &gt;&gt;</a>"));
    actNewAccount = menuAction(this, "actNewAccount", QStringLiteral("신규 입출금 항목 등록"), [this] { NewRow(); });
    actEditAccount = menuAction(this, "actEditAccount", QStringLiteral("선택된 입출금 항목 수정"), [this] { EditCurrent(); });
    mnuNew = actNewAccount;
    mnuEdit = actEditAccount;
    finishSetup(true);
}

// The row count and the right are asked again on each call, so this has to run after the rows
// change for the buttons to match them.
void TfrmSelectInOutAccount::UpdateDataStatus()
{
    const bool rows = m_query->RowCount() > 0;
    const bool right = HasPermission(kInOutAccountListRight, true);
    actNewAccount->setEnabled(right);
    actEditAccount->setEnabled(rows && right);
    btnSelect->setEnabled(rows);
}

void TfrmSelectInOutAccount::EditCurrent()
{
    runOnRow([](int64_t id) { EditInOutAccountById(id); }, kInOutAccountListRight, true);
}

void TfrmSelectInOutAccount::NewRow()
{
    runNew([] { NewInOutAccount(); }, kInOutAccountListRight);
}

// Groups are only chosen here: no menu entries are made, EditCurrent and NewRow are empty, and the
// related label is shown disabled.
TfrmSelectInoutAccountGroup::TfrmSelectInoutAccountGroup(PickerQuery* query, QWidget* parent)
    : TfrmSelectMaster(query, parent)
{
    startPicker(this, "frmSelectInoutAccountGroup", QStringLiteral("입출금그룹 찾기"),
                QStringLiteral("입출금그룹을 선택하세요."));
    lblRelated->setEnabled(false);
    finishSetup(false);
}

// Like the group picker it offers no new or edit entry, but it hides the related label instead of
// disabling it and sets its own search label.
TfrmSelectNote::TfrmSelectNote(PickerQuery* query, QWidget* parent) : TfrmSelectMaster(query, parent)
{
    startPicker(this, "frmSelectNote", QStringLiteral("어음 선택"), QStringLiteral("어음을 선택하세요."));
    lblFind->setText(QStringLiteral("검색:"));
    lblRelated->hide();
    finishSetup(false);
}
