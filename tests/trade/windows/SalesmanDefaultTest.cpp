#include "ModalDriver.h"
#include "data/PostingFixture.h"

#include "trade/PurchaseEditor.h"
#include "trade/SaleEditor.h"
#include "trade/rules/Quotes.h"

#include "data/DeletedRows.h"
#include "data/Settings.h"
#include "masters/EmployeeRules.h"
#include "masters/PickerWindows.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

// A new sale or purchase takes the partner's salesman as its employee in charge. A salesman
// deleted long ago (a place may still hold such an id) comes as none, so the voucher saves; one
// chosen in the window and deleted on another workstation before the save is still refused.

namespace {

class SalesmanDefaultTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        ResetSettingsToDefaults();
        ConfirmPaymentCashOnSaving = 0;
        AlarmCreditLimit = 0;
        AlarmOptimalStock = 0;
        BarcodeSalePriceType = BarcodeSalePriceTypeNoCustomer = kPriceTypeRetail;
        BarcodePurchasePriceType = BarcodePurchasePriceTypeNoCustomer = kPriceTypeIn;
        ExecSQL(TSQLStatement("update item set barcode='A-1' where pkid=:i:").SetInt64("i", itemA));
    }
    void TearDown() override
    {
        ResetSettingsToDefaults();
        std::vector<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TVoucherEditor*>(w))
                windows.emplace_back(w);
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        PostingFixture::TearDown();
    }

    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A partner both windows take, whose salesman is the given employee.
    static int64_t tradingPartner(const QString& name, int64_t salesman, const QString& barcode)
    {
        const int64_t id = partner(name, QStringLiteral("매입매출처"), salesman);
        ExecSQL(
            TSQLStatement("update busipart set barcode=:b: where pkid=:p:").SetString("b", barcode).SetInt64("p", id));
        return id;
    }

    static int64_t newEmployee(const QString& name)
    {
        return ExecInsert(
            TSQLStatement("insert into employee (alias, fullname) values (:n:, :n:)").SetString("n", name));
    }

    // The stored vouchers as "kind|partner|employee" rows.
    static QStringList stored()
    {
        QStringList rows;
        for (DataSet ds = OpenDataSet(TSQLStatement("select transacttype, busipartid, inchargeid from transactlog "
                                                    "order by pkid"));
             !ds.Eof(); ds.Next())
            rows << QStringLiteral("%1|%2|%3").arg(ds.AsInt64(0)).arg(ds.AsInt64(1)).arg(ds.AsInt64(2));
        return rows;
    }

    // Ways a window takes a partner, each with the partner's salesman.
    enum class Way { Picker, PartnerBarcode, DefaultPartnerOfAScan, Quotation };

    TVoucherEditor* open(int kind)
    {
        TVoucherEditor* w = nullptr;
        if (kind == 10)
            w = ShowSaleEditor(0, day(7));
        else
            w = ShowPurchaseEditor(0, day(7));
        EXPECT_NE(w, nullptr);
        return w;
    }

    // The window that took the partner the given way, with a line.
    TVoucherEditor* takePartner(int kind, Way way, int64_t partnerId, const QString& barcode)
    {
        TVoucherEditor* w = nullptr;
        switch (way) {
        case Way::Picker:
            w = open(kind);
            onModal<TfrmSelectBusiPart>([partnerId](TfrmSelectBusiPart* p) { ChoosePickerRow(p, partnerId); });
            w->actSelectCustomer->trigger();
            break;
        case Way::PartnerBarcode:
            w = open(kind);
            w->eBpBarcode->setFocus();
            QTest::keyClicks(w->eBpBarcode, barcode);
            QTest::keyClick(w->eBpBarcode, Qt::Key_Return);
            break;
        case Way::DefaultPartnerOfAScan:
            (kind == 10 ? BarcodeSaleDefaultBp : BarcodePurchaseDefaultBp) = int(partnerId);
            w = open(kind);
            w->eItemBarcode->setFocus();
            QTest::keyClicks(w->eItemBarcode, QStringLiteral("A-1"));
            QTest::keyClick(w->eItemBarcode, Qt::Key_Return);
            break;
        case Way::Quotation: {
            TQuote q;
            q.Entered = day(7);
            q.CustomerId = partnerId;
            q.Lines.resize(1);
            q.Lines[0].ItemId = itemA;
            q.Lines[0].ItemName = QStringLiteral("볼트");
            q.Lines[0].Quantity = won(1);
            q.Lines[0].UnitPrice = won(1000);
            PriceQuoteLine(q.Lines[0], q.TaxType);
            RenumberQuoteLines(q.Lines);
            SumQuoteTotals(q);
            StoreQuote(q);
            w = ShowSaleEditorFromQuote(q.QuoteNo);
            EXPECT_NE(w, nullptr);
            break;
        }
        }
        if (w && w->Document().Lines().empty()) {
            w->Document().AddLine(line(itemA, 1, 1000, QStringLiteral("소매가"),
                                       kind == 10 ? QStringLiteral("매출") : QStringLiteral("매입")));
            w->Changed = true;
            w->LinesChanged();
        }
        return w;
    }

    RecordingNotifier notifier;
};

} // namespace

// A place holding partners whose salesman was deleted before deleting cleared it: every way a
// sale or purchase window takes such a partner leaves the in-charge box empty, and the voucher
// saves without naming the employee.
TEST_F(SalesmanDefaultTest, APartnerWhoseSalesmanWasDeletedLongAgoTakesANewSaleAndPurchase)
{
    struct Case
    {
        const char* name;
        int kind;
        Way way;
    };
    const Case cases[] = {
        {"매출, 거래처 선택", 10, Way::Picker},
        {"매출, 거래처 바코드", 10, Way::PartnerBarcode},
        {"매출, 바코드의 기본 거래처", 10, Way::DefaultPartnerOfAScan},
        {"매출, 견적서에서", 10, Way::Quotation},
        {"매입, 거래처 선택", 20, Way::Picker},
        {"매입, 거래처 바코드", 20, Way::PartnerBarcode},
        {"매입, 바코드의 기본 거래처", 20, Way::DefaultPartnerOfAScan},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++made;
        const int64_t departed = newEmployee(QStringLiteral("퇴사자 %1").arg(made));
        const QString barcode = QStringLiteral("BP-%1").arg(made);
        const int64_t partnerId = tradingPartner(QStringLiteral("오래된 거래처 %1").arg(made), departed, barcode);
        // As an older program left it: the employee gone, the partner still naming it.
        ExecSQL(TSQLStatement("delete from employee where pkid=:e:").SetInt64("e", departed));
        const QStringList before = stored();

        QPointer<TVoucherEditor> w = takePartner(c.kind, c.way, partnerId, barcode);
        ASSERT_FALSE(w.isNull());
        EXPECT_EQ(w->Document().PartnerId(), partnerId);
        EXPECT_EQ(w->Document().EmployeeId(), 0);
        EXPECT_TRUE(w->eInCharge->text().isEmpty());
        w->btnSave->click();
        settle();
        EXPECT_TRUE(notifier.notices.empty()) << notifier.notices.back().text.toStdString();
        notifier.notices.clear();
        EXPECT_TRUE(w.isNull()); // saved and closed
        EXPECT_EQ(stored(), before + QStringList{QStringLiteral("%1|%2|0").arg(c.kind).arg(partnerId)});
        BarcodeSaleDefaultBp = BarcodePurchaseDefaultBp = 0;
    }
}

// The salesman the window copied from the partner, or an employee chosen in the in-charge box,
// deleted on another workstation before the save: the save is refused naming it and stores
// nothing. The deletion left the partner without a salesman, so the next voucher to it saves.
TEST_F(SalesmanDefaultTest, AnEmployeeChosenAndThenDeletedElsewhereIsStillRefused)
{
    struct Case
    {
        const char* name;
        int kind;
        bool pickedInTheBox;
    };
    const Case cases[] = {
        {"매출, 거래처의 담당사원", 10, false},
        {"매출, 고른 담당사원", 10, true},
        {"매입, 거래처의 담당사원", 20, false},
        {"매입, 고른 담당사원", 20, true},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++made;
        const QString name = QStringLiteral("떠날 사원 %1").arg(made);
        const int64_t leaving = newEmployee(name);
        const QString barcode = QStringLiteral("BQ-%1").arg(made);
        const int64_t partnerId = tradingPartner(QStringLiteral("거래처 %1").arg(made), c.pickedInTheBox ? 0 : leaving,
                                                 barcode);

        QPointer<TVoucherEditor> w = takePartner(c.kind, Way::Picker, partnerId, barcode);
        ASSERT_FALSE(w.isNull());
        if (c.pickedInTheBox) {
            EXPECT_TRUE(w->eInCharge->text().isEmpty());
            onModal<TfrmSelectEmployee>([leaving](TfrmSelectEmployee* p) { ChoosePickerRow(p, leaving); });
            w->actSelectInCharge->trigger();
        }
        EXPECT_EQ(w->Document().EmployeeId(), leaving);
        EXPECT_EQ(w->eInCharge->text(), name);

        OnAnotherWorkstation(place.file(), [leaving] {
            TMasterTable employees(EmployeeTableSpec());
            employees.Open();
            DeleteEmployeeRow(employees, leaving);
        });
        const QStringList before = stored();
        w->btnSave->click();
        settle();
        ASSERT_FALSE(w.isNull());
        ASSERT_EQ(notifier.notices.size(), 1u);
        EXPECT_EQ(notifier.notices[0].text, DeletedRowMessage(NamedMaster::Employee, name));
        notifier.notices.clear();
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(w->Document().EmployeeId(), leaving); // the window keeps what the user saw
        delete w.data();

        // The partner's salesman went with the employee.
        EXPECT_EQ(
            QueryInteger(TSQLStatement("select inchargeid from busipart where pkid=:p:").SetInt64("p", partnerId)), 0);
        w = takePartner(c.kind, Way::Picker, partnerId, barcode);
        ASSERT_FALSE(w.isNull());
        EXPECT_EQ(w->Document().EmployeeId(), 0);
        w->btnSave->click();
        settle();
        EXPECT_TRUE(notifier.notices.empty());
        EXPECT_EQ(stored(), before + QStringList{QStringLiteral("%1|%2|0").arg(c.kind).arg(partnerId)});
    }
}
