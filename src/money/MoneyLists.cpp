/*
 * Sets up the list windows of the three money masters. A single function describes each list in
 * data, covering texts, columns, sorting and the rules for deleting all rows, and the base list
 * class receives that description. The window adds its tooltips and sends new, edit and delete to
 * the editor functions of its master, passing its own table so that the list and the dialog work
 * on the same rows. RegisterMoneyWindows ties the show functions to their right ids, so it has to
 * run before a list can be opened by target.
 */
#include "money/MoneyLists.h"

#include "money/InOutEditor.h"
#include "money/MoneyEditors.h"

#include "shell/Targets.h"

#include <QAction>
#include <QLineEdit>

// Fills the settings shared by the three lists first, then the master's own in the switch, and
// last the sorting, which needs the name column chosen there. A setting that a case leaves out
// keeps the struct's default: only the bankbook sets PrintNeedsRows and PrintShortcut, for
// instance.
TMasterListDescription MoneyListDescription(MoneyMaster master)
{
    TMasterListDescription d;
    d.LoadFailText = QStringLiteral("데이터를 읽을 수 없습니다. 오류를 수정한 후 다시 시도하십시오.");
    d.AppendErrorText = false;
    d.FirstSort = QString();
    d.SortableFields = {QStringLiteral("alias")};
    d.KeepEmptyFilterResult = false;
    d.F6ToFind = false;
    d.F3Anywhere = false;
    d.ColumnsByFieldLabel = false;
    d.Table = MoneyMasterTableSpec(master);
    // The column behind "sort by name", set by each case and used after the switch both as a
    // sortable field and as the menu's target. A new master has to set it too.
    QString name;
    switch (master) {
    case MoneyMaster::Bankbook:
        d.RightId = kBankbookListRight;
        d.Title = QStringLiteral("은행계좌정보");
        d.Section = d.Title;
        d.PrintTitle = d.Title;
        d.LoadFailCaption = d.Title;
        d.DeleteAllQuestionCaption = d.Title;
        // The same help number as in this master's editor description; the other two lists match
        // their editors in the same way.
        d.HelpContext = 5004;
        d.FindHint = QStringLiteral("찾을 계좌이름을 입력하세요");
        // The columns searched by the find box, separated by a carriage return.
        d.FindFields = QStringLiteral("Alias\rBankName\rAccountNumber");
        d.LoadingText = QStringLiteral("은행계좌정보 데이터를 읽는 중...");
        name = QStringLiteral("bankname");
        d.FilterAllCaption = QStringLiteral("전체계좌");
        d.DeleteAllCaption = QStringLiteral("모든 은행계좌 삭제");
        d.NewCaption = QStringLiteral("은행계좌 등록");
        d.EditCaption = QStringLiteral("선택된 계좌 수정");
        d.DeleteCaption = QStringLiteral("선택된 계좌 삭제");
        d.DeleteAllNeedsRows = true;
        d.PrintNeedsRows = true;
        d.PrintShortcut = true;
        d.DefaultColumns = {{QStringLiteral("Alias"), QStringLiteral("코드"), 64},
                            {QStringLiteral("BankName"), QStringLiteral("은행명"), 151},
                            {QStringLiteral("AccountNumber"), QStringLiteral("계좌번호"), 143},
                            {QStringLiteral("Url"), QStringLiteral("인터넷뱅킹주소"), 304}};
        // An opening entry is tied to its bankbook by id, so deleting all bankbooks also removes
        // the opening of each deleted id.
        d.DeleteAllAlso = [](const std::vector<int64_t>& ids) {
            for (const int64_t id : ids)
                DeleteBankbookOpening(id);
        };
        break;
    case MoneyMaster::CreditCard:
        d.RightId = kCreditCardListRight;
        d.Title = QStringLiteral("신용카드 정보");
        // Differs from the title by the missing blank, and the print title and both captions copy
        // this form, not the title. The other two masters use one text throughout.
        d.Section = QStringLiteral("신용카드정보");
        d.PrintTitle = d.Section;
        d.LoadFailCaption = d.Section;
        d.DeleteAllQuestionCaption = d.Section;
        d.HelpContext = 5007;
        d.FindHint = QStringLiteral("찾을 신용카드 이름을 입력하세요");
        d.FindFields = QStringLiteral("Alias\rName");
        d.LoadingText = QStringLiteral("신용카드정보 데이터를 읽는 중...");
        name = QStringLiteral("name");
        d.FilterAllCaption = QStringLiteral("전체계좌");
        d.DeleteAllCaption = QStringLiteral("모든 신용카드 삭제");
        d.NewCaption = QStringLiteral("신규 신용카드 등록");
        d.EditCaption = QStringLiteral("선택된 신용카드 수정");
        d.DeleteCaption = QStringLiteral("선택된 신용카드 삭제");
        d.DeleteAllNeedsRows = true;
        d.DefaultColumns = {{QStringLiteral("Alias"), QStringLiteral("코드"), 64},
                            {QStringLiteral("Name"), QStringLiteral("신용카드명"), 128},
                            {QStringLiteral("FeeRate"), QStringLiteral("수수료율"), 64}};
        break;
    case MoneyMaster::InOutAccount:
        d.RightId = kInOutAccountListRight;
        d.Title = QStringLiteral("입출금항목");
        d.Section = d.Title;
        d.PrintTitle = d.Title;
        d.LoadFailCaption = d.Title;
        d.DeleteAllQuestionCaption = d.Title;
        d.LayoutSerial = 1;
        d.HelpContext = 5006;
        d.FindHint = QStringLiteral("찾을 입출금항목명을 입력하세요");
        d.FindFields = QStringLiteral("Alias\rGroupName\rName");
        d.LoadingText = QStringLiteral("입출금항목 데이터를 읽는 중...");
        name = QStringLiteral("groupname");
        d.FilterAllCaption = QStringLiteral("전체항목");
        d.DeleteAllCaption = QStringLiteral("모든 입출금항목 삭제");
        d.NewCaption = QStringLiteral("신규 입출금항목 등록");
        d.EditCaption = QStringLiteral("선택된 입출금항목 수정");
        d.DeleteCaption = QStringLiteral("선택된 입출금항목 삭제");
        // The last three columns show the text forms, since the editor stores InoutType, acct and
        // RefType as bare item indexes.
        d.DefaultColumns = {{QStringLiteral("Alias"), QStringLiteral("코드"), 64},
                            {QStringLiteral("GroupName"), QStringLiteral("그룹명"), 128},
                            {QStringLiteral("Name"), QStringLiteral("항목명"), 128},
                            {QStringLiteral("InoutTypeText"), QStringLiteral("입출금구분"), 64},
                            {QStringLiteral("AcctText"), QStringLiteral("처리방법"), 64},
                            {QStringLiteral("RefTypeText"), QStringLiteral("관련항목"), 64}};
        // Deleting all rows passes over the system rows, in line with the editor, which refuses to
        // delete them one by one.
        d.DeleteAllKeeps = [](const TMasterTable& t, int row) { return IsSystemRow(t, row); };
        break;
    }
    // For bankbooks the sortable fields end up as alias and bankname, and the second menu entry
    // sorts by that same bankname; taking both from one variable keeps menu and list in step.
    d.SortableFields << name;
    d.SortMenu = {
        {QStringLiteral("코드순(&C)"), QStringLiteral("mnuSortAlias"), QStringLiteral("alias")},
        {QStringLiteral("이름순(&N)"), QStringLiteral("mnuSortName"), name},
        {QStringLiteral("등록순(&E)"), QStringLiteral("mnuSortEntered"), QString()},
    };
    return d;
}

// The base class gets the finished description and builds the window from it; the actions and the
// find box that receive tooltips here already exist by then.
TfrmMoneyMasterList::TfrmMoneyMasterList(MoneyMaster master, QWidget* parent)
    : TfrmMasterList(MoneyListDescription(master), parent), m_master(master)
{
    eFind->setToolTip(Description().FindHint);
    const char* const tips[3][3] = {
        {"은행계좌를 신규등록합니다.", "선택된 은행계좌를 수정합니다.", "선택된 은행계좌를 삭제합니다."},
        {"신용카드를 신규등록합니다.", "선택된 신용카드를 수정합니다.", "선택된 신용카드를 삭제합니다."},
        {"입출금항목을 신규등록합니다.", "선택된 입출금항목을 수정합니다.", "선택된 입출금항목을 삭제합니다."},
    };
    // The master's enum value picks the row, and the columns are new, edit and delete. The rows
    // therefore have to follow the enum's order, and a fourth master needs a fourth row, or this
    // reads past the array.
    const auto* tip = tips[int(master)];
    actNew->setToolTip(QString::fromUtf8(tip[0]));
    actEdit->setToolTip(QString::fromUtf8(tip[1]));
    actDelete->setToolTip(QString::fromUtf8(tip[2]));
    if (master != MoneyMaster::CreditCard)
        actPreview->setToolTip(QStringLiteral("인쇄물을 미리볼 수 있습니다."));
    actRefresh->setToolTip(master == MoneyMaster::InOutAccount ? QStringLiteral("최신 자료로 갱신합니다.")
                                                               : QStringLiteral("최신자료로 갱신합니다"));
    if (master != MoneyMaster::InOutAccount)
        actExportText->setToolTip(QStringLiteral("현재 보여진 자료를 텍스트 문서로 저장합니다."));
}

// Has no check for an empty list, since the first row is added this way. The list's own table goes
// along, so the editor does not open a second one and the new row lands in the table shown here.
void TfrmMoneyMasterList::NewRecord()
{
    switch (m_master) {
    case MoneyMaster::Bankbook: NewBankbook(Data); break;
    case MoneyMaster::CreditCard: NewCreditCard(Data); break;
    case MoneyMaster::InOutAccount: NewInOutAccount(Data); break;
    }
}

// An empty list has no row to edit, so the command does nothing. Refusing a system row is left to
// the editor function, which also shows the message.
void TfrmMoneyMasterList::EditRecord()
{
    if (Data->IsEmpty())
        return;
    switch (m_master) {
    case MoneyMaster::Bankbook: EditBankbook(*Data); break;
    case MoneyMaster::CreditCard: EditCreditCard(*Data); break;
    case MoneyMaster::InOutAccount: EditInOutAccount(*Data); break;
    }
}

// Both the confirmation and the refusal of system rows happen inside the called function; this
// only rules out the empty list and picks the master.
void TfrmMoneyMasterList::DeleteRecord()
{
    if (Data->IsEmpty())
        return;
    switch (m_master) {
    case MoneyMaster::Bankbook: DeleteBankbook(*Data); break;
    case MoneyMaster::CreditCard: DeleteCreditCard(*Data); break;
    case MoneyMaster::InOutAccount: DeleteInOutAccount(*Data); break;
    }
}

// The right id passed here is the one MoneyListDescription puts into RightId for the same master;
// the two have to agree, as they do for the other two lists below.
void ShowBankbookMain()
{
    ShowMasterList<TfrmBankbookMain>(kBankbookListRight);
}

void ShowCreditCardMain()
{
    ShowMasterList<TfrmCreditCardMain>(kCreditCardListRight);
}

void ShowInOutAccountMain()
{
    ShowMasterList<TfrmInOutAccountMain>(kInOutAccountListRight);
}

// Each opener is registered under its list's right id, so a target carrying that id leads to the
// matching show function. The income/expense voucher editor registers itself through its own
// function.
void RegisterMoneyWindows()
{
    RegisterTargetOpener(kBankbookListRight, ShowBankbookMain);
    RegisterTargetOpener(kInOutAccountListRight, ShowInOutAccountMain);
    RegisterTargetOpener(kCreditCardListRight, ShowCreditCardMain);
    RegisterInOutEditor();
}
