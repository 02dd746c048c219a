#include "ModalDriver.h"
#include "TabStops.h"
#include "TestSupport.h"
#include "data/StockFixture.h"

#include "data/Common.h"
#include "data/DeletedRows.h"
#include "data/Errors.h"
#include "data/IniFile.h"
#include "data/StockRecalc.h"
#include "masters/ItemAssemblyRules.h"
#include "masters/ItemEditor.h"
#include "masters/ItemMain.h"
#include "masters/ItemRules.h"
#include "masters/MasterTable.h"
#include "masters/Pickers.h"
#include "money/NoteEditors.h"
#include "money/RowPicker.h"
#include "shell/common/Widgets.h"
#include "stock/AssemblyEditor.h"
#include "stock/CarryOverWindows.h"
#include "stock/StockValueCalcWizard.h"
#include "stock/InvAdjust.h"
#include "trade/rules/VoucherDocument.h"
#include "shell/print/PreviewWindow.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace stockfixture;

namespace {

struct StockScreens : ::testing::Test
{
    StockScreens()
    {
        a = AddItem(QStringLiteral("A"), M(50), QStringLiteral("볼트"));
        b = AddItem(QStringLiteral("B"), M(70), QStringLiteral("너트"));
        Receipt(a, "2024-03-01", 1, 1, 10, 100);
    }

    // B in stock, a washer in stock, and two products of B: a frame of two B and a washer, a
    // stand of one B.
    struct FrameAndStand
    {
        int64_t washer = 0, frame = 0, stand = 0;
    };
    FrameAndStand StockFrameAndStand()
    {
        FrameAndStand f;
        Receipt(b, "2024-03-01", 901, 1, 100, 100);
        f.washer = AddItem(QStringLiteral("W"), M(50), QStringLiteral("와셔"));
        Receipt(f.washer, "2024-03-01", 902, 1, 10, 50);
        f.frame = AddItem(QStringLiteral("F"), M(0), QStringLiteral("프레임"));
        f.stand = AddItem(QStringLiteral("S"), M(0), QStringLiteral("받침"));
        ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:f:, 1, :b:, 2), "
                              "(:f:, 2, :w:, 1), (:s:, 1, :b:, 1)")
                    .SetInt64("f", f.frame)
                    .SetInt64("s", f.stand)
                    .SetInt64("b", b)
                    .SetInt64("w", f.washer));
        return f;
    }

    TestDatabase place;
    RecordingNotifier notifier;
    Options options{1, 0, 0, 0};
    int64_t a = 0, b = 0;
};

// A line of an assembly: the product made, how many and the name the window shows.
TVoucherLine assemblyLine(int64_t product, double quantity = 1, const QString& name = {})
{
    TVoucherLine l;
    l.ItemId = product;
    l.ItemName = name;
    l.Quantity = M(quantity);
    return l;
}

// A frame whose bill holds one each of two parts, and a stored assembly of one frame read back:
// the window as it stood before a part was deleted through the item list.
TVoucherDocument storedFrameAssembly(int64_t frame, int64_t first, int64_t second)
{
    ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:p:, 1, :a:, 1), (:p:, 2, "
                          ":b:, 1)")
                .SetInt64("p", frame)
                .SetInt64("a", first)
                .SetInt64("b", second));
    TVoucherDocument stored(kAssemblyVoucher, D("2024-03-10"));
    stored.AddLine(assemblyLine(frame, 1, QStringLiteral("프레임")));
    stored.Save();
    return TVoucherDocument::Load(stored.TransactId());
}

void type(QTableWidget* grid, int row, int column, const QString& text)
{
    grid->item(row, column)->setText(text);
}

} // namespace

TEST_F(StockScreens, AdjustmentEditorTypesAndSaves)
{
    TfrmInvAdjustEditor editor{QDate()};
    editor.Entered->setDate(D("2024-03-05")); // loads the items
    QTableWidget* grid = editor.findChild<QTableWidget*>(QStringLiteral("ItemView"));
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 5)->text(), QStringLiteral("10"));

    type(grid, 0, 6, QStringLiteral("abc")); // no number: 0
    EXPECT_EQ(grid->item(0, 6)->text(), QStringLiteral("0"));
    EXPECT_EQ(grid->item(0, 8)->text(), QStringLiteral("10"));
    type(grid, 0, 6, QStringLiteral("-2"));
    type(grid, 0, 7, QStringLiteral("1,500"));
    EXPECT_EQ(grid->item(0, 8)->text(), QStringLiteral("8"));
    editor.findChild<QLineEdit*>(QStringLiteral("Remark"))->setText(QStringLiteral("실사"));
    QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);

    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(QueryCurrency("select stockvalue from inventorytrack where transactid=2147483647"), M(-3000));
    EXPECT_EQ(QueryString("select remark from invadjust"), QStringLiteral("실사"));
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_TRUE(notifier.notices[0].text.startsWith(QStringLiteral("1개 상품 재고조정되었습니다.")));

    // Another new adjustment on that date: "No" to the overwrite question leaves it alone.
    TfrmInvAdjustEditor second{QDate()};
    second.Entered->setDate(D("2024-03-05"));
    QTableWidget* grid2 = second.findChild<QTableWidget*>(QStringLiteral("ItemView"));
    type(grid2, 1, 6, QStringLiteral("5"));
    notifier.answers = {false};
    QTest::mouseClick(second.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    EXPECT_EQ(notifier.questions.size(), 1u);
    EXPECT_EQ(second.result(), QDialog::Rejected);
    EXPECT_EQ(QueryInteger("select count(*) from inventorytrack where transactid=2147483647"), 1);
    EXPECT_EQ(QueryInteger("select itemid from inventorytrack where transactid=2147483647"), a);
}

// A new adjustment without a quantity is told and stores nothing, not even its log row.
TEST_F(StockScreens, AdjustmentEditorStoresNoEmptyAdjustment)
{
    TfrmInvAdjustEditor editor{QDate()};
    editor.Entered->setDate(D("2024-03-05"));
    editor.show();
    editor.findChild<QLineEdit*>(QStringLiteral("Remark"))->setText(QStringLiteral("실사"));
    QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    EXPECT_TRUE(editor.isVisible());
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].text, kNothingToSaveMessage);
    EXPECT_EQ(QueryInteger("select count(*) from invadjust"), 0);
}

// The editor saves only over the adjustment it loaded: one saved on another workstation since is
// told with the voucher's message, the window stays open and the other's adjustment stands.
TEST_F(StockScreens, AdjustmentEditorRefusesACopyOlderThanAnotherWorkstationsSave)
{
    const QDate day = D("2024-03-05");
    const auto saveElsewhere = [&](int64_t item, double quantity) {
        OnAnotherWorkstation(place.file(), [&] {
            std::vector<TAdjustmentRow> rows = StockAdjustmentRules::Load(day);
            for (TAdjustmentRow& r : rows)
                r.Quantity = r.ItemId == item ? M(quantity) : Money();
            int64_t revision = StockAdjustmentRules::Revision(day);
            StockAdjustmentRules::Save({}, StockAdjustmentRules::kNoAdjustment, day, revision, QStringLiteral("다른 컴퓨터"),
                                       rows);
        });
    };
    saveElsewhere(a, 1);
    TfrmInvAdjustEditor editor{day};
    editor.LoadItems();
    editor.show();
    QTableWidget* grid = editor.findChild<QTableWidget*>(QStringLiteral("ItemView"));
    type(grid, 1, 6, QStringLiteral("5"));
    saveElsewhere(a, 3);
    QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    EXPECT_TRUE(editor.isVisible());
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].text, kVoucherChangedMessage);
    EXPECT_EQ(QueryInteger("select count(*) from inventorytrack where transactid=2147483647"), 1);
    EXPECT_EQ(QueryCurrency("select quantityin from inventorytrack where transactid=2147483647"), M(3));
    EXPECT_EQ(QueryString("select remark from invadjust"), QStringLiteral("다른 컴퓨터"));
}

// A quantity too large for the money type is told where it is typed, stays as typed, and the
// save refuses it with the window open and nothing stored.
TEST_F(StockScreens, AdjustmentQuantityOutOfRangeIsToldAndNotSaved)
{
    TfrmInvAdjustEditor editor{QDate()};
    editor.Entered->setDate(D("2024-03-05"));
    editor.show();
    QTableWidget* grid = editor.findChild<QTableWidget*>(QStringLiteral("ItemView"));
    type(grid, 0, 6, QStringLiteral("99999999999999999"));
    EXPECT_EQ(grid->item(0, 6)->text(), QStringLiteral("99999999999999999"));
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].text, QStringLiteral("금액이 허용 범위를 벗어났습니다."));

    QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    EXPECT_TRUE(editor.isVisible());
    ASSERT_EQ(notifier.notices.size(), 2u);
    EXPECT_EQ(notifier.notices[1].text, QStringLiteral("금액이 허용 범위를 벗어났습니다."));
    EXPECT_EQ(QueryInteger("select count(*) from inventorytrack where transactid=2147483647"), 0);
    EXPECT_EQ(QueryInteger("select count(*) from invadjust"), 0);
}

TEST_F(StockScreens, OpeningStockGridStoresEditsAndRefusesBadText)
{
    TfrmCarryOverGrid screen(StockCarryOverConfig());
    screen.Open();
    screen.Open(); // a second opening adds nothing
    ASSERT_EQ(screen.RowCount(), 2);
    EXPECT_TRUE(screen.Edit(0, 5, QStringLiteral("10")));
    EXPECT_TRUE(screen.Edit(0, 6, QStringLiteral("1,234.5")));
    EXPECT_EQ(screen.Text(0, 6), QStringLiteral("1234.5"));
    EXPECT_EQ(QueryCurrency(TSQLStatement("select stockvalue from inventorytrack where transactid=-1 and itemid=:i:")
                                .SetInt64("i", a)),
              M(12345));

    EXPECT_FALSE(screen.Edit(0, 5, QStringLiteral("열개")));
    EXPECT_EQ(screen.Text(0, 5), QStringLiteral("10"));
    EXPECT_FALSE(screen.Edit(0, 4, QStringLiteral("2024-02-30")));
    EXPECT_FALSE(screen.Edit(0, 0, QStringLiteral("X"))); // the item's code is not edited here
    EXPECT_EQ(notifier.notices.size(), 2u);
    EXPECT_EQ(QueryCurrency(TSQLStatement("select quantityin from inventorytrack where transactid=-1 and itemid=:i:")
                                .SetInt64("i", a)),
              M(10));

    screen.eFind->setText(QStringLiteral("B 너트"));
    screen.DataView->setCurrentIndex(screen.DataView->model()->index(0, 0));
    EXPECT_TRUE(screen.FindNext());
    EXPECT_EQ(screen.DataView->currentIndex().row(), 1);
    screen.eFind->setText(QStringLiteral("A 너트"));
    notifier.answers = {false};
    EXPECT_FALSE(screen.FindNext());

    // A date edit keeps the row's amounts; the layout is kept when the screen closes.
    EXPECT_TRUE(screen.Edit(0, 4, QStringLiteral("2024-01-31")));
    EXPECT_EQ(screen.Text(0, 4), QStringLiteral("2024-01-31"));
    EXPECT_EQ(screen.Text(0, 6), QStringLiteral("1234.5"));
    EXPECT_EQ(QueryCurrency(TSQLStatement("select stockvalue from inventorytrack where transactid=-1 and itemid=:i:")
                                .SetInt64("i", a)),
              M(12345));
    screen.DataView->setColumnWidth(1, 150);
    screen.done(QDialog::Accepted);
    EXPECT_EQ(IniFile(LayoutFileName()).ReadInteger(QStringLiteral("상품재고이월처리"), QStringLiteral("Item1Width"), 0), 150);
}

TEST_F(StockScreens, OpeningNoteKeepsItsExtraInformation)
{
    TNoteCarryOver note;
    note.Date = D("2024-01-31");
    TfrmNoteTransferEditor dialog(note);
    dialog.eNote->setText(QStringLiteral("가12345"));
    dialog.eAmount->setText(QStringLiteral("1,000,000"));
    onModal<TfrmNoteInfoEditor>([](TfrmNoteInfoEditor* info) {
        EXPECT_EQ(info->eNoteNumber->text(), QStringLiteral("가12345"));
        info->ePublisher->setText(QStringLiteral("발행's 상사"));
        info->btnOK->click();
    });
    dialog.mnuRelated->actions().at(0)->trigger();
    dialog.btnOK->click();
    EXPECT_EQ(QueryString("select publisher from [note] where notenumber='가12345'"), QStringLiteral("발행's 상사"));
    EXPECT_EQ(QueryCurrency("select amount from payment where transactid=-1 and transacttype=221"), M(1000000));
}

TEST_F(StockScreens, OtherReceivablesRefuseADuplicateOnTheSameTab)
{
    TfrmReceivePayEtcTransfer screen;
    screen.Reload();
    TEtcCarryOver typed;
    typed.AccName = QStringLiteral("가지급금");
    typed.Date = QStringLiteral("2024-01-31");
    typed.Amount = M(100);
    screen.RunDialog = [&](TEtcCarryOver& row) {
        row = typed;
        return true;
    };
    screen.New();
    screen.New();
    EXPECT_EQ(notifier.notices.back().text, QStringLiteral("중복"));
    EXPECT_EQ(screen.grid1->rowCount(), 1);
    screen.Tabs->setCurrentIndex(1);
    screen.New();
    EXPECT_EQ(screen.grid2->rowCount(), 1);
    EXPECT_EQ(QueryInteger("select count(*) from receivepay2"), 2);

    screen.grid2->setCurrentCell(0, 0);
    screen.Delete();
    EXPECT_EQ(QueryInteger("select acctype from receivepay2"), 1);
}

TEST_F(StockScreens, AssemblyLineDialogRefusesBadInputAndTheEditorSaves)
{
    ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:a:, 1, :b:, 2)")
                .SetInt64("a", a)
                .SetInt64("b", b));
    Receipt(b, "2024-03-01", 901, 1, 10, 30);
    SetPickerStandIn([this](PickerKind, const QString&, const PickerQuery& rows) {
        EXPECT_EQ(rows.Filter().Text(), QStringLiteral("pkid in (select distinct itemid from itemasm)"));
        return a;
    });
    QPointer<TfrmAssemblyEditor> editor = NewAssembly(D("2024-03-10"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->lblAsmNo->text(), QStringLiteral("(새로등록)"));
    EXPECT_EQ(editor->eTransactDate->objectName(), QStringLiteral("eAsmDate"));

    TfrmAssemblyItemEditor dialog(editor->Document(), -1);
    dialog.eQty->setText(QStringLiteral("2"));
    QTest::mouseClick(dialog.btnSaveClose, Qt::LeftButton); // no item chosen yet
    dialog.eQty->setText(QStringLiteral("둘"));
    QTest::mouseClick(dialog.btnItem, Qt::LeftButton);
    QTest::mouseClick(dialog.btnSaveClose, Qt::LeftButton); // no number
    EXPECT_EQ(notifier.notices.size(), 2u);
    EXPECT_EQ(editor->Document().LiveLineCount(), 0);
    dialog.eQty->setText(QStringLiteral("2"));
    QTest::mouseClick(dialog.btnSaveClose, Qt::LeftButton);
    ASSERT_EQ(editor->Document().LiveLineCount(), 1);
    EXPECT_EQ(editor->Document().Lines()[0].ItemNo, 1);
    SetPickerStandIn(nullptr);

    editor->ShowLines(0);
    EXPECT_EQ(editor->ItemView->topLevelItemCount(), 1);
    QTest::mouseClick(editor->btnSave, Qt::LeftButton);
    EXPECT_TRUE(editor.isNull() || !editor->isVisible()); // saved and closed
    DataSet head = OpenDataSet("select transacttype, amount, entered from transactlog");
    EXPECT_EQ(head.AsInt64(0), 70);
    EXPECT_EQ(head.AsMoney(1), M(120));
    EXPECT_EQ(head.AsString(2), QStringLiteral("2024-03-10"));
    EXPECT_EQ(QueryCurrency("select qty from assemblyitem"), M(2));
}

// The specifications beside the chosen product only show it: Tab (or Enter) from the product goes
// on to the quantity, so a quantity typed after one Tab is the line's and is stored. No read-only box
// of the opening note's dialog, or of the note's extra information it opens, is a Tab stop either.
TEST_F(StockScreens, ReadOnlyBoxesOfTheLineDialogsAreNoTabStops)
{
    ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:a:, 1, :b:, 2)")
                .SetInt64("a", a)
                .SetInt64("b", b));
    Receipt(b, "2024-03-01", 901, 1, 10, 30);
    SetPickerStandIn([this](PickerKind, const QString&, const PickerQuery&) { return a; });
    TVoucherDocument doc(kAssemblyVoucher, D("2024-03-10"));
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Enter");
        TfrmAssemblyItemEditor dialog(doc, -1);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(dialog.eItem, Qt::Key_F12);
        ASSERT_EQ(dialog.eItem->text(), QStringLiteral("볼트"));
        QTest::keyClick(dialog.eItem, key);
        QTest::keyClicks(dialog.focusWidget(), QStringLiteral("2"));
        EXPECT_EQ(dialog.eQty->text(), QStringLiteral("2"));
        dialog.eItem->setFocus();
        EXPECT_EQ(ReadOnlyBoxesTabStopsOn(&dialog), QStringList());
        QTest::mouseClick(dialog.btnSaveClose, Qt::LeftButton);
    }
    SetPickerStandIn(nullptr);
    doc.Save();
    EXPECT_EQ(QueryString(TSQLStatement("select group_concat(qty, ' ') from assemblyitem where asmno=:t:")
                              .SetInt64("t", doc.TransactId())),
              QStringLiteral("2.0 2.0"));

    TNoteCarryOver note;
    note.Date = D("2024-01-31");
    TfrmNoteTransferEditor transfer(note);
    transfer.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&transfer));
    transfer.eNote->setFocus();
    EXPECT_EQ(ReadOnlyBoxesTabStopsOn(&transfer), QStringList());
    transfer.eNote->setText(QStringLiteral("가12345"));
    QStringList infoStops;
    onModal<TfrmNoteInfoEditor>([&infoStops](TfrmNoteInfoEditor* info) {
        if (info->focusWidget() == nullptr)
            info->ePublisher->setFocus();
        infoStops = ReadOnlyBoxesTabStopsOn(info);
        infoStops.prepend(info->eNoteNumber->text());
        info->btnCancel->click();
    });
    transfer.mnuRelated->actions().at(0)->trigger();
    EXPECT_EQ(infoStops, QStringList{QStringLiteral("가12345")});
}

// A product typed into the assembly's line dialog and never chosen is not taken: neither 저장후추가
// nor 저장후닫기 puts a line into the voucher; the box is named and takes the focus. Typing over the
// product of a new line or of a line already in the voucher drops it, so the line never keeps a
// product beside a name it does not have. Chosen again, the line is taken.
TEST_F(StockScreens, AnAssemblyProductTypedAndNeverChosenIsNotTakenIntoTheVoucher)
{
    ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:a:, 1, :b:, 2)")
                .SetInt64("a", a)
                .SetInt64("b", b));
    SetPickerStandIn([this](PickerKind, const QString&, const PickerQuery&) { return a; });
    TVoucherDocument doc(kAssemblyVoucher, D("2024-03-10"));
    doc.AddLine(assemblyLine(a, 1, QStringLiteral("볼트")));
    const auto quantities = [&doc] {
        QStringList out;
        for (const TVoucherLine& l : doc.Lines())
            if (l.State != TVoucherLine::Deleted)
                out << QString::number(l.ItemId) + u':' + l.Quantity.toSqlText();
        return out;
    };
    const QString product = QString::number(a);
    const struct
    {
        const char* name;
        int editing;
        bool close; // 저장후닫기, else 저장후추가
        const char* keys;
        const char* typed;
        QStringList after;
    } cases[] = {
        {"new line, 저장후추가", -1, false, "B", "B", {product + ":1", product + ":3"}},
        {"new line, 저장후닫기", -1, true, "B", "B", {product + ":1", product + ":3", product + ":3"}},
        {"line in the voucher typed over, 저장후닫기", 0, true, "x", "볼트x",
         {product + ":3", product + ":3", product + ":3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = quantities();
        TfrmAssemblyItemEditor dialog(doc, c.editing);
        dialog.show();
        dialog.eItem->end(false);
        QTest::keyClicks(dialog.eItem, QString::fromLatin1(c.keys));
        dialog.eQty->setText(QStringLiteral("3"));
        QPushButton* save = c.close ? dialog.btnSaveClose : dialog.btnSaveAdd;
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(quantities(), before);
        ASSERT_FALSE(notifier.notices.empty());
        EXPECT_EQ(notifier.notices.back().text,
                  kUnchosenTextMessage.arg(QStringLiteral("조립 상품"), QString::fromUtf8(c.typed),
                                           QStringLiteral("F12나 찾기 단추로 조립 상품을(를)")));
        EXPECT_EQ(dialog.focusWidget(), dialog.eItem);
        EXPECT_TRUE(dialog.eSubItem->text().isEmpty() && dialog.lblStockUnit->text().isEmpty());

        QTest::keyClick(dialog.eItem, Qt::Key_Return); // picks, the typed text being no choice
        EXPECT_EQ(dialog.eItem->text(), QStringLiteral("볼트"));
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_EQ(quantities(), c.after);
    }
    SetPickerStandIn(nullptr);
}

// The other receivables' opening row stores its group and related item only as chosen: a group
// typed and never chosen (stored, it would have no related kind) and a related name typed and
// never chosen (stored, it would name no partner) keep 확인 from storing anything, each named,
// with the focus on it. Typing over a chosen related item drops it; an emptied group leaves
// nothing related.
TEST_F(StockScreens, AnOpeningReceivableStoresItsGroupAndRelatedItemOnlyAsChosen)
{
    ExecSQL("insert into inoutaccount (alias, groupname, name, inouttype, acct, reftype) "
            "values ('X', '가지급금', 'n', 0, 1, 1)");
    const int64_t partner =
        ExecInsert(TSQLStatement("insert into busipart (alias, shortname, partnerroll) values ('P1', '가나상사', '매출처')"));
    SetRowPickerStandIn([](const TRowPickerSpec&, const QString&, const QString&, const std::vector<QStringList>&) {
        return 0;
    });
    SetPickerStandIn([partner](PickerKind kind, const QString&, const PickerQuery&) {
        EXPECT_EQ(kind, PickerKind::BusiPart);
        return partner;
    });
    const auto stored = [] {
        QStringList out;
        for (DataSet ds = OpenDataSet("select accname, reftype, refid, refname, dr from receivepay2"); !ds.Eof();
             ds.Next())
            out << QStringList{ds.AsString(0), ds.AsString(1), ds.AsString(2), ds.AsString(3),
                               ds.AsMoney(4).toSqlText()}
                       .join(u'|');
        return out;
    };
    const auto refused = [this](TfrmReceivePayEtcTransferEditor* d, QLineEdit* box, const QString& caption,
                                const QString& typed) {
        d->btnOK->click();
        EXPECT_TRUE(d->isVisible());
        ASSERT_FALSE(notifier.notices.empty());
        EXPECT_EQ(notifier.notices.back().text,
                  kUnchosenTextMessage.arg(caption, typed, QStringLiteral("F12나 찾기 단추로 %1을(를)").arg(caption)));
        EXPECT_EQ(d->focusWidget(), box);
    };
    // The dialog as the screen opens it, shown while `work` types and presses in it.
    TfrmReceivePayEtcTransfer screen;
    screen.Reload();
    std::function<void(TfrmReceivePayEtcTransferEditor*)> work;
    screen.RunDialog = [&screen, &work](TEtcCarryOver& row) {
        TfrmReceivePayEtcTransferEditor dialog(row, &screen);
        dialog.show();
        work(&dialog);
        if (dialog.result() != QDialog::Accepted)
            return false;
        row = dialog.Row;
        return true;
    };

    bool shown = false;
    work = [&](TfrmReceivePayEtcTransferEditor* d) {
        shown = true;
        QTest::keyClicks(d->eGroupName, QStringLiteral("Loan"));
        d->eAmt->setText(QStringLiteral("100"));
        refused(d, d->eGroupName, QStringLiteral("그룹명"), QStringLiteral("Loan"));
        QTest::keyClick(d->eGroupName, Qt::Key_F12);
        EXPECT_EQ(d->eGroupName->text(), QStringLiteral("가지급금"));
        QTest::keyClicks(d->eRefName, QStringLiteral("Kim"));
        refused(d, d->eRefName, QStringLiteral("관련항목"), QStringLiteral("Kim"));
        QTest::keyClick(d->eRefName, Qt::Key_F12);
        EXPECT_EQ(d->eRefName->text(), QStringLiteral("가나상사"));
        d->btnOK->click();
        EXPECT_FALSE(d->isVisible());
    };
    screen.New();
    EXPECT_TRUE(shown);
    EXPECT_EQ(stored(), QStringList{QStringLiteral("가지급금|1|%1|가나상사|100").arg(partner)});

    // The related item typed over and then emptied: stored as none, not as the partner chosen before.
    work = [&](TfrmReceivePayEtcTransferEditor* d) {
        d->eRefName->end(false);
        QTest::keyClicks(d->eRefName, QStringLiteral("x"));
        EXPECT_EQ(d->Row.RefId, 0);
        refused(d, d->eRefName, QStringLiteral("관련항목"), QStringLiteral("가나상사x"));
        d->eRefName->selectAll();
        QTest::keyClick(d->eRefName, Qt::Key_Backspace);
        d->btnOK->click();
        EXPECT_FALSE(d->isVisible());
    };
    screen.grid1->setCurrentCell(0, 0);
    screen.Edit();
    EXPECT_EQ(stored(), QStringList{QStringLiteral("가지급금|1|0||100")});

    // The group emptied: nothing related stays with it.
    work = [&](TfrmReceivePayEtcTransferEditor* d) {
        d->eGroupName->selectAll();
        QTest::keyClick(d->eGroupName, Qt::Key_Backspace);
        EXPECT_FALSE(d->eRefName->isEnabled());
        EXPECT_EQ(d->Row.RefType, 0);
    };
    screen.grid1->setCurrentCell(0, 0);
    screen.Edit();
    SetPickerStandIn(nullptr);
    SetRowPickerStandIn({});
}

// The assembly's memo is its description: no memo or related link lies over the date box or
// anywhere else, nothing the window shows is drawn over another part of it, and Ctrl+M opens no
// memo beside the description.
TEST_F(StockScreens, AssemblyWindowShowsNoPartOverAnother)
{
    QPointer<TfrmAssemblyEditor> editor = NewAssembly(D("2024-03-10"));
    ASSERT_TRUE(editor);
    QApplication::processEvents();
    EXPECT_FALSE(editor->findChild<QLabel*>(QStringLiteral("Label35")));
    EXPECT_FALSE(editor->findChild<QLabel*>(QStringLiteral("lblRelated")));
    std::vector<QWidget*> shown;
    for (QWidget* w : editor->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(editor) && !w->isWindow())
            shown.push_back(w);
    ASSERT_GT(shown.size(), 5u);
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << shown[i]->objectName().toStdString() << " " << shown[i]->metaObject()->className() << " over "
                << shown[j]->objectName().toStdString() << " " << shown[j]->metaObject()->className();

    editor->eRemark->setText(QStringLiteral("볼트 조립"));
    QString opened;
    QTimer::singleShot(0, editor.data(), [&opened, e = editor.data()] {
        if (QWidget* top = QApplication::activeModalWidget(); top && top != e) {
            opened = top->objectName();
            top->close();
        }
    });
    editor->eRemark->setFocus();
    QTest::keyClick(editor->eRemark, Qt::Key_M, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty()) << "Ctrl+M opened " << opened.toStdString();
    EXPECT_EQ(editor->Document().SlipRemark, QStringLiteral("볼트 조립"));
    editor->CloseWithoutAsking = true;
    delete editor.data();
}

// A product deleted on another workstation after it was chosen, or a part of its bill of
// materials: the save is refused with the window open, and no stock leaves or enters.
TEST_F(StockScreens, AssemblyOfAnItemDeletedMeanwhileIsRefused)
{
    const int64_t c = AddItem(QStringLiteral("C"), M(10), QStringLiteral("와셔"));
    ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:a:, 1, :b:, 2), "
                          "(:a:, 2, :c:, 1)")
                .SetInt64("a", a)
                .SetInt64("b", b)
                .SetInt64("c", c));
    Receipt(b, "2024-03-01", 901, 1, 10, 30);
    SetPickerStandIn([this](PickerKind, const QString&, const PickerQuery&) { return a; });
    for (const auto& [what, deleted] : {std::pair{"product", a}, std::pair{"part", c}}) {
        SCOPED_TRACE(what);
        QPointer<TfrmAssemblyEditor> editor = NewAssembly(D("2024-03-10"));
        ASSERT_TRUE(editor);
        TfrmAssemblyItemEditor dialog(editor->Document(), -1);
        QTest::mouseClick(dialog.btnItem, Qt::LeftButton);
        dialog.eQty->setText(QStringLiteral("1"));
        QTest::mouseClick(dialog.btnSaveClose, Qt::LeftButton);
        ASSERT_EQ(editor->Document().LiveLineCount(), 1);
        editor->ShowLines(0);

        OnAnotherWorkstation(place.file(), [id = deleted] {
            ExecSQL(TSQLStatement("delete from item where pkid=:i:").SetInt64("i", id));
        });
        notifier.notices.clear();
        QTest::mouseClick(editor->btnSave, Qt::LeftButton);
        ASSERT_TRUE(editor);
        EXPECT_TRUE(editor->isVisible());
        ASSERT_EQ(notifier.notices.size(), 1u);
        EXPECT_EQ(notifier.notices[0].text, deleted == a ? kAssemblyItemGoneMessage.arg(QStringLiteral("볼트"))
                                                         : kAssemblyPartGoneMessage.arg(QStringLiteral("볼트"),
                                                                                        QStringLiteral("와셔")));
        EXPECT_EQ(QueryInteger("select count(*) from transactlog where transacttype=70"), 0);
        EXPECT_EQ(QueryInteger("select count(*) from inventorytrack where invtype='조립'"), 0);
        editor->CloseWithoutAsking = true;
        delete editor.data();
        ExecSQL(TSQLStatement("insert into item (pkid, alias, itemname) values (:i:, 'X', :n:)")
                    .SetInt64("i", deleted)
                    .SetString("n", deleted == a ? QStringLiteral("볼트") : QStringLiteral("와셔")));
    }
    SetPickerStandIn(nullptr);
}

// A part deleted through the item list, or with every item the list shows, leaves the bills that
// use it: asked first, naming their products; in the delete's transaction their lines are renumbered
// and their revision raised (a bill editor's older copy, which still holds the part, is refused);
// a new assembly of the product then saves with the parts left.
TEST_F(StockScreens, DeletingAPartThroughTheItemListTakesItOutOfTheBills)
{
    Receipt(b, "2024-03-01", 901, 1, 10, 30);
    const int64_t frame = AddItem(QStringLiteral("F"), M(0), QStringLiteral("프레임"));
    const auto bills = [] {
        QStringList rows;
        for (DataSet ds = OpenDataSet("select i.itemname, a.asmitemno, p.itemname from itemasm a join item i on "
                                      "i.pkid=a.itemid join item p on p.pkid=a.asmitemid order by i.itemname, "
                                      "a.asmitemno");
             !ds.Eof(); ds.Next())
            rows << QStringLiteral("%1 %2 %3").arg(ds.AsString(0)).arg(ds.AsInt64(1)).arg(ds.AsString(2));
        return rows;
    };
    for (const bool everyShown : {false, true}) {
        SCOPED_TRACE(everyShown ? "every shown" : "one");
        const int64_t washer = AddItem(QStringLiteral("W"), M(10), QStringLiteral("와셔"));
        const int64_t pin = AddItem(QStringLiteral("P"), M(5), QStringLiteral("핀"));
        Receipt(pin, "2024-03-01", 902, 1, 10, 5);
        ExecSQL("delete from itemasm");
        ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty, revision) values "
                              "(:a:, 1, :b:, 2, 7), (:a:, 2, :w:, 1, 7), (:a:, 3, :p:, 1, 7), (:f:, 1, :w:, 4, 3)")
                    .SetInt64("a", a)
                    .SetInt64("b", b)
                    .SetInt64("w", washer)
                    .SetInt64("p", pin)
                    .SetInt64("f", frame));
        const TItemAssembly copy = LoadItemAssembly(a);

        notifier.questions.clear();
        if (everyShown) {
            TMasterTable items(ItemTableSpec());
            items.Open();
            items.SetFilter([washer](const TMasterTable& t, int row) { return t.RowId(row) == washer; });
            items.DeleteAllShown(ItemListDescription().DeleteAllAlso);
        } else {
            TfrmItemMain* list = ShowMasterList<TfrmItemMain>(1020);
            ASSERT_NE(list, nullptr);
            list->Refresh();
            ASSERT_TRUE(list->Data->Locate(washer));
            notifier.answers = {true};
            list->findChild<QAction*>(QStringLiteral("DeleteSelectedItem"))->trigger();
            ASSERT_EQ(notifier.questions.size(), 1u);
            EXPECT_EQ(notifier.questions[0].text,
                      ItemDeleteQuestion(QStringLiteral("(W) 와셔"), {QStringLiteral("볼트"), QStringLiteral("프레임")}));
            list->close();
        }
        EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from item where pkid=:w:").SetInt64("w", washer)), 0);
        EXPECT_EQ(bills(), (QStringList{QStringLiteral("볼트 1 너트"), QStringLiteral("볼트 2 핀")}));
        int64_t revision = copy.Revision;
        EXPECT_THROW(SaveItemAssembly(a, copy.Lines, revision), AppError);

        TVoucherDocument assembly(70, D("2024-03-10"));
        TVoucherLine line;
        line.ItemId = a;
        line.ItemName = QStringLiteral("볼트");
        line.Quantity = M(1);
        assembly.AddLine(line);
        assembly.Save();
        EXPECT_EQ(QueryString(TSQLStatement("select group_concat(itemid || ':' || itemno, ' ') from (select itemid, "
                                            "itemno from inventorytrack where transactid=:t: order by itemno)")
                                  .SetInt64("t", assembly.TransactId())),
                  QStringLiteral("%1:1 %2:2 %3:3").arg(b).arg(pin).arg(a));
    }
}

// A part deleted through the item list leaves the bills, not the assemblies posted with it. A
// stored assembly posted again with its product and quantity as they were (a new date) takes the
// part as its stored row had it, even where the product's bill is now empty; a line chosen before
// the deletion, or a stored one whose quantity changed, is refused naming the part (by its name
// where the window read it before the deletion, else as "(삭제된 상품)"), and nothing changes. A
// replacement put in the bill where the part was is never the one called deleted: the refusal
// names no number of the bill.
TEST_F(StockScreens, AnAssemblyKeepsThePartsItWasPostedWithWhenAPartIsDeletedThroughTheItemList)
{
    enum class Change { None, Date, Quantity };
    struct Case
    {
        const char* name;
        bool onlyPart;     // the washer is the product's only part, else the second after 2 nuts
        bool stored;       // saved before the deletion, else a new voucher
        bool openedBefore; // the window read the voucher, or chose the line, before the deletion
        Change change;
        QString refusedPart; // empty: saved, with the rows and value it was stored with
        bool replaced = false; // a spacer put in the bill where the washer was, after the deletion
    };
    const Case cases[] = {
        {"new line", false, false, true, Change::None, QStringLiteral("와셔")},
        {"new line, only part", true, false, true, Change::None, QStringLiteral("와셔")},
        {"date, opened before", false, true, true, Change::Date, {}},
        {"date, opened after", false, true, false, Change::Date, {}},
        {"date, only part, opened after", true, true, false, Change::Date, {}},
        {"quantity, opened before", false, true, true, Change::Quantity, QStringLiteral("와셔")},
        {"quantity, opened after", false, true, false, Change::Quantity, kDeletedItemName},
        {"quantity, only part, opened after", true, true, false, Change::Quantity, kDeletedItemName},
        {"quantity, opened before, replaced in the bill", false, true, true, Change::Quantity, QStringLiteral("와셔"),
         true},
        {"quantity, opened after, replaced in the bill", false, true, false, Change::Quantity, kDeletedItemName, true},
    };
    const int64_t spacer = AddItem(QStringLiteral("SP"), M(80), QStringLiteral("스페이서"));
    Receipt(spacer, "2024-03-01", 909, 1, 10, 80);
    Receipt(b, "2024-03-01", 901, 1, 100, 100);
    const auto assemblies = [] {
        return StoredText({"select pkid, entered, amount from transactlog where transacttype=70 order by pkid",
                           "select transactid, itemid, quantityin, quantityout, stockvalue from inventorytrack where "
                           "invtype='조립' order by transactid, itemid, quantityin"});
    };
    const auto voucher = [](int64_t id) {
        return QueryString(TSQLStatement("select (select entered || ' ' || amount from transactlog where pkid=:t:) || "
                                         "': ' || group_concat(r, ', ') from (select transactdate || ' ' || itemid || "
                                         "' ' || quantityin || ' ' || quantityout || ' ' || stockvalue r from "
                                         "inventorytrack where transactid=:t: order by itemid, quantityin)")
                               .SetInt64("t", id));
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++made;
        const int64_t washer = AddItem(QStringLiteral("W%1").arg(made), M(50), QStringLiteral("와셔"));
        Receipt(washer, "2024-03-01", 910 + made, 1, 10, 50);
        const QString productName = QStringLiteral("%1 %2").arg(c.onlyPart ? "받침" : "프레임").arg(made);
        const int64_t product = AddItem(QStringLiteral("P%1").arg(made), M(0), productName);
        if (!c.onlyPart)
            ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:p:, 1, :b:, 2)")
                        .SetInt64("p", product)
                        .SetInt64("b", b));
        ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:p:, :n:, :w:, 1)")
                    .SetInt64("p", product)
                    .SetInt64("n", c.onlyPart ? 1 : 2)
                    .SetInt64("w", washer));
        TVoucherLine line;
        line.ItemId = product;
        line.ItemName = productName;
        line.Quantity = M(1);
        const Money value = c.onlyPart ? M(50) : M(250);

        std::optional<TVoucherDocument> doc;
        if (c.stored) {
            TVoucherDocument first(kAssemblyVoucher, D("2024-03-10"));
            first.AddLine(line);
            first.Save();
            ASSERT_EQ(first.Totals().Total, value);
            if (c.openedBefore)
                doc = TVoucherDocument::Load(first.TransactId());
            else
                doc = first;
        } else {
            doc.emplace(kAssemblyVoucher, D("2024-03-10"));
            doc->AddLine(line);
        }
        notifier.answers = {true};
        ASSERT_TRUE(DeleteItemById(washer));
        if (c.replaced) {
            TItemAssembly bill = LoadItemAssembly(product);
            ASSERT_EQ(bill.Lines.size(), 1u);
            bill.Lines.push_back({2, QStringLiteral("스페이서"), {}, {}, M(1), spacer});
            SaveItemAssembly(product, bill.Lines, bill.Revision);
        }
        if (c.stored && !c.openedBefore)
            doc = TVoucherDocument::Load(doc->TransactId());
        if (c.change == Change::Date)
            doc->SetDate(D("2024-03-12"));
        if (c.change == Change::Quantity) {
            TVoucherLine twice = doc->Lines()[0];
            twice.Quantity = M(2);
            doc->ChangeLine(0, twice);
        }

        const QString before = assemblies();
        const QString stored = c.stored ? voucher(doc->TransactId()) : QString();
        QString refusal;
        try {
            doc->Save();
        } catch (const AppError& e) {
            refusal = e.message();
        }
        if (!c.refusedPart.isEmpty()) {
            EXPECT_EQ(refusal, kAssemblyPartGoneMessage.arg(productName, c.refusedPart));
            EXPECT_EQ(assemblies(), before);
            continue;
        }
        EXPECT_EQ(refusal, QString());
        EXPECT_EQ(doc->Totals().Total, value);
        // Only the date moved: the washer went out once more as it had, and the product came in at
        // the same value.
        EXPECT_EQ(voucher(doc->TransactId()),
                  QString(stored).replace(QStringLiteral("2024-03-10"), QStringLiteral("2024-03-12")));
        EXPECT_EQ(QueryString(TSQLStatement("select group_concat(transactdate || ' ' || quantityout || ' ' || "
                                            "stockvalue) from inventorytrack where transactid=:t: and itemid=:w:")
                                  .SetInt64("t", doc->TransactId())
                                  .SetInt64("w", washer)),
                  QStringLiteral("2024-03-12 1.0 -50.0"));
    }
}

// The frame's bill, 2 bolts (100) and a washer (50), posted one frame at 250. The washer is deleted
// through the item list (one delete, or delete-all of a filtered list) and a spacer (80) put in its
// place with the bill editor's own save; the item values may be recomputed by either revaluation.
// The stored assembly, with only its date changed, is posted again wholly from the parts it went
// out with: the washer as it went, the bolts costed again, and no spacer, which no assembly used;
// a new line beside it takes the bill as it is now.
TEST_F(StockScreens, AStoredAssemblyPostedAgainGoesOutWithItsOwnPartsNeverMixedWithTodaysBill)
{
    enum class Delete { One, AllShown };
    enum class Revalue { None, Wizard, AllItems };
    struct Case
    {
        const char* name;
        Delete how;
        Revalue revalue;
        bool newLineBeside;
    };
    const Case cases[] = {
        {"one delete", Delete::One, Revalue::None, false},
        {"delete-all of a filtered list", Delete::AllShown, Revalue::None, false},
        {"after the wizard's revaluation", Delete::One, Revalue::Wizard, false},
        {"after the revaluation of every item", Delete::AllShown, Revalue::AllItems, false},
        {"a new line beside it", Delete::One, Revalue::None, true},
    };
    Receipt(b, "2024-03-01", 901, 1, 100, 100);
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++made;
        const int64_t washer = AddItem(QStringLiteral("W%1").arg(made), M(50), QStringLiteral("와셔"));
        Receipt(washer, "2024-03-01", 910 + made, 1, 10, 50);
        const int64_t spacer = AddItem(QStringLiteral("S%1").arg(made), M(80), QStringLiteral("스페이서"));
        Receipt(spacer, "2024-03-01", 930 + made, 1, 10, 80);
        const QString frameName = QStringLiteral("프레임 %1").arg(made);
        const int64_t frame = AddItem(QStringLiteral("F%1").arg(made), M(0), frameName);
        int64_t revision = 0;
        SaveItemAssembly(frame, {{1, QStringLiteral("너트"), {}, {}, M(2), b}, {2, QStringLiteral("와셔"), {}, {}, M(1), washer}},
                         revision);
        TVoucherLine line;
        line.ItemId = frame;
        line.ItemName = frameName;
        line.Quantity = M(1);
        TVoucherDocument first(kAssemblyVoucher, D("2024-03-10"));
        first.AddLine(line);
        first.Save();
        ASSERT_EQ(first.Totals().Total, M(250));

        notifier.answers = {true};
        if (c.how == Delete::One) {
            ASSERT_TRUE(DeleteItemById(washer));
        } else {
            TMasterTable items(ItemTableSpec());
            items.Open();
            items.SetFilter([washer](const TMasterTable& t, int row) { return t.RowId(row) == washer; });
            items.DeleteAllShown(ItemListDescription().DeleteAllAlso);
        }
        ASSERT_EQ(QueryInteger(TSQLStatement("select count(*) from item where pkid=:w:").SetInt64("w", washer)), 0);
        TItemAssembly bill = LoadItemAssembly(frame);
        ASSERT_EQ(bill.Lines.size(), 1u);
        bill.Lines.push_back({2, QStringLiteral("스페이서"), {}, {}, M(1), spacer});
        SaveItemAssembly(frame, bill.Lines, bill.Revision);
        if (c.revalue != Revalue::None) {
            StockRecalcEngine engine(c.revalue == Revalue::Wizard ? RecalcMode::Wizard : RecalcMode::AllItems);
            const std::vector<RecalcItemRow> items = RecalcItemRange(std::nullopt, std::nullopt);
            engine.ReadAhead(items);
            for (const RecalcItemRow& item : items)
                engine.RecalcItem(item.PKId);
            engine.Finish();
        }

        TVoucherDocument again = TVoucherDocument::Load(first.TransactId());
        again.SetDate(D("2024-03-12"));
        if (c.newLineBeside)
            again.AddLine(line);
        ASSERT_NO_THROW(again.Save());
        EXPECT_EQ(again.Totals().Total, c.newLineBeside ? M(530) : M(250));
        const auto out = [&](int64_t item) {
            return QueryString(TSQLStatement("select ifnull(group_concat(transactdate || ' ' || quantityout || ' ' || "
                                             "stockvalue, '; '), '') from inventorytrack where transactid=:t: and "
                                             "itemid=:i: order by itemno")
                                   .SetInt64("t", first.TransactId())
                                   .SetInt64("i", item));
        };
        EXPECT_EQ(out(washer), QStringLiteral("2024-03-12 1.0 -50.0"));
        EXPECT_EQ(out(spacer), c.newLineBeside ? QStringLiteral("2024-03-12 1.0 -80.0") : QString());
        EXPECT_EQ(out(b), c.newLineBeside ? QStringLiteral("2024-03-12 2.0 -200.0; 2024-03-12 2.0 -200.0")
                                          : QStringLiteral("2024-03-12 2.0 -200.0"));
        const TVoucherDocument reloaded = TVoucherDocument::Load(first.TransactId());
        const std::vector<TVoucherLine>& lines = reloaded.Lines();
        ASSERT_EQ(lines.size(), c.newLineBeside ? 2u : 1u);
        EXPECT_EQ(lines[0].StockValue, M(250));
        if (c.newLineBeside) {
            EXPECT_EQ(lines[1].StockValue, M(280));
        }
    }
}

// A bill line stored without its item (as older programs let the bill editor save one) refuses an
// assembly of its product naming that line, and never as a deleted part.
TEST_F(StockScreens, AnAssemblyOfABillLineWithoutItsItemIsRefusedAsSuchNotAsDeleted)
{
    const int64_t frame = AddItem(QStringLiteral("F"), M(0), QStringLiteral("프레임"));
    ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:f:, 1, :b:, 2), "
                          "(:f:, 2, 0, 1)")
                .SetInt64("f", frame)
                .SetInt64("b", b));
    TVoucherDocument doc(kAssemblyVoucher, D("2024-03-10"));
    doc.AddLine(assemblyLine(frame, 1, QStringLiteral("프레임")));
    try {
        doc.Save();
        ADD_FAILURE() << "posted a part of no item";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), kAssemblyPartWithoutItemMessage.arg(QStringLiteral("프레임")).arg(2));
    }
    EXPECT_EQ(QueryInteger("select count(*) from inventorytrack where invtype='조립'"), 0);
    EXPECT_EQ(QueryInteger("select count(*) from transactlog where transacttype=70"), 0);
}

// A stock row an older program posted for a bill line without its item (item 0) names no deleted
// part: a new date or quantity takes the bill as it is, sending nothing out of item 0 again; where
// the line keeps a part deleted since, it cannot go out as it went, and says which row holds no item.
TEST_F(StockScreens, AnAssemblyRowOfNoItemIsNeitherPostedAgainNorCalledDeleted)
{
    Receipt(b, "2024-03-01", 901, 1, 100, 100);
    struct Case
    {
        const char* name;
        bool washerDeleted;
        bool quantityChanged;
        QString refusal;
    };
    const Case cases[] = {
        {"new date", false, false, {}},
        {"new quantity", false, true, {}},
        {"new date, a part deleted since", true, false,
         kAssemblyPostedPartWithoutItemMessage.arg(QStringLiteral("프레임")).arg(3)},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++made;
        const int64_t washer = AddItem(QStringLiteral("W%1").arg(made), M(50), QStringLiteral("와셔"));
        Receipt(washer, "2024-03-01", 910 + made, 1, 10, 50);
        const int64_t frame = AddItem(QStringLiteral("F%1").arg(made), M(0), QStringLiteral("프레임"));
        ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:f:, 1, :b:, 2), "
                              "(:f:, 2, :w:, 1)")
                    .SetInt64("f", frame)
                    .SetInt64("b", b)
                    .SetInt64("w", washer));
        TVoucherDocument doc(kAssemblyVoucher, D("2024-03-10"));
        doc.AddLine(assemblyLine(frame, 1, QStringLiteral("프레임")));
        doc.Save();
        // As an older program posted a third bill line saved without its item.
        const int64_t t = doc.TransactId();
        ExecSQL(TSQLStatement("update inventorytrack set itemno=4 where transactid=:t: and itemno=3").SetInt64("t", t));
        ExecSQL(TSQLStatement("insert into inventorytrack (transactdate, transactid, itemno, itemid, invtype, invtype2, "
                              "quantityout, stockvalue) values ('2024-03-10', :t:, 3, 0, '조립', '조립출고', 1, 0)")
                    .SetInt64("t", t));
        ExecSQL(TSQLStatement("update assemblyitem set stockitemno=4 where asmno=:t:").SetInt64("t", t));
        if (c.washerDeleted) {
            notifier.answers = {true};
            ASSERT_TRUE(DeleteItemById(washer));
        }
        TVoucherDocument again = TVoucherDocument::Load(t);
        again.SetDate(D("2024-03-12"));
        if (c.quantityChanged) {
            TVoucherLine twice = again.Lines()[0];
            twice.Quantity = M(2);
            again.ChangeLine(0, twice);
        }
        QString refusal;
        try {
            again.Save();
        } catch (const AppError& e) {
            refusal = e.message();
        }
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from inventorytrack where transactid=:t: and itemid=0 and "
                                             "transactdate='2024-03-12'")
                                   .SetInt64("t", t)),
                  0);
    }
}

// An assembly stored before its lines kept the number of their product's stock row: a line finds
// its rows only where it is the voucher's one line of its product and quantity. Two such lines of
// one product could take each other's rows: a part deleted since among them refuses a new date
// instead of guessing which line went out with it, naming the part as any refusal does (as the
// window read it, else "(삭제된 상품)", whether the bill still names it or the item list took it
// out) and saying that the lines cannot be told apart.
TEST_F(StockScreens, AnAssemblyStoredBeforeLinesNamedTheirRowsFindsThemOnlyWhereTheyCannotBeMistaken)
{
    const auto [washer, frame, stand] = StockFrameAndStand();
    enum class Deleted { Directly, ThroughTheList };
    struct Case
    {
        const char* name;
        std::vector<int64_t> products; // one of each, in the order posted
        Deleted how;
        bool openedBefore;   // the window read the voucher before the deletion
        QString refusedPart; // empty: saved with the washer as it went out
    };
    const Case cases[] = {
        {"one line of the frame", {frame, stand}, Deleted::Directly, false, {}},
        {"two lines of the frame, the bill still naming the part", {frame, stand, frame}, Deleted::Directly, false,
         kDeletedItemName},
        {"two lines of the frame, the part taken out of the bill", {frame, stand, frame}, Deleted::ThroughTheList,
         false, kDeletedItemName},
        {"two lines of the frame, opened before", {frame, stand, frame}, Deleted::ThroughTheList, true,
         QStringLiteral("와셔")},
    };
    const TItemAssembly frameBill = LoadItemAssembly(frame);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVoucherDocument doc(kAssemblyVoucher, D("2024-03-10"));
        for (const int64_t product : c.products)
            doc.AddLine(assemblyLine(product, 1, product == frame ? QStringLiteral("프레임") : QStringLiteral("받침")));
        doc.Save();
        const Money total = doc.Totals().Total;
        // As an older program stored it, and the part gone since (put back for the next case).
        ExecSQL(TSQLStatement("update assemblyitem set stockitemno=0 where asmno=:t:").SetInt64("t", doc.TransactId()));
        std::optional<TVoucherDocument> again;
        if (c.openedBefore)
            again = TVoucherDocument::Load(doc.TransactId());
        if (c.how == Deleted::Directly) {
            ExecSQL(TSQLStatement("delete from item where pkid=:w:").SetInt64("w", washer));
        } else {
            notifier.answers = {true};
            ASSERT_TRUE(DeleteItemById(washer));
        }
        if (!c.openedBefore)
            again = TVoucherDocument::Load(doc.TransactId());
        EXPECT_EQ(again->Totals().Total, total);
        again->SetDate(D("2024-03-12"));
        QString refusal;
        try {
            again->Save();
        } catch (const AppError& e) {
            refusal = e.message();
        }
        EXPECT_EQ(refusal, c.refusedPart.isEmpty()
                               ? QString()
                               : kAssemblyPartGoneUntoldMessage.arg(QStringLiteral("프레임"), c.refusedPart));
        if (c.refusedPart.isEmpty()) {
            EXPECT_EQ(again->Totals().Total, total);
            EXPECT_EQ(QueryString(TSQLStatement("select group_concat(transactdate || ' ' || stockvalue) from "
                                                "inventorytrack where transactid=:t: and itemid=:w:")
                                      .SetInt64("t", doc.TransactId())
                                      .SetInt64("w", washer)),
                      QStringLiteral("2024-03-12 -50.0"));
        } else {
            EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from inventorytrack where transactid=:t: and "
                                                 "transactdate<>'2024-03-10'")
                                       .SetInt64("t", doc.TransactId())),
                      0);
        }
        ExecSQL(TSQLStatement("insert into item (pkid, alias, itemname) values (:w:, 'W', '와셔')").SetInt64("w", washer));
        int64_t revision = LoadItemAssembly(frame).Revision;
        SaveItemAssembly(frame, frameBill.Lines, revision);
    }
}

// A line added after the lines before it were deleted takes its place + 1 as its number, so the
// lines are numbered out of the order they were posted in (and a closing may copy them over in
// number order): each still knows its own stock rows, so it is shown with its own value and a new
// date keeps its own part deleted since.
TEST_F(StockScreens, AssemblyLinesNumberedOutOfPostingOrderKeepTheirOwnRows)
{
    const auto [washer, frame, stand] = StockFrameAndStand();
    TVoucherDocument doc(kAssemblyVoucher, D("2024-03-10"));
    for (const int64_t item : {frame, stand, frame})
        doc.AddLine(assemblyLine(item));
    doc.Save();
    doc.DeleteLine(0);
    doc.DeleteLine(1);
    doc.AddLine(assemblyLine(stand, 2)); // number 2, posted after number 3
    doc.Save();
    for (const char* sql : {"create temp table copied as select * from assemblyitem order by itemno",
                            "delete from assemblyitem", "insert into assemblyitem select * from copied order by itemno"})
        ExecSQL(sql);
    notifier.answers = {true};
    ASSERT_TRUE(DeleteItemById(washer));

    TVoucherDocument again = TVoucherDocument::Load(doc.TransactId());
    const auto shown = [&] {
        QStringList lines;
        for (const TVoucherLine& l : again.Lines())
            lines << QStringLiteral("%1 %2 %3").arg(l.ItemNo).arg(l.ItemName, l.StockValue.toSqlText());
        return lines;
    };
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("2 받침 200"), QStringLiteral("3 프레임 250")}));
    again.SetDate(D("2024-03-12"));
    ASSERT_NO_THROW(again.Save());
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("2 받침 200"), QStringLiteral("3 프레임 250")}));
    EXPECT_EQ(again.Totals().Total, M(450));
    EXPECT_EQ(QueryString(TSQLStatement("select group_concat(transactdate || ' ' || quantityout || ' ' || "
                                        "stockvalue) from inventorytrack where transactid=:t: and itemid=:w:")
                              .SetInt64("t", doc.TransactId())
                              .SetInt64("w", washer)),
              QStringLiteral("2024-03-12 1.0 -50.0"));
}

// A line chosen before its part was deleted is refused, naming the part; chosen again after the
// refusal (taken out and added anew, or its product changed and chosen back) it was chosen with
// the bill as it is now, so it is saved with that bill. Another line of the product still holding
// the part it was chosen with keeps the voucher refused.
TEST_F(StockScreens, AnAssemblyLineChosenAgainAfterItsPartWasDeletedIsSavedWithTheBillAsItIs)
{
    enum class Again { TakenOutAndAdded, ChangedAndChosenBack, OtherLineStillOld };
    const struct
    {
        const char* name;
        Again again;
        bool refused;
    } cases[] = {
        {"taken out and added anew", Again::TakenOutAndAdded, false},
        {"product changed and chosen back", Again::ChangedAndChosenBack, false},
        {"another line still as chosen before", Again::OtherLineStillOld, true},
    };
    Receipt(b, "2024-03-01", 901, 1, 100, 100);
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++made;
        const int64_t washer = AddItem(QStringLiteral("W%1").arg(made), M(50), QStringLiteral("와셔"));
        Receipt(washer, "2024-03-01", 910 + made, 1, 10, 50);
        const QString productName = QStringLiteral("프레임 %1").arg(made);
        const int64_t product = AddItem(QStringLiteral("P%1").arg(made), M(0), productName);
        ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:p:, 1, :b:, 2), "
                              "(:p:, 2, :w:, 1)")
                    .SetInt64("p", product)
                    .SetInt64("b", b)
                    .SetInt64("w", washer));
        TVoucherLine line;
        line.ItemId = product;
        line.ItemName = productName;
        line.Quantity = M(1);
        TVoucherDocument doc(kAssemblyVoucher, D("2024-03-10"));
        doc.AddLine(line);
        if (c.again == Again::OtherLineStillOld)
            doc.AddLine(line);
        notifier.answers = {true};
        ASSERT_TRUE(DeleteItemById(washer));
        try {
            doc.Save();
            ADD_FAILURE() << "saved with a part deleted since the line was chosen";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), kAssemblyPartGoneMessage.arg(productName, QStringLiteral("와셔")));
        }

        if (c.again == Again::ChangedAndChosenBack) {
            TVoucherLine other = line;
            other.ItemId = a;
            doc.ChangeLine(0, other);
            doc.ChangeLine(0, line);
        } else {
            doc.DeleteLine(0);
            doc.AddLine(line);
        }
        QString refusal;
        try {
            doc.Save();
        } catch (const AppError& e) {
            refusal = e.message();
        }
        if (c.refused) {
            EXPECT_EQ(refusal, kAssemblyPartGoneMessage.arg(productName, QStringLiteral("와셔")));
            continue;
        }
        EXPECT_EQ(refusal, QString());
        EXPECT_EQ(doc.Totals().Total, M(200));
        EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from inventorytrack where itemid=:w: and invtype='조립'")
                                   .SetInt64("w", washer)),
                  0);
    }
}

// A stored frame (a nut and a washer) read before the washer was deleted through the item list,
// and a new frame line added after it: the new line was chosen with the bill as it is, the nut
// alone, so it never had the washer, and the stored line goes out with the washer as it went.
TEST_F(StockScreens, ANewAssemblyLineChosenAfterAPartWasDeletedIsNotRefusedForAnotherLinesPart)
{
    const int64_t washer = AddItem(QStringLiteral("WX"), M(50), QStringLiteral("와셔"));
    Receipt(washer, "2024-03-01", 961, 1, 10, 50);
    Receipt(b, "2024-03-01", 962, 1, 100, 100);
    const int64_t frame = AddItem(QStringLiteral("PX"), M(0), QStringLiteral("프레임"));
    TVoucherDocument doc = storedFrameAssembly(frame, b, washer);
    notifier.answers = {true};
    ASSERT_TRUE(DeleteItemById(washer));
    doc.AddLine(assemblyLine(frame, 1, QStringLiteral("프레임")));
    QString refusal;
    try {
        doc.Save();
    } catch (const AppError& e) {
        refusal = e.message();
    }
    EXPECT_EQ(refusal, QString());
    EXPECT_EQ(doc.Totals().Total, M(250));
    EXPECT_EQ(QueryString(TSQLStatement("select group_concat(quantityout || ' ' || stockvalue) from inventorytrack "
                                        "where transactid=:t: and itemid=:w:")
                              .SetInt64("t", doc.TransactId())
                              .SetInt64("w", washer)),
              QStringLiteral("1.0 -50.0"));
}

// Two washers told apart only by their specification, M6 and M8, both in the frame's bill. The
// window read the stored frame before M6 was deleted; doubling the frame is refused naming the
// washer that is gone, not one the bill still shows under the same name.
TEST_F(StockScreens, AnAssemblyRefusalNamesTheDeletedPartWithItsSpecification)
{
    const int64_t m6 = AddItem(QStringLiteral("W6"), M(50), QStringLiteral("와셔"));
    const int64_t m8 = AddItem(QStringLiteral("W8"), M(60), QStringLiteral("와셔"));
    ExecSQL(TSQLStatement("update item set subitemname='M6' where pkid=:i:").SetInt64("i", m6));
    ExecSQL(TSQLStatement("update item set subitemname='M8' where pkid=:i:").SetInt64("i", m8));
    Receipt(m6, "2024-03-01", 951, 1, 10, 50);
    Receipt(m8, "2024-03-01", 952, 1, 10, 60);
    const int64_t frame = AddItem(QStringLiteral("PW"), M(0), QStringLiteral("프레임"));
    TVoucherDocument doc = storedFrameAssembly(frame, m6, m8);
    notifier.answers = {true};
    ASSERT_TRUE(DeleteItemById(m6));
    doc.ChangeLine(0, assemblyLine(frame, 2, QStringLiteral("프레임")));
    try {
        doc.Save();
        ADD_FAILURE() << "saved with a part deleted since the voucher was read";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), kAssemblyPartGoneMessage.arg(QStringLiteral("프레임"), QStringLiteral("와셔 M6")));
    }
}

// A stored assembly whose product was deleted through the item list since shows that line as
// "(삭제된 상품)", in its grid and its line dialog, whose picker then searches for nothing; a
// product whose part alone was deleted keeps its name.
TEST_F(StockScreens, AnAssemblyShowsAProductDeletedSinceAsDeleted)
{
    Receipt(b, "2024-03-01", 901, 1, 100, 100);
    const int64_t washer = AddItem(QStringLiteral("W"), M(50), QStringLiteral("와셔"));
    Receipt(washer, "2024-03-01", 902, 1, 10, 50);
    const int64_t frame = AddItem(QStringLiteral("F"), M(0), QStringLiteral("프레임"));
    ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:a:, 1, :b:, 2), "
                          "(:f:, 1, :b:, 1), (:f:, 2, :w:, 1)")
                .SetInt64("a", a)
                .SetInt64("f", frame)
                .SetInt64("b", b)
                .SetInt64("w", washer));
    TVoucherDocument doc(kAssemblyVoucher, D("2024-03-10"));
    for (const int64_t product : {a, frame})
        doc.AddLine(assemblyLine(product));
    doc.Save();
    for (const int64_t gone : {a, washer}) {
        notifier.answers = {true, true};
        ASSERT_TRUE(DeleteItemById(gone));
    }

    QPointer<TfrmAssemblyEditor> editor = EditAssembly(doc.TransactId());
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->ItemView->topLevelItemCount(), 2);
    EXPECT_EQ(editor->ItemView->topLevelItem(0)->text(2), kDeletedItemName);
    EXPECT_EQ(editor->ItemView->topLevelItem(1)->text(2), QStringLiteral("프레임"));

    TfrmAssemblyItemEditor dialog(editor->Document(), 0);
    EXPECT_EQ(dialog.eItem->text(), kDeletedItemName);
    std::optional<QString> searched;
    SetPickerStandIn([&searched](PickerKind, const QString&, const PickerQuery& rows) {
        searched = rows.FindText();
        return int64_t(0);
    });
    QTest::mouseClick(dialog.btnItem, Qt::LeftButton);
    SetPickerStandIn(nullptr);
    EXPECT_EQ(searched, QString());
    editor->CloseWithoutAsking = true;
    delete editor.data();
}

// The assembly by keys. The window is modal. In the line dialog Enter in the empty item and F12
// open the picker of items with a bill of materials; Enter and Down move on once an item is
// chosen, past the specifications, which only show it, to the quantity; Enter in the quantity
// reaches "저장후추가", which Enter presses. A line added after a
// deletion takes its place + 1 as its number, so two lines show 3; both are stored and posted.
TEST_F(StockScreens, AssemblyLinesByKeys)
{
    ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:a:, 1, :b:, 2)")
                .SetInt64("a", a)
                .SetInt64("b", b));
    Receipt(b, "2024-03-01", 901, 1, 10, 30);
    int picked = 0;
    SetPickerStandIn([this, &picked](PickerKind kind, const QString&, const PickerQuery& rows) {
        EXPECT_EQ(kind, PickerKind::Item);
        EXPECT_EQ(rows.Filter().Text(), QStringLiteral("pkid in (select distinct itemid from itemasm)"));
        ++picked;
        return a;
    });
    QPointer<TfrmAssemblyEditor> editor = NewAssembly(D("2024-03-10"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), editor.data());

    // Each way to the item, then on to the quantity and "저장후추가".
    const auto enterLine = [](TfrmAssemblyItemEditor* d, Qt::Key pick, Qt::Key onward, const QString& qty) {
        ASSERT_EQ(d->focusWidget(), d->eItem);
        QTest::keyClick(d->eItem, pick);
        ASSERT_EQ(d->eItem->text(), QStringLiteral("볼트"));
        ASSERT_EQ(d->focusWidget(), d->eItem);
        QTest::keyClick(d->eItem, onward);
        ASSERT_EQ(d->focusWidget(), d->eQty);
        d->eQty->selectAll();
        QTest::keyClicks(d->eQty, qty);
        QTest::keyClick(d->eQty, Qt::Key_Return);
        ASSERT_EQ(d->focusWidget(), d->btnSaveAdd);
        QTest::keyClick(d->btnSaveAdd, Qt::Key_Return);
    };
    onModal<TfrmAssemblyItemEditor>([&](TfrmAssemblyItemEditor* d) {
        enterLine(d, Qt::Key_Return, Qt::Key_Return, QStringLiteral("1"));
        enterLine(d, Qt::Key_F12, Qt::Key_Down, QStringLiteral("2"));
        enterLine(d, Qt::Key_F12, Qt::Key_Return, QStringLiteral("1"));
        if (d->isVisible())
            d->reject();
    });
    QTest::keyClick(editor->ItemView, Qt::Key_Insert);
    EXPECT_EQ(picked, 3);
    ASSERT_EQ(editor->ItemView->topLevelItemCount(), 3);

    notifier.answers = {true};
    editor->ItemView->setCurrentItem(editor->ItemView->topLevelItem(0));
    QTest::keyClick(editor->ItemView, Qt::Key_Delete);
    ASSERT_EQ(editor->ItemView->topLevelItemCount(), 2);
    onModal<TfrmAssemblyItemEditor>([&](TfrmAssemblyItemEditor* d) {
        enterLine(d, Qt::Key_F12, Qt::Key_Return, QStringLiteral("0.5"));
        if (d->isVisible())
            d->reject();
    });
    QTest::keyClick(editor->ItemView, Qt::Key_Insert);
    QStringList numbers;
    for (int r = 0; r < editor->ItemView->topLevelItemCount(); ++r)
        numbers << editor->ItemView->topLevelItem(r)->text(1);
    EXPECT_EQ(numbers, (QStringList{"2", "3", "3"}));

    editor->btnSave->setFocus();
    QTest::keyClick(editor->btnSave, Qt::Key_Return);
    SetPickerStandIn(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (editor) {
        ADD_FAILURE() << "Enter on a focused 저장 saves and closes";
        delete editor;
    }
    QStringList stored;
    for (DataSet ds = OpenDataSet("select itemno, qty from assemblyitem order by itemno, qty desc"); !ds.Eof(); ds.Next())
        stored << ds.AsString(0) + u'|' + ds.AsMoney(1).toSqlText();
    EXPECT_EQ(stored, (QStringList{"2|2", "3|1", "3|0.5"}));
    EXPECT_EQ(QueryCurrency("select sum(quantityin) from inventorytrack where invtype2='조립입고'"), M(3.5));
    EXPECT_EQ(QueryCurrency("select sum(quantityout) from inventorytrack where invtype2='조립출고'"), M(7));
}

// The receivable side's group picker lists its groups without the note group, a group once per
// related type of its accounts, and hands the chosen type to the line.
TEST_F(StockScreens, OtherReceivablesGroupPickerGivesTheRelatedType)
{
    const auto account = [](const char* group, int acct, int refType) {
        ExecSQL(TSQLStatement("insert into inoutaccount (alias, groupname, name, inouttype, acct, reftype) "
                              "values ('X', :g:, 'n', 0, :a:, :r:)")
                    .SetString("g", QString::fromUtf8(group))
                    .SetInt64("a", acct)
                    .SetInt64("r", refType));
    };
    account("가지급금", 1, 2);
    account("가지급금", 2, 2);
    account("가지급금", 1, 1);
    account("받을어음", 1, 4);
    account("대여'금", 2, 0);
    account("미지급금", 3, 1);
    account("광고비", 5, 0);

    TEtcCarryOver start;
    start.AccType = 1;
    TfrmReceivePayEtcTransferEditor editor(start);
    QStringList listed;
    onModal<TfrmSelectRows>([&](TfrmSelectRows* picker) {
        EXPECT_EQ(picker->windowTitle(), QStringLiteral("계정 찾기"));
        for (int r = 0; r < picker->DataView->rowCount(); ++r)
            listed << picker->DataView->item(r, 0)->text() + u':' + picker->DataView->item(r, 1)->text();
        picker->DataView->selectRow(2);
        picker->btnSelect->click();
    });
    editor.btnGroupName->click();
    EXPECT_EQ(listed, (QStringList{"가지급금:거래처", "가지급금:사원", "대여'금:없음", "카드채권:신용카드"}));
    EXPECT_EQ(editor.Row.AccName, QStringLiteral("대여'금"));
    EXPECT_EQ(editor.Row.RefType, 0);
    EXPECT_FALSE(editor.eRefName->isEnabled());

    onModal<TfrmSelectRows>([](TfrmSelectRows* picker) {
        picker->DataView->selectRow(1);
        picker->btnSelect->click();
    });
    editor.btnGroupName->click();
    EXPECT_EQ(editor.Row.AccName, QStringLiteral("가지급금"));
    EXPECT_EQ(editor.Row.RefType, 2);
    EXPECT_TRUE(editor.eRefName->isEnabled());
}

TEST_F(StockScreens, AdjustmentPrintoutPreviewsEveryColumnAndClosesOnce)
{
    TfrmInvAdjustEditor editor{QDate()};
    editor.Entered->setDate(D("2024-03-05"));
    QTableWidget* grid = editor.findChild<QTableWidget*>(QStringLiteral("ItemView"));
    grid->item(0, 6)->setText(QStringLiteral("-2"));
    QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    ASSERT_EQ(editor.result(), QDialog::Accepted);

    TfrmInvAdjust list;
    list.Reload();
    ASSERT_GE(list.DataView->rowCount(), 1);
    list.DataView->setCurrentCell(0, 0);
    ASSERT_TRUE(list.CurrentDate().isValid());
    int pages = 0;
    onModal<TfrmCustomPreview2>([&pages](TfrmCustomPreview2* p) {
        p->BuildPages();
        pages = p->Document().PageCount();
        p->SpeedButton7->click();
    });
    list.Print();
    EXPECT_EQ(pages, 1);
}

// An opening receivable's related partner chosen, an edit of the box undone with
// Ctrl+Z: the box shows the partner, so 확인 stores him (or refuses), never his name with no id.
TEST_F(StockScreens, AnEditUndoneInTheRelatedBoxStoresThePartnerShown)
{
    ExecSQL("insert into inoutaccount (alias, groupname, name, inouttype, acct, reftype) "
            "values ('X', '가지급금', 'n', 0, 1, 1)");
    const int64_t partner =
        ExecInsert(TSQLStatement("insert into busipart (alias, shortname, partnerroll) values ('P1', '가나상사', '매출처')"));
    SetRowPickerStandIn([](const TRowPickerSpec&, const QString&, const QString&, const std::vector<QStringList>&) {
        return 0;
    });
    SetPickerStandIn([partner](PickerKind, const QString&, const PickerQuery&) { return partner; });
    TfrmReceivePayEtcTransfer screen;
    screen.Reload();
    screen.RunDialog = [&screen](TEtcCarryOver& row) {
        TfrmReceivePayEtcTransferEditor dialog(row, &screen);
        dialog.show();
        QTest::keyClick(dialog.eGroupName, Qt::Key_F12);
        QTest::keyClick(dialog.eRefName, Qt::Key_F12);
        EXPECT_EQ(dialog.eRefName->text(), QStringLiteral("가나상사"));
        dialog.eAmt->setText(QStringLiteral("100"));
        dialog.eRefName->setFocus();
        dialog.eRefName->end(false);
        QTest::keyClicks(dialog.eRefName, QStringLiteral("x"));
        QTest::keyClick(dialog.eRefName, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(dialog.eRefName->text(), QStringLiteral("가나상사"));
        dialog.btnOK->click();
        if (dialog.result() != QDialog::Accepted)
            return false;
        row = dialog.Row;
        return true;
    };
    screen.New();
    const QStringList stored = [] {
        QStringList out;
        for (DataSet ds = OpenDataSet("select refid, refname from receivepay2"); !ds.Eof(); ds.Next())
            out << ds.AsString(0) + u'|' + ds.AsString(1);
        return out;
    }();
    if (!stored.isEmpty()) {
        EXPECT_EQ(stored, QStringList{QStringLiteral("%1|가나상사").arg(partner)});
    }
    SetPickerStandIn(nullptr);
    SetRowPickerStandIn({});
}
