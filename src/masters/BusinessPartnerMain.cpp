/*
 * Configures the shared master list window for partners. One function fills a description with
 * captions, sort orders, columns and the table specification, and the constructor hands it to the
 * base class. The overrides for new, edit and delete pass the list's own table on to the partner
 * editor and rules, so no partner logic is kept here.
 */
#include "masters/BusinessPartnerMain.h"

#include "masters/BusiPartEditor.h"

#include <QLineEdit>

TMasterListDescription BusinessPartnerListDescription()
{
    TMasterListDescription d;
    // The same number is passed to ShowMasterList at the end; the two have to agree.
    d.RightId = 1010;
    d.Title = QStringLiteral("거래처정보");
    d.Section = QStringLiteral("거래처정보");
    d.LayoutSerial = 2;
    d.HelpContext = 5002;
    d.FindHint = QStringLiteral("찾을 거래처이름이나 전화번호를 입력하세요");
    // One string holds three field names, separated by carriage returns.
    d.FindFields = QStringLiteral("Alias\rShortName\rPhoneNumber");
    d.LoadingText = QStringLiteral("거래처 데이터를 읽는 중...");
    d.LoadFailText = QStringLiteral("데이터를 읽을 수 없습니다. 오류를 수정한 후 다시 시도하십시오.\r\r");
    d.LoadFailCaption = QStringLiteral("거래처정보");
    d.FirstSort = QStringLiteral("alias");
    // Each entry gives a caption, a short code and the field to sort by.
    d.SortMenu = {
        {QStringLiteral("코드순"), QStringLiteral("C2"), QStringLiteral("alias")},
        {QStringLiteral("이름순"), QStringLiteral("N26"), QStringLiteral("shortname")},
        {QStringLiteral("등록순"), QStringLiteral("E1"), QString()},
        {QStringLiteral("거래처구분순"), QStringLiteral("N27"), QStringLiteral("partnerroll")},
        // The salesman's name is a column of the list's statement, so it sorts like any other.
        {QStringLiteral("담당사원순"), QStringLiteral("N28"), QStringLiteral("inchargename")},
    };
    d.FilterAllCaption = QStringLiteral("모든거래처");
    d.DeleteAllCaption = QStringLiteral("모든 등록업체 삭제");
    d.DeleteAllQuestionCaption = QStringLiteral("거래처정보");
    d.F6ToFind = true;
    d.F3Anywhere = true;
    d.PrintShortcut = false;
    d.ColumnsByFieldLabel = true;
    d.PrintTitle = QStringLiteral("거래처정보");
    d.NewCaption = QStringLiteral("신규 업체 등록");
    d.EditCaption = QStringLiteral("선택된 업체 수정");
    d.DeleteCaption = QStringLiteral("선택된 업체 삭제");
    // Each entry gives field, heading and width. The headings are kept apart from the labels in
    // BusiPartTableSpec: ShortName is 거래처명 here and 약식명 there, so a change of wording may be
    // needed in both.
    d.DefaultColumns = {
        {QStringLiteral("Alias"), QStringLiteral("코드"), 64},
        {QStringLiteral("ShortName"), QStringLiteral("거래처명"), 184},
        {QStringLiteral("PartnerRoll"), QStringLiteral("거래처구분"), 64},
        {QStringLiteral("PhoneNumber"), QStringLiteral("전화번호"), 124},
        {QStringLiteral("Cellphone"), QStringLiteral("핸드폰번호"), 124},
        {QStringLiteral("FaxNumber"), QStringLiteral("팩스번호"), 124},
        {QStringLiteral("EMailAddress"), QStringLiteral("E메일주소"), 304},
        {QStringLiteral("HomepageAddress"), QStringLiteral("홈페이지주소"), 304},
        {QStringLiteral("Zipcode"), QStringLiteral("우편번호"), 52},
        {QStringLiteral("Address1"), QStringLiteral("주소1"), 304},
        {QStringLiteral("Address2"), QStringLiteral("주소2"), 304},
        {QStringLiteral("LegalName"), QStringLiteral("상호(법인명)"), 184},
        {QStringLiteral("OwnerName"), QStringLiteral("성명(대표자)"), 64},
        {QStringLiteral("ORN"), QStringLiteral("사업자등록번호"), 88},
        {QStringLiteral("BusinessType"), QStringLiteral("업태"), 94},
        {QStringLiteral("BusinessItem"), QStringLiteral("종목"), 94},
        {QStringLiteral("CreditLimit"), QStringLiteral("신용한도액"), 64},
        {QStringLiteral("InchargeName"), QStringLiteral("담당사원"), 64},
        {QStringLiteral("barcode"), QStringLiteral("바코드"), 100},
    };
    // DeleteBusiPartById opens its table from this same specification, so both work on the same
    // statement and key.
    d.Table = BusiPartTableSpec();
    return d;
}

TfrmBusinessPartnerMain::TfrmBusinessPartnerMain(QWidget* parent)
    : TfrmMasterList(BusinessPartnerListDescription(), parent)
{
    // The find box belongs to the base class, which is fully constructed before this body runs.
    eFind->setToolTip(Description().FindHint);
}

void TfrmBusinessPartnerMain::NewRecord()
{
    // Needs no test for an empty list, since a new partner does not depend on a current row.
    NewBusiPart(Data);
}

void TfrmBusinessPartnerMain::EditRecord()
{
    // The editor opens on the table's current row, and an empty list has none.
    if (!Data->IsEmpty())
        EditBusiPart(*Data);
}

void TfrmBusinessPartnerMain::DeleteRecord()
{
    // The confirmation question is asked inside DeleteBusiPart, not here.
    if (!Data->IsEmpty())
        DeleteBusiPart(*Data);
}

void ShowBusinessPartnerMain()
{
    ShowMasterList<TfrmBusinessPartnerMain>(1010);
}
