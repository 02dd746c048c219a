#pragma once

#include "data/LargeArray.h"
#include "data/Money.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Database;
class ProgressSink;
class ReadTransaction;
struct RecalcItemRow;
struct sqlite3_stmt;

// The full recalculation of stock values: per item, first the value of every receipt line,
// then the cost of every issue line in sort-key order, from an in-memory table of the item's
// receipt batches. One engine serves both recalculations; the mode holds their differences:
//
//  Wizard    the cost recalculation window: every receipt is revalued (purchases by the tax
//            option and the purchase's tax type), a row still in state 1 is always rewritten,
//            and the moving average folds in every batch before the issue.
//  AllItems  the hidden whole-database rule: only returned stock (kind 4) is revalued, at the
//            last receipt's unit price, rows are rewritten only when the value differs, and
//            the moving average folds batches in only while the pool is short.
//
// Each item is all or nothing. Its new values are computed first and kept in memory; an item
// that is stopped or fails is dropped and leaves its rows untouched. Finished items are
// written in groups (every few seconds; a run that read its lines ahead and that nobody saved
// beside, in one group at its end), each group in one transaction and in row order, so a run
// over thousands of items neither waits for one disk flush per item nor jumps about the file;
// a group that cannot be written is rolled back whole and its items are reported as not
// written. A run of items is read in one read transaction, ended before each group is written
// and after a fraction of a second, so another workstation's save never waits long for it.
//
// A group is written only over what its items were computed from. Inside the group's write
// transaction one question tells whether anybody saved since the engine read what it holds; if
// so, the purchase types are read again and every item whose lines (or their purchase types,
// tax types or the item's purchase price) are no longer as the engine read them is computed
// again from the lines as stored, so another workstation's save in between is never written
// over.
enum class RecalcMode { Wizard, AllItems };

class StockRecalcObserver
{
public:
    virtual ~StockRecalcObserver() = default;
    // The step the item is in ("작업 준비중", "입고단가 갱신중", ..., "계산중(50)").
    virtual void Status(const QString& /*status*/) {}
    // After each issue row (position counts from 1).
    virtual void IssueProgress(int /*position*/, int /*count*/) {}
    // Asked after each issue row; true rolls the item back and ends it.
    virtual bool StopRequested() { return false; }
};

struct RecalcItemResult
{
    int ReceiptsChanged = 0;
    int IssuesChanged = 0; // what the window reports as changed
    int Issues = 0;
    bool Stopped = false;  // the item was rolled back and left untouched
};

class StockRecalcEngine
{
public:
    // Reads the valuation method and the tax option now; raises AppError when the valuation
    // method is neither 0 nor 1.
    explicit StockRecalcEngine(RecalcMode mode);
    ~StockRecalcEngine();
    StockRecalcEngine(const StockRecalcEngine&) = delete;
    StockRecalcEngine& operator=(const StockRecalcEngine&) = delete;

    // Recalculates one item. A database error drops the item, writes the items finished
    // before it and raises.
    RecalcItemResult RecalcItem(int64_t itemId, StockRecalcObserver* observer = nullptr);
    // Writes the items finished so far (also done by the destructor, which swallows errors).
    void Finish();

    // The items about to be recalculated. When they are a large share of the place, their lines
    // are read now in one pass over the table, in short read transactions, instead of one
    // search per line in item order later; true when they were. What is read is used only
    // while the place is unchanged: any other save drops it, and each item reads its own lines
    // again.
    bool ReadAhead(const std::vector<RecalcItemRow>& items);

    // How long finished items may wait to be written (by the wait clock, see SetWaitClock); 0
    // writes each item at once. Otherwise a run that read its lines ahead writes them when it
    // ends, while what it read holds.
    void SetCommitInterval(int milliseconds) { m_commitIntervalMs = milliseconds; }
    // How long a run of items may be read in one read transaction (another workstation's commit
    // waits for it to end).
    void SetReadSpan(int milliseconds) { m_readSpanMs = milliseconds; }
    // The items of the last group that could not be written (their rows are untouched).
    const std::vector<int64_t>& UnwrittenItems() const { return m_unwritten; }

private:
    struct Row;
    struct Batch;
    struct AheadLines;
    // New values by row id; a whole run's fill tens of megabytes.
    using Writes = LargeArray<std::pair<int64_t, Money>>;
    // A finished item not yet written: its writes end at writesEnd in m_groupWrites.
    struct GroupItem
    {
        int64_t id = 0;
        uint64_t lines = 0; // the fingerprint of what it was computed from
        size_t writesEnd = 0;
    };
    void readPurchaseTypes();
    void loadRows(int64_t itemId, std::vector<Row>& rows);
    bool readRow(sqlite3_stmt* h, Row& r);
    uint64_t fingerprint(const std::vector<Row>& rows) const;
    void computeItem(std::vector<Row>& rows, StockRecalcObserver& obs, RecalcItemResult& result);
    void noteOwnWrites();
    bool largeShare(size_t items);
    std::unique_ptr<AheadLines> readLinesOf(std::vector<int64_t> items);
    bool takeLines(AheadLines& ahead, int64_t itemId, std::vector<Row>& rows);
    bool aheadStillTrue() const;
    bool placeAsKnown() const;
    void recomputeChanged(Writes& writes, const std::vector<GroupItem>& items);
    uint32_t purchaseFactor(QByteArrayView type);
    Money receiptValue(const Row& row);
    Money issueCostFifo(Money quantity);
    Money issueCostMovingAverage(int place, Money quantity);
    void write(int64_t pkid, Money value) { m_itemWrites.push_back({pkid, value}); }
    void flushGroup();
    void writeRowByRow(const Writes& writes);
    void writeInOnePass(const Writes& writes);
    void beginReading();
    void endReading();

    RecalcMode m_mode;
    Database& m_db;
    int m_valuation = 0;
    int m_includeTax = 0;
    QHash<QString, Money> m_purchaseFactors; // purchasetype (lower case) -> pricefactor
    // Each purchase voucher's tax type as it counts (1, 2 or untaxed), by voucher id: from the
    // lowest id on where the ids are dense, as the program's own are, else sorted by id.
    struct TaxTypes
    {
        int64_t first = 0;
        std::vector<int8_t> dense;
        std::vector<std::pair<int64_t, int8_t>> sorted;
        int of(int64_t voucher) const;
    } m_taxTypes;
    // The price factors lines hold, each once (a line holds where); none first, for the lines of
    // other kinds. Kept for the engine's life, as lines read ahead hold places in it.
    std::vector<Money> m_factors{Money()};
    QByteArray m_lastFactorType;
    uint32_t m_lastFactor = 0;
    bool m_lastFactorSet = false;
    std::vector<std::pair<int64_t, Money>> m_itemWrites;  // the item in work
    Writes m_groupWrites; // finished items not yet written
    std::vector<GroupItem> m_groupItems;
    std::vector<int64_t> m_unwritten;
    long long m_groupStartMs = 0;
    int m_commitIntervalMs = 3000;
    std::unique_ptr<ReadTransaction> m_read;
    std::unique_ptr<AheadLines> m_ahead;
    long long m_readStartMs = 0;
    int64_t m_readVersion = 0; // the place's data_version in the read under way
    int m_readSpanMs = 250;
    // The place's data_version and this connection's count of changes when the engine last read
    // the purchase types (its group's lines are read later): while both still hold as a group
    // is written, nothing the group was computed from has changed.
    int64_t m_knownVersion = 0;
    int64_t m_knownChanges = 0;

    // The working state of the item being recalculated.
    Money m_defaultUnitPrice;
    Money m_lastUnitPrice;
    bool m_lastUnitPriceSet = false;
    std::vector<Row> m_rows;
    std::vector<const Row*> m_issues;
    std::vector<Batch> m_batches;
    size_t m_cursor = 0;
    Money m_poolQty;
    Money m_poolValue;
};

// One item of a recalculation's run.
struct RecalcItemRow
{
    int64_t PKId = 0;
    QString Alias, ItemName, SubItemName, ShortName;
};

// Raises AppError when both bounds are given and the lower one's code sorts after the upper
// one's (codes compare as the database compares them).
void CheckItemRange(const std::optional<QString>& aliasFrom, const std::optional<QString>& aliasTo);
// The items of a code range in code order; an empty bound is open. Checks the range first.
std::vector<RecalcItemRow> RecalcItemRange(const std::optional<QString>& aliasFrom,
                                           const std::optional<QString>& aliasTo);

// The choices of the confirmation dialog of the whole-database recalculation.
struct RecalcAllChoice
{
    bool RecalcAll = false;            // mark the legacy price rows to be done again
    bool FixSalePurchasePrice = false; // check the legacy sale and purchase prices first
};
// Shows the confirmation; nullopt when the user cancels.
using RecalcAllConfirm = std::function<std::optional<RecalcAllChoice>()>;

// The hidden whole-database recalculation. Tests right 980101, asks for confirmation, drains
// and pauses the stock-value queue, then recalculates every item under the progress window.
// The completion message is shown only when the whole run succeeded; a failure closes the
// progress window and raises. False when refused or cancelled.
bool RecalcAllStockValues(const RecalcAllConfirm& confirm, ProgressSink& progress);

inline const QString kBadItemRangeMessage =
    QStringLiteral("상품 범위가 올바르지 않습니다. 시작 상품의 코드가 끝 상품의 코드보다 뒤에 있습니다.");
inline const QString kRecalcAllCaption = QStringLiteral("재고금액 계산");
inline const QString kRecalcAllText = QStringLiteral("모든 상품의 재고금액을 계산합니다. 계속하시겠습니까?");
inline const QString kRecalcAllCheckText =
    QStringLiteral("이전의 입출고 자료를 모두 재계산합니다. (시간이 오래 걸릴 수 있습니다.)");
inline const QString kFixSalePurchasePriceText = QStringLiteral("매입/매출 단가를 확인합니다.");
