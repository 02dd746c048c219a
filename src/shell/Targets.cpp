/*
 * Holds the table of what the menus and the report tree can open, and opens it by id, caption or
 * link. The table gives each id its captions and the way its right is tested; the functions to run
 * sit in three separate maps, for plain, record and period openers, filled by registration at run
 * time. Tags and captions lead to DispatchTarget, which checks id and right before it looks for an
 * opener. Links go their own way, through a fixed list of ids and the record openers. Besides the
 * maps, the only state that changes is the date source for new vouchers.
 */
#include "shell/Targets.h"

#include "data/BLL.h"
#include "data/Notifier.h"
#include "data/Rights.h"

#include <QHash>

#include <map>

namespace {

// makeTable reads these strings, so the first TargetTable call must come after they are
// constructed, not from another file's static initialiser.
const QString kBase = QStringLiteral("기초자료");
const QString kReports = QStringLiteral("보고서/");

// Builds an entry that DispatchTag accepts. It names no right test, so that member keeps its
// default.
TargetEntry tag(int id, const QString& menu, const QString& path, const QString& tool, const QString& tree,
                const char* opener)
{
    // The opener is stored as text and is not called through; DispatchTarget takes the function
    // from the map that RegisterTargetOpener fills.
    return TargetEntry{id, TargetReach::Tag, menu, path, tool, tree, QString::fromLatin1(opener)};
}

// A report entry: the same caption in the menu group and the tree.
TargetEntry report(int id, const QString& group, const QString& caption, const char* opener)
{
    // For 10101 in the group 재고관리 the path becomes 보고서/재고관리. The caption goes into the tree field
    // too, which lets CaptionToTargetId find it; the tool field stays empty.
    return tag(id, caption, kReports + group, QString(), caption, opener);
}

// Tool and tree captions stay empty, so CaptionToTargetId does not find these entries, and
// DispatchTag refuses them. DispatchTarget opens them by id.
TargetEntry handler(int id, const QString& menu, const QString& path, const char* opener,
                    RightTest right = RightTest::WithId)
{
    return TargetEntry{id, TargetReach::Handler, menu, path, QString(), QString(), QString::fromLatin1(opener), right};
}

// Ids must be unique: FindTarget's index keeps the last entry of a repeated id, while
// CaptionToTargetId returns the first with a matching tree caption. The right is asked for by the
// same number, so a changed id also changes the right that is tested.
std::vector<TargetEntry> makeTable()
{
    // The names up to overall are bare groups, to which report adds the prefix 보고서/. The others
    // are whole paths, stored unchanged by tag and handler.
    const QString stock = QStringLiteral("재고관리"), sale = QStringLiteral("매출관리"),
                  purchase = QStringLiteral("매입관리"), receive = QStringLiteral("수금관리"),
                  pay = QStringLiteral("지급관리"), cash = QStringLiteral("현금관리"),
                  price = QStringLiteral("단가관리"), bank = QStringLiteral("은행계좌관리"),
                  note = QStringLiteral("어음관리"), tax = QStringLiteral("세금계산서관리"),
                  inout = QStringLiteral("비용수익관리"), etcStock = QStringLiteral("기타입출고관리"),
                  card = QStringLiteral("카드관리"), etcDebt = QStringLiteral("기타채권채무관리"),
                  salesman = QStringLiteral("영업관리"), overall = QStringLiteral("종합현황"),
                  newVoucher = QStringLiteral("편집/새 전표 작성"), carry = QStringLiteral("기초자료/초기 이월작업"),
                  adjust = QStringLiteral("관리/관리 및 조정"), place = QStringLiteral("관리/사업장 관리"),
                  quote = QStringLiteral("관리/견적서 관리");
    return {
        tag(1010, QStringLiteral("거래처정보"), kBase, QStringLiteral("거래처정보"), QStringLiteral("거래처(고객)정보"),
            "ShowBusinessPartnerMain"),
        tag(1020, QStringLiteral("상품정보"), kBase, QStringLiteral("상품정보"), QStringLiteral("상품정보"), "ShowItemMain"),
        tag(1030, QStringLiteral("은행계좌정보"), kBase, QString(), QStringLiteral("은행계좌정보"), "ShowBankbookMain"),
        tag(1040, QStringLiteral("부서사원정보"), kBase, QString(), QStringLiteral("부서사원정보"), "ShowEmployeeMain"),
        tag(1050, QStringLiteral("입출금항목정보"), QStringLiteral("관리"), QString(), QStringLiteral("입출금항목정보"),
            "ShowInOutAccountMain"),
        tag(1060, QStringLiteral("신용카드정보"), kBase, QString(), QStringLiteral("신용카드정보"), "ShowCreditCardMain"),
        tag(1070, QStringLiteral("사용자정보"), kBase, QString(), QString(), "ShowUserInfoEditor"),
        tag(2010, QStringLiteral("환경설정..."), QStringLiteral("파일"), QStringLiteral("환경설정"), QString(),
            "ShowOptionDialog"),
        report(10101, stock, QStringLiteral("입고명세서"), "ShowInventoryTrackIn"),
        report(10201, stock, QStringLiteral("출고명세서"), "ShowInventoryTrackOut"),
        report(10301, stock, QStringLiteral("입출고명세서"), "ShowInventoryTrack"),
        report(10302, stock, QStringLiteral("품목별입출고명세서"), "ShowInventoryTrack2"),
        report(10401, stock, QStringLiteral("전체재고현황"), "ShowInventorySummary"),
        report(20101, sale, QStringLiteral("매출명세서"), "ShowSaleDetail"),
        report(20102, sale, QStringLiteral("매입매출장(일별)"), "ShowSalePurchase"),
        report(20103, sale, QStringLiteral("매입매출장(거래처별)"), "ShowSalePurchase2"),
        report(20201, sale, QStringLiteral("매출처원장(A)"), "ShowCustomerLedger"),
        report(20202, sale, QStringLiteral("매출처원장(B)"), "ShowCustomerLedgerB"),
        report(20203, sale, QStringLiteral("거래처원장"), "ShowBpLedger"),
        report(20301, sale, QStringLiteral("상품별매출집계표"), "ShowSaleSummaryItem"),
        report(20401, sale, QStringLiteral("상품별매출집계표(상세)"), "ShowSaleSummaryItemCustomer"),
        report(20501, sale, QStringLiteral("업체별매출집계표"), "ShowSaleSummaryCustomer"),
        report(20601, sale, QStringLiteral("업체별매출집계표(상세)"), "ShowSaleSummaryCustomerItem"),
        report(30101, purchase, QStringLiteral("매입명세서"), "ShowPurchaseDetail"),
        report(30201, purchase, QStringLiteral("매입처원장"), "ShowSupplierLedger"),
        report(30301, purchase, QStringLiteral("상품별매입집계표"), "ShowPurchaseSummaryItem"),
        report(30401, purchase, QStringLiteral("상품별매입집계표(상세)"), "ShowPurchaseSummaryItemSupplier"),
        report(30501, purchase, QStringLiteral("업체별매입집계표"), "ShowPurchaseSummarySupplier"),
        report(30601, purchase, QStringLiteral("업체별매입집계표(상세)"), "ShowPurchaseSummarySupplierItem"),
        report(40101, receive, QStringLiteral("수금명세서"), "ShowReceiveDetail"),
        report(40201, receive, QStringLiteral("수금집계표"), "ShowReceivableSummary"),
        report(40301, receive, QStringLiteral("미수미지급집계"), "ShowReceivePaySummary"),
        report(40501, receive, QStringLiteral("기간내미수미지급현황"), "ShowReceivePayDetail"),
        report(50101, pay, QStringLiteral("지급명세서"), "ShowPayDetail"),
        report(50201, pay, QStringLiteral("지급집계표"), "ShowDebtSummary"),
        report(60101, cash, QStringLiteral("현금출납장"), "ShowCashTrack"),
        report(70101, price, QStringLiteral("상품단가표"), "ShowPriceTable"),
        report(70201, price, QStringLiteral("업체별상품단가표"), "ShowPriceListForBusiPart"),
        report(70301, price, QStringLiteral("상품별업체단가표"), "ShowPriceListForItem"),
        report(80101, bank, QStringLiteral("계좌입출금명세서"), "ShowBankbookTrack"),
        report(80201, bank, QStringLiteral("계좌별잔고현황"), "ShowBankbookSummary"),
        report(90101, note, QStringLiteral("제어음발생기입장"), "ShowNoteDetail"),
        report(90201, note, QStringLiteral("제어음기일도래장"), "ShowNoteDue"),
        report(90301, note, QStringLiteral("업체별받을어음명세"), "ShowNoteReceivable"),
        report(90401, note, QStringLiteral("업체별지급어음명세"), "ShowNotePayable"),
        report(100101, tax, QStringLiteral("세금계산서합계표"), "ShowTaxBillSummary"),
        report(100102, tax, QStringLiteral("세금계산서발행대장"), "ShowTaxBillDetail"),
        report(110101, inout, QStringLiteral("비용수익명세서"), "ShowInoutDetail"),
        report(120101, inout, QStringLiteral("비용수익집계표"), "ShowInoutSummary"),
        report(130101, etcStock, QStringLiteral("기타입고명세서"), "ShowInvEtcInDetail"),
        report(140101, etcStock, QStringLiteral("기타입고집계표"), "ShowInvEtcInSummary"),
        report(150101, etcStock, QStringLiteral("기타출고명세서"), "ShowInvEtcOutDetail"),
        report(160101, etcStock, QStringLiteral("기타출고집계표"), "ShowInvEtcOutSummary"),
        report(170101, card, QStringLiteral("매출카드명세서"), "ShowCardDetail"),
        report(180101, etcDebt, QStringLiteral("기타채권채무명세서"), "ShowReceivePayEtc"),
        report(180102, etcDebt, QStringLiteral("기타채권채무집계표"), "ShowReceivePayEtcSummary"),
        report(200101, salesman, QStringLiteral("사원별업체영업현황"), "TfrmSalesmanDetail.ShowReport"),
        report(200102, salesman, QStringLiteral("사원별영업현황"), "TfrmSalesmanSummary.ShowReport"),
        report(200103, salesman, QStringLiteral("담당별업체매출수금현황"), "TfrmInchargeDetail.ShowReport"),
        tag(210101, QStringLiteral("견적서 발행"), quote, QString(), QString(), "NewQuote"),
        tag(210102, QStringLiteral("견적 현황"), quote, QStringLiteral("견적현황"), QString(), "ShowQuoteDetail"),
        report(990101, overall, QStringLiteral("종합업무현황"), "ShowOverallSummary"),
        report(990102, overall, QStringLiteral("일계표(요약)"), "ShowDailySummary2"),
        report(990103, overall, QStringLiteral("종합전표현황"), "ShowTrsDetail"),
        report(990104, overall, QStringLiteral("일계표(상세)"), "ShowDailySummary3"),

        handler(10, QStringLiteral("상품판매(매출)"), newVoucher, "TdmBLL.OpenNewSale"),
        handler(20, QStringLiteral("상품구매(매입)"), newVoucher, "TdmBLL.OpenNewPurchase"),
        handler(30, QStringLiteral("외상대 수금"), newVoucher, "TdmBLL.OpenNewReceive"),
        handler(40, QStringLiteral("외상대 지급"), newVoucher, "TdmBLL.OpenNewPay"),
        handler(50, QStringLiteral("기타 입출금"), newVoucher, "TdmBLL.OpenNewInOut"),
        handler(70, QStringLiteral("상품조립(생산)"), newVoucher, "NewAssembly"),
        handler(4101, QStringLiteral("상품재고이월"), carry, "ShowItemTransfer"),
        handler(4102, QStringLiteral("미수미지급금이월"), carry, "ShowCreditDebtTransfer"),
        handler(4103, QStringLiteral("은행계좌이월"), carry, "ShowBankbookTransfer"),
        handler(4104, QStringLiteral("현금이월"), carry, "ShowCashTransfer"),
        handler(4105, QStringLiteral("어음이월"), carry, "ShowNoteTransfer"),
        handler(4107, QStringLiteral("기타채권채무이월"), carry, "ShowReceivePayEtcTransfer"),
        handler(4106, QStringLiteral("재고조정"), adjust, "ShowInvAdjust", RightTest::Short),
        handler(980101, QStringLiteral("상품원가 재계산"), adjust, "TfrmStockValueCalcWizard"),
        handler(100103, QStringLiteral("세금계산서 관리"), QStringLiteral("관리"), "ShowPublishTaxBill"),
        handler(970101, QStringLiteral("새 사업장(&N)..."), place, "TfrmCompanyWizard"),
        handler(970102, QStringLiteral("사업장 마감..."), place, "TfrmCloseWizard"),
        handler(970103, QStringLiteral("사업장 자료삭제..."), place, "TfrmResetWizard"),
    };
}

// Built on first use, so a registration works however early it is made. An id has at most one
// opener here.
std::map<int, TargetOpener>& openers()
{
    static std::map<int, TargetOpener> table;
    return table;
}

// Openers that take one record's pkid. The same id may stand in all three maps at once;
// DispatchTarget does not look into this one.
std::map<int, RecordOpener>& recordOpeners()
{
    static std::map<int, RecordOpener> table;
    return table;
}

std::map<int, PeriodOpener>& periodOpeners()
{
    static std::map<int, PeriodOpener> table;
    return table;
}

// Empty until SetNewVoucherDateSource is called.
std::function<QDate()>& dateSource()
{
    static std::function<QDate()> source;
    return source;
}

void showNotAvailable(const QString& what)
{
    AppNotifier().Show(kProductName, kNotAvailableMessage.arg(what), Notifier::Icon::Information);
}

} // namespace

// Built once and not changed afterwards, so the pointers from FindTarget stay valid while the
// program runs.
const std::vector<TargetEntry>& TargetTable()
{
    static const std::vector<TargetEntry> table = makeTable();
    return table;
}

const TargetEntry* FindTarget(int id)
{
    // Maps each id to its position in the table: 1010 is at 0 and 2010 at 7, so FindTarget(2010)
    // returns the entry at position 7.
    static const QHash<int, int> index = [] {
        QHash<int, int> h;
        const auto& table = TargetTable();
        for (int i = 0; i < int(table.size()); ++i)
            h.insert(table[size_t(i)].id, i);
        return h;
    }();
    const auto it = index.constFind(id);
    // An unknown id gives null, which the caller must test for.
    return it == index.constEnd() ? nullptr : &TargetTable()[size_t(*it)];
}

// Each leaf must be spelled like a tree caption of the table, because CaptionToTargetId compares
// whole strings: 거래처(고객)정보 gives 1010, but 거래처정보, the menu caption of the same entry, gives -1.
const std::vector<ReportGroup>& ReportTreeGroups()
{
    static const std::vector<ReportGroup> groups = {
        {QStringLiteral("종합현황"),
         {QStringLiteral("종합전표현황"), QStringLiteral("일계표(요약)"), QStringLiteral("일계표(상세)"),
          QStringLiteral("종합업무현황")}},
        {QStringLiteral("재고관리"),
         {QStringLiteral("입고명세서"), QStringLiteral("출고명세서"), QStringLiteral("입출고명세서"),
          QStringLiteral("품목별입출고명세서"), QStringLiteral("전체재고현황")}},
        {QStringLiteral("매출관리"),
         {QStringLiteral("매출명세서"), QStringLiteral("매출처원장(A)"), QStringLiteral("매출처원장(B)"),
          QStringLiteral("거래처원장"), QStringLiteral("상품별매출집계표"), QStringLiteral("상품별매출집계표(상세)"),
          QStringLiteral("업체별매출집계표"), QStringLiteral("업체별매출집계표(상세)"), QStringLiteral("매입매출장(일별)"),
          QStringLiteral("매입매출장(거래처별)")}},
        {QStringLiteral("매입관리"),
         {QStringLiteral("매입명세서"), QStringLiteral("매입처원장"), QStringLiteral("상품별매입집계표"),
          QStringLiteral("상품별매입집계표(상세)"), QStringLiteral("업체별매입집계표"),
          QStringLiteral("업체별매입집계표(상세)")}},
        {QStringLiteral("기타입출고관리"),
         {QStringLiteral("기타입고명세서"), QStringLiteral("기타입고집계표"), QStringLiteral("기타출고명세서"),
          QStringLiteral("기타출고집계표")}},
        {QStringLiteral("수금관리"),
         {QStringLiteral("수금명세서"), QStringLiteral("수금집계표"), QStringLiteral("미수미지급집계"),
          QStringLiteral("기간내미수미지급현황")}},
        {QStringLiteral("지급관리"), {QStringLiteral("지급명세서"), QStringLiteral("지급집계표")}},
        {QStringLiteral("영업관리"),
         {QStringLiteral("사원별영업현황"), QStringLiteral("사원별업체영업현황"), QStringLiteral("담당별업체매출수금현황")}},
        {QStringLiteral("현금관리"), {QStringLiteral("현금출납장")}},
        {QStringLiteral("은행계좌관리"), {QStringLiteral("계좌입출금명세서"), QStringLiteral("계좌별잔고현황")}},
        {QStringLiteral("카드관리"), {QStringLiteral("매출카드명세서")}},
        {QStringLiteral("어음관리"),
         {QStringLiteral("제어음발생기입장"), QStringLiteral("제어음기일도래장"), QStringLiteral("업체별받을어음명세"),
          QStringLiteral("업체별지급어음명세")}},
        {QStringLiteral("기타채권채무관리"), {QStringLiteral("기타채권채무명세서"), QStringLiteral("기타채권채무집계표")}},
        {QStringLiteral("비용수익관리"), {QStringLiteral("비용수익명세서"), QStringLiteral("비용수익집계표")}},
        {QStringLiteral("단가관리"),
         {QStringLiteral("상품단가표"), QStringLiteral("업체별상품단가표"), QStringLiteral("상품별업체단가표")}},
        {QStringLiteral("세금계산서관리"), {QStringLiteral("세금계산서합계표"), QStringLiteral("세금계산서발행대장")}},
        {QStringLiteral("기초자료"),
         {QStringLiteral("거래처(고객)정보"), QStringLiteral("상품정보"), QStringLiteral("은행계좌정보"),
          QStringLiteral("부서사원정보"), QStringLiteral("입출금항목정보"), QStringLiteral("신용카드정보")}},
    };
    return groups;
}

// Takes the order of the groups from its own list and the leaves from the tree, so a report added
// to a tree group also appears in the menu, except in the sales group. The tree's 기초자료 is left
// out, and 17 tree groups become 16 menu groups.
const std::vector<ReportGroup>& ReportMenuGroups()
{
    static const std::vector<ReportGroup> groups = [] {
        QHash<QString, QStringList> tree;
        for (const ReportGroup& g : ReportTreeGroups())
            tree.insert(g.caption, g.leaves);
        std::vector<ReportGroup> menu;
        // 매출관리 must stay third in this list, because its leaves are replaced through menu[2]
        // below.
        for (const char* name : {"종합현황", "재고관리", "매출관리", "매입관리", "기타입출고관리", "수금관리", "지급관리",
                                 "영업관리", "현금관리", "은행계좌관리", "카드관리", "단가관리", "어음관리", "비용수익관리",
                                 "세금계산서관리", "기타채권채무관리"}) {
            const QString caption = QString::fromUtf8(name);
            // A name that matches no tree group gets an empty list of leaves, without an error.
            menu.push_back({caption, tree.value(caption)});
        }
        // The sales group lists the ledger of all partners last.
        menu[2].leaves = {QStringLiteral("매출명세서"), QStringLiteral("매출처원장(A)"), QStringLiteral("매출처원장(B)"),
                          QStringLiteral("상품별매출집계표"), QStringLiteral("상품별매출집계표(상세)"),
                          QStringLiteral("업체별매출집계표"), QStringLiteral("업체별매출집계표(상세)"),
                          QStringLiteral("매입매출장(일별)"), QStringLiteral("매입매출장(거래처별)"),
                          QStringLiteral("거래처원장")};
        // The sales list written out above holds the same ten captions as the tree, with 거래처원장
        // moved from fourth place to tenth. A sales report added to the tree must be added there
        // too.
        return menu;
    }();
    return groups;
}

int CaptionToTargetId(const QString& caption)
{
    // Entries without a tree caption are passed over; otherwise an empty caption would match the
    // first of them instead of ending at -1.
    for (const TargetEntry& t : TargetTable())
        if (!t.treeCaption.isEmpty() && t.treeCaption == caption)
            return t.id;
    // This id and the two below have no tree caption in the table, so the loop cannot find them.
    // Spelling counts: 견적서발행 has no space here, while the menu caption of 210101 has one.
    if (caption == QStringLiteral("사용자정보"))
        return 1070;
    if (caption == QStringLiteral("견적서발행"))
        return 210101;
    if (caption == QStringLiteral("견적현황"))
        return 210102;
    // Table ids are all positive, so -1 cannot be mistaken for one.
    return -1;
}

// A second registration replaces the first, and an empty function removes it, after which
// DispatchTarget falls back to its built-in cases or the message. The id is not checked against
// the table: an opener for an id outside it is stored, but DispatchTarget does not reach it.
void RegisterTargetOpener(int id, TargetOpener opener)
{
    if (opener)
        openers()[id] = std::move(opener);
    else
        openers().erase(id);
}

// False does not mean that nothing opens: 10, 20, 30, 40, 50 and 70 have built-in cases in
// DispatchTarget.
bool HasTargetOpener(int id)
{
    return openers().count(id) != 0;
}

void SetNewVoucherDateSource(std::function<QDate()> source)
{
    dateSource() = std::move(source);
}

QDate NewVoucherDate()
{
    const auto& source = dateSource();
    // A missing source and a source that returns an invalid date both end at today's date.
    const QDate date = source ? source() : QDate();
    return date.isValid() ? date : QDate::currentDate();
}

// True means that an opener or a voucher call was run, whatever came of it. False covers an
// unknown id, a missing right and a target with nothing to run; only the last shows the
// not-available message from here.
bool DispatchTarget(int id)
{
    const TargetEntry* t = FindTarget(id);
    if (!t)
        return false;
    // The two tests have opposite senses: HasPermission is true when the user may, NoPermission
    // when the user may not. Of the table's entries only 4106 names RightTest::Short. The test
    // stands before the lookup, so no opener runs without it.
    if (t->right == RightTest::Short ? !HasPermission(id) : NoPermission(id))
        return false;

    const auto it = openers().find(id);
    if (it != openers().end()) {
        // The opener may replace itself while it runs.
        const TargetOpener opener = it->second;
        opener();
        return true;
    }
    // Reached only without a registered opener, so one registered for 10 takes the place of case
    // 10. The date is fetched only when a voucher is about to open.
    switch (id) {
    case 10: TdmBLL::OpenNewSale(NewVoucherDate()); return true;
    case 20: TdmBLL::OpenNewPurchase(NewVoucherDate()); return true;
    case 30: TdmBLL::OpenNewReceive(NewVoucherDate()); return true;
    case 40: TdmBLL::OpenNewPay(NewVoucherDate()); return true;
    case 50: TdmBLL::OpenNewInOut(NewVoucherDate()); return true;
    case 70: TdmBLL::OpenNewAssembly(NewVoucherDate()); return true;
    default: break;
    }
    // The menu caption names the target in the message, and the tree caption stands in when it is
    // empty.
    showNotAvailable(t->menuCaption.isEmpty() ? t->treeCaption : t->menuCaption);
    return false;
}

bool DispatchTag(int tag)
{
    const TargetEntry* t = FindTarget(tag);
    // Entries built by handler stop here although DispatchTarget would open them: tag 1010 goes
    // on, tag 10 returns false.
    if (!t || t->reach != TargetReach::Tag)
        return false;
    return DispatchTarget(tag);
}

bool OpenTargetByCaption(const QString& caption)
{
    const int id = CaptionToTargetId(caption);
    // An unknown caption arrives as -1 and ends here without a message.
    return id > 0 && DispatchTarget(id);
}

// Replaces and removes like RegisterTargetOpener, but in the map of record openers; a plain opener
// under the same id is untouched.
void RegisterRecordOpener(int id, RecordOpener opener)
{
    if (opener)
        recordOpeners()[id] = std::move(opener);
    else
        recordOpeners().erase(id);
}

bool OpenRecordTarget(int id, int64_t pkid)
{
    const auto it = recordOpeners().find(id);
    // The opener is looked for first, so the right is asked only when there is something to open.
    // The id need not be in the target table. No not-available message is shown here, so the
    // caller has to act on false.
    if (it == recordOpeners().end() || NoPermission(id))
        return false;
    // Called through a copy, since an opener that registers itself anew or removes its entry would
    // otherwise destroy the function being run.
    const RecordOpener opener = it->second;
    opener(pkid);
    return true;
}

bool HasRecordOpener(int id)
{
    return recordOpeners().count(id) > 0;
}

// An empty function removes the entry here as well.
void RegisterPeriodOpener(int id, PeriodOpener opener)
{
    if (opener)
        periodOpeners()[id] = std::move(opener);
    else
        periodOpeners().erase(id);
}

// Follows the same order as OpenRecordTarget on its own map. The dates are handed on as given;
// neither their validity nor their order is checked here.
bool OpenPeriodTarget(int id, int64_t pkid, const QDate& from, const QDate& to)
{
    const auto it = periodOpeners().find(id);
    if (it == periodOpeners().end() || NoPermission(id))
        return false;
    const PeriodOpener opener = it->second;
    opener(pkid, from, to);
    return true;
}

// Splits at the first question mark and sets both results in every case: "1010?25" gives 1010 and
// 25, "1010" gives 1010 and 0, "abc?5" gives 0 and 5.
void ParseTargetLink(const QString& link, int& id, int64_t& pkid)
{
    const qsizetype mark = link.indexOf(u'?');
    const QString left = mark < 0 ? link : link.left(mark);
    const QString right = mark < 0 ? QString() : link.mid(mark + 1);
    bool ok = false;
    // The conversion also fails for a number too large for an int, so such an id becomes 0 as
    // well.
    id = left.trimmed().toInt(&ok);
    if (!ok)
        id = 0;
    // Anything but a plain number gives 0: in "1010?2?5" the right part is "2?5", so pkid is 0.
    pkid = right.trimmed().toLongLong(&ok);
    if (!ok)
        pkid = 0;
}

bool OpenTargetLink(const QString& link)
{
    // Only these ids can be opened by a link. The captions serve the message below and differ in
    // part from the table's: 10401 is 재고현황 here and 전체재고현황 there.
    static const QHash<int, QString> captions = {
        {1010, QStringLiteral("거래처정보")},       {1020, QStringLiteral("상품정보")},
        {10101, QStringLiteral("입고명세서")},      {10201, QStringLiteral("출고명세서")},
        {10301, QStringLiteral("입출고명세서")},    {10401, QStringLiteral("재고현황")},
        {20101, QStringLiteral("매출명세서")},      {20201, QStringLiteral("매출처원장")},
        {30101, QStringLiteral("매입명세서")},      {30201, QStringLiteral("매입처원장")},
        {40101, QStringLiteral("수금명세서")},      {50101, QStringLiteral("지급명세서")},
        {70201, QStringLiteral("업체별상품단가표")}, {70301, QStringLiteral("상품별업체단가표")},
    };
    int id = 0;
    int64_t pkid = 0;
    ParseTargetLink(link, id, pkid);
    // An id of 0 from a failed parse is not in the list either, so a malformed link ends here
    // without a message.
    if (!captions.contains(id))
        return false;
    // The right is asked before the opener is looked up, the reverse of OpenRecordTarget, so the
    // not-available message appears only to a user who has the right.
    if (NoPermission(id))
        return false;

    // Only record openers count: a target with just a plain opener still ends at the message
    // below.
    const auto it = recordOpeners().find(id);
    if (it != recordOpeners().end()) {
        const RecordOpener opener = it->second;
        // A link without a number hands on pkid 0, so an opener registered for one of these ids
        // must expect it.
        opener(pkid);
        return true;
    }
    showNotAvailable(captions.value(id));
    return false;
}
