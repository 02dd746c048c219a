#include "data/PostingFixture.h"

#include "trade/rules/Quotes.h"

#include "data/Errors.h"
#include "data/StockVouchers.h"
#include "taxdocs/rules/TaxBill.h"

#include <functional>
#include <memory>

// A partner or item chosen in a window and deleted on another workstation before the save: the
// save is refused with a message naming it and stores nothing; choosing one that exists lets the
// same save through. What a stored voucher or quotation already named stays saveable.

namespace {

class DeletedMeanwhileSeveralWorkstationsTest : public PostingFixture
{
protected:
    void elsewhere(const char* sql, int64_t id)
    {
        OnAnotherWorkstation(place.file(), [&] { ExecSQL(TSQLStatement(sql).SetInt64("id", id)); });
    }
    void deletePartnerElsewhere(int64_t id) { elsewhere("delete from busipart where pkid=:id:", id); }
    void deleteItemElsewhere(int64_t id) { elsewhere("delete from item where pkid=:id:", id); }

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
        try {
            save();
        } catch (const AppError& e) {
            return e.message().toStdString();
        }
        return {};
    }
    static std::string text(const QString& message) { return message.toStdString(); }

    static QString shortName(int64_t partner)
    {
        return QueryString(TSQLStatement("select shortname from busipart where pkid=:p:").SetInt64("p", partner));
    }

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
    std::function<void(int64_t partner, int64_t item, const QString& itemName)> choose;
    std::function<void()> save;
};

} // namespace

TEST_F(DeletedMeanwhileSeveralWorkstationsTest, ASaveNamingWhatWasDeletedIsRefusedUntilAnExistingOneIsChosen)
{
    const auto voucher = [](int kind, const char* lineType) {
        return [kind, lineType] {
            auto doc = std::make_shared<TVoucherDocument>(kind, day(4));
            doc->AddSettlement({.Kind = kind == 20 || kind == 40 ? kCashOut : kCashIn, .Amount = won(1000)});
            return Window{[doc, lineType](int64_t partner, int64_t item, const QString& name) {
                              doc->SetPartner(partner);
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
                          options.AllocateNumber = b->PKId == 0;
                          SaveTaxBill(*b, options);
                      }};
    };
    struct Case
    {
        const char* name;
        std::function<Window()> open;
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
            ++made;
            const QString partnerName = QStringLiteral("사라질 거래처 %1").arg(made);
            const QString itemName = QStringLiteral("사라질 상품 %1").arg(made);
            const int64_t partner = PostingFixture::partner(partnerName, QStringLiteral("매출처"));
            const int64_t item = PostingFixture::item(itemName, 1000);
            Window w = c.open();
            w.choose(partner, item, itemName);
            if (itemGone)
                deleteItemElsewhere(item);
            else
                deletePartnerElsewhere(partner);
            const QString before = everyCount();

            EXPECT_EQ(refusal(w.save), text(itemGone ? kItemDeletedMessage.arg(itemName)
                                                     : kPartnerDeletedMessage.arg(partnerName)));
            EXPECT_EQ(everyCount().toStdString(), before.toStdString());

            w.choose(itemGone ? partner : customer, itemA, QStringLiteral("볼트"));
            EXPECT_EQ(refusal(w.save), "");
            EXPECT_NE(everyCount(), before);
        }
    }
}

// A voucher or quotation stored before its partner or item was deleted is saved again as before;
// a line it rewrites for an item deleted after the voucher was loaded is refused.
TEST_F(DeletedMeanwhileSeveralWorkstationsTest, WhatAStoredDocumentAlreadyNamedStaysSaveable)
{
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

    TVoucherDocument open = TVoucherDocument::Load(sale.TransactId());
    deletePartnerElsewhere(partner);
    deleteItemElsewhere(nut);
    // The memo alone: nothing newly named.
    open.SlipRemark = QStringLiteral("메모");
    EXPECT_EQ(refusal([&] { open.Save(); }), "");
    // The nut's line changed after the nut was deleted elsewhere.
    TVoucherLine changed = open.Lines()[1];
    changed.Quantity = won(5);
    open.ChangeLine(1, changed);
    EXPECT_EQ(refusal([&] { open.Save(); }), text(kItemDeletedMessage.arg(QStringLiteral("단종 너트"))));
    EXPECT_EQ(QueryInteger(TSQLStatement("select quantityout from inventorytrack where transactid=:t: and itemid=:i:")
                               .SetInt64("t", sale.TransactId())
                               .SetInt64("i", nut)),
              2);

    // Loaded again with the nut already gone, a new date rewrites every line and goes through.
    TVoucherDocument later = TVoucherDocument::Load(sale.TransactId());
    later.SetDate(day(5));
    EXPECT_EQ(refusal([&] { later.Save(); }), "");
    EXPECT_EQ(QueryString(TSQLStatement("select entered from transactlog where pkid=:t:").SetInt64("t", sale.TransactId())),
              QStringLiteral("2025-03-05"));

    deleteItemElsewhere(bolt);
    TQuote stored = LoadQuote(quote.QuoteNo);
    stored.Remark = QStringLiteral("다시 저장");
    EXPECT_EQ(refusal([&] { StoreQuote(stored); }), "");
}

// A bill built from a sale whose partner was deleted since would name nobody: refused, naming the
// partner as the sale shows it.
TEST_F(DeletedMeanwhileSeveralWorkstationsTest, ABillFromASaleOfAPartnerDeletedSinceIsRefused)
{
    const int64_t partner = PostingFixture::partner(QStringLiteral("폐업 상사"), QStringLiteral("매출처"));
    const PostedVoucher sale = postSale(day(4), partner, {namedLine(itemA, QStringLiteral("볼트"), QStringLiteral("매출"))});
    deletePartnerElsewhere(partner);
    EXPECT_EQ(refusal([&] { BuildTaxBillFromSale(sale.TransactId); }),
              text(kPartnerDeletedMessage.arg(QStringLiteral("폐업 상사"))));
    EXPECT_EQ(count("select count(*) from taxbill"), 0);
}
