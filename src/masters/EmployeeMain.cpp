/*
 * Sets up the employee list on top of the general master list window. EmployeeListDescription
 * gives the base class its texts, columns, sort orders and table, and the constructor then adjusts
 * the actions the base has made. New, edit and delete go to the employee editor's functions with
 * the list's own table, so both work on the same rows. Deleting all is taken over by
 * DeleteAllEmployees, which asks twice.
 */
#include "masters/EmployeeMain.h"

#include "data/Notifier.h"
#include "masters/EmployeeEditor.h"
#include "masters/EmployeeRules.h"
#include "shell/common/MessageNotifier.h"

#include <QAction>
#include <QLineEdit>
#include <QTableView>

TMasterListDescription EmployeeListDescription()
{
    TMasterListDescription d;
    // The same number is passed to ShowMasterList in ShowEmployeeMain; keep the two equal.
    d.RightId = 1040;
    d.Title = QStringLiteral("사원정보");
    d.Section = QStringLiteral("사원정보");
    d.LayoutSerial = 0;
    d.HelpContext = 5005;
    d.FindHint = QStringLiteral("찾을 사원이름을 입력하세요");
    // Two field names in one string, divided by a carriage return.
    d.FindFields = QStringLiteral("Alias\rFullName");
    d.LoadingText = QStringLiteral("사원정보 데이터를 읽는 중...");
    d.LoadFailText = QStringLiteral("데이터를 읽을 수 없습니다. 오류를 수정한 후 다시 시도하십시오.");
    d.AppendErrorText = false;
    d.LoadFailCaption = QStringLiteral("사원정보");
    d.FirstSort = QString();
    d.SortableFields = {QStringLiteral("alias"), QStringLiteral("fullname")};
    d.TitleSortAlwaysAscending = true;
    // The last entry names no field, like FirstSort, so choosing it returns to the order the list
    // opens with.
    d.SortMenu = {
        {QStringLiteral("코드순(&C)"), QStringLiteral("mnuSortAlias"), QStringLiteral("alias")},
        {QStringLiteral("이름순(&N)"), QStringLiteral("mnuSortName"), QStringLiteral("fullname")},
        {QStringLiteral("등록순(&E)"), QStringLiteral("mnuSortEntered"), QString()},
    };
    d.FilterAllCaption = QStringLiteral("모든 사원");
    d.KeepEmptyFilterResult = false;
    d.DeleteAllCaption = QStringLiteral("모든 부서/사원 삭제");
    d.DeleteAllQuestionCaption = QStringLiteral("사원정보");
    d.DeleteAllNeedsRows = true;
    d.F6ToFind = false;
    d.F3Anywhere = false;
    d.PrintShortcut = true;
    d.ColumnsByFieldLabel = false;
    d.PrintNeedsRows = true;
    d.PrintTitle = QStringLiteral("사원정보");
    d.NewCaption = QStringLiteral("신규 부서/사원 등록");
    d.EditCaption = QStringLiteral("선택된 부서/사원 수정");
    d.DeleteCaption = QStringLiteral("선택된 부서/사원 삭제");
    d.DefaultColumns = {
        {QStringLiteral("Alias"), QStringLiteral("코드"), 64},
        {QStringLiteral("FullName"), QStringLiteral("성명"), 64},
        {QStringLiteral("SSN"), QStringLiteral("주민등록번호"), 96},
        {QStringLiteral("Zipcode"), QStringLiteral("우편번호"), 64},
        {QStringLiteral("Address1"), QStringLiteral("주소1"), 320},
        {QStringLiteral("Address2"), QStringLiteral("주소2"), 320},
        {QStringLiteral("HomePhone"), QStringLiteral("전화번호"), 96},
        {QStringLiteral("CellPhone"), QStringLiteral("휴대전화번호"), 96},
        {QStringLiteral("HireDate"), QStringLiteral("입사일"), 64},
        {QStringLiteral("DivisionName"), QStringLiteral("소속부서"), 64},
    };
    d.Table = EmployeeTableSpec();
    return d;
}

TfrmEmployeeMain::TfrmEmployeeMain(QWidget* parent) : TfrmMasterList(EmployeeListDescription(), parent)
{
    setObjectName(QStringLiteral("TfrmEmployeeMain"));
    eFind->setToolTip(Description().FindHint);
    actNew->setObjectName(QStringLiteral("NewEmp"));
    actEdit->setObjectName(QStringLiteral("EditEmp"));
    actDelete->setObjectName(QStringLiteral("DeleteEmp"));
    actFindNext->setObjectName(QStringLiteral("FindFullNameNext"));
    actFindPrior->setObjectName(QStringLiteral("FindFullNamePrior"));
    actNew->setToolTip(QStringLiteral("인사정보를 신규등록합니다."));
    actEdit->setToolTip(QStringLiteral("선택된 인사정보를 수정합니다."));
    actDelete->setToolTip(QStringLiteral("선택된 인사정보를 삭제합니다."));
    actPreview->setToolTip(QStringLiteral("인쇄물을 미리볼 수 있습니다."));
    actRefresh->setToolTip(QStringLiteral("최신자료로 갱신합니다"));
    actPrinterSetup->setText(QStringLiteral("인쇄설정..."));
    // The logins of the employees deleted go with them (see DeleteAllEmployees).
    disconnect(actDeleteAll, &QAction::triggered, this, nullptr);
    connect(actDeleteAll, &QAction::triggered, this, [this] { RunGuarded([this] { DeleteAllEmployees(); }); });
}

void TfrmEmployeeMain::NewRecord()
{
    NewEmployee(Data);
}

void TfrmEmployeeMain::EditRecord()
{
    // The editor works on the current row, so an empty list opens nothing.
    if (!Data->IsEmpty())
        EditEmployee(*Data);
}

void TfrmEmployeeMain::DeleteRecord()
{
    if (!Data->IsEmpty())
        DeleteEmployee(*Data);
}

void TfrmEmployeeMain::DeleteAllEmployees()
{
    if (Data->IsEmpty())
        return;
    // Both questions must be answered with yes; a no to either leaves every row in place.
    if (!AppNotifier().Ask(QStringLiteral("삭제 확인"), QStringLiteral("정말 삭제하시겠습니까?"), false))
        return;
    if (!AppNotifier().Ask(Description().DeleteAllQuestionCaption, kDeleteAllQuestion, false))
        return;
    // Stops the view from repainting while rows disappear. Updates have to come back on both ways
    // out, or the grid would stay frozen after a failure.
    DataView->setUpdatesEnabled(false);
    try {
        DeleteShownEmployees(*Data);
    } catch (...) {
        DataView->setUpdatesEnabled(true);
        // Passed on to RunGuarded in the action's handler. UpdateStatus is then skipped and runs
        // only after a deletion that went through.
        throw;
    }
    DataView->setUpdatesEnabled(true);
    UpdateStatus();
}

void ShowEmployeeMain()
{
    ShowMasterList<TfrmEmployeeMain>(1040);
}
