/*
 * Sets the item list apart from the general master list by giving it a description full of
 * captions, columns, sort entries and deletion hooks. TfrmItemMain hands that description to the
 * base constructor, which builds the widgets, menus and actions from it, so the constructor here
 * finds them finished and can rename and extend them. The three record overrides are reached from
 * the base's actions, keys and double click, and pass the table on to the item editor functions.
 */
#include "masters/ItemMain.h"

#include "masters/ItemAssembly.h"
#include "masters/ItemAssemblyRules.h"
#include "masters/ItemEditor.h"
#include "masters/ItemRules.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

namespace {

// A price as the list typically shows it: hundreds of millions of won.
const QString kTypicalPrice = QStringLiteral("000,000,000");

} // namespace

// With no products to name it falls back to kDeleteAllQuestion, the same text the base list asks
// when a description brings no question of its own.
QString ItemDeleteAllQuestion(const QStringList& products)
{
    if (products.isEmpty())
        return kDeleteAllQuestion;
    return QStringLiteral("현재 보여진 모든 데이터를 삭제합니다.\r\r") +
           ProductsLosingPartsText(QStringLiteral("삭제할 상품은 다음 상품의 구성품목에서도 빠집니다."), products) +
           QStringLiteral("정말 삭제하시겠습니까?");
}

TMasterListDescription ItemListDescription()
{
    TMasterListDescription d;
    d.RightId = 1020;
    d.Title = QStringLiteral("상품 정보");
    d.Section = QStringLiteral("상품정보");
    d.LayoutSerial = 1;
    d.HelpContext = 5003;
    d.FindHint = QStringLiteral("찾을 상품이름을 입력하세요");
    d.FindFields = QStringLiteral("Alias\rItemName\rSubItemName");
    d.LoadingText = QStringLiteral("상품정보 데이터를 읽는 중...");
    d.LoadFailText = QStringLiteral("데이터를 읽을 수 없습니다. 오류를 수정한 후 다시 시도하십시오.");
    d.AppendErrorText = false;
    d.LoadFailCaption = QStringLiteral("상품정보");
    d.FirstSort = QStringLiteral("alias");
    // The last entry has no field: choosing it passes an empty sort field to the table, the state
    // in which the list hides its header marker.
    d.SortMenu = {
        {QStringLiteral("코드순(&C)"), QStringLiteral("mnuSortAlias"), QStringLiteral("alias")},
        {QStringLiteral("이름순(&N)"), QStringLiteral("mnuSortName"), QStringLiteral("itemname")},
        {QStringLiteral("등록순(&E)"), QStringLiteral("mnuSortEntered"), QString()},
    };
    d.FilterAllCaption = QStringLiteral("전체상품");
    // A condition that matches nothing leaves the list empty instead of being taken back with a
    // message.
    d.KeepEmptyFilterResult = true;
    d.DeleteAllCaption = QStringLiteral("모든 품목/규격 삭제");
    d.DeleteAllQuestionCaption = QStringLiteral("상품 정보");
    // Items deleted with the others leave the bills that use them, as one deleted alone does, and
    // the question names the products whose bills lose them.
    d.DeleteAllAlso = &RemovePartsFromBills;
    // Runs before the deletion, with the ids the list would delete, while the bills still hold
    // those parts and can be searched for them.
    d.DeleteAllQuestion = [](const std::vector<int64_t>& ids) {
        return ItemDeleteAllQuestion(ProductsUsingParts(ids));
    };
    d.F6ToFind = false;
    // F3 becomes a window shortcut, so the grid's own F3 handler steps aside.
    d.F3Anywhere = true;
    d.PrintShortcut = true;
    d.ColumnsByFieldLabel = false;
    d.PrintTitle = QStringLiteral("상품정보");
    d.NewCaption = QStringLiteral("신규 품목 등록");
    d.EditCaption = QStringLiteral("선택된 상품 수정");
    d.DeleteCaption = QStringLiteral("선택된 상품 삭제");
    d.DefaultColumns = {
        {QStringLiteral("Alias"), QStringLiteral("코드"), 64},
        {QStringLiteral("ItemName"), QStringLiteral("품목명"), 120},
        {QStringLiteral("SubItemName"), QStringLiteral("규격"), 120},
        {QStringLiteral("ShortName"), QStringLiteral("상세규격"), 120},
        {QStringLiteral("StockUnit"), QStringLiteral("재고단위"), 64},
        {QStringLiteral("OptimalStock"), QStringLiteral("적정재고"), 64},
        // The prices stay in view at first opening; the names before them give way.
        {QStringLiteral("PurchasePrice"), QStringLiteral("입고가"), 64, kTypicalPrice},
        {QStringLiteral("WholesalePrice"), QStringLiteral("도매가"), 64, kTypicalPrice},
        {QStringLiteral("RetailPrice"), QStringLiteral("소매가"), 64, kTypicalPrice},
        {QStringLiteral("barcode"), QStringLiteral("바코드"), 100},
    };
    d.Table = ItemTableSpec();
    return d;
}

TfrmItemMain::TfrmItemMain(QWidget* parent) : TfrmMasterList(ItemListDescription(), parent)
{
    setObjectName(QStringLiteral("TfrmItemMain"));
    eFind->setToolTip(Description().FindHint);
    actNew->setObjectName(QStringLiteral("MakeNewItem"));
    actEdit->setObjectName(QStringLiteral("EditSelectedItem"));
    actDelete->setObjectName(QStringLiteral("DeleteSelectedItem"));
    actFindNext->setObjectName(QStringLiteral("FindItemNameNext"));
    actFindPrior->setObjectName(QStringLiteral("FindItemNamePrior"));
    MakeNewItem = actNew;

    AddSubItem = AddEditAction(QStringLiteral("AddSubItem"), QStringLiteral("같은 품목의 규격 추가"), [this] {
        if (!Data->IsEmpty())
            NewSubItem(*Data);
    });
    actEditAssembly = AddEditAction(QStringLiteral("actEditAssembly"), QStringLiteral("구성상품정보"), [this] {
        const int64_t id = Data->CurrentId();
        // Without a positive id there is no stored item whose bill could be opened, and the action
        // ends without a message.
        if (id > 0)
            EditItemAssembly(id);
    });

    // "등록" drops down the two ways of registering.
    auto* newMenu = new QMenu(this);
    newMenu->setObjectName(QStringLiteral("mnuNewItem"));
    QAction* newItem = newMenu->addAction(QStringLiteral("신규 품목 추가"));
    // Triggering actNew rather than calling NewRecord keeps one path, the action's own connection,
    // which runs under RunGuarded.
    connect(newItem, &QAction::triggered, actNew, &QAction::trigger);
    newMenu->addAction(AddSubItem);
    actNew->setMenu(newMenu);
    actNew->setToolTip(QStringLiteral("상품을 신규등록합니다."));
    actEdit->setToolTip(QStringLiteral("선택된 상품을 수정합니다."));
    actDelete->setToolTip(QStringLiteral("선택된 상품을 삭제합니다."));
    actPreview->setToolTip(QStringLiteral("인쇄물을 미리볼 수 있습니다."));
    actRefresh->setToolTip(QStringLiteral("최신자료로 갱신합니다"));
    // Both insertions go in front of actPreview, so the bar reads: delete, the separator already
    // there, actEditAssembly, the new separator, preview.
    ToolBar->insertAction(actPreview, actEditAssembly);
    ToolBar->insertSeparator(actPreview);
}

void TfrmItemMain::NewRecord()
{
    NewItem(Data);
}

void TfrmItemMain::EditRecord()
{
    // An empty table has no current row to edit; NewRecord needs none and so has no such test.
    if (!Data->IsEmpty())
        EditItem(*Data);
}

void TfrmItemMain::DeleteRecord()
{
    if (!Data->IsEmpty())
        DeleteItem(*Data);
}

void ShowItemMain()
{
    // The number repeats the RightId in ItemListDescription; change the two together.
    ShowMasterList<TfrmItemMain>(1020);
}
