/*
 * Builds posting scenarios out of short value helpers, saves them as vouchers and hands back the
 * stored ids and the total. SetUp writes the master rows whose ids the scenarios use, and line,
 * pay, newNote and cardPay make plain values without touching the database. postSale, postPurchase
 * and postMoney put those values into a TVoucherDocument, addSettlements links a new note to its
 * line, and save commits the document before it reads anything back.
 */
#pragma once

#include "TestSupport.h"

#include "trade/rules/VoucherDocument.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Rights.h"
#include "data/Services.h"

#include <gtest/gtest.h>

// A settlement line as a scenario writes it: a new note of a 221 or 222 line comes with it.
struct TestSettlement
{
    TSettlementLine Line;
    // When set, addSettlements registers Note with the document and overwrites Line.RefId with the
    // id it gets, so a RefId filled in by hand is lost.
    bool HasNewNote = false;
    TNoteRecord Note;
};

// The stock-value queue as a list: what a save queued, and that it did so only after its commit.
class RecordingQueue : public IStockValueQueue
{
public:
    void AddJob(const TCalcStockValueJob& job) override
    {
        // Tested at the moment of the call, because the recorded list cannot show afterwards
        // whether a transaction was open. As an EXPECT it fails the test but still records the
        // job, so later checks on the list keep working.
        EXPECT_FALSE(DBConnection().InTransaction()) << "a job was queued before the save committed";
        jobs.push_back(job);
    }
    void Pause() override {}
    void Resume() override {}
    void Drain() override {}
    std::vector<TCalcStockValueJob> jobs;
};

// What a scenario reads back from a saved voucher.
struct PostedVoucher
{
    int64_t TransactId = 0;
    // In the order of the document's Lines(), so a scenario can match index 0 with its first line.
    std::vector<int64_t> LinePkids;
    std::vector<int64_t> NoteIds; // of the note lines, in their order
    Money Total;
};

// A small business place with a few master rows, for the posting-rule scenarios.
class PostingFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These are globals that outlive a test, so they are set here to give each scenario the
        // same start whatever ran before it.
        AmountFraction = 0;
        AmountFPDigit = 0;
        UseSecureMode = 0;
        UserRights.clear();
        // The employee comes first because its id goes into the customer's inchargeid. The
        // supplier is left without one, which the record loader test relies on.
        employee = ExecInsert(TSQLStatement("insert into employee (alias, fullname) values ('E01', '김영업')"));
        customer = partner(QStringLiteral("한빛's 상사"), QStringLiteral("매출처"), employee);
        supplier = partner(QStringLiteral("O'Neil 무역"), QStringLiteral("매입처"));
        bank = ExecInsert(TSQLStatement("insert into bankbook (alias, bankname, accountnumber) values ('B1', :b:, '123-45')")
                              .SetString("b", QStringLiteral("국민은행")));
        bank2 = ExecInsert(TSQLStatement("insert into bankbook (alias, bankname, accountnumber) values ('B2', :b:, '678')")
                               .SetString("b", QStringLiteral("신한은행")));
        card = ExecInsert(TSQLStatement("insert into creditcard (alias, name, feerate) values ('C1', :n:, 3)")
                              .SetString("n", QStringLiteral("신한카드")));
        itemA = item(QStringLiteral("볼트"), 1000);
        itemB = item(QStringLiteral("너트 '특'"), 500);
    }

    // Clears the rights globals again, so that a scenario that changes them does not affect tests
    // outside this fixture.
    void TearDown() override
    {
        UseSecureMode = 0;
        UserRights.clear();
    }

    static int64_t partner(const QString& name, const QString& role, int64_t salesman = 0)
    {
        return ExecInsert(TSQLStatement("insert into busipart (alias, shortname, partnerroll, inchargeid) values "
                                        "(:a:, :n:, :r:, :e:)")
                              .SetString("a", name.left(3))
                              .SetString("n", name)
                              .SetString("r", role)
                              .SetInt64("e", salesman));
    }

    static int64_t item(const QString& name, int64_t purchasePrice)
    {
        // One price fills all three price columns through the repeated :p: parameter.
        return ExecInsert(TSQLStatement("insert into item (alias, itemname, purchaseprice, wholesaleprice, retailprice) "
                                        "values (:a:, :n:, :p:, :p:, :p:)")
                              .SetString("a", name)
                              .SetString("n", name)
                              .SetMoney("p", Money::fromInt(purchasePrice)));
    }

    static Money won(int64_t units) { return Money::fromInt(units); }

    // The defaults describe a sale line; postPurchase replaces both the price type and the line
    // type.
    static TVoucherLine line(int64_t itemId, int64_t qty, int64_t price, const QString& priceType = QStringLiteral("소매가"),
                             const QString& type = QStringLiteral("매출"))
    {
        TVoucherLine l;
        l.ItemId = itemId;
        l.Quantity = won(qty);
        l.UnitPrice = won(price);
        l.PriceType = priceType;
        l.LineType = type;
        return l;
    }

    // What refId points to depends on the kind: the scenarios pass a bankbook for 214, a card for
    // 231 and an existing note for 223 to 226. Cash lines leave it at 0.
    static TestSettlement pay(int kind, int64_t amount, int64_t refId = 0)
    {
        TestSettlement s;
        s.Line.Kind = kind;
        s.Line.Amount = won(amount);
        s.Line.RefId = refId;
        return s;
    }

    static TestSettlement newNote(int kind, int64_t amount, const QString& number)
    {
        // The line's RefId stays 0 here, since the note has no id until a document takes it in.
        TestSettlement s = pay(kind, amount);
        s.HasNewNote = true;
        s.Note.NoteNumber = number;
        s.Note.Amount = won(amount);
        s.Note.PayDate = QStringLiteral("2025-06-30");
        return s;
    }

    // A card line as the card dialog books it: the amount before the fee plus the fee at the
    // line's rate, with the card's own rate in the card detail text.
    static TestSettlement cardPay(int kind, int64_t amount, int64_t cardId, const QString& lineRate,
                                  const QString& cardRate)
    {
        TestSettlement s = pay(kind, amount, cardId);
        s.Line.Opposite = CardDetailText(QStringLiteral("1"), QStringLiteral("12345678"), QStringLiteral("홍길동"),
                                         QDate(2025, 3, 1), amount, lineRate, cardRate);
        // With 100000 and a line rate of "3" the line becomes 103000, while the detail text above
        // keeps 100000. A rate of "0" leaves the amount as it is, and so does text that does not
        // parse, because it falls back to zero.
        s.Line.Amount = won(amount) + PercentTrunc(won(amount), Money::parse(lineRate).value_or(Money()));
        return s;
    }

    static void addSettlements(TVoucherDocument& doc, const std::vector<TestSettlement>& settlements)
    {
        // Taken by copy because RefId is changed below and the caller's list is const.
        for (TestSettlement s : settlements) {
            // The note has to be added first: its id must be in the line before the line goes into
            // the document.
            if (s.HasNewNote)
                s.Line.RefId = doc.AddNewNote(s.Note);
            doc.AddSettlement(s.Line);
        }
    }

    static PostedVoucher save(TVoucherDocument& doc)
    {
        // Scenarios query stored rows with these ids, so they are collected only once Save has
        // returned. If it throws, the exception reaches the scenario and no PostedVoucher is made.
        doc.Save();
        PostedVoucher out;
        out.TransactId = doc.TransactId();
        out.Total = doc.Totals().Total;
        for (const TVoucherLine& l : doc.Lines())
            out.LinePkids.push_back(l.PKId);
        // Other kinds are skipped, so NoteIds.at(0) is the first note even when cash and card
        // lines stand before it.
        for (const TSettlementLine& s : doc.Settlements())
            if (IsNoteTransferKind(s.Kind))
                out.NoteIds.push_back(s.RefId);
        return out;
    }

    // A sale (VAT added on top) of the lines, settled by the settlement lines.
    PostedVoucher postSale(const QDate& date, int64_t partnerId, std::vector<TVoucherLine> lines,
                           std::vector<TestSettlement> settlements = {})
    {
        TVoucherDocument doc(10, date);
        doc.SetPartner(partnerId);
        doc.SetEmployee(employee);
        // Tax type 1 at 10 percent: 100 pieces at 1000 give a supply of 100000 and a total of
        // 110000.
        doc.SetTax(1, won(10));
        for (const TVoucherLine& l : lines)
            doc.AddLine(l);
        addSettlements(doc, settlements);
        return save(doc);
    }

    PostedVoucher postPurchase(const QDate& date, int64_t partnerId, std::vector<TVoucherLine> lines,
                               std::vector<TestSettlement> settlements = {})
    {
        TVoucherDocument doc(20, date);
        doc.SetPartner(partnerId);
        doc.SetTax(1, won(10));
        // The lines are this function's own copy, so turning them into purchase lines leaves the
        // caller's untouched and lets scenarios build them with line().
        for (TVoucherLine& l : lines) {
            l.LineType = QStringLiteral("매입");
            l.PriceType = kPurchasePriceType;
            doc.AddLine(l);
        }
        addSettlements(doc, settlements);
        return save(doc);
    }

    // A voucher without item lines or tax, used with kind 30 for receipts and 40 for payments. The
    // discount lowers the partner's balance on top of the settlements: 100000 settled with a
    // discount of 1000 takes off 101000.
    PostedVoucher postMoney(int kind, const QDate& date, int64_t partnerId, std::vector<TestSettlement> settlements,
                            int64_t discount = 0)
    {
        TVoucherDocument doc(kind, date);
        doc.SetPartner(partnerId);
        doc.SetDiscount(won(discount));
        addSettlements(doc, settlements);
        return save(doc);
    }

    static int64_t count(const QString& sql) { return QueryInteger(TSQLStatement(sql)); }
    static int64_t countOf(const QString& table, int64_t transactId)
    {
        // A table name cannot be bound as a parameter, so it is put into the text, in brackets
        // that quote it; the id is bound.
        return QueryInteger(
            TSQLStatement(QStringLiteral("select count(*) from [%1] where transactid=:t:").arg(table)).SetInt64("t", transactId));
    }

    TNoteRecord note(int64_t id)
    {
        TNoteRecord n;
        n.PKId = id;
        EXPECT_TRUE(TdmBLL::GetNoteRecord(n)) << "note " << id << " missing";
        return n;
    }

    // Days of March 2025, so d must lie between 1 and 31 to give a valid date.
    static QDate day(int d) { return QDate(2025, 3, d); }

    // Built with the fixture object, before SetUp runs, because the inserts there already need a
    // database.
    TestDatabase place;
    int64_t employee = 0, customer = 0, supplier = 0, bank = 0, bank2 = 0, card = 0, itemA = 0, itemB = 0;
};
