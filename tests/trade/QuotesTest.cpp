/*
 * Takes quotations through their life: pricing the lines, numbering and storing, conflicts between
 * workstations, page layout, and turning them into sale lines. The fixture's helpers price each
 * line, number the lines and sum the totals, and StoreQuote then gives a new quotation its number.
 * StoreQuote also keeps the Revision of the stored copy in step with the database, and it refuses
 * a copy older than what is stored there. The layout tests store nothing; they look at the draw
 * operations that LayoutQuote returns.
 */
#include "data/PostingFixture.h"

#include "trade/rules/QuotePages.h"
#include "trade/rules/Quotes.h"

#include "data/Errors.h"

namespace {

// Adds builders for priced quotations and raw access to the quote tables. Names with apostrophes
// are used on purpose, so that an ordinary store also tests the quoting in the SQL.
class QuotesTest : public PostingFixture
{
protected:
    static TQuoteLine quoteLine(int64_t itemId, const QString& name, int64_t qty, int64_t price, int taxType = 1)
    {
        TQuoteLine l;
        l.ItemId = itemId;
        l.ItemName = name;
        l.Quantity = won(qty);
        l.UnitPrice = won(price);
        // Needs the quantity and the unit price already set, because supply and tax are worked out
        // from them.
        PriceQuoteLine(l, taxType);
        return l;
    }
    TQuote quote(const QDate& date, std::vector<TQuoteLine> lines)
    {
        TQuote q;
        q.Entered = date;
        q.CustomerId = customer;
        q.CustomerName = QStringLiteral("한빛's 상사");
        q.DeliveryPlace = QStringLiteral("본사 '3층' 창고");
        q.Lines = std::move(lines);
        RenumberQuoteLines(q.Lines);
        // Adds up the line figures, so it must run after the lines are in place and again whenever
        // a test changes them.
        SumQuoteTotals(q);
        return q;
    }
    // Takes up a number with a bare header and no lines. The entry date is fixed, so it can
    // disagree with the month in the number, as it does for the April number below.
    static void storeNumber(const QString& no)
    {
        ExecSQL(TSQLStatement("insert into quote (quoteno, entered) values (:n:, '2024-05-01')").SetString("n", no));
    }
    static int64_t count(const char* table)
    {
        // A table name cannot be bound as a parameter, so it is put into the text.
        return QueryInteger(TSQLStatement(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))));
    }
};

// The month's numbers in order; another month starts again; the 10,000th is refused and
// overwrites nothing.
TEST_F(QuotesTest, NumbersRunPerMonthAndStopAt9999)
{
    const QDate may(2024, 5, 20);
    // A number is the year, the month and a four-digit counter. Asking for it reserves nothing:
    // the store that follows gets the same one.
    EXPECT_EQ(NextQuoteNo(may), QStringLiteral("2024050001"));
    const TQuoteLine bolt = quoteLine(itemA, QStringLiteral("볼트"), 1, 100);
    TQuote first = quote(may, {bolt});
    StoreQuote(first);
    EXPECT_EQ(first.QuoteNo, QStringLiteral("2024050001"));
    // 25 May is still in the same month, so the counter goes on to 2.
    TQuote second = quote(may.addDays(5), {bolt});
    StoreQuote(second);
    EXPECT_EQ(second.QuoteNo, QStringLiteral("2024050002"));
    EXPECT_EQ(NextQuoteNo(QDate(2024, 6, 1)), QStringLiteral("2024060001"));
    // Neighbouring months do not count.
    storeNumber(QStringLiteral("2024040777"));
    EXPECT_EQ(NextQuoteNo(may), QStringLiteral("2024050003"));

    // The next number is the highest one plus 1, and gaps are not filled: with 3 to 9997 free,
    // 9999 is given.
    storeNumber(QStringLiteral("2024059998"));
    EXPECT_EQ(NextQuoteNo(may), QStringLiteral("2024059999"));
    storeNumber(QStringLiteral("2024059999"));
    try {
        NextQuoteNo(may);
        FAIL() << "the 10,000th number was given";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), kQuoteNumbersUsedMessage.arg(2024).arg(5));
    }
    TQuote refused = quote(may, {quoteLine(itemA, QStringLiteral("볼트"), 1, 100)});
    EXPECT_THROW(StoreQuote(refused), AppError);
    // The refused quotation must not keep a number, or the next store would treat it as one
    // already stored.
    EXPECT_TRUE(refused.QuoteNo.isEmpty());
    // The two rows are the lines of the first two quotations; storeNumber writes headers only.
    EXPECT_EQ(count("quoteitem"), 2);
}

// What is stored is what was typed (quotes included), and comes back the same.
TEST_F(QuotesTest, StoreAndLoadRoundTrip)
{
    TQuote q = quote(day(3), {quoteLine(itemA, QStringLiteral("볼트"), 2, 1500),
                              quoteLine(itemB, QStringLiteral("너트 '특'"), 3, 100)});
    q.Lines[1].Remark = QStringLiteral("급'송");
    q.Remark = QStringLiteral("첫 줄\n둘째 줄");
    SumQuoteTotals(q);
    StoreQuote(q);
    const TQuote back = LoadQuote(q.QuoteNo);
    EXPECT_EQ(back.Entered, day(3));
    EXPECT_EQ(back.CustomerName, q.CustomerName);
    EXPECT_EQ(back.DeliveryPlace, q.DeliveryPlace);
    EXPECT_EQ(back.Remark, q.Remark);
    // The test sets no value for Portable, so this is what a quotation has when nobody chooses
    // one.
    EXPECT_EQ(back.Portable, QStringLiteral("Y"));
    ASSERT_EQ(back.Lines.size(), 2u);
    EXPECT_EQ(back.Lines[1].ItemName, QStringLiteral("너트 '특'"));
    EXPECT_EQ(back.Lines[1].Remark, QStringLiteral("급'송"));
    // 2 × 1,500 + 3 × 100 = 3,300, plus 10 percent VAT of 330. The stored line amounts must add up
    // to the same 3,630.
    EXPECT_EQ(back.Amount, won(3300 + 330));
    EXPECT_EQ(QueryCurrency(TSQLStatement("select sum(amount) from quoteitem")), won(3630));

    // A rewrite keeps the number, also when the date moves to another month.
    TQuote changed = back;
    // The number was given in March 2025. Moving the date to April must not draw a new one,
    // because a number identifies the quotation once it is stored.
    changed.Entered = QDate(2025, 4, 1);
    changed.Lines.pop_back();
    SumQuoteTotals(changed);
    StoreQuote(changed);
    EXPECT_EQ(changed.QuoteNo, q.QuoteNo);
    EXPECT_EQ(count("quote"), 1);
    // One row is left of two, so a rewrite also removes stored lines that are no longer in the
    // quotation.
    EXPECT_EQ(count("quoteitem"), 1);
}

// A failing line insert rolls the whole store back: no header, no lines, no number taken; a
// rewrite keeps the stored version whole.
TEST_F(QuotesTest, FailedStoreLeavesNothing)
{
    TQuote stored = quote(day(3), {quoteLine(itemA, QStringLiteral("볼트"), 1, 100)});
    StoreQuote(stored);
    // Refuses only a line named X. In SQLite, raise(abort) undoes the failing statement alone, so
    // the header and the lines written before it vanish only if the store rolls back its
    // transaction.
    DBConnection().ExecScript(QStringLiteral("create trigger fail_line before insert on quoteitem "
                                             "when new.itemname = 'X' begin select raise(abort, 'refused'); end"));
    // The good line stands before the failing one, so the failure comes with part of the quotation
    // already written.
    TQuote fresh = quote(day(4), {quoteLine(itemA, QStringLiteral("볼트"), 1, 100), quoteLine(0, "X", 1, 1)});
    EXPECT_THROW(StoreQuote(fresh), DbError);
    EXPECT_TRUE(fresh.QuoteNo.isEmpty());
    EXPECT_EQ(count("quote"), 1);

    // A copy of the stored quotation with its number, so this goes down the rewrite path, where
    // the old lines must survive the failed replacement.
    TQuote rewrite = stored;
    rewrite.Lines.push_back(quoteLine(0, "X", 1, 1));
    rewrite.CustomerName = QStringLiteral("다른 이름");
    EXPECT_THROW(StoreQuote(rewrite), DbError);
    const TQuote back = LoadQuote(stored.QuoteNo);
    EXPECT_EQ(back.CustomerName, stored.CustomerName);
    EXPECT_EQ(back.Lines.size(), 1u);
    // A transaction left open by the failure would take in whatever is written next on this
    // connection.
    EXPECT_FALSE(DBConnection().InTransaction());
}

// A quotation deleted on another workstation is neither rewritten nor brought back.
TEST_F(QuotesTest, DeletedMeanwhileIsRefused)
{
    TQuote q = quote(day(3), {quoteLine(itemA, QStringLiteral("볼트"), 1, 100)});
    StoreQuote(q);
    // The copy in memory keeps its number after the rows are gone, so the store below is a rewrite
    // of something missing and not a new quotation.
    DeleteQuoteRows(q.QuoteNo);
    EXPECT_EQ(count("quoteitem"), 0);
    try {
        StoreQuote(q);
        FAIL() << "stored over a deleted quotation";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), kQuoteGoneMessage);
    }
    EXPECT_EQ(count("quote"), 0);
    EXPECT_EQ(count("quoteitem"), 0);
    EXPECT_THROW(LoadQuote(q.QuoteNo), AppError);
    // Of the two ways to read, LoadQuote throws for a missing quotation while FindQuote returns an
    // empty optional; choose by whether its absence is an error for the caller.
    EXPECT_FALSE(FindQuote(q.QuoteNo).has_value());
}

// A copy read before another workstation stored the quotation is not stored over it, also when
// the quotation was deleted there and a new one took its number; the other stays as it was.
TEST_F(QuotesTest, ACopyOlderThanAnotherWorkstationsStoreIsRefused)
{
    struct Case
    {
        const char* name;
        // Runs between reading the copy and storing it, and gets the number of the quotation that
        // both sides are working on.
        std::function<void(const QString& no)> meanwhile;
    };
    const Case cases[] = {
        {"stored",
         [this](const QString& no) {
             TQuote theirs = LoadQuote(no);
             theirs.Remark = QStringLiteral("다른 컴퓨터");
             StoreQuote(theirs);
         }},
        {"deleted and made again under its number",
         [this](const QString& no) {
             DeleteQuoteRows(no);
             TQuote again = quote(day(3), {quoteLine(itemB, QStringLiteral("너트"), 1, 10)});
             StoreQuote(again);
             // Guards the case itself: the deleted number was the highest of the month and must be
             // given again. With another number, the store below would meet a missing quotation
             // instead of a replaced one.
             ASSERT_EQ(again.QuoteNo, no);
         }},
    };
    // Both tables as text in a fixed order, so that a change in any column shows and the row order
    // in the database does not matter.
    const auto dump = [] {
        return StoredText({"select * from quote order by quoteno", "select * from quoteitem order by quoteno, itemno"});
    };
    for (const Case& c : cases) {
        TQuote stored = quote(day(3), {quoteLine(itemA, QStringLiteral("볼트"), 1, 100)});
        StoreQuote(stored);
        // Must be read before the other workstation acts; a later copy would be up to date and its
        // store would be accepted.
        TQuote mine = LoadQuote(stored.QuoteNo);
        OnAnotherWorkstation(place.file(), [&] { c.meanwhile(stored.QuoteNo); });
        // Taken after the other side's store, since that is the state the refused store has to
        // leave alone.
        const QString before = dump();
        // Changes a line as well as the header, so a store that slipped through would show in both
        // tables.
        mine.Lines.push_back(quoteLine(itemA, QStringLiteral("볼트"), 2, 100));
        mine.Remark = QStringLiteral("이 컴퓨터");
        try {
            StoreQuote(mine);
            ADD_FAILURE() << c.name << ": stored over another workstation's quotation";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), kVoucherChangedMessage) << c.name;
        }
        EXPECT_EQ(dump(), before) << c.name;
    }
}

// Storing the same copy again (printing, then OK) is no conflict, and neither is another
// workstation's store of another quotation.
TEST_F(QuotesTest, OwnStoresAndOtherQuotationsAreNoConflict)
{
    TQuote mine = quote(day(3), {quoteLine(itemA, QStringLiteral("볼트"), 1, 100)});
    StoreQuote(mine);
    // The other quotation is stored twice, so it is rewritten as well; neither store may make the
    // first one look changed.
    OnAnotherWorkstation(place.file(), [&] {
        TQuote other = quote(day(4), {quoteLine(itemB, QStringLiteral("너트"), 1, 10)});
        StoreQuote(other);
        other.Remark = QStringLiteral("다른 견적");
        StoreQuote(other);
    });
    mine.Remark = QStringLiteral("인쇄 전");
    // Stored again without a reload. This works only because StoreQuote brings the caller's copy
    // up to date; otherwise the second store would be refused as a conflict with the first.
    ASSERT_NO_THROW(StoreQuote(mine));
    mine.Remark = QStringLiteral("확인");
    ASSERT_NO_THROW(StoreQuote(mine));
    EXPECT_EQ(LoadQuote(mine.QuoteNo).Remark, QStringLiteral("확인"));
    EXPECT_EQ(LoadQuote(mine.QuoteNo).Revision, mine.Revision);
}

// A line's VAT split by tax type, the change of tax type over stored figures, and the cut of
// supply to whole units.
TEST_F(QuotesTest, LineFiguresByTaxType)
{
    struct Case
    {
        int taxType;
        int64_t supply, tax;
    } cases[] = {{1, 3000, 300}, {2, 2727, 273}, {3, 3000, 0}, {4, 3000, 0}, {5, 3000, 0}};
    for (const Case& c : cases) {
        const TQuoteLine l = quoteLine(itemA, "a", 2, 1500, c.taxType);
        EXPECT_EQ(l.SupplyPrice, won(c.supply)) << c.taxType;
        EXPECT_EQ(l.Tax, won(c.tax)) << c.taxType;
    }
    TQuote q = quote(day(1), {quoteLine(itemA, "a", 10, 1100)});
    EXPECT_EQ(q.Amount, won(12100));
    // The line was priced with VAT on top: 11,000 + 1,100 = 12,100. Setting the type alone changes
    // no figures; the recalculation then reads the same 11,000 as VAT included and splits it into
    // 10,000 and 1,000.
    q.TaxType = 2;
    RecalcQuoteTaxes(q);
    EXPECT_EQ(q.SupplyPrice, won(10000));
    EXPECT_EQ(q.Tax, won(1000));
    EXPECT_EQ(q.Amount, won(11000));

    TQuoteLine cents;
    cents.Quantity = won(3);
    // 3 × 333.33 = 999.99, which is cut to 999 and not rounded up to 1,000.
    cents.UnitPrice = *Money::parse(u"333.33");
    PriceQuoteLine(cents, 3);
    EXPECT_EQ(cents.SupplyPrice, won(999));

    // The next number is the highest one plus 1, not the count plus 1: numbers 1 and 5 give 6,
    // where the count would give 3. An empty list starts at 1.
    std::vector<TQuoteLine> lines(2);
    lines[0].ItemNo = 1;
    lines[1].ItemNo = 5;
    EXPECT_EQ(NextQuoteLineNo(lines), 6);
    EXPECT_EQ(NextQuoteLineNo({}), 1);
}

// The amount is read in groups of four digits (만, 억, 조), and a group of zeros leaves out its unit:
// 100,010,000 is 일억일만. A leading one is always written in these cases, so 10,000 is 일만 and not 만.
// Zero has its own word, and a negative amount gets △ in front.
TEST_F(QuotesTest, AmountInKoreanWords)
{
    const std::pair<int64_t, const char*> cases[] = {
        {0, "영"},
        {1234, "일천이백삼십사"},
        {10000, "일만"},
        {100000, "일십만"},
        {1000000, "일백만"},
        {200000000, "이억"},
        {12345678, "일천이백삼십사만오천육백칠십팔"},
        {100010000, "일억일만"},
        {-1500, "△일천오백"},
        {1200000000000LL, "일조이천억"},
    };
    for (const auto& [amount, words] : cases)
        EXPECT_EQ(AmountToKoreanWords(won(amount)), QString::fromUtf8(words)) << amount;
    // The words have no fractions, so the amount is rounded to a whole unit first and a half goes
    // up to one.
    EXPECT_EQ(AmountToKoreanWords(*Money::parse(u"0.5")), QStringLiteral("일"));
}

TEST_F(QuotesTest, PagesByLineCount)
{
    const TQuotePaper a4;
    EXPECT_EQ(a4.FirstPageRows(), 29);
    EXPECT_EQ(a4.LaterPageRows(), 49);
    // The counts sit on the page limits: 29 lines fill the first page and 29 + 49 = 78 fill two,
    // so 30 and 79 each open another. For 200 lines, the 171 left after the first page need four
    // more. An empty quotation still has one page.
    const std::pair<int, int> cases[] = {{0, 1}, {29, 1}, {30, 2}, {78, 2}, {79, 3}, {200, 5}};
    for (const auto& [lines, pages] : cases) {
        EXPECT_EQ(QuotePageCount(lines), pages) << lines;
        TQuoteDocument doc;
        doc.Quote.Lines.resize(size_t(lines));
        // The page count and the real layout must agree, or a printed page total would be wrong;
        // blank lines are enough to check that.
        EXPECT_EQ(int(LayoutQuote(doc).size()), pages) << lines;
    }
}

// The addressee's name, as long as the editor takes it, keeps left of the issuer block and
// right of the frame; "귀하" follows it in the same room.
TEST_F(QuotesTest, AddresseeKeepsLeftOfTheIssuerBlock)
{
    const TQuotePaper a4;
    const int roomLeft = a4.L(), roomRight = a4.P() - 9500;
    // A short name that fits easily, and two of 30 characters, one in full-width Hangul and one in
    // the wide Latin W, which need the most room.
    for (const QString& name : {QStringLiteral("한빛"), QString(30, u'가'), QString(30, u'W')}) {
        SCOPED_TRACE(name.toStdString());
        TQuoteDocument doc;
        doc.Quote.CustomerName = name;
        // A copy of the page, because the pointers below refer to its operations and the list
        // returned by LayoutQuote is gone after this statement.
        const TQuotePage page = LayoutQuote(doc).front();
        const TQuoteDrawOp* addressee = nullptr;
        const TQuoteDrawOp* sir = nullptr;
        for (const TQuoteDrawOp& op : page.Ops) {
            // The text must equal the whole name, so a layout that shortened or split a long name
            // to make it fit would not be found and the test would fail.
            if (op.Type == TQuoteDrawOp::Kind::Text && op.Text == name)
                addressee = &op;
            if (op.Type == TQuoteDrawOp::Kind::Text && op.Text == QStringLiteral("귀하"))
                sir = &op;
        }
        ASSERT_NE(addressee, nullptr);
        ASSERT_NE(sir, nullptr);
        EXPECT_GT(addressee->Rect.left(), roomLeft);
        EXPECT_LT(addressee->Rect.right(), sir->Rect.left());
        EXPECT_LT(sir->Rect.right(), roomRight);
    }
    // A short name is centred in that room as before.
    TQuoteDocument shortName;
    shortName.Quote.CustomerName = QStringLiteral("한빛");
    // Kept in a variable, since looping over the operations of a temporary result would read freed
    // memory.
    const std::vector<TQuotePage> pages = LayoutQuote(shortName);
    for (const TQuoteDrawOp& op : pages.front().Ops)
        if (op.Text == QStringLiteral("한빛")) {
            EXPECT_GT(op.Rect.left(), roomLeft + 2000);
        }
}

// The memo's lines share the 비고 box evenly: equal gaps above, between and below them, every
// line inside the box; more lines than fit that way stay one block inside the box.
TEST_F(QuotesTest, RemarkLinesShareTheirBoxEvenly)
{
    const TQuotePaper a4;
    // Built from two corner points, so right() and bottom() give exactly the second point; with a
    // width and a height Qt would return one less.
    const QRect box(QPoint(a4.L() + 1800, a4.Q() - 1300), QPoint(a4.P(), a4.Q()));
    auto remarkOps = [&](const QString& remark) {
        TQuoteDocument doc;
        doc.Quote.Remark = remark;
        std::vector<TQuoteDrawOp> ops;
        const std::vector<TQuotePage> pages = LayoutQuote(doc, a4);
        for (const TQuoteDrawOp& op : pages.front().Ops)
            if (op.Type == TQuoteDrawOp::Kind::Text && box.contains(op.Rect.center()) && !op.Text.isEmpty())
                ops.push_back(op);
        return ops;
    };
    for (const QString& remark : {QStringLiteral("한 줄 메모"), QStringLiteral("첫째 줄 메모\r\n둘째 줄 메모\n"),
                                  QStringLiteral("하나\n둘\n셋")}) {
        SCOPED_TRACE(remark.toStdString());
        const std::vector<TQuoteDrawOp> ops = remarkOps(remark);
        // A line break at the end of the memo does not count as a further line: the second memo
        // has two breaks but yields two lines, not three.
        ASSERT_EQ(ops.size(), size_t(remark.trimmed().count(u'\n') + 1));
        // For n lines there are n + 1 gaps: the one above the first line, those between the lines
        // and the one below the last.
        std::vector<int> gaps{ops.front().Rect.top() - box.top()};
        for (size_t i = 1; i < ops.size(); ++i)
            gaps.push_back(ops[i].Rect.top() - ops[i - 1].Rect.bottom());
        gaps.push_back(box.bottom() - ops.back().Rect.bottom());
        for (int gap : gaps) {
            EXPECT_GT(gap, 0);
            // Whole coordinates cannot always divide the free space evenly, so the gaps may differ
            // by a few units, with more allowed for more lines.
            EXPECT_LE(std::abs(gap - gaps.front()), int(ops.size()) + 1) << gap << " against " << gaps.front();
        }
        for (const TQuoteDrawOp& op : ops) {
            EXPECT_FALSE(op.Text.contains(u'\r'));
            EXPECT_TRUE(box.contains(op.Rect));
        }
    }
    // Five lines no longer fit with even gaps, so they come as one multi-line operation instead of
    // five. An empty memo draws no text at all.
    const std::vector<TQuoteDrawOp> many = remarkOps(QStringLiteral("1\n2\n3\n4\n5"));
    ASSERT_EQ(many.size(), 1u);
    EXPECT_TRUE(many[0].MultiLine);
    EXPECT_TRUE(box.contains(many[0].Rect));
    EXPECT_TRUE(remarkOps(QString()).empty());
}

// Phrase searches treat quotes, "%", "_" and "[" as text, ignore the case of Latin letters and
// stay within their code.
TEST_F(QuotesTest, PhraseSearch)
{
    for (const char* text : {"O'Neil 창고", "100% 선불", "[특]납품", "Abc_def", "abc"})
        InsertQuoteRef(QStringLiteral("D"), QString::fromUtf8(text));
    // Contains a percent sign but belongs to another code, so it must stay out of the search for
    // "%" below.
    InsertQuoteRef(QStringLiteral("B"), QStringLiteral("100% 후불"));
    auto texts = [](const QString& search) {
        QStringList out;
        for (const TQuoteRef& r : FindQuoteRefs(QStringLiteral("D"), search))
            out << r.RefText;
        return out;
    };
    EXPECT_EQ(texts(QStringLiteral("'")), QStringList({"O'Neil 창고"}));
    EXPECT_EQ(texts(QStringLiteral("%")), QStringList({"100% 선불"}));
    EXPECT_EQ(texts(QStringLiteral("[")), QStringList({"[특]납품"}));
    // As a wildcard, an underscore would match any character and return the whole list; taken as
    // text it finds one phrase.
    EXPECT_EQ(texts(QStringLiteral("_")), QStringList({"Abc_def"}));
    EXPECT_EQ(texts(QStringLiteral("ABC")), QStringList({"abc", "Abc_def"}));
    // An empty search text sets no limit and lists the five phrases of the code.
    EXPECT_EQ(texts(QString()).size(), 5);

    // The search also finds "Abc_def". The first hit is "abc" because of the sort order checked
    // above, so this line depends on that order.
    const int64_t id = FindQuoteRefs(QStringLiteral("D"), QStringLiteral("abc")).front().RefId;
    UpdateQuoteRef({id, QStringLiteral("abc")}, QStringLiteral("xyz"));
    EXPECT_EQ(texts(QStringLiteral("xyz")), QStringList({"xyz"}));
    DeleteQuoteRefRow(id);
    EXPECT_TRUE(texts(QStringLiteral("xyz")).isEmpty());
}

// The sale lines of a quotation: stored items only, at the quotation's quantity and price.
TEST_F(QuotesTest, SaleLinesLeaveOutLinesWithoutItem)
{
    // The three lines stand for a stored item under another name, a line typed in without an item,
    // and an item id that does not exist.
    TQuote q = quote(day(1), {quoteLine(itemA, QStringLiteral("볼트 (견적명)"), 2, 1500),
                              quoteLine(0, QStringLiteral("설치비"), 1, 5000),
                              quoteLine(99999, QStringLiteral("없어진 상품"), 1, 10)});
    QStringList skipped;
    const std::vector<TVoucherLine> lines = QuoteSaleLines(q, &skipped);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].ItemId, itemA);
    // The name comes from the item record and not from the quotation, where the line was called
    // "볼트 (견적명)". Quantity and price, by contrast, are the quoted ones.
    EXPECT_EQ(lines[0].ItemName, QStringLiteral("볼트"));
    EXPECT_EQ(lines[0].LineType, QStringLiteral("매출"));
    EXPECT_EQ(lines[0].PriceType, QStringLiteral("최종단가"));
    EXPECT_EQ(lines[0].Quantity, won(2));
    EXPECT_EQ(lines[0].UnitPrice, won(1500));
    // The names of the lines left out are returned in quotation order, so that the caller can tell
    // the user what is missing from the sale.
    EXPECT_EQ(skipped, QStringList({"설치비", "없어진 상품"}));
}

} // namespace
