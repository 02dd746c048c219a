/*
 * Fills a new database with an invented but coherent business, using one seeded random sequence.
 * CreateGeneratedBusinessPlace makes the file and its schema, GenerateBusinessPlace points the
 * program's global connection at it, and Generator::run does the rest: master rows, opening
 * balances, vouchers day by day, then the totals derived from them. Beside the database the
 * generator keeps its own running picture of stock, partner balances, cash, bank accounts and
 * notes in hand. Each kind of voucher is shaped by that picture and moves it along, so the two
 * have to change together.
 */
#include "Generator.h"

#include "trade/rules/VoucherDocument.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Notifier.h"
#include "data/Schema.h"
#include "data/Settings.h"
#include "data/TableWriters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

// The raw output of mt19937_64 is fixed by the standard, so the data is the same on every
// compiler; the distributions of <random> are not, hence these helpers.
class Rng
{
public:
    explicit Rng(uint64_t seed) : m_engine(seed) {}
    uint64_t next() { return m_engine(); }
    // Both ends are included: range(0, 99) has a hundred outcomes. hi must not be below lo;
    // range(0, -1) would divide by zero.
    int range(int lo, int hi) { return lo + int(next() % uint64_t(hi - lo + 1)); }
    // Keeps the top 53 bits and scales them by 2^-53, so the result is at least 0, below 1 and
    // exact in a double.
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uses up one draw whatever p is. The comparison is strict, so 0 never happens and 1 always
    // does.
    bool chance(double p) { return unit() < p; }
    // Low indices are picked more often: a few items and partners carry most of the trade.
    int skewed(int n) { return std::min(n - 1, int(double(n) * unit() * unit())); }
    // The list must not be empty, see range(). The reference points into the list and lasts only
    // while the list is unchanged.
    template <class T>
    const T& pick(const std::vector<T>& v) { return v[size_t(range(0, int(v.size()) - 1))]; }

private:
    // One sequence feeds everything: a draw added, removed or moved changes all data drawn after
    // it for the same seed.
    std::mt19937_64 m_engine;
};

// The lists below are picked from by index, so adding, removing or reordering entries changes what
// a given seed produces.
const char* const kFamilyNames[] = {"김", "이", "박", "최", "정", "강", "조", "윤", "장", "임", "한", "오", "서", "신"};
const char* const kGivenNames[] = {"민준", "서연", "도윤", "하은", "지호", "수아", "예준", "지민", "현우", "유진",
                                   "건우", "채원", "승민", "다은", "영호", "미경"};
// Two entries hold an apostrophe, which therefore turns up in partner names and note publishers
// and has to survive the SQL statements.
const char* const kCompanyHeads[] = {"한빛", "대한", "서울", "동방", "새롬", "미래", "우리", "태양", "청운", "금강",
                                     "남산", "한강", "제일", "신성", "O'Neil", "D'Art", "하나", "가람"};
const char* const kCompanyTails[] = {"상사", "무역", "유통", "산업", "물산", "전자", "기계", "철물", "식품", "건재"};
const char* const kProducts[] = {"볼트", "너트", "와셔", "앵커", "피스", "경첩", "손잡이", "자물쇠", "실리콘", "테이프",
                                 "장갑", "드릴날", "그라인더", "전선", "스위치", "콘센트", "형광등", "LED 전구",
                                 "배관 엘보", "밸브", "호스", "페인트", "붓", "롤러", "사포", "본드", "케이블타이",
                                 "안전화", "작업복", "공구함"};
const char* const kSpecs[] = {"M6x20", "M8x25", "M10x30", "소", "중", "대", "1/2\"", "3/4\"", "10m", "20m", "백색",
                              "흑색", "18L", "4L", "2.5sq", "4sq", "15A", "20A", "250mm", "300mm"};
const char* const kUnits[] = {"EA", "BOX", "SET", "KG", "M", "롤"};
const char* const kBanks[] = {"국민은행", "신한은행", "우리은행", "하나은행", "기업은행", "농협은행", "부산은행"};
const char* const kCards[] = {"신한카드", "삼성카드", "현대카드", "국민카드", "롯데카드", "비씨카드"};
const char* const kExpenses[] = {"소모품비", "임차료", "통신비", "수도광열비", "차량유지비", "접대비", "운반비",
                                 "수선비", "복리후생비", "지급수수료"};

// Reads the literal as UTF-8 bytes, so the Korean texts depend on the compiler's execution
// character set being UTF-8.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// The array's length is deduced, so a list can grow without a count to keep in step. Each call
// takes one draw.
template <size_t N>
QString pickText(Rng& rng, const char* const (&list)[N])
{
    return u8(list[size_t(rng.range(0, int(N) - 1))]);
}

// What the generator remembers of a partner. The two balances decide who settles next and for how
// much; they are working figures, and finish() has the stored balances worked out separately.
struct Partner
{
    int64_t id;
    bool customer;
    bool supplier;
    Money receivable;
    Money payable;
};

struct Item
{
    int64_t id;
    // In whole units; wholesale and retail are derived from the purchase price in masters().
    Money purchasePrice, wholesale, retail;
    Money onHand, value; // the running stock pool
    Money target;        // what a purchase fills the stock up to
    // The unit cost of the latest receipt, used when the pool cannot give an average. It starts as
    // the purchase price.
    Money lastReceiptUnit;
    std::vector<std::pair<size_t, Money>> parts; // bill of materials: item index, quantity per unit
};

// A customer's note still in hand. It leaves the list when it is passed on to a supplier or
// handled after its due date.
struct HeldNote
{
    int64_t id;
    Money amount;
    QDate due;
};

// Good for one run: the balances, lists and statistics start empty and only build up, so a second
// run() on the same object would add to the first.
class Generator
{
public:
    Generator(const GeneratorSizes& sizes, ProgressSink* progress) : m_sizes(sizes), m_rng(sizes.Seed), m_progress(progress) {}

    GeneratorStats run();

private:
    void masters();
    void openingBalances();
    void voucher(const QDate& date);
    void sale(const QDate& date);
    void purchase(const QDate& date);
    void receipt(const QDate& date);
    void payment(const QDate& date);
    void inOut(const QDate& date);
    void noteHandling(const QDate& date);
    void assembly(const QDate& date);
    void finish();

    Money issueCost(Item& item, Money quantity);
    void receive(Item& item, Money quantity, Money value);
    Item& itemToSell();
    // Adds one settlement line and moves the cash or bank balance with it. It does not check that
    // the money is there; payOut() does that.
    void settle(TVoucherDocument& doc, int kind, Money amount, const QDate& date);
    // Pays from a bank account or the cash box, whichever holds the amount (the bank first
    // when asked); false when neither does.
    bool payOut(TVoucherDocument& doc, Money amount, const QDate& date, bool bankFirst);
    // Returns 0 when there are no bank accounts.
    int64_t richestBankbook() const;
    TVoucherDocument partnerVoucher(int kind, const QDate& date, const Partner& partner);
    // Needs at least one held note; callers check this first.
    void payWithHeldNote(TVoucherDocument& doc);
    // Gives 0, without a draw, when no employees were made.
    int64_t employee() { return m_employees.empty() ? 0 : m_rng.pick(m_employees); }
    Partner& partnerFor(bool customer);
    // A partner with something to settle, when one of a few picks has.
    Partner& partnerOwing(bool customer);
    void post(TVoucherDocument& doc);

    // A copy, so the caller's sizes may go away or change during the run.
    GeneratorSizes m_sizes;
    Rng m_rng;
    // May be null, so every use is guarded.
    ProgressSink* m_progress;
    GeneratorStats m_stats;
    std::vector<int64_t> m_employees, m_bankbooks, m_cards, m_expenseAccounts;
    // Fee rate by card id, kept because settle() writes it into the detail text of each card line.
    std::map<int64_t, Money> m_cardRates;
    // The money as the vouchers move it: a business spends what it has, so the books never
    // show a cash box or bank account far below zero.
    Money m_cash;
    // Balance by bank account id. The map's fixed order also makes the choice between equal
    // balances repeatable.
    std::map<int64_t, Money> m_bank;
    int64_t m_noteAccount = 0;
    std::vector<Partner> m_partners;
    // Positions in m_partners, not ids. A partner who both buys and supplies is in both lists.
    std::vector<size_t> m_customers, m_suppliers;
    std::vector<Item> m_items;
    // Positions in m_items of the items that have parts.
    std::vector<size_t> m_assembled;
    std::vector<HeldNote> m_heldNotes;
    int m_noteSerial = 0;
    // Shared by every voucher saved; run() sets it before the first one.
    TVoucherSaveOptions m_options;
};

Money money(int64_t units)
{
    return Money::fromInt(units);
}

// Has to run first: it collects the ids and list positions everything later refers to. Employees
// come before partners, since each partner row names one of them.
void Generator::masters()
{
    for (int i = 0; i < m_sizes.Employees; ++i)
        m_employees.push_back(ExecInsert(
            TSQLStatement("insert into employee (alias, fullname, divisionname, hiredate) values (:a:, :n:, :d:, :h:)")
                .SetString("a", QStringLiteral("E%1").arg(i + 1, 3, 10, QChar(u'0')))
                .SetString("n", pickText(m_rng, kFamilyNames) + pickText(m_rng, kGivenNames))
                .SetString("d", i % 3 == 0 ? QStringLiteral("영업부") : QStringLiteral("관리부"))
                .SetString("h", DateToYmdStr(m_sizes.Start.addDays(-m_rng.range(30, 3000))))));

    // Accounts are inserted with a balance of 0; their opening money is booked as payment rows by
    // openingBalances(). Bank names go round the list, so the eighth account has the first name
    // again.
    for (int i = 0; i < m_sizes.Bankbooks; ++i)
        m_bankbooks.push_back(ExecInsert(TSQLStatement("insert into bankbook (alias, bankname, accountnumber, "
                                                       "accountbalance, url) values (:a:, :b:, :n:, 0, :u:)")
                                             .SetString("a", QStringLiteral("B%1").arg(i + 1, 2, 10, QChar(u'0')))
                                             .SetString("b", u8(kBanks[size_t(i) % std::size(kBanks)]))
                                             .SetString("n", QStringLiteral("%1-%2-%3")
                                                                 .arg(m_rng.range(100, 999))
                                                                 .arg(m_rng.range(10, 99))
                                                                 .arg(m_rng.range(100000, 999999)))
                                             .SetString("u", QStringLiteral("https://bank.example.com/"))));
    for (int i = 0; i < m_sizes.Cards; ++i) {
        // Four rates in turn: raw 15000, 17500, 20000, 22500, then 15000 again.
        const Money rate = Money::fromRaw(15000 + 2500 * (i % 4));
        m_cards.push_back(ExecInsert(TSQLStatement("insert into creditcard (alias, name, feerate) values (:a:, :n:, :f:)")
                                         .SetString("a", QStringLiteral("C%1").arg(i + 1, 2, 10, QChar(u'0')))
                                         .SetString("n", u8(kCards[size_t(i) % std::size(kCards)]))
                                         .SetMoney("f", rate)));
        m_cardRates[m_cards.back()] = rate;
    }
    // One account for each expense name, whatever the requested sizes; inOut() picks among them.
    for (size_t i = 0; i < std::size(kExpenses); ++i)
        m_expenseAccounts.push_back(
            ExecInsert(TSQLStatement("insert into inoutaccount (alias, groupname, name, amounttransfer, inouttype, "
                                     "acct, reftype, sysrec) values (:a:, :g:, :n:, 0, 1, 5, 0, 0)")
                           .SetString("a", QStringLiteral("X%1").arg(i + 1, 3, 10, QChar(u'0')))
                           .SetString("g", QStringLiteral("판매관리비"))
                           .SetString("n", u8(kExpenses[i]))));
    // The account inOut() books against when a held note has fallen due.
    m_noteAccount = ExecInsert(TSQLStatement("insert into inoutaccount (alias, groupname, name, amounttransfer, "
                                             "inouttype, acct, reftype, sysrec) values ('N001', :g:, :n:, 0, 0, 0, 4, 0)")
                                   .SetString("g", kAccNoteReceivable)
                                   .SetString("n", QStringLiteral("받을어음 만기")));

    for (int i = 0; i < m_sizes.Partners; ++i) {
        // Of a hundred rolls, 0 to 54 give a customer, 55 to 79 a supplier, 80 to 94 both, and 95
        // to 99 the last role, which counts as a customer too.
        const int roll = m_rng.range(0, 99);
        const QString role = roll < 55   ? QStringLiteral("매출처")
                             : roll < 80 ? QStringLiteral("매입처")
                             : roll < 95 ? QStringLiteral("매입매출처")
                                         : QStringLiteral("고객");
        // The running number keeps names apart, as the two lists give only 180 combinations.
        const QString name = pickText(m_rng, kCompanyHeads) + pickText(m_rng, kCompanyTails) + u' ' + QString::number(i + 1);
        const int64_t id = ExecInsert(
            TSQLStatement("insert into busipart (alias, shortname, legalname, ownername, orn, phonenumber, address1, "
                          "partnerroll, inchargeid, creditlimit, barcode) values (:a:, :s:, :l:, :o:, :orn:, :p:, :ad:, "
                          ":r:, :emp:, :cl:, :bc:)")
                .SetString("a", QStringLiteral("P%1").arg(i + 1, 5, 10, QChar(u'0')))
                .SetString("s", name)
                .SetString("l", QStringLiteral("(주)") + name)
                .SetString("o", pickText(m_rng, kFamilyNames) + pickText(m_rng, kGivenNames))
                .SetString("orn", QStringLiteral("%1-%2-%3")
                                      .arg(m_rng.range(100, 999))
                                      .arg(m_rng.range(10, 99))
                                      .arg(m_rng.range(10000, 99999)))
                .SetString("p", QStringLiteral("02-%1-%2").arg(m_rng.range(100, 9999)).arg(m_rng.range(1000, 9999)))
                .SetString("ad", QStringLiteral("서울 중구 충무로%1가 %2").arg(m_rng.range(1, 5)).arg(m_rng.range(1, 300)))
                .SetString("r", role)
                .SetInt64("emp", employee())
                .SetMoney("cl", money(int64_t(m_rng.range(1, 50)) * 1000000))
                .SetString("bc", QStringLiteral("P%1").arg(100000 + i)));
        // Everyone but the pure supplier can be sold to, and only the two supplier roles can be
        // bought from, so each partner is in at least one list.
        const bool customer = role != u"매입처";
        const bool supplier = role == u"매입처" || role == u"매입매출처";
        m_partners.push_back({id, customer, supplier, Money(), Money()});
        if (customer)
            m_customers.push_back(m_partners.size() - 1);
        if (supplier)
            m_suppliers.push_back(m_partners.size() - 1);
    }

    for (int i = 0; i < m_sizes.Items; ++i) {
        // From 500 to 200,000 in steps of 10.
        const Money purchasePrice = money(int64_t(m_rng.range(50, 20000)) * 10);
        // A fifth above the purchase price, rounded up to a multiple of 10: 510 gives 612, then
        // 620. Retail does the same with two fifths: 714, then 720.
        const Money wholesale = money((purchasePrice.units() * 12 / 10 + 9) / 10 * 10);
        const Money retail = money((purchasePrice.units() * 14 / 10 + 9) / 10 * 10);
        const int64_t id = ExecInsert(
            TSQLStatement("insert into item (alias, itemname, subitemname, shortname, stockunit, purchaseprice, "
                          "wholesaleprice, retailprice, includetax, instock, optimalstock, autoasm, barcode) values "
                          "(:a:, :n:, :s:, :d:, :u:, :pp:, :wp:, :rp:, 0, 0, :opt:, 'N', :bc:)")
                .SetString("a", QStringLiteral("I%1").arg(i + 1, 6, 10, QChar(u'0')))
                .SetString("n", pickText(m_rng, kProducts))
                .SetString("s", pickText(m_rng, kSpecs))
                .SetString("d", i % 7 == 0 ? QStringLiteral("고급형") : QString())
                .SetString("u", pickText(m_rng, kUnits))
                .SetMoney("pp", purchasePrice)
                .SetMoney("wp", wholesale)
                .SetMoney("rp", retail)
                .SetMoney("opt", money(m_rng.range(0, 50)))
                .SetString("bc", QStringLiteral("880%1").arg(1000000000LL + i)));
        // The pool starts empty; openingBalances() fills it. The last receipt's unit cost is
        // seeded with the purchase price so a cost exists before anything is received.
        m_items.push_back({id, purchasePrice, wholesale, retail, Money(), Money(), Money(), purchasePrice, {}});
    }

    // One item in a hundred is assembled from two to four others.
    const int assembled = std::max(m_sizes.Items >= 20 ? 1 : 0, m_sizes.Items / 100);
    // Small places have none and from 20 items there is at least one: 19 items give 0, 50 give 1,
    // 300 give 3.
    for (int a = 0; a < assembled; ++a) {
        // Products are taken from the end of the list and parts only from the items before them,
        // so a product never contains itself or another product. The end is also where skewed
        // picks land least.
        const size_t product = size_t(m_sizes.Items - 1 - a);
        const int parts = m_rng.range(2, 4);
        for (int p = 0; p < parts; ++p) {
            // The same part may be drawn twice for one product; it then has two rows, told apart
            // by asmitemno.
            const size_t part = size_t(m_rng.skewed(std::max(1, m_sizes.Items - assembled)));
            const Money qty = money(m_rng.range(1, 3));
            // The list in memory holds the position, the row below the id. Both must describe the
            // same parts, since assembly() takes stock from the list while the save posts from the
            // database.
            m_items[product].parts.push_back({part, qty});
            ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:i:, :n:, :p:, :q:)")
                        .SetInt64("i", m_items[product].id)
                        .SetInt64("n", p + 1)
                        .SetInt64("p", m_items[part].id)
                        .SetMoney("q", qty));
        }
        ExecSQL(TSQLStatement("update item set autoasm='Y' where pkid=:i:").SetInt64("i", m_items[product].id));
        m_assembled.push_back(product);
    }
}

// Books the state on the first day under transaction id -1, which marks rows that belong to no
// voucher. Each amount also goes into the running picture, from which the vouchers carry on.
void Generator::openingBalances()
{
    const QString ymd = DateToYmdStr(m_sizes.Start);
    for (size_t i = 0; i < m_items.size(); ++i) {
        Item& item = m_items[i];
        // An assembled item opens without stock and keeps a target of zero; it is made by
        // assembly(), never bought.
        if (!item.parts.empty())
            continue;
        const Money qty = money(m_rng.range(20, 300));
        const Money value = qty * item.purchasePrice;
        // The opening quantity becomes the level purchase() refills to.
        item.target = qty;
        TInventoryLine opening;
        opening.TransactDate = ymd;
        opening.TransactId = -1;
        // Numbered by the item's position, because all opening rows share one transaction id and
        // need distinct line numbers and sort keys.
        opening.ItemNo = int64_t(i) + 1;
        opening.ItemId = item.id;
        opening.InvType = QStringLiteral("이월");
        opening.QuantityIn = qty;
        opening.UnitPrice = item.purchasePrice;
        opening.SupplyPrice = value;
        opening.StockValue = value;
        // Built from the date, transaction id and line number set above, so it has to follow them.
        opening.SKey = SortKey(ymd, -1, opening.ItemNo);
        TInventoryController::Insert(opening);
        // Brings the running pool level with the row just written.
        receive(item, qty, value);
        ++m_stats.StockLines;
    }
    for (Partner& p : m_partners) {
        // About three partners in ten start with something outstanding.
        if (!m_rng.chance(0.3))
            continue;
        // Up to 5,000,000 in steps of 10,000, and only on the side the partner trades on; the
        // other side stays zero.
        const Money receivable = p.customer ? money(int64_t(m_rng.range(0, 500)) * 10000) : Money();
        const Money payable = p.supplier ? money(int64_t(m_rng.range(0, 500)) * 10000) : Money();
        ExecSQL(TSQLStatement("insert into receivepay (transactid, transactdate, busipartid, receivablec, receivabled, "
                              "debtc, debtd) values (-1, :d:, :bp:, :rc:, 0, 0, :dd:)")
                    .SetString("d", ymd)
                    .SetInt64("bp", p.id)
                    .SetMoney("rc", receivable)
                    .SetMoney("dd", payable));
        p.receivable += receivable;
        p.payable += payable;
    }
    // Books opening money; ref is the bank account's id, or 0 for the cash box.
    const auto openingPayment = [&](int kind, Money amount, int64_t ref) {
        ExecSQL(TSQLStatement("insert into payment (transactid, transactdate, transacttype, busipartid, amount, refid, "
                              "refid2, opposite) values (-1, :d:, :k:, 0, :a:, :r:, 0, '')")
                    .SetString("d", ymd)
                    .SetInt64("k", kind)
                    .SetMoney("a", amount)
                    .SetInt64("r", ref));
        ++m_stats.Payments;
    };
    m_cash = money(30000000);
    openingPayment(201, m_cash, 0);
    for (int64_t bank : m_bankbooks) {
        // Between 1,000,000 and 50,000,000.
        m_bank[bank] = money(int64_t(m_rng.range(10, 500)) * 100000);
        openingPayment(211, m_bank[bank], bank);
    }
}

// Adds to the pool and remembers this receipt's unit cost. With 10 pieces worth 5,000 in stock, 10
// more for 7,000 make 20 worth 12,000, and the last unit cost is 700.
void Generator::receive(Item& item, Money quantity, Money value)
{
    item.onHand += quantity;
    item.value += value;
    if (quantity.sign() > 0)
        item.lastReceiptUnit = DivideOrZero(value, quantity);
}

// Moving average: the pool's unit value, or the last receipt's when the stock runs short.
Money Generator::issueCost(Item& item, Money quantity)
{
    // From a pool of 20 worth 12,000, issuing 3 costs 12,000 * 3 / 20 = 1,800 and leaves 17 worth
    // 10,200. Asking for 25 exceeds the pool, so all 25 are costed at the last receipt's price.
    Money cost;
    if (quantity > item.onHand || item.onHand.sign() <= 0)
        cost = quantity * (item.lastReceiptUnit.isZero() ? item.purchasePrice : item.lastReceiptUnit);
    else
        cost = item.value * quantity / item.onHand;
    // The quantity may go below zero when more is issued than there is.
    item.onHand -= quantity;
    item.value -= cost;
    // An empty or overdrawn pool carries no value, so no remainder distorts the average after the
    // next receipt.
    if (item.onHand.sign() <= 0)
        item.value = Money();
    return cost;
}

Partner& Generator::partnerFor(bool customer)
{
    const std::vector<size_t>& pool = customer ? m_customers : m_suppliers;
    // Without a partner of the wanted side the first one stands in, whatever its role. There must
    // be at least one partner.
    if (pool.empty())
        return m_partners[0];
    return m_partners[pool[size_t(m_rng.skewed(int(pool.size())))]];
}

Partner& Generator::partnerOwing(bool customer)
{
    // Picks up to five times and returns the fifth whatever it owes, so the loop ends even when
    // nobody owes enough.
    for (int attempt = 0;; ++attempt) {
        Partner& p = partnerFor(customer);
        // The threshold equals the smallest amount receipt() and payment() book.
        if (attempt == 4 || (customer ? p.receivable : p.payable) >= money(10000))
            return p;
    }
}

// Popular items sell most; one that ran out is passed over for another, as a shop sells what
// is on the shelf.
Item& Generator::itemToSell()
{
    // Three picks are passed over if out of stock; the fourth is taken regardless, and issueCost()
    // copes with the shortage.
    for (int attempt = 0;; ++attempt) {
        Item& item = m_items[size_t(m_rng.skewed(int(m_items.size())))];
        if (attempt == 3 || item.onHand.sign() > 0)
            return item;
    }
}

int64_t Generator::richestBankbook() const
{
    int64_t richest = 0;
    // Only a larger balance replaces the choice, so among equals the lowest id wins.
    for (const auto& [bank, balance] : m_bank)
        if (richest == 0 || balance > m_bank.at(richest))
            richest = bank;
    return richest;
}

bool Generator::payOut(TVoucherDocument& doc, Money amount, const QDate& date, bool bankFirst)
{
    const int64_t bank = richestBankbook();
    // One account has to hold the whole amount; a payment is never split over accounts or between
    // bank and cash.
    const bool bankCan = bank != 0 && m_bank[bank] >= amount;
    const bool cashCan = m_cash >= amount;
    if (!bankCan && !cashCan)
        return false;
    // With both able to pay, bankFirst decides; otherwise whichever can pays. settle() looks up
    // the richest account again and finds the one checked here, as nothing has moved in between.
    settle(doc, (bankFirst && bankCan) || !cashCan ? kBankOut : kCashOut, amount, date);
    return true;
}

void Generator::settle(TVoucherDocument& doc, int kind, Money amount, const QDate& date)
{
    TSettlementLine s;
    s.Kind = kind;
    s.Amount = amount;
    // Only cash and bank kinds move the running money; cards and notes leave both balances as they
    // are.
    switch (kind) {
    case kCashIn: m_cash += amount; break;
    case kCashOut: m_cash -= amount; break;
    case kBankIn:
        // Incoming money goes to any account, while outgoing money below comes from the richest,
        // which spreads the balances and keeps them from running dry.
        s.RefId = m_rng.pick(m_bankbooks);
        m_bank[s.RefId] += amount;
        break;
    case kBankOut:
        s.RefId = richestBankbook();
        m_bank[s.RefId] -= amount;
        break;
    case kCardIn:
    case kCardOut:
        // No fee on the line; the card's own rate is what its company charges.
        s.RefId = m_rng.pick(m_cards);
        s.Opposite = CardDetailText(QStringLiteral("1"), QString::number(m_rng.range(10000000, 99999999)),
                                    pickText(m_rng, kFamilyNames) + pickText(m_rng, kGivenNames), date, amount.units(),
                                    QStringLiteral("0"), m_cardRates[s.RefId].toSqlText());
        break;
    case kNoteReceived:
    case kNoteIssued: {
        TNoteRecord note;
        // Counted up before use, so the first note is number 1 and none repeats within a run.
        note.NoteNumber = QStringLiteral("가%1").arg(++m_noteSerial, 8, 10, QChar(u'0'));
        note.Publisher = pickText(m_rng, kCompanyHeads) + pickText(m_rng, kCompanyTails);
        note.PublishDate = DateToYmdStr(date);
        note.Payer = pickText(m_rng, kBanks);
        // Falls due 30 to 120 days after the voucher, possibly beyond the generated period; such a
        // note may simply stay in hand.
        note.PayDate = DateToYmdStr(date.addDays(m_rng.range(30, 120)));
        note.Amount = amount;
        // Only a note the business issues itself is tied to one of its bank accounts.
        note.LinkedBankbookId = kind == kNoteIssued ? m_rng.pick(m_bankbooks) : 0;
        // The line refers to its note by this value, and post() uses it to find the note again.
        s.RefId = doc.AddNewNote(note);
        break;
    }
    default: break;
    }
    doc.AddSettlement(s);
}

// Every voucher goes through here, so the statistics and the list of held notes follow what was
// saved. If Save throws, neither changes.
void Generator::post(TVoucherDocument& doc)
{
    doc.Save(m_options);
    // One slot for each ten: a kind of 10 counts in slot 1, 20 in slot 2.
    ++m_stats.VouchersByKind[size_t(doc.Kind() / 10)];
    m_stats.StockLines += int64_t(doc.Lines().size());
    m_stats.Payments += int64_t(doc.Settlements().size());
    for (const TSettlementLine& s : doc.Settlements()) {
        // Only notes taken in become held notes; issued and passed-on ones are not the business's
        // to use again.
        if (s.Kind != kNoteReceived)
            continue;
        for (const TNoteRecord& n : doc.NoteCache())
            if (n.PKId == s.RefId)
                m_heldNotes.push_back({n.PKId, s.Amount, YmdStrToDate(n.PayDate)});
    }
}

// Zero for a document without settlements, in which case sale() and purchase() leave the whole
// total on account.
Money settledTotal(const TVoucherDocument& doc)
{
    Money settled;
    for (const TSettlementLine& s : doc.Settlements())
        settled += s.Amount;
    return settled;
}

// Fills in the header only; the caller adds lines and settlements and posts it.
TVoucherDocument Generator::partnerVoucher(int kind, const QDate& date, const Partner& partner)
{
    TVoucherDocument doc(kind, date);
    doc.SetPartner(partner.id);
    doc.SetEmployee(employee());
    return doc;
}

// Passes a held note, picked at random, on to a supplier.
void Generator::payWithHeldNote(TVoucherDocument& doc)
{
    const size_t n = size_t(m_rng.range(0, int(m_heldNotes.size()) - 1));
    TSettlementLine s;
    s.Kind = kNoteEndorsed;
    s.RefId = m_heldNotes[n].id;
    // The note goes at its full amount, whatever the voucher comes to, so callers take the amount
    // paid from the settlement line.
    s.Amount = m_heldNotes[n].amount;
    // Comes after the copying above, because erasing moves the later notes down into this
    // position.
    m_heldNotes.erase(m_heldNotes.begin() + std::ptrdiff_t(n));
    doc.AddSettlement(s);
}

// Builds the lines first, settles some or all of the total, and leaves the rest on the customer's
// account.
void Generator::sale(const QDate& date)
{
    Partner& customer = partnerFor(true);
    TVoucherDocument doc = partnerVoucher(kSaleVoucher, date, customer);
    doc.SetTax(m_rng.chance(0.9) ? 1 : 2, money(10));
    const int lines = m_rng.range(1, 11);
    // Drawn once, so a voucher is priced entirely at retail or entirely at wholesale.
    const QString priceType = m_rng.chance(0.6) ? QStringLiteral("소매가") : QStringLiteral("도매가");
    for (int l = 0; l < lines; ++l) {
        Item& item = itemToSell();
        TVoucherLine line;
        line.ItemId = item.id;
        line.PriceType = priceType;
        line.UnitPrice = priceType == u"소매가" ? item.retail : item.wholesale;
        // About three lines in a hundred are goods coming back.
        const bool ret = m_rng.chance(0.03);
        line.LineType = ret ? QStringLiteral("환입") : QStringLiteral("매출");
        int qty = m_rng.range(1, 10);
        line.Quantity = money(qty);
        // The cost is worked out here from the running pool, and the line carries it along.
        line.PresetStockValue = true;
        if (ret) {
            // Returned goods come back at what they last cost, not at the selling price.
            const Money value = line.Quantity * (item.lastReceiptUnit.isZero() ? item.purchasePrice : item.lastReceiptUnit);
            item.onHand += line.Quantity;
            item.value += value;
            line.StockValue = value;
        } else {
            // Sells no more than there is: 8 wanted with 5 on hand become 5. When nothing is on
            // hand the quantity stands and the stock goes negative.
            if (item.onHand.sign() > 0 && money(qty) > item.onHand)
                line.Quantity = money(std::max<int64_t>(1, item.onHand.units()));
            // Goods going out carry a negative stock value, returned goods a positive one.
            line.StockValue = -issueCost(item, line.Quantity);
        }
        doc.AddLine(line);
    }
    const Money total = doc.Totals().Total;
    // Returns can bring the total to zero or below; nothing is settled then and the customer's
    // balance takes it all.
    if (total.sign() > 0) {
        // 0 to 29 cash, 30 to 41 card, 42 to 51 bank, 52 to 56 a note, 57 to 64 half in cash, the
        // rest on account. A roll of 52 to 56 with a total under 100,000 falls through to half in
        // cash.
        const int how = m_rng.range(0, 99);
        if (how < 30)
            settle(doc, kCashIn, total, date);
        else if (how < 42)
            settle(doc, kCardIn, total, date);
        else if (how < 52)
            settle(doc, kBankIn, total, date);
        else if (how < 57 && total >= money(100000))
            settle(doc, kNoteReceived, total, date);
        else if (how < 65) {
            // Half, rounded down to a thousand: 35,500 gives 17,750, then 17,000. Totals under
            // 2,000 give 0 and no settlement line.
            const Money cash = money(total.units() / 2 / 1000 * 1000);
            if (cash.sign() > 0)
                settle(doc, kCashIn, cash, date);
        }
    }
    customer.receivable += total - settledTotal(doc);
    post(doc);
}

void Generator::purchase(const QDate& date)
{
    Partner& supplier = partnerFor(false);
    TVoucherDocument doc = partnerVoucher(kPurchaseVoucher, date, supplier);
    doc.SetTax(1, money(10));
    // The supplier restocks what runs low: each picked item below half its usual stock is filled
    // up again, so purchases follow what was sold.
    const int lines = m_rng.range(3, 13);
    // Points into m_items, which no longer grows once masters() is done.
    Item* lowest = nullptr;
    // Goes one round past the drawn count only when nothing was bought but a candidate is known.
    // That round adds its line, which ends the loop.
    for (int l = 0; l < lines || (doc.Lines().empty() && lowest); ++l) {
        const bool fallback = l >= lines;
        Item& item = fallback ? *lowest : m_items[size_t(m_rng.skewed(int(m_items.size())))];
        // Items with parts are assembled, not bought.
        if (!item.parts.empty())
            continue;
        // Needs more than 5 on hand, as up to 5 go back; the stock therefore stays above zero.
        const bool ret = !fallback && m_rng.chance(0.02) && item.onHand > money(5);
        const Money missing = item.target - item.onHand;
        // With a target of 100, 60 on hand lacks 40 and is skipped (80 <= 100), while 40 on hand
        // lacks 60 and is bought (120 > 100).
        if (!ret && !fallback && missing * money(2) <= item.target) {
            // Kept in case nothing picked needs stock: then the one shortest of its stock is bought.
            if (!lowest || missing > lowest->target - lowest->onHand)
                lowest = &item;
            continue;
        }
        TVoucherLine line;
        line.ItemId = item.id;
        line.PriceType = kPurchasePriceType;
        line.UnitPrice = item.purchasePrice;
        line.LineType = ret ? QStringLiteral("환출") : QStringLiteral("매입");
        // The shortage rounded up to a multiple of 5, at least 5: lacking 62 buys 65.
        line.Quantity = money(ret ? m_rng.range(1, 5) : std::max<int64_t>(5, (missing.units() + 4) / 5 * 5));
        line.PresetStockValue = true;
        if (ret) {
            line.StockValue = -issueCost(item, line.Quantity);
        } else {
            const Money value = line.Quantity * line.UnitPrice;
            receive(item, line.Quantity, value);
            line.StockValue = value;
        }
        doc.AddLine(line);
    }
    // Happens when every pick was an assembled item; no voucher is saved then.
    if (doc.Lines().empty())
        return;
    const Money total = doc.Totals().Total;
    if (total.sign() > 0) {
        // Below 40 it is paid at once, from 20 on by bank first; 40 to 46 by an own note, 47 to 51
        // by a held note, 52 to 54 by card, the rest on account. Without a held note, 47 to 51 go
        // to the card.
        const int how = m_rng.range(0, 99);
        if (how < 40) {
            // Left on account when the money is not there.
            payOut(doc, total, date, how >= 20);
        } else if (how < 47) {
            settle(doc, kNoteIssued, total, date);
        } else if (how < 52 && !m_heldNotes.empty()) {
            payWithHeldNote(doc);
        } else if (how < 55) {
            settle(doc, kCardOut, total, date);
        }
    }
    supplier.payable += total - settledTotal(doc);
    post(doc);
}

void Generator::receipt(const QDate& date)
{
    Partner& customer = partnerOwing(true);
    const Money owed = customer.receivable;
    TVoucherDocument doc = partnerVoucher(kReceiptVoucher, date, customer);
    // Between 30 and 100 percent of the debt, rounded down to a thousand: half of 123,456 is
    // 61,728, then 61,000. The floor of 10,000 can exceed the debt and turn the balance into a
    // credit.
    Money amount = money(std::max<int64_t>(10000, owed.units() * m_rng.range(30, 100) / 100 / 1000 * 1000));
    if (m_rng.chance(0.15))
        doc.SetDiscount(money(m_rng.range(1, 10) * 100));
    const int how = m_rng.range(0, 99);
    const int kind = how < 40 ? kCashIn : how < 80 ? kBankIn : how < 90 ? kNoteReceived : kCardIn;
    settle(doc, kind, amount, date);
    // The discount clears debt just as the money does.
    customer.receivable -= amount + doc.Totals().Discount;
    post(doc);
}

void Generator::payment(const QDate& date)
{
    Partner& supplier = partnerOwing(false);
    TVoucherDocument doc = partnerVoucher(kPaymentVoucher, date, supplier);
    const Money amount =
        money(std::max<int64_t>(10000, supplier.payable.units() * m_rng.range(30, 100) / 100 / 1000 * 1000));
    const int how = m_rng.range(0, 99);
    // Rolls under 10 pass on a held note if there is one, 90 and over issue an own note, and the
    // others pay out, from 30 on by bank first.
    if (how < 10 && !m_heldNotes.empty()) {
        payWithHeldNote(doc);
    } else if (how >= 90 || !payOut(doc, amount, date, how >= 30)) {
        // Without the money at hand the supplier is paid by a note.
        settle(doc, kNoteIssued, amount, date);
    }
    // Each branch above adds exactly one settlement. Its amount is read back because a held note
    // rarely equals the amount drawn.
    supplier.payable -= doc.Settlements().front().Amount;
    post(doc);
}

void Generator::inOut(const QDate& date)
{
    TVoucherDocument doc(kInOutVoucher, date);
    doc.SetEmployee(employee());
    // A held note that has fallen due is settled (now and then dishonoured).
    auto due = std::find_if(m_heldNotes.begin(), m_heldNotes.end(), [&](const HeldNote& n) { return n.due <= date; });
    // A due note is taken up only half the time; otherwise an ordinary expense is booked and the
    // note waits for a later voucher.
    if (due != m_heldNotes.end() && m_rng.chance(0.5)) {
        const bool dishonoured = m_rng.chance(0.05);
        doc.InOut = {m_noteAccount, due->amount, kJournalRefNote, due->id,
                     dishonoured ? QStringLiteral("받을어음 부도") : QStringLiteral("받을어음 만기상환")};
        // A dishonoured note brings in no money, so its voucher has no settlement.
        if (!dishonoured)
            settle(doc, kBankIn, due->amount, date);
        // Comes last in this branch, as it invalidates the iterator the lines above read from.
        m_heldNotes.erase(due);
    } else {
        doc.InOut.AccountId = m_rng.pick(m_expenseAccounts);
        doc.InOut.Amount = money(int64_t(m_rng.range(1, 100)) * 5000);
        // The expense is booked even if neither side can cover it; the cash box then goes below
        // zero.
        if (!payOut(doc, doc.InOut.Amount, date, false))
            settle(doc, kCashOut, doc.InOut.Amount, date);
    }
    post(doc);
}

void Generator::noteHandling(const QDate& date)
{
    // A transfer needs two different accounts, so with fewer no voucher is made.
    if (m_bankbooks.size() < 2)
        return;
    TVoucherDocument doc(kNoteHandlingVoucher, date);
    TSettlementLine s;
    if (m_cash > money(20000000)) {
        // The takings beyond the float go to the bank.
        s.Kind = kCashToBank;
        s.RefId = m_rng.pick(m_bankbooks);
        // Leaves the 10,000,000 float plus the odd amount under 100,000: from 23,456,789 in cash,
        // 13,400,000 moves and 10,056,789 stays.
        s.Amount = money((m_cash - money(10000000)).units() / 100000 * 100000);
        m_cash -= s.Amount;
        m_bank[s.RefId] += s.Amount;
    } else {
        s.Kind = kBankTransfer;
        s.RefId = richestBankbook();
        s.RefId2 = m_rng.pick(m_bankbooks);
        // If the same account was drawn for both ends, the first account becomes the target, or
        // the second when the first is the source.
        if (s.RefId2 == s.RefId)
            s.RefId2 = m_bankbooks[s.RefId2 == m_bankbooks[0] ? 1 : 0];
        // At most half the balance and 5,000,000, in steps of 100,000: a balance of 3,000,000
        // allows up to 1,500,000. The minimum is 100,000 even when the balance is small.
        s.Amount = money(std::max<int64_t>(1, std::min<int64_t>(m_rng.range(1, 50), m_bank[s.RefId].units() / 200000)) * 100000);
        m_bank[s.RefId] -= s.Amount;
        m_bank[s.RefId2] += s.Amount;
    }
    doc.AddSettlement(s);
    post(doc);
}

void Generator::assembly(const QDate& date)
{
    if (m_assembled.empty())
        return;
    Item& product = m_items[m_rng.pick(m_assembled)];
    const Money qty = money(m_rng.range(1, 10));
    // The assembly window's document: one line per assembled item, posted by the save (parts out
    // at their cost, the product in at the sum), as the program posts it.
    TVoucherDocument doc(kAssemblyVoucher, date);
    TVoucherLine line;
    line.ItemId = product.id;
    line.Quantity = qty;
    doc.AddLine(line);
    // Saved before the pools move, because the product's value below is the total the document has
    // after its posting.
    post(doc);
    // The running pools follow what the posting took out and brought in.
    for (const auto& [partIndex, perUnit] : product.parts)
        issueCost(m_items[partIndex], perUnit * qty);
    // Takes the posted total as the product's value; the costs issueCost() returned for the parts
    // are not used.
    receive(product, qty, doc.Totals().Total);
    m_stats.StockLines += int64_t(product.parts.size()); // the parts' rows beside the product's
}

// Out of a thousand: 550 sales, 200 purchases, 120 receipts, 70 payments, 40 income or expense, 10
// money transfers and 10 assemblies.
void Generator::voucher(const QDate& date)
{
    const int roll = m_rng.range(0, 999);
    if (roll < 550)
        sale(date);
    else if (roll < 750)
        purchase(date);
    else if (roll < 870)
        receipt(date);
    else if (roll < 940)
        payment(date);
    else if (roll < 980)
        inOut(date);
    else if (roll < 990)
        noteHandling(date);
    else
        assembly(date);
}

// Works out in one go what the vouchers were saved without, so it has to run after the last of
// them.
void Generator::finish()
{
    // When the option is on, the price table was kept up during the saves and is left alone.
    if (!m_options.LastPrices) {
        ExecSQL(TSQLStatement("delete from prctable"));
        // The same rule as the writer: per item, partner and price kind, the latest line of a
        // real voucher.
        ExecSQL(TSQLStatement()
                    .Add("insert into prctable (itemid, busipartid, pricetype, price, transactid, itemno, skey)")
                    .Add("select itemid, busipartid, pricetype, unitprice, transactid, itemno, skey from (")
                    .Add("  select inv.itemid, trs.busipartid, inv.pricetype, inv.unitprice, inv.transactid,")
                    .Add("    inv.itemno, inv.skey, row_number() over (partition by inv.itemid, trs.busipartid,")
                    .Add("    inv.pricetype order by inv.skey desc) as rn")
                    .Add("  from inventorytrack inv inner join transactlog trs on trs.pkid=inv.transactid")
                    .Add("  where trs.transacttype in (10,20) and trs.busipartid>0 and inv.pricetype<>'')")
                    .Add("where rn=1"));
    }
    for (const Partner& p : m_partners)
        TdmBLL::UpdateBusiPartBalance(p.id);
    // Partners never sold to get an empty text instead of null.
    ExecSQL(TSQLStatement("update busipart set lasttransact=coalesce((select max(entered) from transactlog t where "
                          "t.busipartid=busipart.pkid and t.transacttype=10), '')"));
    // SQLite's total() gives 0 rather than null for an item without stock rows.
    ExecSQL(TSQLStatement("update item set onhand=(select total(quantityin-quantityout) from inventorytrack i where "
                          "i.itemid=item.pkid)"));
    // Has to agree with the StockValuation run() sets while the vouchers are costed.
    ExecSQL(TSQLStatement("insert into [option] (name, valuei, [values]) values ('StockValuation', 1, '')"));
    ExecSQL(TSQLStatement("insert into userinfo (legalname, ownername, orn) values (:n:, :o:, '123-45-67890')")
                .SetString("n", QStringLiteral("(주)테사로상사"))
                .SetString("o", QStringLiteral("홍길동")));
}

GeneratorStats Generator::run()
{
    QElapsedTimer timer;
    timer.start();
    // Either each save keeps the price table up, or finish() builds it at the end.
    m_options.LastPrices = m_sizes.PriceTableLineByLine;
    m_options.PartnerTotals = false;
    // Assemblies are costed as the place will be: by moving average, the option finish() stores.
    struct ValuationScope
    {
        // The setting is global, so the destructor puts the old value back, also when an exception
        // leaves run().
        int saved = std::exchange(StockValuation, 1);
        ~ValuationScope() { StockValuation = saved; }
    } valuation;
    // The connection is the global one, so GenerateBusinessPlace must have set it before.
    Database& db = DBConnection();
    {
        Transaction tx(db);
        masters();
        openingBalances();
        tx.Commit();
    }
    // At least one day, as the share below divides by it.
    const int days = std::max(1, m_sizes.Days);
    if (m_progress)
        m_progress->Begin(QStringLiteral("자료 만들기"), QStringLiteral("전표를 만드는 중입니다."), m_sizes.Vouchers);
    int made = 0;
    for (int d = 0; d < days && made < m_sizes.Vouchers; ++d) {
        const QDate date = m_sizes.Start.addDays(d);
        // The share due by the end of this day less what is already made, so rounding never loses
        // a voucher: 10 over 4 days reach 2, 5, 7 and 10, that is 2, 3, 2 and 3 a day. The product
        // is 64-bit to avoid overflow.
        const int today = int(int64_t(m_sizes.Vouchers) * (d + 1) / days) - made;
        // Each day is committed as a whole, which costs far fewer commits than one for each
        // voucher.
        Transaction tx(db);
        for (int i = 0; i < today; ++i)
            voucher(date);
        tx.Commit();
        made += today;
        if (m_progress)
            m_progress->SetPosition(made);
    }
    {
        Transaction tx(db);
        finish();
        tx.Commit();
    }
    if (m_progress)
        m_progress->End();
    // Counted in the database, since these rows are not tallied while the vouchers are made.
    m_stats.JournalRows = QueryInteger(TSQLStatement("select count(*) from receivepay2"));
    m_stats.Notes = QueryInteger(TSQLStatement("select count(*) from [note]"));
    m_stats.Seconds = double(timer.elapsed()) / 1000.0;
    return m_stats;
}

} // namespace

// The statements of the generator run on the global connection, so it is switched to db for the
// run and switched back by Restore, also on an exception.
GeneratorStats GenerateBusinessPlace(Database& db, const GeneratorSizes& sizes, ProgressSink* progress)
{
    Database* previous = DBConnectionOrNull();
    SetDBConnection(&db);
    struct Restore
    {
        Database* previous;
        ~Restore() { SetDBConnection(previous); }
    } restore{previous};
    const int savedFraction = AmountFraction;
    const int savedDigits = AmountFPDigit;
    AmountFraction = 0;
    AmountFPDigit = 0;
    GeneratorStats stats = Generator(sizes, progress).run();
    AmountFraction = savedFraction;
    AmountFPDigit = savedDigits;
    return stats;
}

// Makes the folder if needed and builds the database from nothing. A caller who wants to keep an
// existing one has to check before calling, as main does.
GeneratorStats CreateGeneratedBusinessPlace(const QString& folder, const GeneratorSizes& sizes, ProgressSink* progress)
{
    QDir().mkpath(folder);
    QDir().mkpath(folder + QStringLiteral("/Backup"));
    const QString file = folder + QStringLiteral("/default.mdb");
    // Deletes whatever default.mdb is in the folder, so that the schema is created in an empty
    // file.
    QFile::remove(file);
    Database db;
    db.Open(file, OpenMode::Exclusive, true);
    // A half-written file is simply made again, so the generator need not wait for the disk.
    db.ExecScript(QStringLiteral("pragma synchronous=off"));
    // The tables and template rows have to be there before the generator inserts its own.
    CreateSchema(db);
    WriteTemplateRows(db);
    GeneratorStats stats = GenerateBusinessPlace(db, sizes, progress);
    // Gathers the statistics SQLite's query planner uses, so it comes once all the data is in.
    db.ExecScript(QStringLiteral("analyze"));
    db.Close();
    return stats;
}
