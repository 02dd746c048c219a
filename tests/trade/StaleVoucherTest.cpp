#include "data/PostingFixture.h"

#include "trade/rules/TaxTypes.h"

#include "data/Errors.h"

#include <sqlite3.h>

#include <functional>

using StaleVoucherTest = PostingFixture;

namespace {

// Every stored row of the voucher, each column as the engine holds it.
QString storedRows(int64_t transactId)
{
    QString text;
    for (const char* table : {"transactlog", "sale", "purchase", "receivepay", "receivepay2", "payment",
                              "inventorytrack", "inout"}) {
        const QString key = QString::fromLatin1(table) == u"transactlog" ? QStringLiteral("pkid")
                                                                          : QStringLiteral("transactid");
        PreparedStatement st = DBConnection().Prepare(
            QStringLiteral("select * from [%1] where %2=%3 order by rowid").arg(QString::fromLatin1(table), key).arg(transactId));
        while (st.Step()) {
            text += QString::fromLatin1(table) + u':';
            for (int i = 0; i < sqlite3_column_count(st.handle()); ++i)
                text += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), i))) + u'|';
            text += u'\n';
        }
    }
    return text;
}

} // namespace

// Whatever another workstation changed in a voucher since this one loaded it, even a field no
// figure of the voucher shows, this workstation's save is refused and writes nothing.
TEST_F(StaleVoucherTest, AChangeOnAnotherWorkstationIsNeverSavedOver)
{
    struct Case
    {
        const char* name;
        std::function<int64_t()> post;
        std::function<void(TVoucherDocument&)> change;
        QString refusal = kVoucherChangedMessage;
    };
    const auto saleWith = [this](std::vector<TestSettlement> settlements, int taxType = 1) {
        return [this, settlements, taxType] {
            TVoucherDocument doc(10, day(4));
            doc.SetPartner(customer);
            doc.SetTax(taxType, DefaultTaxRate(taxType));
            doc.AddLine(line(itemA, 3, 1000));
            addSettlements(doc, settlements);
            return save(doc).TransactId;
        };
    };
    const auto settlementOf = [](TVoucherDocument& doc, const std::function<void(TSettlementLine&)>& edit) {
        TSettlementLine l = doc.Settlements().front();
        edit(l);
        doc.ChangeSettlement(l.PKId, l);
    };
    const Case cases[] = {
        {"sale memo", saleWith({}), [](TVoucherDocument& d) { d.TradeRemark = QStringLiteral("택배 발송"); }},
        {"receipt discount", [this] { return postMoney(30, day(4), customer, {pay(201, 5000)}, 100).TransactId; },
         [](TVoucherDocument& d) { d.SetDiscount(won(300)); }},
        {"payment discount", [this] { return postMoney(40, day(4), supplier, {pay(202, 5000)}, 100).TransactId; },
         [](TVoucherDocument& d) { d.SetDiscount(won(300)); }},
        {"tax type with the same amounts", saleWith({}, 3), [](TVoucherDocument& d) { d.SetTax(4, Money()); }},
        {"settlement kind with the same amount", saleWith({pay(211, 2000, bank)}),
         [&](TVoucherDocument& d) { settlementOf(d, [](TSettlementLine& l) { l.Kind = 212; }); }},
        {"card text with the same amount", saleWith({cardPay(231, 3000, card, "0", "3")}),
         [&](TVoucherDocument& d) {
             settlementOf(d, [](TSettlementLine& l) {
                 l.Opposite = CardDetailText(QStringLiteral("1"), QStringLiteral("87654321"), QStringLiteral("홍길동"),
                                             QDate(2025, 3, 1), 3000, QStringLiteral("0"), QStringLiteral("3"));
             });
         }},
        {"deletion", saleWith({pay(201, 1000)}),
         [](TVoucherDocument& d) { ASSERT_TRUE(TdmBLL::DeleteTransaction(d.TransactId(), d.Kind())); },
         kVoucherGoneMessage},
    };
    for (const Case& c : cases) {
        const int64_t id = c.post();
        TVoucherDocument mine = TVoucherDocument::Load(id);
        OnAnotherWorkstation(place.file(), [&] {
            TVoucherDocument theirs = TVoucherDocument::Load(id);
            c.change(theirs);
            if (c.refusal == kVoucherChangedMessage)
                theirs.Save();
        });
        const QString stored = storedRows(id);

        mine.SlipRemark = QStringLiteral("이 컴퓨터의 변경");
        try {
            mine.Save();
            ADD_FAILURE() << c.name << ": saved over another workstation's change";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), c.refusal) << c.name;
        }
        EXPECT_EQ(storedRows(id), stored) << c.name;
        EXPECT_EQ(mine.SlipRemark, QStringLiteral("이 컴퓨터의 변경")) << c.name; // the user's entry is kept
    }
}

// Saving one's own copy again and again is no conflict, and neither is another workstation's
// save of a different voucher.
TEST_F(StaleVoucherTest, OwnSavesAndOtherVouchersAreNoConflict)
{
    const int64_t a = postSale(day(5), customer, {line(itemA, 1, 1000)}).TransactId;
    const int64_t b = postSale(day(5), customer, {line(itemB, 1, 500)}).TransactId;
    TVoucherDocument mine = TVoucherDocument::Load(a);
    mine.TradeRemark = QStringLiteral("첫 저장");
    ASSERT_NO_THROW(mine.Save());
    OnAnotherWorkstation(place.file(), [&] {
        TVoucherDocument theirs = TVoucherDocument::Load(b);
        theirs.TradeRemark = QStringLiteral("다른 전표");
        theirs.Save();
    });
    mine.TradeRemark = QStringLiteral("두 번째 저장");
    ASSERT_NO_THROW(mine.Save());
    EXPECT_EQ(QueryString(TSQLStatement("select remark from sale where transactid=:t:").SetInt64("t", a)),
              QStringLiteral("두 번째 저장"));
}

// A voucher holding a note writes back only what it changed of it, and whom the note came from or
// went to by its own line: a change another voucher made to the note meanwhile stays, in either
// order, and each voucher's own change lands.
TEST_F(StaleVoucherTest, ANoteKeepsWhatAnotherVoucherChangedMeanwhile)
{
    const auto edit = [](TVoucherDocument& doc, int64_t noteId, const std::function<void(TNoteRecord&)>& change) {
        TNoteRecord n = *doc.Note(noteId);
        change(n);
        doc.PutNote(n);
    };
    const auto payDate = [](const QString& ymd) { return [ymd](TNoteRecord& n) { n.PayDate = ymd; }; };
    const QString supplierName = QStringLiteral("O'Neil 무역");

    // This workstation has the receipt open; another endorses the note on a payment.
    {
        const PostedVoucher receipt = postMoney(30, day(4), customer, {newNote(221, 10000, QStringLiteral("가-001"))});
        const int64_t n = receipt.NoteIds.at(0);
        TVoucherDocument mine = TVoucherDocument::Load(receipt.TransactId);
        OnAnotherWorkstation(place.file(), [&] { postMoney(40, day(6), supplier, {pay(223, 10000, n)}); });
        edit(mine, n, [](TNoteRecord& r) { r.Payer = QStringLiteral("국민은행 역삼"); });
        mine.SlipRemark = QStringLiteral("이 컴퓨터의 변경");
        ASSERT_NO_THROW(mine.Save());
        const TNoteRecord stored = note(n);
        EXPECT_EQ(stored.TransferToId, supplier);
        EXPECT_EQ(stored.TransferTo, supplierName);
        EXPECT_EQ(stored.TransferDate, QStringLiteral("2025-03-06"));
        EXPECT_TRUE(stored.Expired);
        EXPECT_FALSE(stored.Owned);
        EXPECT_EQ(stored.ReceiveFromId, customer);
        EXPECT_EQ(stored.Payer, QStringLiteral("국민은행 역삼")); // this voucher's own change
        EXPECT_EQ(stored.PayDate, QStringLiteral("2025-06-30"));
    }
    // This workstation has the payment that endorsed the note open; another gives it a new due date.
    {
        const PostedVoucher receipt = postMoney(30, day(4), customer, {newNote(221, 20000, QStringLiteral("가-002"))});
        const int64_t n = receipt.NoteIds.at(0);
        const PostedVoucher payment = postMoney(40, day(6), supplier, {pay(223, 20000, n)});
        TVoucherDocument mine = TVoucherDocument::Load(payment.TransactId);
        OnAnotherWorkstation(place.file(), [&] {
            TVoucherDocument theirs = TVoucherDocument::Load(receipt.TransactId);
            edit(theirs, n, payDate(QStringLiteral("2025-09-30")));
            theirs.Save();
        });
        edit(mine, n, [](TNoteRecord& r) { r.Publisher = QStringLiteral("한빛's 상사 대표"); });
        mine.SlipRemark = QStringLiteral("이 컴퓨터의 변경");
        ASSERT_NO_THROW(mine.Save());
        const TNoteRecord stored = note(n);
        EXPECT_EQ(stored.PayDate, QStringLiteral("2025-09-30"));
        EXPECT_EQ(stored.Publisher, QStringLiteral("한빛's 상사 대표")); // this voucher's own change
        EXPECT_EQ(stored.TransferTo, supplierName);

        // Saved again from the same window, its copy is the one it left: no conflict.
        edit(mine, n, [](TNoteRecord& r) { r.Payer = QStringLiteral("신한은행"); });
        ASSERT_NO_THROW(mine.Save());
        EXPECT_EQ(note(n).Payer, QStringLiteral("신한은행"));
        EXPECT_EQ(note(n).PayDate, QStringLiteral("2025-09-30"));
    }
    // Both change the due date: the copy saved second is too old and writes nothing.
    {
        const PostedVoucher receipt = postMoney(30, day(4), customer, {newNote(221, 30000, QStringLiteral("가-003"))});
        const int64_t n = receipt.NoteIds.at(0);
        const PostedVoucher payment = postMoney(40, day(6), supplier, {pay(223, 30000, n)});
        TVoucherDocument mine = TVoucherDocument::Load(payment.TransactId);
        OnAnotherWorkstation(place.file(), [&] {
            TVoucherDocument theirs = TVoucherDocument::Load(receipt.TransactId);
            edit(theirs, n, payDate(QStringLiteral("2025-09-30")));
            theirs.Save();
        });
        const QString before = storedRows(payment.TransactId);
        edit(mine, n, payDate(QStringLiteral("2025-08-31")));
        try {
            mine.Save();
            ADD_FAILURE() << "wrote a due date over another voucher's";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), kVoucherChangedMessage);
        }
        EXPECT_EQ(note(n).PayDate, QStringLiteral("2025-09-30"));
        EXPECT_EQ(storedRows(payment.TransactId), before);
    }
}
