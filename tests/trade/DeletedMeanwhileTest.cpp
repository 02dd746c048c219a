/*
 * Checks what a save does when a master row it names is deleted through another connection between
 * the choosing and the saving. The tests hold a document in memory, delete the row with the
 * fixture's helpers, and turn the outcome of the save into a text, so that one comparison covers
 * both a refusal and a success. Text snapshots of the tables, taken around the save, show whether
 * anything was written. The table-driven tests hide each kind of document behind closures over one
 * shared object, which lets a document that was refused be chosen for again and saved. The order
 * is fixed: choose while the row exists, delete, take the snapshot, save.
 */
#include "data/PostingFixture.h"

#include "money/InOutRules.h"
#include "trade/rules/Quotes.h"

#include "data/CarryOver.h"
#include "data/DeletedRows.h"
#include "data/Errors.h"
#include "data/StockVouchers.h"
#include "taxdocs/rules/TaxBill.h"

#include <functional>
#include <memory>
#include <optional>

// A partner or item chosen in a window and deleted on another workstation before the save: the
// save is refused with a message naming it and stores nothing; choosing one that exists lets the
// same save through. What a stored voucher or quotation already named stays saveable.

namespace {

// Adds to the posting fixture the deletion on a second workstation, the snapshot of counts and the
// reading of a refusal that the tests below share.
class DeletedMeanwhileSeveralWorkstationsTest : public PostingFixture
{
protected:
    // The statement must take the row's key as :id:. It runs inside the callback for the other
    // workstation on the fixture's file, so a document already open in the test keeps its old idea
    // of the row.
    void elsewhere(const char* sql, int64_t id)
    {
        OnAnotherWorkstation(place.file(), [&] { ExecSQL(TSQLStatement(sql).SetInt64("id", id)); });
    }
    void deletePartnerElsewhere(int64_t id) { elsewhere("delete from busipart where pkid=:id:", id); }
    void deleteItemElsewhere(int64_t id) { elsewhere("delete from item where pkid=:id:", id); }

    // Joins eight counts into one text. It notices rows added or removed, but not a row rewritten
    // in place, so tests that care about values query them separately.
    static QString everyCount()
    {
        return StoredText({"select (select count(*) from transactlog), (select count(*) from inventorytrack), "
                           "(select count(*) from receivepay), (select count(*) from payment), (select count(*) "
                           "from prctable), (select count(*) from quote), (select count(*) from quoteitem), "
                           "(select count(*) from taxbill)"});
    }

    // Whatever the save raised, or an empty text when it went through.
    static std::string refusal(const std::function<void()>& save)
    {
        // Turns only an AppError into text. Anything else thrown passes through to the test
        // instead of being mistaken for a refusal.
        try {
            save();
        } catch (const AppError& e) {
            return e.message().toStdString();
        }
        return {};
    }
    // Comparing std::string rather than QString lets a failed expectation print the Korean text
    // readably.
    static std::string text(const QString& message) { return message.toStdString(); }

    // Reads the stored row, so it has to be called while the partner still exists. The windows
    // call it when choosing and keep the copy.
    static QString shortName(int64_t partner)
    {
        return QueryString(TSQLStatement("select shortname from busipart where pkid=:p:").SetInt64("p", partner));
    }

    // Quantity 2 at 1,500 of the retail kind. The line carries the item's name itself, and the
    // refusals below are expected to show that name after the item's row has gone.
    static TVoucherLine namedLine(int64_t itemId, const QString& name, const QString& type)
    {
        TVoucherLine l = line(itemId, 2, 1500, QStringLiteral("소매가"), type);
        l.ItemName = name;
        return l;
    }
};

// One window's document: what it names is chosen, then saved.
struct Window
{
    // May be called again after a refusal, and must then replace the earlier choice rather than
    // add to it. Both closures hold the same document, so what is chosen here is what the next
    // save stores.
    std::function<void(int64_t partner, int64_t item, const QString& itemName)> choose;
    std::function<void()> save;
};

} // namespace

// Runs nine passes: sale, purchase and quotation once with the partner gone and once with the item
// gone, and the receipt, the payment and the tax bill with the partner gone only.
TEST_F(DeletedMeanwhileSeveralWorkstationsTest, ASaveNamingWhatWasDeletedIsRefusedUntilAnExistingOneIsChosen)
{
    // Gives back a function that opens windows, not a window, so each pass starts from a new
    // document. The line type is kept as a pointer, which is enough because the callers pass
    // string literals or null.
    const auto voucher = [](int kind, const char* lineType) {
        return [kind, lineType] {
            auto doc = std::make_shared<TVoucherDocument>(kind, day(4));
            // The settlement gives kinds 30 and 40, which get no lines, something to store. Kinds
            // 20 and 40 pay the cash out, the other two take it in.
            doc->AddSettlement({.Kind = kind == 20 || kind == 40 ? kCashOut : kCashIn, .Amount = won(1000)});
            return Window{[doc, lineType](int64_t partner, int64_t item, const QString& name) {
                              doc->SetPartner(partner);
                              // A null line type marks the vouchers without item lines: the
                              // partner is the only master they name.
                              if (!lineType)
                                  return;
                              const TVoucherLine l = namedLine(item, name, QString::fromLatin1(lineType));
                              if (doc->Lines().empty())
                                  doc->AddLine(l);
                              else
                                  doc->ChangeLine(0, l);
                          },
                          [doc] { doc->Save(); }};
        };
    };
    // The order matters within the choice: the line is priced before it is copied into the
    // quotation, and the totals are summed after the lines are in place. Assigning the whole list
    // also drops the line of an earlier choice.
    const auto quotation = [] {
        auto q = std::make_shared<TQuote>();
        q->Entered = day(4);
        return Window{[q](int64_t partner, int64_t item, const QString& name) {
                          q->CustomerId = partner;
                          q->CustomerName = shortName(partner);
                          TQuoteLine l;
                          l.ItemNo = 1;
                          l.ItemId = item;
                          l.ItemName = name;
                          l.Quantity = won(2);
                          l.UnitPrice = won(1500);
                          PriceQuoteLine(l, q->TaxType);
                          q->Lines = {l};
                          SumQuoteTotals(*q);
                      },
                      [q] { StoreQuote(*q); }};
    };
    // The item arguments are ignored, since the bill is filled with a customer and amounts alone:
    // 3,000 and a tax of 10 %, 300.
    const auto taxBill = [] {
        auto b = std::make_shared<TTaxBill>();
        b->Published = QStringLiteral("2025-03-04");
        return Window{[b](int64_t partner, int64_t, const QString&) {
                          b->CustomerId = partner;
                          b->RName = shortName(partner);
                          b->SupplyPrice = won(3000);
                          b->Tax = won(300);
                      },
                      [b] {
                          TTaxBillSaveOptions options;
                          // Worked out at each save, not when the window opens: a number is asked
                          // for as long as the bill has no key yet, which covers the second
                          // attempt after a refusal.
                          options.AllocateNumber = b->PKId == 0;
                          SaveTaxBill(*b, options);
                      }};
    };
    struct Case
    {
        const char* name;
        std::function<Window()> open;
        // False skips the pass with the deleted item, which such a document could not notice.
        bool names_items;
    };
    const Case cases[] = {
        {"매출", voucher(10, "매출"), true},   {"매입", voucher(20, "매입"), true},
        {"수금", voucher(30, nullptr), false}, {"지급", voucher(40, nullptr), false},
        {"견적서", quotation, true},           {"세금계산서", taxBill, false},
    };
    int made = 0;
    for (const Case& c : cases) {
        for (const bool itemGone : {false, true}) {
            if (itemGone && !c.names_items)
                continue;
            SCOPED_TRACE(std::string(c.name) + (itemGone ? " / item gone" : " / partner gone"));
            // The running number keeps names apart between passes, such as "사라질 거래처 1" and "사라질
            // 거래처 2", so a message naming a row of an earlier pass does not match.
            ++made;
            const QString partnerName = QStringLiteral("사라질 거래처 %1").arg(made);
            const QString itemName = QStringLiteral("사라질 상품 %1").arg(made);
            const int64_t partner = PostingFixture::partner(partnerName, QStringLiteral("매출처"));
            const int64_t item = PostingFixture::item(itemName, 1000);
            Window w = c.open();
            // Both rows still exist here, so the document takes up valid keys and names. Deleting
            // first would test choosing a missing row instead.
            w.choose(partner, item, itemName);
            if (itemGone)
                deleteItemElsewhere(item);
            else
                deletePartnerElsewhere(partner);
            // Taken after the new rows and the deletion, so a difference further down can only
            // come from the save.
            const QString before = everyCount();

            EXPECT_EQ(refusal(w.save), text(itemGone ? DeletedRowMessage(NamedMaster::Item, itemName)
                                                     : DeletedRowMessage(NamedMaster::Partner, partnerName)));
            EXPECT_EQ(everyCount().toStdString(), before.toStdString());

            // With the item gone the first partner stays and just the item changes. With the
            // partner gone the fixture's customer takes over, and the item becomes itemA as well.
            // It is the same window that was refused, so this also shows that a refusal leaves the
            // document usable.
            w.choose(itemGone ? partner : customer, itemA, QStringLiteral("볼트"));
            EXPECT_EQ(refusal(w.save), "");
            // Guards against a save that raises nothing and also stores nothing.
            EXPECT_NE(everyCount(), before);
        }
    }
}

// A voucher or quotation stored before its partner or item was deleted is saved again as before;
// a line it rewrites for an item deleted after the voucher was loaded is refused.
TEST_F(DeletedMeanwhileSeveralWorkstationsTest, WhatAStoredDocumentAlreadyNamedStaysSaveable)
{
    // Two items, so that one can be deleted while the other stays. The first refusal below can
    // then only be about the nut, and the bolt is left for the quotation at the end.
    const int64_t partner = PostingFixture::partner(QStringLiteral("떠난 거래처"), QStringLiteral("매출처"));
    const int64_t bolt = PostingFixture::item(QStringLiteral("단종 볼트"), 1000);
    const int64_t nut = PostingFixture::item(QStringLiteral("단종 너트"), 500);
    TVoucherDocument sale(10, day(4));
    sale.SetPartner(partner);
    sale.AddLine(namedLine(bolt, QStringLiteral("단종 볼트"), QStringLiteral("매출")));
    sale.AddLine(namedLine(nut, QStringLiteral("단종 너트"), QStringLiteral("매출")));
    sale.Save();
    TQuote quote;
    quote.Entered = day(4);
    quote.CustomerId = partner;
    quote.CustomerName = QStringLiteral("떠난 거래처");
    quote.Lines.resize(1);
    quote.Lines[0].ItemNo = 1;
    quote.Lines[0].ItemId = bolt;
    quote.Lines[0].ItemName = QStringLiteral("단종 볼트");
    StoreQuote(quote);

    // Loaded before the deletions on purpose: this copy was read while partner and nut existed,
    // unlike the one loaded further down.
    TVoucherDocument open = TVoucherDocument::Load(sale.TransactId());
    deletePartnerElsewhere(partner);
    deleteItemElsewhere(nut);
    // The memo alone: nothing newly named.
    open.SlipRemark = QStringLiteral("메모");
    // Partner and nut are both gone by now, yet the save has to go through, because the voucher
    // named them when it was stored.
    EXPECT_EQ(refusal([&] { open.Save(); }), "");
    // The nut's line changed after the nut was deleted elsewhere.
    TVoucherLine changed = open.Lines()[1];
    // Index 1 is the nut, the second line added. Its quantity goes from 2 to 5, so this line has
    // to be written anew.
    changed.Quantity = won(5);
    open.ChangeLine(1, changed);
    EXPECT_EQ(refusal([&] { open.Save(); }), text(DeletedRowMessage(NamedMaster::Item, QStringLiteral("단종 너트"))));
    // The stock row still shows the quantity of the first save, 2 and not 5: the refused save left
    // it alone.
    EXPECT_EQ(QueryInteger(TSQLStatement("select quantityout from inventorytrack where transactid=:t: and itemid=:i:")
                               .SetInt64("t", sale.TransactId())
                               .SetInt64("i", nut)),
              2);

    // Loaded again with the nut already gone, a new date rewrites every line and goes through.
    TVoucherDocument later = TVoucherDocument::Load(sale.TransactId());
    // A fresh copy is needed, as the one above still holds the refused quantity. Here no line
    // differs from what is stored, and the same missing nut is accepted.
    later.SetDate(day(5));
    EXPECT_EQ(refusal([&] { later.Save(); }), "");
    // An empty refusal alone would not prove that anything was written, so the stored date is read
    // back.
    EXPECT_EQ(QueryString(TSQLStatement("select entered from transactlog where pkid=:t:").SetInt64("t", sale.TransactId())),
              QStringLiteral("2025-03-05"));

    // The partner went earlier, so after this the quotation names neither a partner nor an item
    // that exists.
    deleteItemElsewhere(bolt);
    TQuote stored = LoadQuote(quote.QuoteNo);
    stored.Remark = QStringLiteral("다시 저장");
    EXPECT_EQ(refusal([&] { StoreQuote(stored); }), "");
}

// A bill built from a sale whose partner was deleted since would name nobody: refused, naming the
// partner as the sale shows it.
TEST_F(DeletedMeanwhileSeveralWorkstationsTest, ABillFromASaleOfAPartnerDeletedSinceIsRefused)
{
    // The partner must exist while the sale is posted. Only afterwards is it deleted, which leaves
    // a stored sale pointing at a missing row.
    const int64_t partner = PostingFixture::partner(QStringLiteral("폐업 상사"), QStringLiteral("매출처"));
    const PostedVoucher sale = postSale(day(4), partner, {namedLine(itemA, QStringLiteral("볼트"), QStringLiteral("매출"))});
    deletePartnerElsewhere(partner);
    // The refusal is expected from building the bill, before there is one to save, so the result
    // is not used.
    EXPECT_EQ(refusal([&] { BuildTaxBillFromSale(sale.TransactId); }),
              text(DeletedRowMessage(NamedMaster::Partner, QStringLiteral("폐업 상사"))));
    EXPECT_EQ(count("select count(*) from taxbill"), 0);
}

// Every other master a save names anew, chosen and then deleted on another workstation: the save
// is refused naming it and stores nothing; an existing one goes through. That stored document,
// its master deleted since, is then saved again with something else changed: it goes through
// and keeps every row it had, with the names its journal rows gave and the values of its stock rows.
TEST_F(DeletedMeanwhileSeveralWorkstationsTest, EveryMasterASaveNamesAnewIsCheckedAndWhatAStoredOneNamedStays)
{
    // A window's document: what it names is chosen, then saved; the stored one is read again,
    // changed elsewhere than in what it names, and saved.
    struct Form
    {
        // Gets the key together with the name the refusal should show. As with the windows above,
        // a second call has to replace the first choice.
        std::function<void(const TNamedRow& chosen)> choose;
        std::function<void()> save;
        // Meaningful only after a successful save. It changes a remark or an amount, and nothing
        // that names a master.
        std::function<void()> saveStoredAgain;
    };
    // The caller supplies just the step that puts the chosen master into the voucher. The re-save
    // loads the voucher by its stored key instead of reusing the object in memory, so it starts
    // from what the database holds.
    const auto voucher = [](int kind, std::function<void(TVoucherDocument&, const TNamedRow&)> name) {
        return [kind, name] {
            auto doc = std::make_shared<TVoucherDocument>(kind, day(4));
            return Form{[doc, name](const TNamedRow& chosen) { name(*doc, chosen); }, [doc] { doc->Save(); },
                        [doc] {
                            TVoucherDocument stored = TVoucherDocument::Load(doc->TransactId());
                            stored.SlipRemark = QStringLiteral("다시 저장");
                            stored.Save();
                        }};
        };
    };
    // A repeated choice changes the one settlement by its key. Adding a second one would keep the
    // deleted account or card in the voucher, and the save would be refused again.
    const auto settleOnce = [](TVoucherDocument& d, const TSettlementLine& l) {
        if (d.Settlements().empty())
            d.AddSettlement(l);
        else
            d.ChangeSettlement(d.Settlements()[0].PKId, l);
    };
    // The line has no price, price kind or line type: it names the product and a quantity of 1,
    // and the parts come from the product's bill in itemasm.
    const auto assembly = voucher(70, [](TVoucherDocument& d, const TNamedRow& product) {
        TVoucherLine l = line(product.Id, 1, 0, QString(), QString());
        l.ItemName = product.Name;
        if (d.Lines().empty())
            d.AddLine(l);
        else
            d.ChangeLine(0, l);
    });
    // The state lives in a shared object because choosing and saving are separate calls. A first
    // save passes a null date and kNoAdjustment, the re-save the stored date and its revision.
    const auto adjustment = [] {
        struct State
        {
            std::vector<TAdjustmentRow> rows;
            int64_t revision = StockAdjustmentRules::kNoAdjustment;
        };
        auto s = std::make_shared<State>();
        return Form{[s](const TNamedRow& chosen) {
                        // The rows are loaded again at each choice, so the quantity of 3 set for
                        // the deleted item is not carried into the second attempt.
                        s->rows = StockAdjustmentRules::Load(day(4));
                        for (TAdjustmentRow& r : s->rows)
                            if (r.ItemId == chosen.Id)
                                r.Quantity = won(3);
                    },
                    [s] { StockAdjustmentRules::Save(QDate(), s->revision, day(4), s->revision, QString(), s->rows); },
                    [] {
                        int64_t revision = StockAdjustmentRules::Revision(day(4));
                        StockAdjustmentRules::Save(day(4), revision, day(4), revision, QStringLiteral("다시 저장"),
                                                   StockAdjustmentRules::Load(day(4)));
                    }};
    };
    // The update takes the row as it was read and the row as it should become, so the stored one
    // is kept unchanged beside its copy.
    const auto otherReceivable = [] {
        auto row = std::make_shared<TEtcCarryOver>();
        return Form{[row](const TNamedRow& partner) {
                        row->AccName = QStringLiteral("대여금");
                        row->RefType = kJournalRefPartner;
                        row->RefId = partner.Id;
                        row->RefName = partner.Name;
                        row->Date = QStringLiteral("2025-01-31");
                        row->Amount = won(1000);
                    },
                    [row] { EtcCarryOverRules::Insert(*row); },
                    [] {
                        // Relies on this case being the only one that stores such a row, which
                        // makes the first entry the right one. An empty list throws here instead
                        // of being read past its end.
                        const TEtcCarryOver stored = EtcCarryOverRules::List(1).at(0);
                        TEtcCarryOver changed = stored;
                        changed.Amount = won(2000);
                        EtcCarryOverRules::Update(stored, changed);
                    }};
    };
    const auto openingNote = [] {
        auto note = std::make_shared<TNoteCarryOver>();
        return Form{[note](const TNamedRow& partner) {
                        note->Date = QDate(2025, 1, 31);
                        note->NoteNumber = QStringLiteral("이월-1");
                        note->Amount = won(1000);
                        note->PayDate = QStringLiteral("2025-06-30");
                        note->PartnerId = partner.Id;
                        note->PartnerName = partner.Name;
                    },
                    [note] { NoteCarryOverRules::Save(*note); },
                    [note] {
                        // The key is looked up when the closure runs, after the note was saved,
                        // and not when the form is opened.
                        TNoteCarryOver stored = NoteCarryOverRules::Load(note->PaymentId);
                        stored.Amount = won(2000);
                        NoteCarryOverRules::Save(stored);
                    }};
    };

    // Made once and never deleted: the case that uses it is about the card it refers to, and a
    // missing account would be refused for a different reason.
    const int64_t cardBillAccount =
        ExecInsert(TSQLStatement("insert into inoutaccount (alias, groupname, name, acct, reftype) values ('x', "
                                 ":g:, :n:, 3, :r:)")
                       .SetString("g", QStringLiteral("미지급금"))
                       .SetString("n", QStringLiteral("카드대금"))
                       .SetInt64("r", kJournalRefCard));
    // Table and column names cannot be bound, so they are put into the statement's text, while the
    // name itself is bound. It fills both the alias and the given column.
    const auto named = [](const QString& table, const QString& columns, const QString& name) {
        return TNamedRow{ExecInsert(TSQLStatement(QStringLiteral("insert into %1 (alias, %2) values (:n:, :n:)")
                                                      .arg(table, columns))
                                        .SetString("n", name)),
                         name};
    };
    // The returned name carries the account number too, because the refusal shows both: for the
    // first case "사라질 1, 100-200".
    const auto bankAccount = [](const QString& name) {
        return TNamedRow{ExecInsert(TSQLStatement("insert into bankbook (alias, bankname, accountnumber) values (:n:, "
                                                  ":n:, '100-200')")
                                        .SetString("n", name)),
                         name + QStringLiteral(", 100-200")};
    };
    // The product needs a bill to be assembled from, here two of the fixture's itemA per piece.
    const auto product = [this](const QString& name) {
        const int64_t id = PostingFixture::item(name, 1000);
        ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:p:, 1, :i:, 2)")
                    .SetInt64("p", id)
                    .SetInt64("i", itemA));
        return TNamedRow{id, name};
    };
    // A part of a product of its own, "완제품 …", which the assembly chooses and its refusal names.
    const auto part = [](const QString& name) {
        // Gives back the part, not the product, so that the deletion hits the part and leaves the
        // product and its bill in place.
        const int64_t id = PostingFixture::item(name, 100);
        const int64_t made = PostingFixture::item(QStringLiteral("완제품 ") + name, 1000);
        ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:p:, 1, :i:, 1)")
                    .SetInt64("p", made)
                    .SetInt64("i", id));
        return TNamedRow{id, name};
    };
    // Translates the chosen part into its product by looking it up in the bills, which works
    // because each part made here is in one bill only. The old function is copied into the new one
    // before it is replaced; calling f.choose from inside would call itself.
    const auto assemblyOfPart = [assembly] {
        Form f = assembly();
        f.choose = [choose = f.choose](const TNamedRow& chosen) {
            const QString name = QStringLiteral("완제품 ") + chosen.Name;
            choose({QueryInteger(TSQLStatement("select itemid from itemasm where asmitemid=:i:").SetInt64("i", chosen.Id)),
                    name});
        };
        return f;
    };

    struct Case
    {
        const char* name;
        const char* table; // of the master deleted
        std::function<TNamedRow(const QString& name)> make;
        std::function<Form()> open;
        // Filled with the name of the deleted row. For the assembly's part the first arg call
        // leaves %1 in two places, so "사라질 9" becomes both the product "완제품 사라질 9" and the part
        // "사라질 9".
        QString refusal; // naming the master, or the line that names it, by %1
    };
    const Case cases[] = {
        {"수금의 은행계좌", "bankbook", bankAccount,
         voucher(30,
                 [&](TVoucherDocument& d, const TNamedRow& bank) {
                     // The partner stays in place, so the bank account is the one master that can
                     // be missing.
                     d.SetPartner(customer);
                     settleOnce(d, {.Kind = kBankIn, .Amount = won(1000), .RefId = bank.Id});
                 }),
         DeletedRowMessage(NamedMaster::BankAccount, QStringLiteral("%1"))},
        {"지급의 신용카드", "creditcard", [&](const QString& n) { return named("creditcard", "name", n); },
         voucher(40,
                 [&](TVoucherDocument& d, const TNamedRow& card) {
                     d.SetPartner(supplier);
                     settleOnce(d, cardPay(kCardOut, 1000, card.Id, QStringLiteral("0"), QStringLiteral("0")).Line);
                 }),
         DeletedRowMessage(NamedMaster::Card, QStringLiteral("%1"))},
        {"매출의 영업사원", "employee", [&](const QString& n) { return named("employee", "fullname", n); },
         voucher(10,
                 [&](TVoucherDocument& d, const TNamedRow& employee) {
                     d.SetPartner(customer);
                     // Added at the first choice only, since the second changes nothing but the
                     // employee.
                     if (d.Lines().empty())
                         d.AddLine(namedLine(itemA, QStringLiteral("볼트"), QStringLiteral("매출")));
                     d.SetEmployee(employee.Id);
                 }),
         DeletedRowMessage(NamedMaster::Employee, QStringLiteral("%1"))},
        {"입출금전표의 입출금항목", "inoutaccount",
         [&](const QString& n) { return named("inoutaccount", "name", n); },
         voucher(50,
                 [&](TVoucherDocument& d, const TNamedRow& account) {
                     // The record is read while the account exists, and SetInOutAccount works from
                     // that copy. The settlement and the voucher's own amount are both set to
                     // 1,000 so that they agree.
                     TInOutAccount record;
                     record.PKId = account.Id;
                     TdmBLL::GetInOutAccountRecord(record);
                     SetInOutAccount(d, record);
                     settleOnce(d, {.Kind = kCashOut, .Amount = won(1000)});
                     d.InOut.Amount = won(1000);
                 }),
         DeletedRowMessage(NamedMaster::InOutAccount, QStringLiteral("%1"))},
        {"입출금전표의 관련 신용카드", "creditcard", [&](const QString& n) { return named("creditcard", "name", n); },
         voucher(50,
                 [&](TVoucherDocument& d, const TNamedRow& card) {
                     // The account refers to a card, so it is set first and the card after it.
                     // Only the card is deleted later.
                     TInOutAccount cardBill;
                     cardBill.PKId = cardBillAccount;
                     TdmBLL::GetInOutAccountRecord(cardBill);
                     SetInOutAccount(d, cardBill);
                     SetInOutRelated(d, card.Id, card.Name, card.Name);
                     settleOnce(d, {.Kind = kCashOut, .Amount = won(1000)});
                     d.InOut.Amount = won(1000);
                 }),
         DeletedRowMessage(NamedMaster::Card, QStringLiteral("%1"))},
        {"기타채권 이월의 거래처", "busipart", [&](const QString& n) { return named("busipart", "shortname", n); },
         otherReceivable, DeletedRowMessage(NamedMaster::Partner, QStringLiteral("%1"))},
        {"받을어음 이월의 거래처", "busipart", [&](const QString& n) { return named("busipart", "shortname", n); },
         openingNote, DeletedRowMessage(NamedMaster::Partner, QStringLiteral("%1"))},
        {"조립의 상품", "item", product, assembly, kAssemblyItemGoneMessage},
        {"조립의 부품", "item", part, assemblyOfPart,
         kAssemblyPartGoneMessage.arg(QStringLiteral("완제품 %1"), QStringLiteral("%1"))},
        {"재고조정의 상품", "item", [](const QString& n) { return TNamedRow{PostingFixture::item(n, 1000), n}; },
         adjustment, kAdjustmentItemGoneMessage},
    };
    // Besides nine counts it reads the names in the journal and the quantities and values of the
    // stock rows, in a fixed order. Row keys, remarks and amounts are left out, so a re-save may
    // write rows again or change an amount of 1,000 to 2,000 without a difference.
    const auto rows = [] {
        return StoredText({"select (select count(*) from transactlog), (select count(*) from inventorytrack), "
                           "(select count(*) from receivepay), (select count(*) from receivepay2), (select count(*) "
                           "from payment), (select count(*) from inout), (select count(*) from note), (select "
                           "count(*) from assemblyitem), (select count(*) from invadjust)",
                           "select refalias, refname from receivepay2 order by transactid, reftype, refid",
                           "select itemid, quantityin, quantityout, stockvalue from inventorytrack order by skey"});
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++made;
        // The statement's bytes are a temporary that lives until the call ends, long enough for
        // the pointer passed on. The :id: in it is still bound by the helper.
        const auto deleteElsewhere = [&](int64_t id) {
            elsewhere(QStringLiteral("delete from %1 where pkid=:id:").arg(QLatin1String(c.table)).toUtf8().constData(),
                      id);
        };
        const TNamedRow gone = c.make(QStringLiteral("사라질 %1").arg(made));
        Form form = c.open();
        form.choose(gone);
        deleteElsewhere(gone.Id);
        const QString before = rows();
        EXPECT_EQ(refusal(form.save), text(c.refusal.arg(gone.Name)));
        EXPECT_EQ(rows().toStdString(), before.toStdString());

        // A new row of the same kind and not one of the fixture's, because it is deleted in its
        // turn once the document is stored.
        const TNamedRow kept = c.make(QStringLiteral("남을 %1").arg(made));
        form.choose(kept);
        EXPECT_EQ(refusal(form.save), "");
        const QString stored = rows();
        // Without this, a form that stored nothing would also pass the comparison after the
        // re-save.
        EXPECT_NE(stored, before);
        deleteElsewhere(kept.Id);
        EXPECT_EQ(refusal(form.saveStoredAgain), "");
        // The journal names and stock values have to survive although the master they came from no
        // longer exists.
        EXPECT_EQ(rows().toStdString(), stored.toStdString());
    }
}

// A stored income/expense voucher whose account was deleted since: its journal row is all that is
// left of how the account posted, and a re-save writes that row again as it was, for every kind of
// account and for one that names a card.
TEST_F(DeletedMeanwhileSeveralWorkstationsTest, AStoredIncomeOrExpenseVoucherKeepsItsJournalRowWhenItsAccountIsGone)
{
    struct Case
    {
        int acct;
        int refType;
    };
    // Each acct from 1 to 6 without a related row, then acct 3 again with a card.
    const Case cases[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {3, kJournalRefCard}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "acct " << c.acct << ", reftype " << c.refType);
        TInOutAccount account;
        // Acct and reftype are both part of the name, which keeps the two accounts of acct 3
        // apart.
        account.PKId = ExecInsert(TSQLStatement("insert into inoutaccount (alias, groupname, name, acct, reftype) "
                                                "values ('x', '기타계정', :n:, :a:, :r:)")
                                      .SetString("n", QStringLiteral("항목 %1-%2").arg(c.acct).arg(c.refType))
                                      .SetInt64("a", c.acct)
                                      .SetInt64("r", c.refType));
        TdmBLL::GetInOutAccountRecord(account);
        TVoucherDocument doc(50, day(4));
        SetInOutAccount(doc, account);
        if (c.refType == kJournalRefCard)
            SetInOutRelated(doc, card, QStringLiteral("C1"), QStringLiteral("신한카드"));
        // Odd accts take the cash in, even ones pay it out, so both directions are covered.
        doc.AddSettlement({.Kind = c.acct % 2 ? kCashIn : kCashOut, .Amount = won(1200)});
        doc.InOut.Amount = won(1200);
        doc.Save();
        // The key is a number, so it can be joined to the statement's text without quoting.
        const QByteArray of = QByteArray::number(qlonglong(doc.TransactId()));
        const QByteArray rows = "select accname, description, reftype, refid, refname, dr, cr, acctype from receivepay2 "
                                "where transactid=" + of + " order by reftype, refid";
        const QByteArray inout = "select reftype, refid from inout where transactid=" + of;
        // Reads the statements through references each time it is called, so the same query runs
        // before and after the re-save.
        const auto journal = [&] { return StoredText({rows.constData(), inout.constData()}).toStdString(); };
        const std::string stored = journal();
        // Makes sure the account's name really is in the journal; two empty results would
        // otherwise compare equal at the end.
        ASSERT_NE(stored.find("항목"), std::string::npos);

        elsewhere("delete from inoutaccount where pkid=:id:", account.PKId);
        // Loaded after the deletion, so the account's own record can no longer supply what its
        // journal row should say.
        TVoucherDocument again = TVoucherDocument::Load(doc.TransactId());
        again.SlipRemark = QStringLiteral("다시 저장");
        EXPECT_EQ(refusal([&] { again.Save(); }), "");
        EXPECT_EQ(journal(), stored);
    }
}

// A stored assembly whose part was deleted since, its bill still naming it, opened before the
// deletion or after it: saved again with its lines as they were, or posted again at a new date, it
// keeps the part's stock row and value as stored; a changed quantity would post the part anew,
// which nothing is left to cost it from, so that save is refused naming the line and the part (by
// its name when the voucher was opened before the deletion, else by its line in the bill), and
// nothing changes.
TEST_F(DeletedMeanwhileSeveralWorkstationsTest, AStoredAssemblyWhosePartIsGoneKeepsItsValuesOrIsRefused)
{
    struct Case
    {
        const char* name;
        std::function<void(TVoucherDocument&)> change;
        bool refused;
        // Stays at day 4 for the memo and for the refused quantity; just the date case gives
        // another.
        QDate date = day(4); // of the stock rows and the voucher once saved
    };
    const Case cases[] = {
        {"메모", [](TVoucherDocument& d) { d.SlipRemark = QStringLiteral("다시 저장"); }, false},
        {"일자", [](TVoucherDocument& d) { d.SetDate(day(5)); }, false, day(5)},
        {"수량",
         [](TVoucherDocument& d) {
             // Two frames take two brackets, so the stored value of one, 400, no longer fits and
             // the bracket would have to be costed again.
             TVoucherLine l = d.Lines()[0];
             l.Quantity = won(2);
             d.ChangeLine(0, l);
         },
         true},
    };
    int made = 0;
    for (const Case& c : cases) {
        for (const bool openedBefore : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (openedBefore ? " / opened before the deletion" : " / opened after"));
            ++made;
            const QString frameName = QStringLiteral("프레임 %1").arg(made);
            const int64_t bracket = PostingFixture::item(QStringLiteral("브래킷 %1").arg(made), 400);
            const int64_t plate = PostingFixture::item(QStringLiteral("철판 %1").arg(made), 600);
            // The frame has no purchase price of its own, so the value checked below can come from
            // its parts alone.
            const int64_t frame = PostingFixture::item(frameName, 0);
            ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:f:, 1, :b:, 1), "
                                  "(:f:, 2, :p:, 2)")
                        .SetInt64("f", frame)
                        .SetInt64("b", bracket)
                        .SetInt64("p", plate));
            TVoucherDocument doc(70, day(4));
            TVoucherLine l = line(frame, 1, 0, QString(), QString());
            l.ItemName = frameName;
            doc.AddLine(l);
            doc.Save();
            const QByteArray of = QByteArray::number(qlonglong(doc.TransactId()));
            // The date is left out here, so that moving the voucher to another day still gives the
            // same text. The dates have their own query.
            const QByteArray stock = "select itemid, quantityin, quantityout, stockvalue from inventorytrack where "
                                     "transactid=" + of + " order by itemid, quantityin";
            const QByteArray head = "select amount from transactlog where pkid=" + of;
            // The union drops duplicates: if the stock rows and the voucher agree, one date is
            // left. A stock row left behind on the old day would add a second date and fail the
            // comparison.
            const QByteArray dates = "select group_concat(d) from (select transactdate d from inventorytrack where "
                                     "transactid=" + of + " union select entered from transactlog where pkid=" + of +
                                     ")";
            const auto stored = [&] { return StoredText({stock.constData(), head.constData()}).toStdString(); };
            // One bracket at 400 leaves the stock, hence the minus sign.
            ASSERT_EQ(QueryInteger(TSQLStatement("select stockvalue from inventorytrack where transactid=:t: and itemid=:i:")
                                       .SetInt64("t", doc.TransactId())
                                       .SetInt64("i", bracket)),
                      -400);
            // One bracket at 400 and two plates at 600 each: 400 + 1,200 = 1,600.
            ASSERT_EQ(QueryInteger(TSQLStatement("select stockvalue from inventorytrack where transactid=:t: and itemid=:i:")
                                       .SetInt64("t", doc.TransactId())
                                       .SetInt64("i", frame)),
                      1600);
            const std::string before = stored();

            // Empty until the voucher is loaded, which happens on one side of the deletion or the
            // other.
            std::optional<TVoucherDocument> open;
            if (openedBefore)
                open = TVoucherDocument::Load(doc.TransactId());
            deleteItemElsewhere(bracket);
            if (!openedBefore)
                open = TVoucherDocument::Load(doc.TransactId());
            c.change(*open);
            // Opened before the deletion, the voucher can still name the bracket. Opened after it,
            // kDeletedItemName is expected in its place.
            EXPECT_EQ(refusal([&] { open->Save(); }),
                      c.refused ? text(kAssemblyPartGoneMessage.arg(
                                      frameName, openedBefore ? QStringLiteral("브래킷 %1").arg(made)
                                                              : kDeletedItemName))
                                : std::string());
            // Holds in all six passes: the two accepted changes keep the values, and the refused
            // one writes nothing.
            EXPECT_EQ(stored(), before);
            EXPECT_EQ(QueryString(TSQLStatement(QString::fromLatin1(dates))), DateToYmdStr(c.date));
        }
    }
}

// A row moved to another group on another workstation is no longer there to delete: told, and
// the moved row stays.
TEST_F(DeletedMeanwhileSeveralWorkstationsTest, AnOtherReceivableMovedElsewhereIsNotReportedDeleted)
{
    TEtcCarryOver loan;
    loan.AccName = QStringLiteral("대여금");
    loan.RefType = kJournalRefPartner;
    loan.RefId = customer;
    loan.RefName = shortName(customer);
    loan.Date = QStringLiteral("2025-01-31");
    loan.Amount = won(1000);
    EtcCarryOverRules::Insert(loan);
    // Only the copy inside the callback gets the new group, so the test's own copy goes on saying
    // "대여금", like a window that was not refreshed.
    OnAnotherWorkstation(place.file(), [&] {
        TEtcCarryOver moved = loan;
        moved.AccName = QStringLiteral("가지급금");
        EtcCarryOverRules::Update(loan, moved);
    });
    // Deletes by the outdated copy. It has to be told that the row is gone, rather than quietly
    // deleting the moved row or reporting success.
    EXPECT_EQ(refusal([&] { EtcCarryOverRules::Delete(loan); }), text(kCarryOverGoneMessage));
    // Stops the test if the list is empty, before its first entry is read. The same list holds
    // both groups, so the moved row is still found in it.
    ASSERT_EQ(EtcCarryOverRules::List(1).size(), 1u);
    EXPECT_EQ(EtcCarryOverRules::List(1)[0].AccName, QStringLiteral("가지급금"));
}
