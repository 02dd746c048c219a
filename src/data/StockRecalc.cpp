#include "data/StockRecalc.h"

#include "data/Common.h"
#include "data/Costing.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "data/Rights.h"
#include "data/Schema.h"
#include "data/Services.h"
#include "data/Settings.h"
#include "data/TableWriters.h"
#include "data/WaitClockNow.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <sqlite3.h>

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

// A group rewriting at least one row in this many is written in one pass over the table.
constexpr size_t kWholeTableShare = 8;

// A run of at least one item in this many reads its lines ahead in one pass over the table.
constexpr size_t kAheadShare = 4;

const QString kPendingIndex = QStringLiteral("ix_inventorytrack_pending");

const QString kPurchase = QStringLiteral("매입");

// A purchase voucher's tax type that adds or removes no tax from the price.
constexpr int kUntaxed = 3;

// The columns both reads of a line begin with; readRow decodes them.
const QString kLineColumns = QStringLiteral("inv.pkid, inv.inouttype, inv.quantityin, inv.quantityout, inv.unitprice, "
                                            "inv.stockvalue, inv.stockvaluestate, inv.invtype, inv.invtype2, "
                                            "inv.transactid");

// num ÷ den rounded half away from zero to a Money raw count.
Money roundedQuotient(i128 num, i128 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    i128 q = num / den;
    const i128 rem = num % den;
    if ((rem < 0 ? -rem : rem) * 2 >= den)
        q += num < 0 ? -1 : 1;
    if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min())
        throw MoneyError(QStringLiteral("금액이 너무 커서 계산할 수 없습니다."));
    return Money::fromRaw(int64_t(q));
}

// a × b × num ÷ den, exact up to the one final rounding to 0.0001.
Money scaledProduct(Money a, Money b, int num, int den)
{
    return roundedQuotient(i128(a.raw()) * b.raw() * num, i128(Money::Scale) * den);
}

Money priceOrNone(double price)
{
    try {
        return Money::fromDouble(price);
    } catch (const std::exception&) {
        return Money(); // an unreadable price counts as none
    }
}

// Keeps the stock-value queue from writing while a recalculation runs; it is drained first so
// that no queued value lands over a recalculated one afterwards.
class QueueHold
{
public:
    QueueHold() : m_queue(AppServices().StockValueQueue)
    {
        if (m_queue) {
            m_queue->Drain();
            m_queue->Pause();
        }
    }
    ~QueueHold()
    {
        if (m_queue)
            m_queue->Resume();
    }
    QueueHold(const QueueHold&) = delete;
    QueueHold& operator=(const QueueHold&) = delete;

private:
    IStockValueQueue* m_queue;
};

class ProgressScope
{
public:
    ProgressScope(ProgressSink& sink, const QString& caption, const QString& message) : m_sink(sink)
    {
        m_sink.Begin(caption, message, 0);
    }
    ~ProgressScope() { m_sink.End(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    ProgressSink& m_sink;
};

} // namespace

namespace {

// A line's sort key as three words (the most significant first) that order as the index orders
// the text. The program writes every key as "yyyy-mm-dd" and two numbers of ten digits, which
// pack into 95 bits: the date's digits, then each number in 34 bits, plus one, so no packed key
// is all zeros, as no key is. Any other key is kept as text (kTextKey in the top word, with its
// length; the middle word says where its text is among the keys kept).
struct PackedSortKey
{
    static constexpr uint32_t kTextKey = uint32_t(1) << 31;
    uint32_t top = 0, middle = 0, bottom = 0;

    bool none() const { return (top | middle | bottom) == 0; }
    bool text() const { return (top & kTextKey) != 0; }
    uint64_t high() const { return uint64_t(top) << 32 | middle; }
    bool operator<(const PackedSortKey& other) const
    {
        return high() != other.high() ? high() < other.high() : bottom < other.bottom;
    }
    bool operator==(const PackedSortKey& other) const = default;

    static PackedSortKey Text(uint32_t at, int length) { return {kTextKey | uint32_t(length), at, 0}; }
    uint32_t TextAt() const { return middle; }
    size_t TextLength() const { return top & ~kTextKey; }

    // The key in the program's own form packed, or nothing.
    static std::optional<PackedSortKey> Pack(const char* key, int length)
    {
        if (length != 30 || key[4] != '-' || key[7] != '-')
            return std::nullopt;
        char date[8]; // yyyymmdd
        std::memcpy(date, key, 4);
        std::memcpy(date + 4, key + 5, 2);
        std::memcpy(date + 6, key + 8, 2);
        const char* const eights[3] = {date, key + 10, key + 20};
        uint64_t values[3];
        for (int i = 0; i < 3; ++i) {
            uint64_t word;
            std::memcpy(&word, eights[i], 8);
            if (!eightDigits(word))
                return std::nullopt;
            values[i] = eightDigitsValue(word);
        }
        // Each number's last two digits.
        for (const char* tail : {key + 18, key + 28}) {
            if (unsigned(tail[0] - '0') > 9 || unsigned(tail[1] - '0') > 9)
                return std::nullopt;
        }
        const uint64_t first = values[1] * 100 + unsigned(key[18] - '0') * 10 + unsigned(key[19] - '0');
        const uint64_t second = values[2] * 100 + unsigned(key[28] - '0') * 10 + unsigned(key[29] - '0');
        // The date < 10^8 < 2^27 and each number < 10^10 < 2^34: the whole stays below 2^95.
        const u128 whole = (u128(values[0]) << 68 | u128(first) << 34 | second) + 1;
        return PackedSortKey{uint32_t(whole >> 64), uint32_t(whole >> 32), uint32_t(whole)};
    }

    // The text the key was packed from.
    std::string_view Unpack(char (&buffer)[30]) const
    {
        const u128 whole = (u128(high()) << 32 | bottom) - 1;
        const uint64_t mask = (uint64_t(1) << 34) - 1;
        uint64_t date = uint64_t(whole >> 68), first = uint64_t(whole >> 34) & mask, second = uint64_t(whole) & mask;
        for (int i = 29; i >= 0; --i) {
            if (i == 4 || i == 7) {
                buffer[i] = '-';
                continue;
            }
            uint64_t& from = i < 10 ? date : i < 20 ? first : second;
            buffer[i] = char('0' + from % 10);
            from /= 10;
        }
        return {buffer, 30};
    }

private:
    // Eight characters read as one word, the first in its lowest byte: whether each is a digit
    // (0x30 to 0x39), and their value, the first the most significant.
    static bool eightDigits(uint64_t word)
    {
        return ((word & 0xF0F0F0F0F0F0F0F0) | (((word + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) ==
               0x3333333333333333;
    }
    static uint64_t eightDigitsValue(uint64_t word)
    {
        static_assert(std::endian::native == std::endian::little);
        word -= 0x3030303030303030;
        word = word * 10 + (word >> 8);                  // pairs of digits, in every other byte
        const uint64_t pairs = 0x000000FF000000FF;        // two of those pairs at a time
        return ((word & pairs) * (100 + (uint64_t(1000000) << 32)) +
                ((word >> 16) & pairs) * (1 + (uint64_t(10000) << 32))) >>
               32;
    }
};

// One line of an item as its lines are sorted: its key beside it, so sorting reads nothing else.
struct ItemLine
{
    PackedSortKey key;
    uint32_t line = 0;
};

} // namespace

// A whole run holds every line read ahead in one of these, and nothing else per line but its
// place among its item's (AheadLines::byItem): the fields are laid out so that it takes 64
// bytes, the size of a cache line.
struct StockRecalcEngine::Row
{
    int64_t pkid = 0;
    Money in, out, unitPrice, stockValue;
    // Read ahead, its sort key as the index orders it; none for a line read with its item (those
    // come in sort-key order).
    PackedSortKey key;
    int place = 0; // position in sort-key order
    uint32_t factor = 0; // the purchase type's price factor, for purchase receipts: where in m_factors
    int8_t taxType = kUntaxed; // of the purchase voucher, for purchase receipts (1 and 2 count)
    int8_t kind = 0;
    bool pending = false; // stockvaluestate set
    bool purchase = false;
};

struct StockRecalcEngine::Batch
{
    Money qty;
    Money uprc;
    Money stockValue;
    int place = 0;
};

// The lines of the items a run is about to recalculate, read in table order, with each line's
// sort key as the index compares it (ASCII letters folded to lower case, no key first), and
// grouped by item.
struct StockRecalcEngine::AheadLines
{
    std::vector<int64_t> items;         // the planned items, ascending; an item's place is its slot
    std::vector<double> purchasePrices; // by slot
    std::vector<bool> taken;            // by slot: each item's lines are used once
    LargeArray<Row> lines;
    std::basic_string<char, std::char_traits<char>, LargeArrayAllocator<char>> keys; // those kept as text
    LargeArray<uint32_t> byItem;        // lines item by item, each item's in table order
    std::vector<uint32_t> itemStart;    // by slot, into byItem; one more at the end
    std::vector<ItemLine> order;        // the lines of the item taken last, as they are sorted
    int64_t dataVersion = 0;
    int64_t changes = 0;

    // Item ids are mostly dense: their slots are looked up by id from the lowest on, where that
    // table is not much larger than the items.
    std::vector<int32_t> slotById;

    void indexSlots()
    {
        slotById.clear();
        if (items.empty() || uint64_t(items.back() - items.front()) >= 4 * items.size() + 1024)
            return;
        slotById.assign(size_t(items.back() - items.front()) + 1, -1);
        for (size_t i = 0; i < items.size(); ++i)
            slotById[size_t(items[i] - items.front())] = int32_t(i);
    }
    // The item's slot, or -1 when it is not planned.
    int slot(int64_t item) const
    {
        if (!slotById.empty())
            return item < items.front() || item > items.back() ? -1 : slotById[size_t(item - items.front())];
        const auto it = std::lower_bound(items.begin(), items.end(), item);
        return it != items.end() && *it == item ? int(it - items.begin()) : -1;
    }
    std::string_view text(const Row& line) const { return {keys.data() + line.key.TextAt(), line.key.TextLength()}; }
};

StockRecalcEngine::StockRecalcEngine(RecalcMode mode) : m_mode(mode), m_db(DBConnection())
{
    StockCostingRules::CheckStockValuation();
    m_valuation = StockValuation;
    m_includeTax = StockValueIncludeTax;
    ReadTransaction read(m_db);
    m_knownVersion = QueryInteger(m_db, "pragma data_version");
    m_knownChanges = sqlite3_total_changes64(m_db.Handle());
    readPurchaseTypes();
}

// The price factors of the purchase types, and the tax types of the purchase vouchers: read
// once instead of once per purchase line.
void StockRecalcEngine::readPurchaseTypes()
{
    m_purchaseFactors.clear();
    m_lastFactorSet = false;
    for (DataSet ds = OpenDataSet(m_db, TSQLStatement("select purchasetype, pricefactor from purchasetype")); !ds.Eof();
         ds.Next()) {
        const QString key = ds.AsString(0).toLower();
        if (!ds.IsNull(1) && !m_purchaseFactors.contains(key))
            m_purchaseFactors.insert(key, ds.AsMoney(1));
    }
    // The others all count as untaxed; a voucher given twice counts as its last row says.
    std::vector<std::pair<int64_t, int8_t>>& types = m_taxTypes.sorted;
    types.clear();
    m_taxTypes.dense.clear();
    PreparedStatement stmt = m_db.Prepare(QStringLiteral("select transactid, taxtype from purchase where taxtype is not null"));
    while (stmt.Step()) {
        const int64_t type = CellInt64(stmt.handle(), 1);
        types.emplace_back(CellInt64(stmt.handle(), 0), int8_t(type == 1 || type == 2 ? type : kUntaxed));
    }
    std::stable_sort(types.begin(), types.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t kept = 0;
    for (const auto& entry : types) {
        if (kept > 0 && types[kept - 1].first == entry.first)
            types[kept - 1] = entry;
        else
            types[kept++] = entry;
    }
    types.resize(kept);
    if (!types.empty() && uint64_t(types.back().first - types.front().first) < 8 * types.size() + 65536) {
        m_taxTypes.first = types.front().first;
        m_taxTypes.dense.assign(size_t(types.back().first - types.front().first) + 1, int8_t(kUntaxed));
        for (const auto& [voucher, type] : types)
            m_taxTypes.dense[size_t(voucher - m_taxTypes.first)] = type;
        types.clear();
    }
}

int StockRecalcEngine::TaxTypes::of(int64_t voucher) const
{
    if (!dense.empty())
        return voucher >= first && uint64_t(voucher - first) < dense.size() ? dense[size_t(voucher - first)] : kUntaxed;
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), voucher,
                                     [](const auto& entry, int64_t id) { return entry.first < id; });
    return it != sorted.end() && it->first == voucher ? it->second : kUntaxed;
}

StockRecalcEngine::~StockRecalcEngine()
{
    try {
        Finish();
    } catch (const std::exception&) {
        // The group was rolled back; its items stay untouched.
    }
}

void StockRecalcEngine::Finish()
{
    endReading();
    flushGroup();
}

void StockRecalcEngine::beginReading()
{
    if (m_read)
        return;
    m_read = std::make_unique<ReadTransaction>(m_db);
    m_readStartMs = WaitClockMs();
    m_readVersion = QueryInteger(m_db, "pragma data_version");
    if (m_ahead && !aheadStillTrue())
        m_ahead.reset();
}

void StockRecalcEngine::endReading()
{
    m_read.reset();
}

void StockRecalcEngine::flushGroup()
{
    endReading();
    if (m_groupItems.empty())
        return;
    Writes writes;
    writes.swap(m_groupWrites);
    std::vector<GroupItem> items;
    items.swap(m_groupItems);
    if (writes.empty())
        return;
    try {
        Transaction tx(m_db);
        // Nobody else can save now: asked here, what the place holds stays so until the commit.
        if (!placeAsKnown())
            recomputeChanged(writes, items);
        // Written in row order, so the writes walk the table front to back.
        std::sort(writes.begin(), writes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (writes.size() * kWholeTableShare >= size_t(QueryInteger(m_db, "select max(pkid) from inventorytrack")))
            writeInOnePass(writes);
        else
            writeRowByRow(writes);
        tx.Commit();
    } catch (...) {
        m_unwritten.clear();
        for (const GroupItem& item : items)
            m_unwritten.push_back(item.id);
        noteOwnWrites();
        throw;
    }
    noteOwnWrites();
    m_knownChanges = sqlite3_total_changes64(m_db.Handle());
}

// True when nobody saved since the engine read the purchase types and its group's lines: no
// other connection committed (data_version) and this one wrote nothing but the engine's groups.
bool StockRecalcEngine::placeAsKnown() const
{
    return QueryInteger(m_db, "pragma data_version") == m_knownVersion &&
           sqlite3_total_changes64(m_db.Handle()) == m_knownChanges;
}

// Inside the group's write transaction, after somebody saved: the purchase types are read again,
// and each item of the group whose lines as stored now no longer give the fingerprint of those
// it was computed from is computed again from them; its earlier writes are dropped.
void StockRecalcEngine::recomputeChanged(Writes& writes, const std::vector<GroupItem>& items)
{
    m_ahead.reset(); // no longer what the place holds
    readPurchaseTypes();
    std::vector<int64_t> ids;
    for (const GroupItem& item : items)
        ids.push_back(item.id);
    // A large share of the place is read again in one pass over the table, as it was read ahead.
    const std::unique_ptr<AheadLines> stored = largeShare(ids.size()) ? readLinesOf(ids) : nullptr;
    endReading();
    Writes kept;
    kept.reserve(writes.size());
    size_t begin = 0;
    StockRecalcObserver none;
    for (const GroupItem& item : items) {
        std::vector<Row>& rows = m_rows;
        rows.clear();
        if (!stored || !takeLines(*stored, item.id, rows))
            loadRows(item.id, rows);
        if (fingerprint(rows) == item.lines) {
            kept.insert(kept.end(), writes.begin() + ptrdiff_t(begin), writes.begin() + ptrdiff_t(item.writesEnd));
        } else {
            RecalcItemResult result;
            m_itemWrites.clear();
            computeItem(rows, none, result);
            kept.insert(kept.end(), m_itemWrites.begin(), m_itemWrites.end());
            m_itemWrites.clear();
        }
        begin = item.writesEnd;
    }
    writes.swap(kept);
    m_knownVersion = QueryInteger(m_db, "pragma data_version");
}

// The lines read ahead stay true after the run's own writes: those are to items already done.
void StockRecalcEngine::noteOwnWrites()
{
    if (m_ahead)
        m_ahead->changes = sqlite3_total_changes64(m_db.Handle());
}

void StockRecalcEngine::writeRowByRow(const Writes& writes)
{
    // The same statement as TInventoryController::UpdateStockValue, prepared once per group.
    PreparedStatement update =
        m_db.Prepare(QStringLiteral("update inventorytrack set stockvalue=?1, stockvaluestate=0 where pkid=?2"));
    for (const auto& [pkid, value] : writes) {
        update.Bind(1, value);
        update.Bind(2, pkid);
        update.Step();
        sqlite3_reset(update.handle());
    }
}

// A group that rewrites a large share of the table (the whole recalculation) walks it once in
// row order instead of finding each row from the top, and builds the pending index again
// afterwards instead of taking its entries out one by one: both cost a pass over the table,
// where the row-by-row way costs a search per row.
void StockRecalcEngine::writeInOnePass(const Writes& writes)
{
    const auto& indexes = SchemaIndexes();
    const auto pending = std::find_if(indexes.begin(), indexes.end(),
                                      [](const IndexDef& index) { return index.name == kPendingIndex; });
    if (pending != indexes.end())
        m_db.ExecScript(QStringLiteral("drop index if exists ") + kPendingIndex);
    RowValues values{writes};
    PreparedStatement update = m_db.Prepare(QStringLiteral("update inventorytrack set stockvalue=row_value(?1, pkid), "
                                                           "stockvaluestate=0 where row_value(?1, pkid) is not null"));
    sqlite3_bind_pointer(update.handle(), 1, &values, kRowValuesType, nullptr);
    update.Step();
    sqlite3_reset(update.handle());
    if (pending != indexes.end())
        m_db.ExecScript(CreateIndexSql(*pending));
}

bool StockRecalcEngine::readRow(sqlite3_stmt* h, Row& r)
{
    static_assert(sizeof(Row) <= 64);
    const int kind = sqlite3_column_int(h, 1);
    if (kind < 1 || kind > 4)
        return false;
    const auto money = [h](int column) { return Money::fromDouble(sqlite3_column_double(h, column)); };
    static const QByteArray purchase = kPurchase.toUtf8();
    r = Row();
    r.pkid = sqlite3_column_int64(h, 0);
    r.kind = int8_t(kind);
    r.in = money(2);
    r.out = money(3);
    r.stockValue = money(5);
    r.pending = sqlite3_column_int(h, 6) != 0;
    // Only a receipt's value is worked out from its price and type; the other kinds leave
    // those columns unread.
    if (kind == 1) {
        r.unitPrice = money(4);
        // invtype compared with its blanks trimmed, on the bytes: no text object per line.
        const char* type = reinterpret_cast<const char*>(sqlite3_column_text(h, 7));
        r.purchase = QByteArrayView(type ? type : "", sqlite3_column_bytes(h, 7)).trimmed() == purchase;
    }
    if (r.purchase) {
        const char* type2 = reinterpret_cast<const char*>(sqlite3_column_text(h, 8));
        r.factor = purchaseFactor(QByteArrayView(type2 ? type2 : "", sqlite3_column_bytes(h, 8)));
        // A purchase line whose voucher row is missing (or has no known tax type) is valued like
        // an untaxed one rather than inheriting another line's value.
        r.taxType = int8_t(m_taxTypes.of(sqlite3_column_int64(h, 9)));
    }
    return true;
}

void StockRecalcEngine::loadRows(int64_t itemId, std::vector<Row>& rows)
{
    // One pass over the item's lines in place order, read straight from the statement. The
    // item's purchase price comes with them (worked out once per pass), which spares a
    // statement per item.
    static const QString sql = QStringLiteral("select ") + kLineColumns +
                               QStringLiteral(", (select purchaseprice from item where pkid=?1) "
                                              "from inventorytrack inv where inv.itemid=?1 order by inv.skey");
    PreparedStatement stmt = m_db.Prepare(sql);
    stmt.Bind(1, itemId);
    sqlite3_stmt* h = stmt.handle();
    m_defaultUnitPrice = Money(); // an item without lines needs none
    bool first = true;
    Row r;
    while (stmt.Step()) {
        if (first) {
            first = false;
            m_defaultUnitPrice = priceOrNone(sqlite3_column_double(h, 10));
        }
        if (!readRow(h, r))
            continue;
        r.place = int(rows.size());
        rows.push_back(r);
    }
}

bool StockRecalcEngine::largeShare(size_t items)
{
    return items * kAheadShare >= size_t(QueryInteger(m_db, "select count(*) from item"));
}

bool StockRecalcEngine::ReadAhead(const std::vector<RecalcItemRow>& items)
{
    m_ahead.reset();
    if (!largeShare(items.size()))
        return false;
    std::vector<int64_t> ids;
    ids.reserve(items.size());
    for (const RecalcItemRow& item : items)
        ids.push_back(item.PKId);
    m_ahead = readLinesOf(std::move(ids));
    endReading();
    // Such a run is written in one group at its end, at most one value a line: room for them at
    // once, instead of copying what the group holds each time it doubles.
    if (m_ahead)
        m_groupWrites.reserve(m_ahead->lines.size());
    return m_ahead != nullptr;
}

std::unique_ptr<StockRecalcEngine::AheadLines> StockRecalcEngine::readLinesOf(std::vector<int64_t> items)
{
    auto ahead = std::make_unique<AheadLines>();
    ahead->items = std::move(items);
    std::sort(ahead->items.begin(), ahead->items.end());
    ahead->items.erase(std::unique(ahead->items.begin(), ahead->items.end()), ahead->items.end());
    ahead->indexSlots();
    ahead->purchasePrices.assign(ahead->items.size(), 0.0);
    ahead->taken.assign(ahead->items.size(), false);
    // Room for every line at once: growing by doubling would copy and touch twice the memory.
    const auto count = size_t(QueryInteger(m_db, "select count(*) from inventorytrack"));
    ahead->lines.reserve(count);

    PreparedStatement stmt = m_db.Prepare(QStringLiteral("select ") + kLineColumns +
                                          QStringLiteral(", inv.itemid, inv.skey from inventorytrack inv "
                                                         "where inv.pkid > ?1 order by inv.pkid"));
    sqlite3_stmt* h = stmt.handle();
    int64_t after = std::numeric_limits<int64_t>::min();
    bool firstSpan = true;
    bool more = true;
    Row r;
    // Read in spans of a fraction of a second, like the items themselves; the spans add up to
    // one reading of the place only if nobody saved between them.
    while (more) {
        endReading();
        beginReading();
        const int64_t version = m_readVersion;
        if (firstSpan) {
            ahead->dataVersion = version;
            PreparedStatement prices = m_db.Prepare(QStringLiteral("select pkid, purchaseprice from item"));
            while (prices.Step())
                if (const int slot = ahead->slot(sqlite3_column_int64(prices.handle(), 0)); slot >= 0)
                    ahead->purchasePrices[size_t(slot)] = sqlite3_column_double(prices.handle(), 1);
        } else if (version != ahead->dataVersion) {
            return nullptr;
        }
        stmt.Bind(1, after);
        more = false;
        size_t spanRows = 0;
        while (stmt.Step()) {
            // The clock is asked every thousand lines or so: a line takes a fraction of a microsecond.
            if (spanRows != 0 && spanRows % 1024 == 0 && WaitClockMs() - m_readStartMs >= m_readSpanMs) {
                more = true;
                break;
            }
            ++spanRows;
            after = sqlite3_column_int64(h, 0);
            if (sqlite3_column_type(h, 10) != SQLITE_INTEGER)
                continue;
            const int slot = ahead->slot(sqlite3_column_int64(h, 10));
            if (slot < 0 || !readRow(h, r))
                continue;
            const int keyType = sqlite3_column_type(h, 11);
            if (keyType != SQLITE_NULL) {
                const char* key = reinterpret_cast<const char*>(sqlite3_column_text(h, 11));
                const int length = sqlite3_column_bytes(h, 11);
                // The index orders other kinds of key, and text holding a zero byte, its own way;
                // a key longer than a line can say is read with its item.
                if (keyType != SQLITE_TEXT || length > std::numeric_limits<int16_t>::max() ||
                    std::memchr(key, 0, size_t(length)))
                    return nullptr;
                if (const auto own = PackedSortKey::Pack(key, length)) {
                    r.key = *own;
                } else {
                    // Where a key's text is must fit a line's 4 bytes.
                    if (ahead->keys.size() > std::numeric_limits<uint32_t>::max() - size_t(length))
                        return nullptr;
                    r.key = PackedSortKey::Text(uint32_t(ahead->keys.size()), length);
                    ahead->keys.append(key, size_t(length));
                    for (auto c = ahead->keys.end() - length; c != ahead->keys.end(); ++c)
                        if (*c >= 'A' && *c <= 'Z')
                            *c = char(*c + ('a' - 'A'));
                }
            }
            r.place = slot; // its item's, until the item's lines are sorted
            ahead->lines.push_back(r);
        }
        sqlite3_reset(h);
        firstSpan = false;
    }
    // Lines are found by 4-byte indexes: a place with more is read item by item.
    if (ahead->lines.size() > std::numeric_limits<uint32_t>::max())
        return nullptr;
    // Grouped by item with one counting pass, keeping table order within each item.
    ahead->itemStart.assign(ahead->items.size() + 1, 0);
    for (const Row& line : ahead->lines)
        ++ahead->itemStart[size_t(line.place) + 1];
    for (size_t i = 1; i < ahead->itemStart.size(); ++i)
        ahead->itemStart[i] += ahead->itemStart[i - 1];
    ahead->byItem.resize(ahead->lines.size());
    std::vector<uint32_t> next(ahead->itemStart.begin(), ahead->itemStart.end() - 1);
    for (size_t line = 0; line < ahead->lines.size(); ++line)
        ahead->byItem[next[size_t(ahead->lines[line].place)]++] = uint32_t(line);
    ahead->changes = sqlite3_total_changes64(m_db.Handle());
    return ahead;
}

bool StockRecalcEngine::aheadStillTrue() const
{
    return m_readVersion == m_ahead->dataVersion && sqlite3_total_changes64(m_db.Handle()) == m_ahead->changes;
}

bool StockRecalcEngine::takeLines(AheadLines& ahead, int64_t itemId, std::vector<Row>& rows)
{
    const int slot = ahead.slot(itemId);
    if (slot < 0 || ahead.taken[size_t(slot)])
        return false;
    ahead.taken[size_t(slot)] = true;
    std::vector<ItemLine>& order = ahead.order;
    order.clear();
    for (size_t i = ahead.itemStart[size_t(slot)]; i < ahead.itemStart[size_t(slot) + 1]; ++i)
        order.push_back({ahead.lines[ahead.byItem[i]].key, ahead.byItem[i]});
    // Sort-key order; lines of one key stay in table order, as the index keeps them (line numbers
    // grow in table order, so they break ties without a stable sort's buffer).
    if (std::none_of(order.begin(), order.end(), [](const ItemLine& l) { return l.key.text(); })) {
        std::sort(order.begin(), order.end(), [](const ItemLine& a, const ItemLine& b) {
            return a.key != b.key ? a.key < b.key : a.line < b.line;
        });
    } else {
        // A key of another form among them: every key compared as its text.
        std::sort(order.begin(), order.end(), [&ahead](const ItemLine& a, const ItemLine& b) {
            if (a.key.none() || b.key.none())
                return a.key.none() != b.key.none() ? a.key.none() : a.line < b.line;
            char x[30], y[30];
            const auto textOf = [&ahead](const ItemLine& l, char(&buffer)[30]) {
                return l.key.text() ? ahead.text(ahead.lines[l.line]) : l.key.Unpack(buffer);
            };
            const int compared = textOf(a, x).compare(textOf(b, y));
            return compared != 0 ? compared < 0 : a.line < b.line;
        });
    }
    m_defaultUnitPrice = order.empty() ? Money() : priceOrNone(ahead.purchasePrices[size_t(slot)]);
    for (const ItemLine& l : order) {
        rows.push_back(ahead.lines[l.line]);
        rows.back().place = int(rows.size()) - 1;
    }
    return true;
}

uint32_t StockRecalcEngine::purchaseFactor(QByteArrayView type)
{
    // An item's purchase lines mostly share one type: the last answer is kept by its bytes.
    if (!m_lastFactorSet || type != m_lastFactorType) {
        m_lastFactorType = type.toByteArray();
        const Money factor = m_purchaseFactors.value(QString::fromUtf8(type).toLower(), Money::fromInt(1));
        // The factors met are few: each is kept once, and a line holds where.
        const auto known = std::find(m_factors.begin(), m_factors.end(), factor);
        m_lastFactor = uint32_t(known - m_factors.begin());
        if (known == m_factors.end())
            m_factors.push_back(factor);
        m_lastFactorSet = true;
    }
    return m_lastFactor;
}

Money StockRecalcEngine::receiptValue(const Row& row)
{
    const Money lastOrDefault = m_lastUnitPriceSet ? m_lastUnitPrice : m_defaultUnitPrice;
    if (row.kind == 4)
        return RoundAmount(-row.out * lastOrDefault);
    if (!row.purchase)
        return row.in * row.unitPrice; // opening, adjustment and assembly rows keep their price
    const Money factor = m_factors[row.factor];
    Money base;
    if (m_includeTax == 1 && row.taxType == 1)
        base = scaledProduct(row.in, row.unitPrice, 11, 10);
    else if (m_includeTax != 1 && row.taxType == 2)
        base = scaledProduct(row.in, row.unitPrice, 10, 11);
    else
        base = scaledProduct(row.in, row.unitPrice, 1, 1);
    return factor * RoundAmount(base);
}

Money StockRecalcEngine::issueCostFifo(Money quantity)
{
    Money remaining = quantity;
    Money cost;
    while (m_cursor < m_batches.size() && remaining > Money()) {
        Batch& b = m_batches[m_cursor];
        if (b.qty > Money()) {
            if (remaining > b.qty) {
                cost += b.qty * b.uprc;
                remaining -= b.qty;
                b.qty = Money();
            } else {
                cost += remaining * b.uprc;
                b.qty -= remaining;
                remaining = Money();
            }
            m_lastUnitPrice = b.uprc;
            m_lastUnitPriceSet = true;
        }
        if (b.qty <= Money())
            ++m_cursor;
    }
    if (remaining > Money())
        cost += remaining * (m_lastUnitPriceSet ? m_lastUnitPrice : m_defaultUnitPrice);
    return cost;
}

Money StockRecalcEngine::issueCostMovingAverage(int place, Money quantity)
{
    while (m_cursor < m_batches.size()) {
        const Batch& b = m_batches[m_cursor];
        // The window folds in every receipt before the issue; the hidden rule only what it
        // needs to cover the quantity. Both fold in later receipts while the pool is short.
        const bool needed = quantity > m_poolQty;
        if (!needed && (m_mode == RecalcMode::AllItems || b.place >= place))
            break;
        m_poolQty += b.qty;
        m_poolValue += b.stockValue;
        m_lastUnitPrice = b.uprc;
        m_lastUnitPriceSet = true;
        ++m_cursor;
    }
    if (quantity > m_poolQty) {
        m_poolValue += (quantity - m_poolQty) * (m_lastUnitPriceSet ? m_lastUnitPrice : m_defaultUnitPrice);
        m_poolQty = quantity;
    }
    const Money cost = MulDivMoney(quantity, m_poolValue, m_poolQty);
    m_poolValue -= cost;
    m_poolQty -= quantity;
    return cost;
}

// What an item's cost depends on, in its lines' order: two readings of it that give the same
// fingerprint give the same values (one in 2^64 readings apart could collide). Every field is
// mixed in on its own, the small ones in bits of one word that none shares: two fields added or
// folded into the same bits could trade values (a line's quantity in against its quantity out)
// and leave the word as it was. Two lanes take a line's fields side by side.
uint64_t StockRecalcEngine::fingerprint(const std::vector<Row>& rows) const
{
    const auto mix = [](uint64_t h, uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h * 0xff51afd7ed558ccdULL;
    };
    uint64_t a = mix(rows.size(), uint64_t(m_defaultUnitPrice.raw()));
    uint64_t b = mix(a, 1);
    for (const Row& r : rows) {
        const uint64_t small = uint64_t(uint8_t(r.kind)) | uint64_t(r.pending) << 8 | uint64_t(r.purchase) << 9 |
                               uint64_t(uint8_t(r.taxType)) << 16;
        a = mix(a, uint64_t(r.pkid));
        b = mix(b, uint64_t(r.unitPrice.raw()));
        a = mix(a, uint64_t(r.in.raw()));
        b = mix(b, uint64_t(r.stockValue.raw()));
        a = mix(a, uint64_t(r.out.raw()));
        b = mix(b, uint64_t(m_factors[r.factor].raw()));
        a = mix(a, small);
    }
    return mix(a, b);
}

RecalcItemResult StockRecalcEngine::RecalcItem(int64_t itemId, StockRecalcObserver* observer)
{
    StockRecalcObserver none;
    StockRecalcObserver& obs = observer ? *observer : none;
    RecalcItemResult result;
    m_unwritten.clear();
    m_itemWrites.clear();
    if (m_groupItems.empty())
        m_groupStartMs = WaitClockMs();

    uint64_t lines = 0;
    try {
        beginReading();
        obs.Status(QStringLiteral("작업 준비중"));
        obs.Status(QStringLiteral("입고단가 갱신중"));
        // Kept from item to item, so their room is allocated once per run.
        std::vector<Row>& rows = m_rows;
        rows.clear();
        if (!m_ahead || !takeLines(*m_ahead, itemId, rows))
            loadRows(itemId, rows);
        lines = fingerprint(rows);
        computeItem(rows, obs, result);
    } catch (...) {
        // The item in work is dropped; the ones finished before it are kept.
        m_itemWrites.clear();
        endReading();
        try {
            flushGroup();
        } catch (const std::exception&) {
        }
        throw;
    }

    if (result.Stopped) {
        m_itemWrites.clear();
        result.ReceiptsChanged = result.IssuesChanged = 0;
        flushGroup();
        return result;
    }
    m_groupWrites.insert(m_groupWrites.end(), m_itemWrites.begin(), m_itemWrites.end());
    m_itemWrites.clear();
    m_groupItems.push_back({itemId, lines, m_groupWrites.size()});
    // A run reading ahead covers a large share of the place, whose items' lines are spread over
    // the whole table: any group written before its end would rewrite most of the table's pages
    // (and journal them, and build the pending index again), and the next group them again. Its
    // items are written once, when it ends: cut by the clock, a run slowed by other work on the
    // machine would be written in more groups, and grow far more than the machine slows it.
    // An interval of nothing still writes each item at once.
    if (m_commitIntervalMs == 0 || (m_ahead == nullptr && WaitClockMs() - m_groupStartMs >= m_commitIntervalMs))
        flushGroup();
    else if (WaitClockMs() - m_readStartMs >= m_readSpanMs)
        endReading();
    return result;
}

// The item's new values from its lines in sort-key order, into m_itemWrites.
void StockRecalcEngine::computeItem(std::vector<Row>& rows, StockRecalcObserver& obs, RecalcItemResult& result)
{
    m_lastUnitPrice = Money();
    m_lastUnitPriceSet = false;
    m_batches.clear();
    m_cursor = 0;
    m_poolQty = Money();
    m_poolValue = Money();
    for (Row& r : rows) {
        if (r.kind != 1 && r.kind != 4)
            continue;
        if (m_mode == RecalcMode::AllItems) {
            if (r.kind == 1) {
                m_lastUnitPrice = r.unitPrice;
                m_lastUnitPriceSet = true;
                continue;
            }
            const Money v = receiptValue(r);
            if (v != r.stockValue) {
                write(r.pkid, v);
                ++result.ReceiptsChanged;
            }
            r.stockValue = v;
            continue;
        }
        const Money v = receiptValue(r);
        if (v != r.stockValue || r.pending) {
            write(r.pkid, v);
            ++result.ReceiptsChanged;
        }
        r.stockValue = v;
        if (r.kind == 1) {
            m_lastUnitPrice = RoundAmount(DivideOrZero(v, r.in));
            m_lastUnitPriceSet = true;
        }
    }

    obs.Status(QStringLiteral("입고목록 작성중"));
    for (const Row& r : rows) {
        const Money qty = r.in - r.out;
        if ((r.kind == 1 || r.kind == 4) && qty > Money())
            m_batches.push_back({qty, DivideOrZero(r.stockValue, qty), r.stockValue, r.place});
    }
    m_lastUnitPriceSet = false;

    obs.Status(QStringLiteral("출고목록 작성중"));
    std::vector<const Row*>& issues = m_issues;
    issues.clear();
    for (const Row& r : rows)
        if ((r.kind == 2 || r.kind == 3) && r.out - r.in > Money())
            issues.push_back(&r);
    result.Issues = int(issues.size());

    obs.Status(QStringLiteral("계산중"));
    const int count = int(issues.size());
    for (int i = 0; i < count; ++i) {
        const Row& r = *issues[size_t(i)];
        const Money qty = r.out - r.in;
        const Money cost = m_valuation == 0 ? issueCostFifo(qty) : issueCostMovingAverage(r.place, qty);
        const Money value = RoundAmount(cost);
        if (r.stockValue != -value || (m_mode == RecalcMode::Wizard && r.pending)) {
            write(r.pkid, -value);
            ++result.IssuesChanged;
        }
        const int position = i + 1;
        obs.IssueProgress(position, count);
        if (position % 50 == 0)
            obs.Status(QStringLiteral("계산중(%1)").arg(position));
        if (obs.StopRequested()) {
            result.Stopped = true;
            break;
        }
    }
}

void CheckItemRange(const std::optional<QString>& aliasFrom, const std::optional<QString>& aliasTo)
{
    if (aliasFrom && aliasTo &&
        QueryIntegerDef(TSQLStatement("select case when :a: > :b: collate nocase then 1 else 0 end")
                            .SetString("a", *aliasFrom)
                            .SetString("b", *aliasTo),
                        0) == 1)
        throw AppError(kBadItemRangeMessage);
}

std::vector<RecalcItemRow> RecalcItemRange(const std::optional<QString>& aliasFrom,
                                           const std::optional<QString>& aliasTo)
{
    CheckItemRange(aliasFrom, aliasTo);
    TSQLStatement sql;
    sql.Add("select pkid, alias, itemname, subitemname, shortname from item");
    sql.Add("where (1=1)");
    if (aliasFrom)
        sql.Add("  and alias >= :alias1:").SetString("alias1", *aliasFrom);
    if (aliasTo)
        sql.Add("  and alias <= :alias2:").SetString("alias2", *aliasTo);
    sql.Add("order by alias");
    std::vector<RecalcItemRow> items;
    for (DataSet ds = OpenDataSet(sql); !ds.Eof(); ds.Next())
        items.push_back({ds.AsInt64(0), ds.AsString(1), ds.AsString(2), ds.AsString(3), ds.AsString(4)});
    return items;
}

namespace {

struct PriceCheckRow
{
    int64_t transactId;
    int64_t pkid;
    Money price;
    Money other; // pricein or pricesale
};

std::vector<PriceCheckRow> readPriceRows(const TSQLStatement& sql)
{
    std::vector<PriceCheckRow> rows;
    for (DataSet ds = OpenDataSet(sql); !ds.Eof(); ds.Next())
        rows.push_back({ds.AsInt64(0), ds.AsInt64(1), ds.AsMoney(2), ds.AsMoney(3)});
    return rows;
}

// One side of the older price tables: the purchase lines or the sale lines.
struct LegacyPriceSide
{
    QString label;      // "매입단가" / "매출단가"
    QString lines;      // purchaseitem / saleitem
    QString typeColumn; // purchasetype / saletype (also the name of its type table)
    QString sign;       // stock direction of the line's price: "" or "(-1)*"
    QString listColumn; // pricein / pricesale
};

void checkLegacySide(const LegacyPriceSide& side, const QString& amount, ProgressSink& progress)
{
    progress.SetMessage(QStringLiteral("%1를 확인합니다.").arg(side.label));
    TSQLStatement check;
    check.Add(QStringLiteral("select a.transactid, a.pkid, %1c.stockfactor*%2 as price, c.pricefactor*%2 as %3")
                  .arg(side.sign, amount, side.listColumn));
    check.Add(QStringLiteral("from %1 a left join stockvalue b on b.transactid=a.transactid and b.itemno=a.pkid")
                  .arg(side.lines));
    check.Add(QStringLiteral("left join %1 c on c.%1=a.%1").arg(side.typeColumn));
    check.Add(QStringLiteral("where round(c.pricefactor*%1, 4) <> round(b.priceout, 4)").arg(amount));
    const std::vector<PriceCheckRow> rows = readPriceRows(check);
    for (size_t i = 0; i < rows.size(); ++i) {
        const PriceCheckRow& r = rows[i];
        progress.SetMessage(QStringLiteral("%1를 확인합니다. (%2/%3)").arg(side.label).arg(i + 1).arg(rows.size()));
        ExecSQL(TSQLStatement("update inventorytrack set price=:price: where transactid=:transactid: and itemno=:itemno:")
                    .SetMoney("price", r.price)
                    .SetInt64("transactid", r.transactId)
                    .SetInt64("itemno", r.pkid));
        ExecSQL(TSQLStatement(QStringLiteral("update stockvalue set %1=:list:, priceout=:price: "
                                             "where transactid=:transactid: and itemno=:itemno:")
                                  .arg(side.listColumn))
                    .SetMoney("list", r.other)
                    .SetMoney("price", r.price)
                    .SetInt64("transactid", r.transactId)
                    .SetInt64("itemno", r.pkid));
    }
}

// The prices of the older sale and purchase tables, checked against their stock rows.
void checkLegacyPrices(ProgressSink& progress)
{
    const QString amount = StockValueIncludeTax == 1 ? QStringLiteral("(a.supplyprice+a.tax)")
                                                     : QStringLiteral("(a.supplyprice)");
    Transaction tx(DBConnection());
    checkLegacySide({QStringLiteral("매입단가"), QStringLiteral("purchaseitem"), QStringLiteral("purchasetype"),
                     QString(), QStringLiteral("pricein")},
                    amount, progress);
    checkLegacySide({QStringLiteral("매출단가"), QStringLiteral("saleitem"), QStringLiteral("saletype"),
                     QStringLiteral("(-1)*"), QStringLiteral("pricesale")},
                    amount, progress);
    tx.Commit();
}

} // namespace

bool RecalcAllStockValues(const RecalcAllConfirm& confirm, ProgressSink& progress)
{
    if (NoPermission(980101))
        return false;
    const std::optional<RecalcAllChoice> choice = confirm ? confirm() : std::nullopt;
    if (!choice)
        return false;
    StockCostingRules::CheckStockValuation();

    QueueHold hold;
    {
        ProgressScope window(progress, QStringLiteral("재고금액재계산"),
                             QStringLiteral("모든 상품에 대한 재고금액을 재계산하는 중입니다.\r잠시만 기다려 주십시오."));
        if (QueryInteger("select count(*) from stockvalue where intype is null") > 0)
            ExecSQL("update stockvalue set intype=0 where intype is null");
        if (choice->FixSalePurchasePrice)
            checkLegacyPrices(progress);

        std::vector<RecalcItemRow> items;
        for (DataSet ds = OpenDataSet(
                 TSQLStatement("select pkid, alias, itemname, subitemname from item order by alias, subitemname"));
             !ds.Eof(); ds.Next())
            items.push_back({ds.AsInt64(0), ds.AsString(1), ds.AsString(2), ds.AsString(3), QString()});
        if (choice->RecalcAll)
            ExecSQL("update stockvalue set done='N'");

        StockRecalcEngine engine(RecalcMode::AllItems);
        engine.ReadAhead(items);
        for (const RecalcItemRow& item : items) {
            if (!item.Alias.isEmpty())
                progress.SetMessage(QStringLiteral("(%1)%2 %3").arg(item.Alias, item.ItemName, item.SubItemName));
            engine.RecalcItem(item.PKId);
        }
        engine.Finish();
    }
    AppNotifier().Show(QStringLiteral("재고원가재계산"), QStringLiteral("작업을 완료하였습니다."), Notifier::Icon::Warning);
    return true;
}
