/*
 * Opens a table of editor windows one after another and checks, box by box, whether typed keys can
 * reach an input method. Each table row pairs an Opener with two lists of object names, those that
 * must refuse the input method and those that must accept it. The Opener brings its window up,
 * hands it to the test's Look callback and then gets rid of it, so no window outlives its row. The
 * answer for a box comes from takesKoreanInput, which follows the keys to the widget that really
 * receives them.
 */
#include "data/PostingFixture.h"

#include "ModalDriver.h"

#include "app/Windows.h"
#include "data/Settings.h"
#include "data/SettlementKinds.h"
#include "masters/BusiPartEditor.h"
#include "masters/EmployeeEditor.h"
#include "masters/ItemAssembly.h"
#include "masters/ItemEditor.h"
#include "masters/PrcAdjust.h"
#include "money/InOutEditor.h"
#include "money/MoneyEditors.h"
#include "money/SettlementDialogs.h"
#include "shell/CompanyInfo.h"
#include "shell/Options.h"
#include "stock/CarryOverWindows.h"
#include "stock/InvAdjust.h"
#include "taxdocs/TaxBillEditor.h"
#include "trade/MoneyVoucherEditor.h"
#include "trade/PurchaseEditor.h"
#include "trade/SaleEditor.h"
#include "trade/SaleLineEditor.h"
#include "trade/SalePriceAdjust.h"
#include "trade/rules/VoucherDocument.h"

#include <QApplication>
#include <QDialog>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// A code typed while the Korean input mode is on becomes Hangul, which no record has: the code,
// barcode, number and date boxes keep the input method off, in every window that has them, and
// the boxes where names are typed keep it on.

namespace {

using Look = std::function<void(QWidget*)>;
using Opener = std::function<void(const Look&)>;

// The dialog the call opens, looked at and cancelled.
Opener modal(std::function<void()> open)
{
    // The handler is armed before open() runs, because a modal call does not return until its
    // dialog is closed; reject() is what lets it return. The seen flag turns a call that opened no
    // dialog into a failure instead of a silent pass.
    return [open](const Look& look) {
        bool seen = false;
        onModal<QDialog>([&](QDialog* d) {
            seen = true;
            look(d);
            d->reject();
        });
        open();
        EXPECT_TRUE(seen);
    };
}

// The window the call shows and returns, looked at and gone after.
Opener shown(std::function<QWidget*()> open)
{
    return [open](const Look& look) {
        QWidget* w = open();
        ASSERT_NE(w, nullptr);
        look(w);
        // Deleting the widget sends it no close event, so whatever a window does on closing does
        // not run here.
        delete w;
    };
}

// Whether the keys typed into the box reach an input method: a date box types into the line edit
// it hands its focus to; a grid into the editor of the cell being edited.
bool takesKoreanInput(QWidget* box)
{
    if (auto* grid = qobject_cast<QTableWidget*>(box)) {
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->item(r, c) && (grid->item(r, c)->flags() & Qt::ItemIsEditable)) {
                    // A cell has no editor widget until editing starts, so the first editable cell
                    // is put into edit mode and that editor is examined.
                    grid->editItem(grid->item(r, c));
                    QWidget* editor = grid->indexWidget(grid->model()->index(r, c));
                    EXPECT_NE(editor, nullptr);
                    // Either widget having the attribute counts as taking Korean input, so an
                    // "off" grid needs it cleared on the grid and on its cell editor. The first
                    // editable cell answers for the whole grid.
                    return box->testAttribute(Qt::WA_InputMethodEnabled) ||
                           (editor && editor->testAttribute(Qt::WA_InputMethodEnabled));
                }
        ADD_FAILURE() << "no cell to edit in " << box->objectName().toStdString();
    }
    // The box itself is tested first, then each focus proxy in turn; one enabled widget on the
    // chain is enough for true.
    for (QWidget* w = box; w; w = w->focusProxy())
        if (w->testAttribute(Qt::WA_InputMethodEnabled))
            return true;
    return false;
}

class KoreanInputOffTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        RegisterSubsystemWindows();
        UserRights.insert(QStringLiteral("ADMIN"), QStringLiteral("Y"));
        // Questions asked through the notifier are answered No, so none of them waits for a user.
        notifier.onChoice = [](const QString&) { return Notifier::Answer::No; };
    }
    void TearDown() override
    {
        // The settings are put back before the base fixture is torn down, so that changes made
        // here do not reach the next test.
        ResetSettingsToDefaults();
        PostingFixture::TearDown();
    }

    RecordingNotifier notifier;
};

} // namespace

TEST_F(KoreanInputOffTest, CodeNumberAndDateBoxesTakeNoKoreanInput)
{
    const QDate day(2025, 3, 10);
    // The voucher is built inside the opener, when the row runs, because the dialog takes it by
    // reference and it has to live until the modal call returns.
    const auto settlement = [day](bool (*open)(QWidget*, TVoucherDocument&, int, Money), int kind) {
        return modal([day, open, kind] {
            TVoucherDocument doc(kSaleVoucher, day);
            open(nullptr, doc, kind, Money());
        });
    };
    const struct
    {
        const char* window;
        Opener open;
        // The same object name can stand on different sides in different windows: eAmount is off
        // for cash, bank and note payments but on in the card window. Names are therefore listed
        // per window.
        std::vector<const char*> off, on;
    } windows[] = {
        {"매출전표", shown([day] { return ShowSaleEditor(0, day); }),
         {"eTransactDate", "eBpBarcode", "eItemBarcode", "eTaxRate", "eDiscount", "eSaleCost"}, {"eCustomer"}},
        {"매입전표", shown([day] { return ShowPurchaseEditor(0, day); }),
         {"eTransactDate", "eBpBarcode", "eItemBarcode", "eDiscount"}, {"eSupplier"}},
        {"수금전표", shown([day] { return ShowReceiveEditor(0, day); }), {"eTransactDate", "eDiscount"}, {"eCustomer"}},
        {"지급전표", shown([day] { return ShowPayEditor(0, day); }), {"eTransactDate", "eDiscount"}, {"eSupplier"}},
        {"입출금전표", shown([day] { return ShowInOutEditor(0, day); }), {"eTransactDate"}, {}},
        {"매출상품", modal([day] {
             TVoucherDocument doc(kSaleVoucher, day);
             EditSaleLine(nullptr, doc, -1);
         }),
         {"eQuantity", "eUnitPrice"}, {"eItem"}},
        {"매출단가조정", modal([] {
             Money rate;
             AskPriceDiscountRate(nullptr, rate);
         }),
         {"Edit1"}, {}},
        {"현금", settlement(NewCashPayment, kCashIn), {"eAmount"}, {}},
        {"은행", settlement(NewBankPayment, kBankIn), {"eAmount"}, {"eBankbookOut"}},
        {"어음", settlement(NewNotePayment, kNoteReceived), {"eAmount"}, {}},
        {"카드", settlement(NewCardPayment, kCardIn), {}, {"eAmount"}},
        {"현금이월", modal([] { ShowCashTransfer(); }), {"eTransferAmount"}, {}},
        {"어음이월",
         [](const Look& look) {
             // This dialog is built directly and never shown; its boxes can be found and tested as
             // soon as the constructor has run.
             TfrmNoteTransferEditor dialog(TNoteCarryOver{});
             look(&dialog);
         },
         {"eAmount"}, {"eNote"}},
        {"재고조정", modal([day] { ShowInvAdjustEditor(day); }), {"ItemView"}, {"Remark"}},
        {"거래처", modal([] { NewBusiPart(); }), {"eBarcode", "eAlias", "eCreditLimit"}, {"eShortName"}},
        {"상품", modal([] { NewItem(); }),
         {"eBarcode", "eAlias", "ePurchasePrice", "eWholesalePrice", "eRetailPrice", "eOptimalStock"},
         {"eItemName", "eStockUnit"}},
        {"사원", modal([] { NewEmployee(); }), {"eAlias", "eSSN", "Edit1"}, {"eFullName"}},
        {"은행계좌", modal([] { NewBankbook(); }), {"eAlias"}, {"eBankName"}},
        {"신용카드", modal([] { NewCreditCard(); }), {"eAlias"}, {"eName"}},
        {"입출금항목", modal([] { NewInOutAccount(); }), {"eAlias"}, {"eName"}},
        {"구성품목",
         [](const Look& look) {
             std::vector<TAssemblyLine> lines;
             TfrmItemAssemblyItemEditor dialog(lines, -1);
             look(&dialog);
         },
         {"eQuantity"}, {}},
        {"단가조정", modal([] { ShowPrcAdjust(); }), {"eAdjustRate"}, {}},
        {"사용자 등록정보", modal([] { ShowUserInfoEditor(); }),
         {"ePhoneNumber", "eFaxNumber", "eHomepageAddress", "eEMailAddress", "eORN"}, {"eLegalName"}},
        {"환경설정", modal([] { ShowOptionDialog(); }), {"Edit6", "Edit7", "Edit9"}, {"Edit8"}},
        {"세금계산서", modal([] { NewTaxBill(); }), {"eTaxBillNo1"}, {}},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        w.open([&](QWidget* window) {
            // The flag both picks the list and sets the expectation: for "eCustomer" in an on list
            // it is false, so takesKoreanInput must return true.
            for (const bool off : {true, false})
                for (const char* name : off ? w.off : w.on) {
                    auto* box = window->findChild<QWidget*>(QString::fromLatin1(name));
                    // A missing box ends only this callback. The window's remaining boxes are
                    // skipped, but the opener still disposes of the window and the loop goes on to
                    // the next one.
                    ASSERT_NE(box, nullptr) << name;
                    EXPECT_EQ(takesKoreanInput(box), !off) << name;
                }
        });
    }
}
