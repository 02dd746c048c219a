#include "TestSupport.h"
#include "data/StockFixture.h"

#include "data/CarryOver.h"
#include "data/Errors.h"
#include "stock/CarryOverWindows.h"

#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace stockfixture;

// The opening screens of stock, bank accounts, cash and other receivables write a row back whole:
// a copy read before another workstation saved that row is refused and writes nothing, a row
// deleted elsewhere is not made again, and a screen's own saves one after another pass.

namespace {

// A copy as a screen reads and edits it; calling it saves the copy.
using SaveCopy = std::function<void()>;

// The first row of a grid screen, one cell edited as typed, saved as the screen saves it.
SaveCopy gridCopy(const TCarryOverGridConfig& config, int column, const QString& text)
{
    TCarryOverRows rows;
    config.Rows(rows);
    auto row = std::make_shared<TCarryOverGridRow>(rows.Row(0));
    if (column < row->Texts.size())
        row->Texts[column] = text;
    else
        row->Amounts.at(size_t(column - row->Texts.size())) = Money::parse(text).value();
    return [store = config.Store, row] { store(*row); };
}

SaveCopy cashCopy(double amount)
{
    auto cash = std::make_shared<TCashCarryOver>(CarryOverRules::LoadCash());
    if (!cash->Date.isValid())
        cash->Date = D("2024-01-31");
    cash->Amount = M(amount);
    return [cash] { CarryOverRules::SaveCash(*cash); };
}

// The receivable as the screen lists it, changed in its dialog; the screen then shows what it saved.
SaveCopy receivableCopy(const std::function<void(TEtcCarryOver&)>& edit)
{
    auto old = std::make_shared<TEtcCarryOver>(EtcCarryOverRules::List(1).at(0));
    auto row = std::make_shared<TEtcCarryOver>(*old);
    edit(*row);
    return [old, row] {
        EtcCarryOverRules::Update(*old, *row);
        *old = *row;
    };
}

TEtcCarryOver loan(double amount)
{
    TEtcCarryOver r;
    r.AccName = QStringLiteral("가지급금");
    r.RefType = 2;
    r.RefId = 5;
    r.RefAlias = QStringLiteral("E5");
    r.RefName = QStringLiteral("김사원");
    r.Date = QStringLiteral("2024-01-31");
    r.Amount = M(amount);
    return r;
}

void addLoan(double amount)
{
    TEtcCarryOver r = loan(amount);
    EtcCarryOverRules::Insert(r);
}

// A place with an opening row of an item, of a bank account and of a loan to an employee; no
// opening cash yet.
struct OpeningPlace
{
    TestDatabase place;

    OpeningPlace()
    {
        AddItem(QStringLiteral("A"), M(50), QStringLiteral("볼트"));
        CarryOverRules::AddMissingStockRows(D("2024-01-31"));
        ExecSQL("insert into bankbook (alias, bankname, accountnumber) values ('B1', '한빛은행', '1-2')");
        CarryOverRules::AddMissingBankRows(D("2024-01-31"));
        ExecSQL("insert into employee (pkid, alias, fullname) values (5, 'E5', '김사원')");
        addLoan(40000);
    }

    void elsewhere(const std::function<void()>& work) { OnAnotherWorkstation(place.file(), work); }
};

struct OpeningScreensSeveralWorkstations : ::testing::Test
{
    Options options{1, 0, 0, 0};
};

const char* const kStock = "select quantityin, unitprice, stockvalue, transactdate from inventorytrack";
const char* const kBank = "select transactdate, amount from payment where transacttype=211";
const char* const kCash = "select transactdate, amount from payment where transacttype=201";
const char* const kReceivables = "select accname, reftype, refid, dr, cr from receivepay2 order by accname";

} // namespace

TEST_F(OpeningScreensSeveralWorkstations, ACopyOlderThanAnotherWorkstationsSaveIsRefused)
{
    struct Case
    {
        const char* name;
        std::function<void()> before; // on this workstation, before the copy is read
        std::function<SaveCopy()> mine;
        std::function<void()> meanwhile;
        const char* stored;
        QString refusal = kVoucherChangedMessage;
        bool readAgain = true; // the row is still there to be read again and saved
    };
    const auto stock = [] { return StockCarryOverConfig(); };
    const auto bank = [] { return BankCarryOverConfig(); };
    const auto otherLoan = [](TEtcCarryOver& r) { r.AccName = QStringLiteral("대여금"); };
    const Case cases[] = {
        {"an item's price over its quantity", {}, [&] { return gridCopy(stock(), 6, "1500"); },
         [&] { gridCopy(stock(), 5, "37")(); }, kStock},
        {"an account's date over its balance", {}, [&] { return gridCopy(bank(), 3, "2024-01-02"); },
         [&] { gridCopy(bank(), 4, "1234000")(); }, kBank},
        {"the cash, changed", [] { cashCopy(300000)(); }, [] { return cashCopy(100000); },
         [] { cashCopy(777000)(); }, kCash},
        {"the cash, made where there was none", {}, [] { return cashCopy(100000); }, [] { cashCopy(777000)(); },
         kCash},
        {"a loan's amount", {}, [] { return receivableCopy([](TEtcCarryOver& r) { r.Amount = M(50000); }); },
         [] { receivableCopy([](TEtcCarryOver& r) { r.Amount = M(65000); })(); }, kReceivables},
        {"a loan deleted and made again", {},
         [] { return receivableCopy([](TEtcCarryOver& r) { r.Amount = M(50000); }); },
         [] {
             EtcCarryOverRules::Delete(loan(0));
             addLoan(65000);
         },
         kReceivables},
        {"a loan moved to another group after a change", {}, [&] { return receivableCopy(otherLoan); },
         [] { receivableCopy([](TEtcCarryOver& r) { r.Amount = M(65000); })(); }, kReceivables},
        {"a loan moved to another group after its deletion", {}, [&] { return receivableCopy(otherLoan); },
         [] { EtcCarryOverRules::Delete(loan(0)); }, kReceivables, kCarryOverGoneMessage, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpeningPlace place;
        if (c.before)
            c.before();
        const SaveCopy mine = c.mine();
        place.elsewhere(c.meanwhile);
        const QString before = StoredText({c.stored});
        try {
            mine();
            ADD_FAILURE() << "saved over";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), c.refusal);
        }
        EXPECT_EQ(StoredText({c.stored}), before);
        if (!c.readAgain)
            continue;

        // Read again, the copy saves, and saves again after its own save.
        const SaveCopy again = c.mine();
        EXPECT_NO_THROW(again());
        EXPECT_NO_THROW(again());
        EXPECT_NE(StoredText({c.stored}), before);
    }
}

TEST_F(OpeningScreensSeveralWorkstations, TheStockGridKeepsTheRevisionItWrote)
{
    OpeningPlace place;
    RecordingNotifier notifier;
    TfrmCarryOverGrid screen(StockCarryOverConfig());
    screen.Open();
    ASSERT_EQ(screen.RowCount(), 1);
    EXPECT_TRUE(screen.Edit(0, 5, QStringLiteral("10")));
    EXPECT_TRUE(screen.Edit(0, 6, QStringLiteral("1500")));

    place.elsewhere([] { gridCopy(StockCarryOverConfig(), 5, "37")(); });
    EXPECT_FALSE(screen.Edit(0, 6, QStringLiteral("2000")));
    ASSERT_FALSE(notifier.notices.empty());
    EXPECT_EQ(notifier.notices.back().text, kVoucherChangedMessage);
    EXPECT_EQ(screen.Text(0, 6), QStringLiteral("1500"));
    EXPECT_EQ(QueryCurrency("select quantityin from inventorytrack"), M(37));
    EXPECT_EQ(QueryCurrency("select unitprice from inventorytrack"), M(1500));

    screen.btnRefresh->click();
    EXPECT_EQ(screen.Text(0, 5), QStringLiteral("37"));
    EXPECT_TRUE(screen.Edit(0, 6, QStringLiteral("2000")));
    EXPECT_EQ(QueryCurrency("select quantityin from inventorytrack"), M(37));
    EXPECT_EQ(QueryCurrency("select stockvalue from inventorytrack"), M(74000));
}
