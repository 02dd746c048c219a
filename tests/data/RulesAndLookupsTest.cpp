/*
 * Checks the rules and lookups behind posting: the tax split, cash, bank and stock figures, record
 * loading, the opening of vouchers by kind and the suggestion of new codes. The lookup tests
 * mostly write table rows by plain SQL instead of saving vouchers, so each expected figure can be
 * added up from the rows just above it. One test traces the statements that the lookups run and
 * then asks SQLite for their plans, so a lookup that starts to scan a table fails here. The tax
 * and code tests work on plain values and need no fixture.
 */
#include "PostingFixture.h"

#include "data/Errors.h"
#include "data/TableWriters.h"

#include <sqlite3.h>

using LookupScenarios = PostingFixture;
using RecordScenarios = PostingFixture;

TEST(CalcTax, SplitsTheLineByVatTypeInWholeUnits)
{
    struct Case
    {
        // Types 1 and 2 run at a rate of 10 and the rest at 0. Without tax the amount is only cut
        // to whole units: 12345.9999 gives 12345, and -0.0005 gives 0.
        int type;
        int64_t amountRaw; // ten-thousandths
        int64_t supply, tax, total;
    } cases[] = {
        {1, 100017000, 10001, 1000, 11001},  // 10,001.7 on top: supply cut to 10,001
        {2, 110000000, 10000, 1000, 11000},  // included
        {2, 100050000, 9095, 910, 10005},    // 909.545... rounds to 910
        {1, -100000000, -10000, -1000, -11000},
        {1, -90950000, -9095, -910, -10005}, // -909.5 rounds away from zero
        {3, 123459999, 12345, 0, 12345},
        {4, 99999, 9, 0, 9},
        {5, -5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The first argument works both ways: the line's amount goes in as supply and comes back
        // as the supply part.
        Money supply = Money::fromRaw(c.amountRaw), tax, total;
        const Money rate = Money::fromInt(c.type <= 2 ? 10 : 0);
        // For type 2 the tax is taken out of the amount and the supply is what remains: 10005 x 10
        // / 110 rounds to 910, which leaves 9095, so the two parts still add up to 10005.
        TdmBLL::CalcTax(supply, tax, total, c.type, rate);
        EXPECT_EQ(supply, Money::fromInt(c.supply)) << c.type << " " << c.amountRaw;
        EXPECT_EQ(tax, Money::fromInt(c.tax)) << c.type << " " << c.amountRaw;
        EXPECT_EQ(total, Money::fromInt(c.total)) << c.type << " " << c.amountRaw;
    }
}

TEST_F(LookupScenarios, CashAndBankBalances)
{
    // Writes a payment row directly, so a kind's effect on cash and accounts is tested apart from
    // the posting code. For a transfer, ref is the account that pays and ref2 the one that
    // receives.
    const auto payment = [](int64_t t, const char* date, int kind, int64_t amount, int64_t ref = 0, int64_t ref2 = 0) {
        ExecSQL(TSQLStatement("insert into payment (transactid, transactdate, transacttype, amount, refid, refid2) "
                              "values (:t:, :d:, :k:, :a:, :r:, :r2:)")
                    .SetInt64("t", t)
                    .SetString("d", QString::fromUtf8(date))
                    .SetInt64("k", kind)
                    .SetMoney("a", Money::fromInt(amount))
                    .SetInt64("r", ref)
                    .SetInt64("r2", ref2));
    };
    payment(-1, "2025-01-01", 201, 100000);        // opening cash counts
    payment(-1, "2025-01-01", 211, 500000, bank);  // opening account balance: not cash
    payment(5, "2025-03-02", 211, 20000, bank);    // cash deposited
    payment(6, "2025-03-03", 212, 5000, bank);     // cash withdrawn
    payment(7, "2025-03-04", 202, 1000);
    // A transfer concerns two accounts only, so the 70000 must not appear in the cash figures
    // below.
    payment(8, "2025-03-05", 215, 70000, bank, bank2);
    // Kinds 213 and 214 raise and lower the account without going through cash, unlike 211 and 212
    // above.
    payment(9, "2025-03-06", 213, 3000, bank2);
    payment(10, "2025-03-06", 214, 800, bank2);

    EXPECT_EQ(TdmBLL::GetCashOnHand(), won(100000 - 20000 + 5000 - 1000));
    // The 1000 paid on day 4 is not counted, because the date given is left out: 85000, against
    // 84000 on hand.
    EXPECT_EQ(TdmBLL::GetCashBalanceBefore(day(4)), won(100000 - 20000 + 5000));
    // The opening cash carries this very date, so nothing lies before it.
    EXPECT_EQ(TdmBLL::GetCashBalanceBefore(QDate(2025, 1, 1)), Money());
    // Bank balances include the date given, unlike the cash balance above: the opening amount
    // already counts on its own day.
    EXPECT_EQ(TdmBLL::GetBankbookBalance(bank, QDate(2025, 1, 1)), won(500000));
    EXPECT_EQ(TdmBLL::GetBankbookBalance(bank, day(4)), won(500000 + 20000 - 5000));
    // A transfer lowers one account and raises the other by the same amount.
    EXPECT_EQ(TdmBLL::GetBankbookBalance(bank, day(5)), won(500000 + 20000 - 5000 - 70000));
    // Receives 70000 by the transfer, then gains 3000 and loses 800: 72200.
    EXPECT_EQ(TdmBLL::GetBankbookBalance(bank2, day(6)), won(70000 + 3000 - 800));
    EXPECT_EQ(TdmBLL::GetBankbookBalance(9999, day(6)), Money());
}

TEST_F(LookupScenarios, IncomeExpenseTotalsAndStockFigures)
{
    const auto inout = [](int64_t account, const char* date, int64_t amount) {
        ExecSQL(TSQLStatement("insert into inout (transactid, transactdate, inoutaccountid, amount) values (1, :d:, :a:, :m:)")
                    .SetString("d", QString::fromUtf8(date))
                    .SetInt64("a", account)
                    .SetMoney("m", Money::fromInt(amount)));
    };
    inout(3, "2024-01-31", 1);
    inout(3, "2024-02-01", 10);
    inout(3, "2024-02-29", 20); // leap day
    inout(3, "2024-03-01", 40);
    inout(4, "2024-02-10", 80);
    // Only 10 and 20 fall in February; the 1 and the 40 lie a day outside on either side, and the
    // 80 belongs to account 4. Any day of the month may be passed.
    EXPECT_EQ(TdmBLL::GetInOutMonthTotal(3, QDate(2024, 2, 15)), won(30));
    // Takes the whole calendar year of the date: 1 + 10 + 20 + 40 = 71.
    EXPECT_EQ(TdmBLL::GetInOutYearTotal(3, QDate(2024, 7, 1)), won(71));
    EXPECT_EQ(TdmBLL::GetInOutMonthTotal(0, QDate(2024, 2, 15)), Money());
    EXPECT_EQ(TdmBLL::GetLastInOutDate(3), QDate(2024, 3, 1));
    // Having no entries is reported as an invalid QDate, so callers must test it before use.
    EXPECT_FALSE(TdmBLL::GetLastInOutDate(99).isValid());
    EXPECT_FALSE(TdmBLL::GetLastInOutDate(0).isValid());

    // Stock: none yet, then 3 in at 1,000 a piece (an integer sum: the average must not truncate).
    EXPECT_EQ(TdmBLL::GetStockQuantity(itemA), Money());
    // With no stock there is no quantity to divide by, and the answer is zero.
    EXPECT_EQ(TdmBLL::GetAverageStockPrice(itemA), Money());
    ExecSQL(TSQLStatement("insert into inventorytrack (transactid, itemid, quantityin, quantityout, stockvalue) values "
                          "(-1, :i:, 3, 0, 1000)")
                .SetInt64("i", itemA));
    AmountFPDigit = 2;
    // The value of 1000 over a quantity of 3 is 333.333..., which two digits make 333.33, or
    // 3333300 raw. Dividing as integers would give 333.
    EXPECT_EQ(TdmBLL::GetAverageStockPrice(itemA), Money::fromRaw(3333300));
    // The setting is global, so it goes back to whole units before the remaining checks.
    AmountFPDigit = 0;
    // Out again: quantity 0, average 0 without an error.
    ExecSQL(TSQLStatement("insert into inventorytrack (transactid, itemid, quantityin, quantityout, stockvalue) values "
                          "(4, :i:, 0, 3, -1000)")
                .SetInt64("i", itemA));
    EXPECT_EQ(TdmBLL::GetStockQuantity(itemA), Money());
    EXPECT_EQ(TdmBLL::GetAverageStockPrice(itemA), Money());
    TItemRecord record;
    record.PKId = itemA;
    // The item record brings its stock figures along, so the loader has to cope with a zero
    // quantity too.
    ASSERT_TRUE(TdmBLL::GetItemRecord(record));
    EXPECT_EQ(record.OnHand, Money());
    EXPECT_EQ(record.AveragePrice, Money());
    EXPECT_EQ(record.ItemName, QStringLiteral("볼트"));
}

TEST_F(LookupScenarios, AFailingQueryRaisesInsteadOfGivingZero)
{
    // Without its table a query cannot even be prepared. Each lookup has to let that error
    // through, because a 0 would look just like its proper answer for an account or item without
    // rows.
    place.db().ExecScript("drop table payment; drop table receivepay2; drop table inventorytrack; drop table inout");
    EXPECT_THROW(TdmBLL::GetCashOnHand(), DbError);
    EXPECT_THROW(TdmBLL::GetCashBalanceBefore(day(1)), DbError);
    EXPECT_THROW(TdmBLL::GetBankbookBalance(bank, day(1)), DbError);
    EXPECT_THROW(TdmBLL::GetCardReceivableBefore(card, day(1)), DbError);
    EXPECT_THROW(TdmBLL::GetInOutMonthTotal(1, day(1)), DbError);
    EXPECT_THROW(TdmBLL::GetStockQuantity(itemA), DbError);
    EXPECT_THROW(TdmBLL::GetAverageStockPrice(itemA), DbError);
}

namespace {

// Set only while tracing is on: the callback is a plain function and cannot capture the test's
// list.
std::vector<QString>* g_traced = nullptr;

int traceStatement(unsigned, void*, void* statement, void*)
{
    // The expanded text has the bound values written in, so it can be run again later without
    // binding anything. SQLite allocates the string, so sqlite3_free must release it; on null the
    // statement is not recorded.
    if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement))) {
        g_traced->push_back(QString::fromUtf8(sql));
        sqlite3_free(sql);
    }
    return 0;
}

} // namespace

TEST_F(LookupScenarios, EveryLookupAndTheBalanceUpdateReadThroughAnIndex)
{
    std::vector<QString> traced;
    g_traced = &traced;
    sqlite3_trace_v2(place.db().Handle(), SQLITE_TRACE_STMT, traceStatement, nullptr);
    TdmBLL::GetCashOnHand();
    TdmBLL::GetCashBalanceBefore(day(1));
    TdmBLL::GetBankbookBalance(bank, day(1));
    TdmBLL::GetCardReceivableBefore(card, day(1));
    TdmBLL::GetLastInOutDate(1);
    TdmBLL::GetInOutMonthTotal(1, day(1));
    TdmBLL::GetStockQuantity(itemA);
    TdmBLL::GetAverageStockPrice(itemA);
    TdmBLL::UpdateBusiPartBalance(customer);
    TdmBLL::GetReceivableTotal(customer);
    TdmBLL::GetLastPrice(customer, itemA);
    // Tracing stops before the plans are read. Otherwise the explain statements below would be
    // traced too and would append to the list while it is being looped over.
    sqlite3_trace_v2(place.db().Handle(), 0, nullptr, nullptr);
    g_traced = nullptr;

    // One statement at least for each of the eleven calls above; an empty list would let the loop
    // pass without checking anything.
    ASSERT_GE(traced.size(), 11u);
    for (const QString& sql : traced) {
        if (sql.startsWith(QStringLiteral("UPDATE"), Qt::CaseInsensitive))
            continue; // the write is by primary key
        DataSet plan = OpenDataSet(TSQLStatement(QStringLiteral("explain query plan ") + sql));
        for (; !plan.Eof(); plan.Next()) {
            const QString step = plan.AsString("detail");
            // A SEARCH step passes, and so does a SCAN that names an index. SCAN CONSTANT ROW
            // reads no table, so what fails is a bare scan such as "SCAN payment".
            const bool tableScan = step.startsWith(QStringLiteral("SCAN")) && !step.contains(QStringLiteral("INDEX")) &&
                                   step != u"SCAN CONSTANT ROW";
            EXPECT_FALSE(tableScan)
                << qPrintable(sql) << "\n  " << qPrintable(step);
        }
    }
}

TEST_F(RecordScenarios, LoadersFillRecordsAndLeaveThemAloneWhenMissing)
{
    TBusiPartRecord p;
    p.PKId = customer;
    ASSERT_TRUE(TdmBLL::GetBusiPartRecord(p));
    EXPECT_EQ(p.ShortName, QStringLiteral("한빛's 상사"));
    EXPECT_EQ(p.InChargeId, employee);
    EXPECT_EQ(p.InChargeName, QStringLiteral("김영업"));
    TBusiPartRecord s;
    s.PKId = supplier;
    ASSERT_TRUE(TdmBLL::GetBusiPartRecord(s));
    // A partner without a salesman must still load; only the name stays empty.
    EXPECT_EQ(s.InChargeName, QString()); // no salesman
    TBusiPartRecord missing;
    missing.PKId = 999;
    missing.ShortName = QStringLiteral("그대로");
    // A failed load returns false and changes no field, so the caller keeps what it had.
    EXPECT_FALSE(TdmBLL::GetBusiPartRecord(missing));
    EXPECT_EQ(missing.PKId, 999);
    EXPECT_EQ(missing.ShortName, QStringLiteral("그대로"));

    // Reloading a bound whose row is gone empties it.
    TBusiPartRecord bound;
    bound.PKId = supplier;
    ASSERT_TRUE(TdmBLL::ReloadBusiPartRecord(bound));
    EXPECT_EQ(bound.ShortName, QStringLiteral("O'Neil 무역"));
    ExecSQL(TSQLStatement("delete from busipart where pkid=:p:").SetInt64("p", supplier));
    // Here a missing row clears the record, id included, where GetBusiPartRecord would leave the
    // old values standing.
    EXPECT_FALSE(TdmBLL::ReloadBusiPartRecord(bound));
    EXPECT_EQ(bound.PKId, 0);
    EXPECT_EQ(bound.ShortName, QString());
    TItemRecord noItem;
    EXPECT_FALSE(TdmBLL::ReloadItemRecord(noItem));

    TInOutAccount account;
    account.Name = QStringLiteral("그대로");
    TdmBLL::GetInOutAccountRecord(account); // id 0: no query, unchanged
    EXPECT_EQ(account.Name, QStringLiteral("그대로"));
    // The fixture inserts no such account, so the row has to come with the database itself.
    account.PKId = QueryInteger(TSQLStatement("select pkid from inoutaccount where alias='SYS1001'"));
    TdmBLL::GetInOutAccountRecord(account);
    EXPECT_EQ(account.GroupName, QStringLiteral("카드채권"));
    EXPECT_EQ(account.Acct, 2);
    EXPECT_TRUE(account.SysRec);

    TCreditCardRecord c;
    c.PKId = card;
    ASSERT_TRUE(TdmBLL::GetCreditCardRecord(c));
    EXPECT_EQ(c.FeeRate, won(3));
    EXPECT_EQ(TdmBLL::GetCreditCardName(card), QStringLiteral("신한카드"));
    EXPECT_EQ(TdmBLL::GetBankAccountText(bank), QStringLiteral("국민은행, 123-45"));
    EXPECT_EQ(TdmBLL::GetBankAccountText(0), QString());
    EXPECT_EQ(TdmBLL::GetEmployeeName(employee), QStringLiteral("김영업"));
    EXPECT_EQ(TdmBLL::GetEmployeeName(0), QString());
}

TEST_F(RecordScenarios, OpenTransactionReachesTheRegisteredEditorOfTheKind)
{
    std::vector<std::pair<int, int64_t>> opened;
    // The returned opener keeps its own copy of kind, as the parameter is gone by the time it is
    // called, but shares the opened list by reference.
    const auto recorder = [&](int kind) {
        return [&opened, kind](int64_t id, const QDate&) { opened.emplace_back(kind, id); };
    };
    // Nothing registered: nothing happens.
    const int64_t sale = postSale(day(1), customer, {line(itemA, 1, 10)}).TransactId;
    TdmBLL::OpenTransaction(sale);
    TdmBLL::RegisterVoucherOpener(VoucherEditor::Sale, recorder(10));
    TdmBLL::RegisterVoucherOpener(VoucherEditor::InOut, recorder(50));
    TdmBLL::OpenTransaction(sale);
    // Ids of 0 and below stand for no stored voucher and must reach no opener.
    TdmBLL::OpenTransaction(0);
    TdmBLL::OpenTransaction(-1);
    // Types 70 and 60 have no recorder registered for them, so the calls on these two must leave
    // the list alone.
    const int64_t assembly = TTransactLogController::Insert({.Entered = "2025-03-01", .TransactType = 70});
    const int64_t notes = TTransactLogController::Insert({.Entered = "2025-03-01", .TransactType = 60});
    TdmBLL::OpenTransaction(assembly);
    TdmBLL::OpenTransaction(notes);
    TdmBLL::OpenPaymentSlip(notes);
    TdmBLL::OpenNewInOut(day(2));
    // Only two calls get through: the sale opened after its registration, and the new income or
    // expense voucher, which is passed on with an id of 0.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], std::make_pair(10, sale));
    EXPECT_EQ(opened[1], std::make_pair(50, int64_t(0)));
    // Empty openers replace the recorders, because these refer to the local list, which ends with
    // the test.
    TdmBLL::RegisterVoucherOpener(VoucherEditor::Sale, {});
    TdmBLL::RegisterVoucherOpener(VoucherEditor::InOut, {});
}

TEST(SuggestCodes, StatusLineThenNextNumbersByDigitCount)
{
    // Suggestions go by the number of digits after the typed text: for "A", the one digit of A1B
    // leads to A2, while A001 and A002 lead to A003. In the same way P099 gives P100 and P0100
    // gives P0101.
    struct Case
    {
        QString typed;
        QStringList existing;
        // The code the record already has. A001 is in use, yet it is accepted when it equals this
        // value; a001 without a stored code counts as a duplicate, since case is ignored.
        QString stored;
        QStringList expected;
    } cases[] = {
        {"A", {"A001", "A002", "A1B"}, "", {"(사용가능한 코드입니다)", "A2", "A003"}},
        {"A001", {"A001", "A002"}, "A001", {"(사용가능한 코드입니다)"}},
        {"a001", {"A001", "A002"}, "", {"(중복되는 코드입니다)"}},
        {"P", {"P099", "P0100", "Q1"}, "", {"(사용가능한 코드입니다)", "P100", "P0101"}},
        // The typed number's own continuations follow, without repeats.
        {"C1", {"C10", "11", "12"}, "", {"(사용가능한 코드입니다)", "C11", "13"}},
        {"", {"A1"}, "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TdmBLL::SuggestCodes(c.typed, c.existing, c.stored).Lines, c.expected) << qPrintable(c.typed);
    // Being the beginning of an existing code does not make "A" a duplicate of A001.
    EXPECT_TRUE(TdmBLL::ValidateCode("A", "A001", {"A001"}));
}
