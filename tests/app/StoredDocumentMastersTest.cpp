/*
 * Stores one document of each kind, deletes the partner, employee, account or item it names, then
 * opens the document again and saves it unchanged. Each kind is a row of a table whose functions
 * make the document, delete its masters and reopen it, and one loop runs them in that order. The
 * columns holding the masters' ids and names are read before the deletion and after the save, and
 * the two texts must be equal. The names the window shows are compared as well, and an unexpected
 * notice fails the row.
 */
#include "VoucherWindowFixture.h"

#include "app/Windows.h"

#include "masters/BusiPartRules.h"
#include "masters/EmployeeRules.h"
#include "masters/ItemRules.h"
#include "masters/MasterTable.h"
#include "money/MoneyMasters.h"
#include "stock/InvAdjust.h"
#include "taxdocs/TaxBillEditor.h"
#include "taxdocs/rules/TaxBill.h"
#include "taxdocs/rules/TradeStatement.h"
#include "trade/QuoteEditor.h"
#include "trade/rules/Quotes.h"
#include "vouchers/VoucherWindow.h"

#include "data/StockVouchers.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>

#include <functional>

// A stored document whose partner, employee, account or item was deleted through its list since:
// its window shows the name the document stored, and a save of it unchanged keeps the stored ids
// and names.

namespace {

class StoredDocumentMastersTest : public VoucherWindowFixture
{
protected:
    void SetUp() override
    {
        VoucherWindowFixture::SetUp();
        // A question asked while a document is being opened or saved gets No, so a save that
        // passes did not depend on a Yes from the user.
        notifier.choice = Notifier::Answer::No;
    }

    // Deleted as the lists delete them.
    static void deletePartner(int64_t id)
    {
        // The delete function works on an opened table, so each of these helpers opens a fresh one
        // that already holds the rows the test has just inserted.
        TMasterTable t(BusiPartTableSpec());
        t.Open();
        DeleteBusiPartRow(t, id);
    }
    static void deleteEmployee(int64_t id)
    {
        TMasterTable t(EmployeeTableSpec());
        t.Open();
        DeleteEmployeeRow(t, id);
    }
    static void deleteInOutAccount(int64_t id)
    {
        TMasterTable t(MoneyMasterTableSpec(MoneyMaster::InOutAccount));
        t.Open();
        DeleteMoneyMaster(MoneyMaster::InOutAccount, t, id);
    }
    static void deleteItem(int64_t id)
    {
        TMasterTable t(ItemTableSpec());
        t.Open();
        DeleteItemRow(t, id);
    }

    static int64_t newEmployee(const QString& name)
    {
        // The alias is the first four characters of the name, so "떠난 사원 1" and "떠난 사원 2" both get
        // "떠난 사". Employees are therefore told apart by the returned id and not by alias.
        return ExecInsert(TSQLStatement("insert into employee (alias, fullname) values (:a:, :n:)")
                              .SetString("a", name.left(4))
                              .SetString("n", name));
    }

    // The row's text of a query with one bound key.
    static QString rows(const QString& sql, const QVariant& key)
    {
        QStringList out;
        TSQLStatement s(sql);
        // Quotes are keyed by their number, a string, and the other documents by an integer id, so
        // the type held in the variant decides how the key is bound.
        if (key.typeId() == QMetaType::QString)
            s.SetString("k", key.toString());
        else
            s.SetInt64("k", key.toLongLong());
        // Fields are joined with bars and records with line breaks, so an added or lost record
        // changes the text just as a changed field does. No record at all gives an empty text.
        for (DataSet ds = OpenDataSet(s); !ds.Eof(); ds.Next()) {
            QStringList fields;
            for (int i = 0; i < ds.FieldCount(); ++i)
                fields << ds.AsString(i);
            out << fields.join(u'|');
        }
        return out.join(u'\n');
    }

    // A voucher window on the stored voucher: the boxes' texts, then saved unchanged.
    QStringList openVoucherAndSave(void (*open)(int64_t), int64_t transactId, const QStringList& boxes)
    {
        // The window may be destroyed once it has saved and closed; the QPointer then turns null,
        // where a plain pointer would dangle in the checks below.
        QPointer<TVoucherWindow> w = opened([&] { open(transactId); });
        if (w.isNull()) {
            ADD_FAILURE() << "no window";
            return {};
        }
        QStringList shown;
        for (const QString& box : boxes) {
            auto* e = w->findChild<QLineEdit*>(box);
            // A box that does not exist yields a text such as "(no eCustomer)", so the comparison
            // with the expected names fails and says which box was missing.
            shown << (e ? e->text() : QStringLiteral("(no %1)").arg(box));
        }
        w->btnSave->click();
        settle();
        // Both a destroyed window and a hidden one count as saved; a window still visible has
        // refused the save.
        EXPECT_TRUE(w.isNull() || !w->isVisible()) << "not saved";
        // Deleting a null pointer is allowed, so this also holds when the window has already
        // destroyed itself.
        delete w.data();
        return shown;
    }

    RecordingNotifier notifier;
};

// The functions of a row share state through variables of the test, so they must be called as
// Make, DeleteMasters, OpenAndSave, with the key from Make passed to the last.
struct Kind
{
    const char* Name;
    // Stores the document and returns its key; the query (key :k:) reads what it stored of the masters.
    std::function<QVariant()> Make;
    QString Stored;
    // Deletes the masters it named, through their lists.
    std::function<void()> DeleteMasters;
    // Opens the stored document, returns the names its window shows, and saves it unchanged.
    std::function<QStringList(const QVariant& key)> OpenAndSave;
    QStringList Shown;
    // What the save says when it went through, if it says anything.
    QString SavedNotice = QString();
};

} // namespace

TEST_F(StoredDocumentMastersTest, AWindowShowsAndKeepsTheMastersAStoredDocumentNamed)
{
    int made = 0;
    int64_t partnerId = 0, employeeId = 0;
    // A partner and an employee of the row's own, so one row's deletions leave the next one's names.
    const auto masters = [&](const char* role) {
        // The number goes into the names, and the table spells those names out: sale 1, purchase
        // 2, receipt 3, payment 4, quote 5, tax bill 6, statement 7. Moving a row that calls
        // masters, or putting a new one between them, shifts the numbers expected after it.
        ++made;
        employeeId = newEmployee(QStringLiteral("떠난 사원 %1").arg(made));
        partnerId = partner(QStringLiteral("없어진 거래처 %1").arg(made), QString::fromUtf8(role));
    };
    const auto deleteBoth = [&] {
        deletePartner(partnerId);
        deleteEmployee(employeeId);
    };
    // The query reads the ids beside the names, so a save that kept the name but cleared the id of
    // a deleted master would be caught.
    const QString voucherHead = QStringLiteral(
        "select busipartid, busipartname, inchargeid, inchargename from transactlog where pkid=:k:");
    const auto voucher = [&](int kind, const char* role, const char* lineType) {
        // This returns a function, so the masters are created when the row runs and not while the
        // table is being built; otherwise partnerId and employeeId would hold the last row's
        // values throughout. The captured references are locals of the test that outlive the
        // table.
        return [this, &masters, &partnerId, &employeeId, kind, role, lineType]() -> QVariant {
            masters(role);
            TVoucherDocument doc(kind, day(4));
            doc.SetPartner(partnerId);
            doc.SetEmployee(employeeId);
            // The receipt and payment rows pass no line type and so store a voucher without item
            // lines, only with a settlement.
            if (lineType) {
                TVoucherLine l = line(itemA, 2, 1000);
                l.LineType = QString::fromUtf8(lineType);
                if (kind == 20)
                    l.PriceType = kPurchasePriceType;
                doc.AddLine(l);
            }
            // Purchases (20) and payments (40) settle with cash going out, the other kinds with
            // cash coming in. For a sale of 2 at 1000 the 500 is only part of the total.
            addSettlements(doc, {pay(kind == 20 || kind == 40 ? kCashOut : kCashIn, 500)});
            return QVariant::fromValue(save(doc).TransactId);
        };
    };
    const auto voucherWindow = [this](void (*open)(int64_t), const char* partnerBox) {
        return [this, open, partnerBox](const QVariant& key) {
            return openVoucherAndSave(open, key.toLongLong(),
                                      {QString::fromLatin1(partnerBox), QStringLiteral("eInCharge")});
        };
    };

    // These are filled in by Make and read afterwards by the deleting or opening functions, which
    // capture them by reference.
    int64_t account = 0;
    QString quoteNo;
    const QDate adjusted = day(6);
    int64_t adjustedItem = 0;

    const Kind kinds[] = {
        {"매출", voucher(10, "매출처", "매출"), voucherHead, deleteBoth, voucherWindow(&TdmBLL::OpenSale, "eCustomer"),
         {QStringLiteral("없어진 거래처 1"), QStringLiteral("떠난 사원 1")}},
        {"매입", voucher(20, "매입처", "매입"), voucherHead, deleteBoth,
         voucherWindow(&TdmBLL::OpenPurchase, "eSupplier"),
         {QStringLiteral("없어진 거래처 2"), QStringLiteral("떠난 사원 2")}},
        {"수금", voucher(30, "매출처", nullptr), voucherHead, deleteBoth,
         voucherWindow(&TdmBLL::OpenReceive, "eCustomer"),
         {QStringLiteral("없어진 거래처 3"), QStringLiteral("떠난 사원 3")}},
        {"지급", voucher(40, "매입처", nullptr), voucherHead, deleteBoth, voucherWindow(&TdmBLL::OpenPay, "eSupplier"),
         {QStringLiteral("없어진 거래처 4"), QStringLiteral("떠난 사원 4")}},
        {"입출금",
         [&]() -> QVariant {
             account = ExecInsert(TSQLStatement("insert into inoutaccount (alias, groupname, name, inouttype, acct, "
                                                "reftype) values ('IO9', '잡이익', :n:, 0, 5, 0)")
                                      .SetString("n", QStringLiteral("없어진 계정")));
             TVoucherDocument doc(50, day(4));
             doc.InOut.AccountId = account;
             addSettlements(doc, {pay(kCashIn, 700)});
             // The amount equals the one cash settlement of 700 added above.
             doc.InOut.Amount = won(700);
             return QVariant::fromValue(save(doc).TransactId);
         },
         QStringLiteral("select i.inoutaccountid, r.accname, r.description, r.dr, r.cr from inout i left join "
                        "receivepay2 r on r.transactid=i.transactid and r.reftype not in (3,4) where i.transactid=:k:"),
         [&] { deleteInOutAccount(account); },
         [&](const QVariant& key) {
             return openVoucherAndSave(&TdmBLL::OpenInOut, key.toLongLong(), {QStringLiteral("eInOutAccount")});
         },
         {QStringLiteral("없어진 계정")}},
        {"견적",
         [&]() -> QVariant {
             masters("매출처");
             TQuote q;
             q.Entered = day(4);
             q.CustomerId = partnerId;
             q.CustomerName = QStringLiteral("없어진 거래처 %1").arg(made);
             TQuoteLine l;
             l.ItemNo = 1;
             l.ItemId = itemA;
             l.ItemName = QStringLiteral("볼트");
             l.Quantity = won(2);
             l.UnitPrice = won(1500);
             // The line is priced before it is copied into the quote, and the totals are summed
             // only after that; in another order they would miss the line's amounts.
             PriceQuoteLine(l, q.TaxType);
             q.Lines = {l};
             SumQuoteTotals(q);
             StoreQuote(q);
             // The test sets no number itself, so it is read only after StoreQuote and then serves
             // as the row's key.
             quoteNo = q.QuoteNo;
             return quoteNo;
         },
         QStringLiteral("select customerid, customername from quote where quoteno=:k:"),
         [&] { deletePartner(partnerId); },
         [](const QVariant& key) {
             TfrmQuoteEditor e(LoadQuote(key.toString()));
             e.show();
             // The name is taken before the save button is pressed, so it is what the window
             // showed on loading the stored quote.
             const QStringList shown{e.eCustomer->text()};
             e.btnSave->click();
             // The dialog is shown without exec(), so there is no return value to look at;
             // result() tells that the save accepted it.
             EXPECT_EQ(e.result(), QDialog::Accepted);
             return shown;
         },
         {QStringLiteral("없어진 거래처 5")}},
        {"세금계산서",
         [&]() -> QVariant {
             masters("매출처");
             TTaxBill b;
             b.Published = QStringLiteral("2025-03-04");
             b.CustomerId = partnerId;
             b.RName = QStringLiteral("없어진 거래처 %1").arg(made);
             b.ROrn = QStringLiteral("111-22-33333");
             b.SupplyPrice = won(3000);
             b.Tax = won(300);
             SaveTaxBill(b, {.AllocateNumber = true});
             // The key is read from the bill after SaveTaxBill has stored it.
             return QVariant::fromValue(b.PKId);
         },
         QStringLiteral("select customerid, rorn, rname from taxbill where pkid=:k:"),
         [&] { deletePartner(partnerId); },
         [](const QVariant& key) {
             TfrmTaxBillEditor e;
             e.LoadTaxBill(key.toLongLong());
             e.show();
             const QStringList shown{e.eCustomer->text(), e.eRName->text()};
             e.btnSave->click();
             return shown;
         },
         {QStringLiteral("없어진 거래처 6"), QStringLiteral("없어진 거래처 6")}},
        {"거래명세서", voucher(10, "매출처", "매출"), voucherHead, deleteBoth,
         [](const QVariant& key) {
             // A statement is only loaded, not edited or saved. The loop's second reading of the
             // stored columns then shows that loading it left the voucher as it was.
             return QStringList{LoadStatement(DBConnection(), key.toLongLong()).Buyer.LegalName};
         },
         {QStringLiteral("없어진 거래처 7")}},
        {"재고조정",
         [&]() -> QVariant {
             // The item is created before the day's rows are loaded, so that it is among them.
             adjustedItem = item(QStringLiteral("없어진 품목"), 300);
             std::vector<TAdjustmentRow> rowsOfDay = StockAdjustmentRules::Load(adjusted);
             for (TAdjustmentRow& r : rowsOfDay)
                 r.Quantity = r.ItemId == adjustedItem ? won(4) : Money();
             // The revision is read just before the save that takes it, with no other change to
             // that day in between.
             int64_t revision = StockAdjustmentRules::Revision(adjusted);
             StockAdjustmentRules::Save({}, StockAdjustmentRules::kNoAdjustment, adjusted, revision,
                                        QStringLiteral("조정"), rowsOfDay);
             return QVariant::fromValue(adjustedItem);
         },
         QStringLiteral("select itemid, quantityin, quantityout from inventorytrack where itemid=:k:"),
         [&] { deleteItem(adjustedItem); },
         [&](const QVariant& key) {
             TfrmInvAdjustEditor e{adjusted};
             e.LoadItems();
             e.show();
             QStringList shown;
             // The whole grid is searched and every match collected, so the expected list of one
             // entry also proves that the placeholder name stands in exactly one cell.
             for (int r = 0; r < e.ItemView->rowCount(); ++r)
                 for (int c = 0; c < e.ItemView->columnCount(); ++c)
                     if (e.ItemView->item(r, c) && e.ItemView->item(r, c)->text() == kDeletedItemName)
                         shown << kDeletedItemName;
             e.btnOK->click();
             EXPECT_FALSE(e.isVisible()) << "not saved";
             // The adjustment window is opened by its day and not by the key, which is the item's
             // id and serves only the query.
             Q_UNUSED(key);
             return shown;
         },
         {kDeletedItemName},
         QStringLiteral("1개 상품 재고조정되었습니다.")},
    };

    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.Name);
        // Notices from the row before must not be judged against this row's SavedNotice.
        notifier.notices.clear();
        const QVariant key = k.Make();
        const QString stored = rows(k.Stored, key);
        // Without this check, a query that finds nothing would give two empty texts, and the
        // comparison at the end would pass without testing anything.
        ASSERT_FALSE(stored.isEmpty());
        k.DeleteMasters();
        EXPECT_EQ(k.OpenAndSave(key), k.Shown);
        // The notice is matched by its beginning only. A row without a SavedNotice must stay
        // silent, so any message there is a failure and is printed.
        for (const auto& n : notifier.notices)
            if (k.SavedNotice.isEmpty() || !n.text.startsWith(k.SavedNotice))
                ADD_FAILURE() << n.text.toStdString();
        // Read again after the save: equal text means that neither the deletion of the masters nor
        // the unchanged save touched the stored ids and names.
        EXPECT_EQ(rows(k.Stored, key), stored);
    }
}
