#include "data/PostingFixture.h"

#include "trade/rules/Barcode.h"

#include "data/Settings.h"

namespace {

class BarcodeTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        ResetSettingsToDefaults();
        // purchase 700, wholesale 800, retail 1,000
        shirt = item(QStringLiteral("셔츠"), QStringLiteral("880'1%_A"), 700, 800, 1000);
        sock = item(QStringLiteral("양말"), QStringLiteral("880-2"), 300, 400, 500);
        // The customer bought the shirt at 1,200 under a kind of its own.
        TVoucherLine sold = line(shirt, 1, 1200, QStringLiteral("특가"));
        postSale(day(1), customer, {sold});
    }
    void TearDown() override
    {
        ResetSettingsToDefaults();
        PostingFixture::TearDown();
    }

    static int64_t item(const QString& name, const QString& barcode, int64_t in, int64_t wholesale, int64_t retail)
    {
        return ExecInsert(TSQLStatement("insert into item (alias, itemname, barcode, purchaseprice, wholesaleprice, "
                                        "retailprice, stockunit) values (:n:, :n:, :b:, :p:, :w:, :r:, 'EA')")
                              .SetString("n", name)
                              .SetString("b", barcode)
                              .SetMoney("p", won(in))
                              .SetMoney("w", won(wholesale))
                              .SetMoney("r", won(retail)));
    }

    // One scan as the window makes it: the plan, the default partner stepping in, the line.
    std::optional<TBarcodeLine> scan(TVoucherDocument& doc, bool& defaultPartnerUsed, const QString& code)
    {
        const TBarcodeScanPlan plan = PlanBarcodeScan(doc, defaultPartnerUsed);
        if (plan.TakePartner) {
            doc.SetPartner(plan.TakePartner->PKId);
            defaultPartnerUsed = true;
        }
        auto line = ResolveItemBarcode(doc, code, plan.PriceType);
        if (line)
            doc.AddLine(line->Line);
        return line;
    }

    int64_t shirt = 0, sock = 0;
};

} // namespace

// Partner (none, chosen, the default one) × price kind (the item's, the last price) × last
// price found or not.
TEST_F(BarcodeTest, ScanPricesByPartnerAndPriceKind)
{
    struct Case
    {
        const char* name;
        bool withCustomer;
        QString priceType, priceTypeNoCustomer;
        int defaultBp; // -1: the fixture's customer
        QString code;
        int64_t price;
        QString lineKind;
        bool priceFound;
        bool partnerTaken;
    } cases[] = {
        {"no customer, defaults: retail", false, "최종단가", "소매가", 0, "880-2", 500, "소매가", true, false},
        {"no customer, wholesale", false, "최종단가", "도매가", 0, "880-2", 400, "도매가", true, false},
        {"customer, last price found", true, "최종단가", "소매가", 0, "880'1%_A", 1200, "특가", true, false},
        {"customer, no earlier sale", true, "최종단가", "소매가", 0, "880-2", 0, "최종단가", false, false},
        {"customer, purchase price", true, "입고가", "소매가", 0, "880-2", 300, "입고가", true, false},
        {"default partner, no-customer kind", false, "도매가", "소매가", -1, "880'1%_A", 1000, "소매가", true, true},
        {"default partner, last price", false, "도매가", "최종단가", -1, "880'1%_A", 1200, "특가", true, true},
        {"default partner missing", false, "최종단가", "소매가", 999999, "880-2", 500, "소매가", true, false},
    };
    for (const Case& c : cases) {
        BarcodeSalePriceType = c.priceType;
        BarcodeSalePriceTypeNoCustomer = c.priceTypeNoCustomer;
        BarcodeSaleDefaultBp = c.defaultBp == -1 ? int(customer) : c.defaultBp;
        TVoucherDocument doc(kSaleVoucher, day(2));
        if (c.withCustomer)
            doc.SetPartner(customer);
        bool used = false;
        const auto got = scan(doc, used, c.code);
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(got->Line.UnitPrice, won(c.price)) << c.name;
        EXPECT_EQ(got->Line.PriceType, c.lineKind) << c.name;
        EXPECT_EQ(got->PriceFound, c.priceFound) << c.name;
        EXPECT_EQ(used, c.partnerTaken) << c.name;
        ASSERT_EQ(doc.Lines().size(), 1u) << c.name;
        const TVoucherLine& l = doc.Lines()[0];
        EXPECT_EQ(l.Quantity, won(1)) << c.name;
        EXPECT_EQ(l.QuantityOut, won(1)) << c.name;
        EXPECT_EQ(l.LineType, QStringLiteral("매출")) << c.name;
        EXPECT_EQ(l.StockFactor, -1) << c.name;
        EXPECT_EQ(l.PriceFactor, 1) << c.name;
        EXPECT_EQ(l.StockUnit, QStringLiteral("EA")) << c.name;
        // VAT added on top at 10 %.
        EXPECT_EQ(l.SupplyPrice, won(c.price)) << c.name;
        EXPECT_EQ(l.Tax, won(c.price / 10)) << c.name;
    }
}

// Once the default partner stepped in, every later scan keeps the no-customer kind, and no
// other partner is taken.
TEST_F(BarcodeTest, DefaultPartnerKeepsTheNoCustomerKindForLaterScans)
{
    BarcodeSaleDefaultBp = int(customer);
    TVoucherDocument doc(kSaleVoucher, day(2));
    bool used = false;
    ASSERT_TRUE(scan(doc, used, QStringLiteral("880'1%_A")));
    EXPECT_EQ(doc.PartnerId(), customer);
    const TBarcodeScanPlan next = PlanBarcodeScan(doc, used);
    EXPECT_EQ(next.PriceType, QStringLiteral("소매가"));
    EXPECT_FALSE(next.TakePartner);
    ASSERT_TRUE(scan(doc, used, QStringLiteral("880'1%_A")));
    ASSERT_EQ(doc.Lines().size(), 2u);
    EXPECT_EQ(doc.Lines()[1].UnitPrice, won(1000));
    EXPECT_EQ(doc.Lines()[1].ItemNo, 2);
    // A partner chosen by its barcode clears the flag: the customer's kind again.
    EXPECT_EQ(PlanBarcodeScan(doc, false).PriceType, QStringLiteral("최종단가"));
}

// The code is compared whole and bound: quotes, "%" and "_" are plain characters, case is
// ignored, and of items sharing a code the first registered wins.
TEST_F(BarcodeTest, CodesMatchExactlyWithoutSqlEffect)
{
    const int64_t twin = item(QStringLiteral("셔츠 2"), QStringLiteral("880-2"), 1, 1, 1);
    struct Case
    {
        QString code;
        int64_t item; // 0: nothing found
    } cases[] = {
        {"880'1%_A", shirt}, {"880'1%_a", shirt}, {"880'1%", 0},  {"880'1__A", 0},  {"%", 0},
        {"880_2", 0},        {"' or 1=1 --", 0},  {"880-2", sock}, {"", 0},        {"880-2 ", 0},
    };
    TVoucherDocument doc(kSaleVoucher, day(2));
    for (const Case& c : cases) {
        const auto got = ResolveItemBarcode(doc, c.code, QStringLiteral("소매가"));
        EXPECT_EQ(got ? got->Line.ItemId : 0, c.item) << c.code.toStdString();
    }
    EXPECT_NE(twin, sock);
    EXPECT_TRUE(doc.Lines().empty());
}

// The purchase side: its own options, the last "매입단가" price, and always that kind.
TEST_F(BarcodeTest, PurchaseScanWritesThePurchaseKind)
{
    postPurchase(day(1), supplier, {line(sock, 5, 350)});
    struct Case
    {
        QString priceType;
        int64_t price;
        bool found;
    } cases[] = {{"도매가", 400, true}, {"최종단가", 350, true}};
    for (const Case& c : cases) {
        BarcodePurchasePriceType = c.priceType;
        TVoucherDocument doc(kPurchaseVoucher, day(2));
        doc.SetPartner(supplier);
        const auto got = ResolveItemBarcode(doc, QStringLiteral("880-2"), PlanBarcodeScan(doc, false).PriceType);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->Line.UnitPrice, won(c.price));
        EXPECT_EQ(got->Line.PriceType, kPurchasePriceType);
        EXPECT_EQ(got->Line.LineType, QStringLiteral("매입"));
        EXPECT_EQ(got->PriceFound, c.found);
    }
    // Without a supplier the no-supplier kind ("입고가") applies.
    TVoucherDocument doc(kPurchaseVoucher, day(2));
    EXPECT_EQ(PlanBarcodeScan(doc, false).PriceType, QStringLiteral("입고가"));
}
