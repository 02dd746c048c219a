#include "ModalDriver.h"
#include "data/PostingFixture.h"
#include "ListDeletes.h"

#include "trade/PurchaseEditor.h"
#include "trade/SaleEditor.h"
#include "trade/SaleLineEditor.h"

#include "masters/PickerWindows.h"

#include "data/DeletedRows.h"
#include "data/Settings.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

// A stored sale or purchase whose line names an item deleted through the item list since: the
// line stores no item text, so its window reads "(삭제된 상품)" there, and the voucher saved
// unchanged keeps its stored rows. The text is only shown: it is never searched as an item name.

namespace {

class GoneItemLinesTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        ResetSettingsToDefaults();
        ConfirmPaymentCashOnSaving = 0;
        AlarmCreditLimit = 0;
        AlarmOptimalStock = 0;
        notifier.choice = Notifier::Answer::No;
    }
    void TearDown() override
    {
        ResetSettingsToDefaults();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TVoucherEditor*>(w))
                delete w;
        PostingFixture::TearDown();
    }

    // The voucher's stored lines, the columns (all by default) of each as text.
    static QString storedLines(int64_t transactId, const char* columns = "*")
    {
        QStringList out;
        for (DataSet ds = OpenDataSet(TSQLStatement(QStringLiteral("select %1 from inventorytrack where transactid=:t: "
                                                                   "order by itemno")
                                                        .arg(QString::fromLatin1(columns)))
                                          .SetInt64("t", transactId));
             !ds.Eof(); ds.Next()) {
            QStringList fields;
            for (int i = 0; i < ds.FieldCount(); ++i)
                fields << ds.AsString(i);
            out << fields.join(u'|');
        }
        return out.join(u'\n');
    }

    // The grid's item name and specification of each row.
    static QStringList shownNames(QTableView* grid)
    {
        QStringList out;
        const QAbstractItemModel* m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 2).data().toString() + u'/' + m->index(r, 3).data().toString();
        return out;
    }

    RecordingNotifier notifier;
};

struct Case
{
    const char* Name;
    bool Purchase;
    const char* Grid;
    // A quantity typed for the line of the deleted item in the line editor; empty: left as it was.
    const char* Quantity;
};

} // namespace

TEST_F(GoneItemLinesTest, AStoredLineWhoseItemWasDeletedReadsAsDeletedAndSavesUnchanged)
{
    const Case cases[] = {{"매출", false, "SaleItemView", ""},
                          {"매입", true, "PurchaseItemView", ""},
                          {"매출, 지운 상품의 수량 변경", false, "SaleItemView", "4"},
                          {"매입, 지운 상품의 수량 변경", true, "PurchaseItemView", "4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        notifier.notices.clear();
        const int64_t kept = item(QStringLiteral("남는 %1").arg(QString::fromUtf8(c.Name)), 400);
        const int64_t gone = item(QStringLiteral("지운 %1").arg(QString::fromUtf8(c.Name)), 700);
        ExecSQL(TSQLStatement("update item set subitemname=:s: where pkid in (:a:, :b:)")
                    .SetString("s", QStringLiteral("10mm"))
                    .SetInt64("a", kept)
                    .SetInt64("b", gone));
        const std::vector<TVoucherLine> lines{line(kept, 2, 1000), line(gone, 3, 500)};
        const int64_t t = c.Purchase ? postPurchase(day(5), supplier, lines).TransactId
                                     : postSale(day(5), customer, lines).TransactId;
        const QString stored = storedLines(t);
        DeleteItemAsListDoes(gone);

        QPointer<TVoucherEditor> w = c.Purchase ? static_cast<TVoucherEditor*>(ShowPurchaseEditor(t))
                                                : static_cast<TVoucherEditor*>(ShowSaleEditor(t));
        ASSERT_FALSE(w.isNull());
        auto* grid = w->findChild<QTableView*>(QString::fromLatin1(c.Grid));
        ASSERT_NE(grid, nullptr);
        const QString keptName = QStringLiteral("남는 %1").arg(QString::fromUtf8(c.Name));
        EXPECT_EQ(shownNames(grid), (QStringList{keptName + QStringLiteral("/10mm"), kDeletedItemName + u'/'}));

        // The line editor shows it too, and its item search starts empty, never from that text. A
        // line it writes keeps its item and still stores no text for it.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        QString searched = QStringLiteral("(not searched)");
        const QString quantity = QString::fromUtf8(c.Quantity);
        onModal<TfrmSaleItemEditor>([&searched, &quantity](TfrmSaleItemEditor* d) {
            EXPECT_EQ(d->eItem->text(), kDeletedItemName);
            EXPECT_EQ(d->eSubItem->text(), QString());
            EXPECT_EQ(d->lblHeader->text().left(kDeletedItemName.size()), kDeletedItemName);
            onModal<TfrmSelectItem>([&searched](TfrmSelectItem* p) {
                searched = p->eFind->text();
                p->reject();
            });
            QTest::keyClick(d->eItem, Qt::Key_F12);
            EXPECT_EQ(d->eItem->text(), kDeletedItemName);
            if (!quantity.isEmpty()) {
                d->eQuantity->selectAll();
                d->eQuantity->insert(quantity);
            }
            d->btnSaveAndClose->click();
        });
        w->findChild<QAction*>(QString::fromLatin1(c.Purchase ? "actEditPurchaseItem" : "actEditSaleItem"))->trigger();
        EXPECT_EQ(searched, QString());
        EXPECT_EQ(w->Document().Lines()[1].ItemId, gone);
        EXPECT_EQ(w->Document().Lines()[1].ItemName, QString()) << "the shown text is not the line's name";
        EXPECT_EQ(shownNames(grid)[1], kDeletedItemName + u'/');

        w->btnSave->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull() || !w->isVisible()) << "not saved";
        for (const auto& n : notifier.notices)
            ADD_FAILURE() << n.text.toStdString();
        if (quantity.isEmpty())
            EXPECT_EQ(storedLines(t), stored);
        else
            EXPECT_EQ(storedLines(t, "itemno, itemid, abs(quantityin + quantityout)"),
                      QStringLiteral("1|%1|2\n2|%2|4").arg(kept).arg(gone));
        EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from item where itemname=:n:")
                                   .SetString("n", kDeletedItemName)),
                  0);
        delete w.data();
    }
}
