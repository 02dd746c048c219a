/*
 * Drives the options dialog through its widgets and checks where the choices end up: in rows of
 * the option table, in the current user's preference store, in the chmod row with empid 0, and in
 * global variables. The dialog is modal, so a test hands its work to open() as a callback, which a
 * timer runs while the dialog is up; what was saved is checked after open() returns. Database
 * rows, rights and picker hooks have to be in place before that call. Variables and store outlive
 * a test, so the fixture resets them in between.
 */
#include "LogCapture.h"
#include "ShellFixture.h"

#include "data/Company.h"
#include "data/PasswordHash.h"
#include "data/PlaceChecks.h"
#include "data/Preference.h"
#include "data/Settings.h"
#include "shell/Options.h"
#include "shell/PickerHooks.h"
#include "shell/Targets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Results are read back from the tables and the store, not from the widgets, so a value that was
// shown but not saved is noticed.
class OptionDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The store outlives a test: each starts from an empty one.
        QSettings(QStringLiteral("Tessaro"), QStringLiteral("Tessaro")).remove(QStringLiteral("Option"));
        // The variables are globals and may still hold what the last test left. They go back to
        // their defaults first, and the two loaders then bring them in line with this test's own
        // database.
        ResetSettingsToDefaults();
        LoadSecureMode();
        LoadOptions();
    }
    void TearDown() override
    {
        // A test's hook may capture its local variables by reference, so it must not stay
        // registered once that test has returned.
        ShellPickers().selectBusiPart = nullptr;
        ResetSettingsToDefaults();
        DefaultAdminUserId.clear();
        DefaultAdminPassword.clear();
    }

    // Opens the dialog as target 2010 (or from the mail menu) and lets act work in it.
    bool open(const std::function<void(TfrmOption*)>& act, bool mailMenu = false)
    {
        // Stays false when no options dialog came up, which is how a test tells a refusal from a
        // dialog that opened.
        bool seen = false;
        QTimer timer; // owned here: when nothing opens, it must not fire in a later test
        timer.setSingleShot(true);
        // The call that shows the dialog returns only after it is closed, so the work is queued
        // beforehand and runs inside the dialog's own event loop. The cast gives null when another
        // kind of window, or none, is active.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* d = qobject_cast<TfrmOption*>(QApplication::activeModalWidget());
            if (!d)
                return;
            seen = true;
            act(d);
            // A callback may leave the dialog open, after a refused OK or when an ASSERT returns
            // early from the lambda. Without this the modal loop would never end and the test
            // would hang.
            if (d->isVisible())
                d->reject();
        });
        timer.start(0);
        if (mailMenu)
            ShowMailAccountOptions();
        else
            ShowOptionDialog();
        return seen;
    }

    // The default text marks a missing row, so it cannot be mistaken for an option stored as an
    // empty string.
    static QString rowText(const char* name)
    {
        return QueryStringDef(TSQLStatement("select [ValueS] from [option] where name = :n:").SetString("n", QString::fromLatin1(name)), QStringLiteral("<none>"));
    }
    // No test expects -99, so a missing row fails the comparison instead of passing as a 0.
    static int64_t rowInt(const char* name)
    {
        return QueryIntegerDef(TSQLStatement("select valuei from [option] where name = :n:").SetString("n", QString::fromLatin1(name)), -99);
    }
    static QString pref(const QString& key, const QString& name)
    {
        return TPreference(TPreference::CurrentUser, key).ReadString(name);
    }
    // Joins the three columns so that one comparison covers them all. In SQL, joining a null gives
    // null, hence the coalesce around the password.
    static QString adminRow()
    {
        return QueryStringDef(TSQLStatement("select userid || '|' || coalesce(passwd, '') || '|' || admin from chmod where empid = 0"),
                              QStringLiteral("<none>"));
    }

    // Members are built before SetUp runs, so the loaders called there already find the database
    // open.
    TestDatabase db;
    RecordingNotifier notes;
};

// Rows go by position, so the numbers used in the tests follow the order of the dialog's lists.
// The row must exist: item() returns null past the end.
void check(QListWidget* list, int row, bool on)
{
    list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

} // namespace

// Changes controls on several pages, presses OK once, and then follows the values to each place
// they are kept, ending with a fresh load.
TEST_F(OptionDialog, OkWritesEveryPageToTheDatabaseTheStoreAndTheVariables)
{
    const int64_t partner = insertPartner(QStringLiteral("기본매출처"), QStringLiteral("P1"));
    // The option holds the partner's id, while the dialog is expected to show the name that
    // belongs to it.
    ExecSQL(TSQLStatement("update [option] set valuei = :p: where name = 'BarcodeSaleDefaultBp'").SetInt64("p", partner));
    LoadOptions();
    CompanyLegalName = QStringLiteral("테스트상사");

    EXPECT_TRUE(open([&](TfrmOption* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("환경설정 - 테스트상사"));
        EXPECT_EQ(d->PageControl1->currentWidget(), d->tabWork);
        // What was loaded.
        EXPECT_EQ(d->eTaxType->currentIndex(), DefaultTaxType - 1);
        EXPECT_EQ(d->eBarcodeSaleDefaultBp->text(), QStringLiteral("기본매출처"));
        EXPECT_EQ(d->eBarcodeSalePriceType->currentText(), QStringLiteral("최종단가"));
        EXPECT_TRUE(d->eConfirmToQuit->isChecked());
        // The memo text can be edited only while its check box is on; it starts disabled here and
        // is enabled further down, once the box is checked.
        EXPECT_FALSE(d->eInvoiceAutoMemoText->isEnabled());

        d->ComboBox3->setCurrentIndex(1);
        d->ComboBox1->setCurrentIndex(2);
        d->ComboBox2->setCurrentIndex(1);
        // The stored tax type is one more than the list index, so index 4 is expected as 5 in the
        // row and in DefaultTaxType.
        d->eTaxType->setCurrentIndex(4);
        d->CheckBox5->setChecked(true);
        d->eConfirmToQuit->setChecked(false);
        d->eSummaryType->setCurrentIndex(2);
        check(d->eInvoiceOptionList, 0, true); // ShowPreviousCredit
        check(d->eInvoiceOptionList, 3, false); // UserPrint
        check(d->eInvoiceOptionList, 7, false); // InvoiceUseForm (store)
        d->eInvoiceAutoMemo->setChecked(true);
        EXPECT_TRUE(d->eInvoiceAutoMemoText->isEnabled());
        d->eInvoiceAutoMemoText->setText(QStringLiteral("항상 감사합니다"));
        d->eTaxBillItemType->setCurrentIndex(1);
        check(d->eTaxbillOptionList, 4, false);
        d->eBarcodePurchasePriceType->setCurrentIndex(1);
        d->eBarcodeSaleAutoFocus->setCurrentIndex(1);
        d->eApproval2->setText(QStringLiteral("과장"));
        d->eSealImage->setText(QStringLiteral("/home/kim/도장.png"));
        d->ePrinterUseColor->setChecked(false);
        d->btnOk->click();
        EXPECT_FALSE(d->isVisible());
    }));
    EXPECT_TRUE(notes.notices.empty());

    // The variable is copied when the list below is built. That happens after open() has returned,
    // so it holds the value left by OK.
    struct IntRow
    {
        const char* name;
        int64_t value;
        int variable;
    };
    for (const IntRow& r : {IntRow{"AmountFraction", 1, AmountFraction}, IntRow{"AmountFPDigit", 2, AmountFPDigit},
                            IntRow{"StockValuation", 1, StockValuation}, IntRow{"DefaultTaxType", 5, DefaultTaxType},
                            IntRow{"AlarmCreditLimit", 1, AlarmCreditLimit}, IntRow{"SummaryType", 2, SummaryType},
                            IntRow{"ShowPreviousCredit", 1, ShowPreviousCredit}, IntRow{"UserPrint", 0, UserPrint},
                            IntRow{"InvoiceAutoMemo", 1, InvoiceAutoMemo},
                            IntRow{"BarcodeSaleDefaultBp", partner, BarcodeSaleDefaultBp},
                            IntRow{"BarcodeSaleAutoFocus", 1, BarcodeSaleAutoFocus}}) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(rowInt(r.name), r.value);
        EXPECT_EQ(r.variable, r.value);
    }
    EXPECT_EQ(rowText("InvoiceAutoMemoText"), QStringLiteral("항상 감사합니다"));
    EXPECT_EQ(rowText("Approval2"), QStringLiteral("과장"));
    // Price kinds are stored as the text shown, not as an index: index 1 of the list is expected
    // as this word.
    EXPECT_EQ(rowText("BarcodePurchasePriceType"), QStringLiteral("도매가"));
    EXPECT_EQ(BarcodePurchasePriceType, QStringLiteral("도매가"));
    // One row per name: found rows are rewritten, not doubled.
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from [option] where name = 'AmountFPDigit'")), 1);

    // These choices belong to the current user and go to the preference store instead of the
    // option table. Numbers are read back from it as text.
    EXPECT_EQ(pref(QStringLiteral("Software\\Tessaro\\Option"), QStringLiteral("ConfirmToQuit")), QStringLiteral("0"));
    EXPECT_EQ(ConfirmToQuit, 0);
    EXPECT_EQ(pref(QStringLiteral("Software\\Tessaro\\Option\\Invoice"), QStringLiteral("InvoiceUseForm")), QStringLiteral("0"));
    EXPECT_EQ(InvoiceUseForm, 0);
    EXPECT_EQ(pref(QStringLiteral("Software\\Tessaro\\Option\\Taxbill"), QStringLiteral("TaxBillItemType")), QStringLiteral("1"));
    EXPECT_EQ(TaxBillShowItemShortName, 0);
    EXPECT_EQ(pref(QStringLiteral("Software\\Tessaro\\Option\\Printer"), QStringLiteral("UseColor")), QStringLiteral("0"));
    // The name of this value is computed from DataFolder, so the expected entry has to be looked
    // up through the same function.
    EXPECT_EQ(pref(QStringLiteral("Software\\Tessaro\\Option\\Seal"), SealValueName(DataFolder)),
              QStringLiteral("/home/kim/도장.png"));
    EXPECT_EQ(SealImage, QStringLiteral("/home/kim/도장.png"));

    // The loader reads back what was saved.
    ResetSettingsToDefaults();
    // The variables were just put back to their defaults, so a tax type of 5 can now come only
    // from what was saved.
    LoadOptions();
    EXPECT_EQ(DefaultTaxType, 5);
    EXPECT_EQ(InvoiceAutoMemoText, QStringLiteral("항상 감사합니다"));
    EXPECT_EQ(SealImage, QStringLiteral("/home/kim/도장.png"));
}

// Edits the work, security and mail settings and then cancels; the tables, the store and the
// variables must all read as they did before.
TEST_F(OptionDialog, CancelChangesNothing)
{
    const QString before = adminRow();
    const int64_t rows = QueryInteger(TSQLStatement("select count(*) from [option]"));
    open([](TfrmOption* d) {
        d->eTaxType->setCurrentIndex(3);
        d->eConfirmToQuit->setChecked(false);
        d->CheckBox8->setChecked(true);
        d->Edit6->setText(QStringLiteral("admin"));
        d->Edit7->setText(QStringLiteral("pw"));
        // Starts a new mail line that the text below names. It exists only in the list, so after
        // Cancel the store must still have no Mail0.
        d->Button1->click();
        d->Edit8->setText(QStringLiteral("회사메일"));
        d->btnCancel->click();
    });
    EXPECT_EQ(rowInt("DefaultTaxType"), 1);
    EXPECT_EQ(DefaultTaxType, 1);
    EXPECT_EQ(ConfirmToQuit, 1);
    // SetUp emptied the store, so a 1 here instead of an empty string is the default written since
    // then, not a leftover from an earlier run.
    EXPECT_EQ(pref(QStringLiteral("Software\\Tessaro\\Option"), QStringLiteral("ConfirmToQuit")), QStringLiteral("1"));
    EXPECT_EQ(rowInt("UseSecureMode"), 0);
    EXPECT_EQ(adminRow(), before);
    EXPECT_EQ(pref(QStringLiteral("Software\\Tessaro\\Option\\Mail"), QStringLiteral("Mail0")), QString());
    // Comparing the count as well catches rows that were added under names not looked at above.
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from [option]")), rows);
}

TEST_F(OptionDialog, SecureModeNeedsAnAdministratorIdAndPassword)
{
    // An empty refusal means that OK must succeed. With storedPassword set, an administrator row
    // already exists and its password may be left as it is.
    struct Case
    {
        const char* name;
        QString userId, password;
        bool storedPassword;
        QString refusal;
    };
    // The quotes in the last case would break a statement put together from pasted text, so they
    // check that id and password reach the table unchanged.
    const Case cases[] = {
        {"no id", QString(), QStringLiteral("pw"), false, QStringLiteral("관리자ID를 입력하세요.")},
        {"id, no password", QStringLiteral("admin"), QString(), false, QStringLiteral("관리자암호를 입력하세요.")},
        {"id, password kept", QStringLiteral("admin"), QString(), true, QString()},
        {"id and password", QStringLiteral("ad'min"), QStringLiteral("새'암호"), false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted case leaves an administrator row and the mode switched on. Both are undone
        // so that every case starts from the same state.
        ExecSQL(TSQLStatement("delete from chmod where empid = 0"));
        ExecSQL(TSQLStatement("update [option] set valuei = 0 where name = 'UseSecureMode'"));
        // Kept in a variable because the check for an untouched password compares this exact text.
        const QString stored = HashPassword(QStringLiteral("옛암호"));
        if (c.storedPassword)
            ExecSQL(TSQLStatement("insert into chmod (empid, userid, passwd, admin) values (0, 'old', :h:, 'Y')")
                        .SetString("h", stored));
        notes.notices.clear();
        open([&](TfrmOption* d) {
            EXPECT_FALSE(d->Edit6->isEnabled());
            EXPECT_TRUE(d->Edit7->text().isEmpty()); // the stored password is never shown
            d->CheckBox8->setChecked(true);
            EXPECT_TRUE(d->Edit6->isEnabled());
            // Moves away from the security page, so that a refusal has to bring it back to the
            // front by itself.
            d->PageControl1->setCurrentWidget(d->tabMail);
            d->Edit6->setText(c.userId);
            d->Edit7->setText(c.password);
            // A widget reports focus only while its window is the active one, and the focus check
            // below depends on that.
            QApplication::setActiveWindow(d);
            d->btnOk->click();
            if (c.refusal.isEmpty()) {
                EXPECT_FALSE(d->isVisible());
                return;
            }
            EXPECT_TRUE(d->isVisible());
            ASSERT_EQ(notes.notices.size(), 1u);
            EXPECT_EQ(notes.notices[0].caption, QStringLiteral("환경설정"));
            EXPECT_EQ(notes.notices[0].text, c.refusal);
            EXPECT_EQ(d->PageControl1->currentWidget(), d->tabSecurity);
            // The focus goes to the field that is missing: the id when it is empty, otherwise the
            // password.
            EXPECT_TRUE((c.userId.isEmpty() ? d->Edit6 : d->Edit7)->hasFocus());
        });
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(rowInt("UseSecureMode"), 0);
            continue;
        }
        EXPECT_EQ(rowInt("UseSecureMode"), 1);
        EXPECT_EQ(UseSecureMode, 0); // the running program keeps its mode
        DataSet ds = OpenDataSet(TSQLStatement("select userid, passwd, admin from chmod where empid = 0"));
        ASSERT_FALSE(ds.Eof());
        EXPECT_EQ(ds.AsString(0), c.userId);
        EXPECT_EQ(ds.AsString(2), QStringLiteral("Y"));
        // A password left empty keeps the stored hash exactly as it was. A typed one must be
        // stored in hashed form, which still verifies against what was typed.
        if (c.password.isEmpty()) {
            EXPECT_EQ(ds.AsString(1), stored);
        } else {
            EXPECT_NE(ds.AsString(1), c.password);
            EXPECT_TRUE(VerifyPassword(ds.AsString(1), c.password));
            EXPECT_TRUE(Login(c.userId, c.password));
            // The rights are global, so they are cleared to keep this login from affecting the
            // next case or test.
            UserRights.clear();
        }
    }
}

// Runs the dialog twice with secure mode stored as on: first for a user who holds only right 2010,
// then for one with the ADMIN right.
TEST_F(OptionDialog, OnlyAnAdministratorChangesTheSecurityPageInSecureMode)
{
    ExecSQL(TSQLStatement("insert into chmod (empid, userid, passwd, admin) values (0, 'boss', :h:, 'Y')")
                .SetString("h", HashPassword(QStringLiteral("pw"))));
    ExecSQL(TSQLStatement("update [option] set valuei = 1 where name = 'UseSecureMode'"));
    const QString before = adminRow();
    {
        // The inner block ends this scope before the second half sets its own rights by hand.
        const RightsScope rights({2010});
        open([](TfrmOption* d) {
            EXPECT_TRUE(d->CheckBox8->isChecked());
            EXPECT_FALSE(d->CheckBox8->isEnabled());
            EXPECT_FALSE(d->Edit6->isEnabled());
            // Calls from code also work on disabled widgets. This shows that saving itself skips
            // the security page and does not merely rely on the controls being greyed out.
            d->CheckBox8->setChecked(false);
            d->Edit6->setText(QStringLiteral("me"));
            d->eTaxType->setCurrentIndex(1);
            d->btnOk->click();
        });
    }
    EXPECT_EQ(rowInt("DefaultTaxType"), 2); // the other pages are saved
    EXPECT_EQ(rowInt("UseSecureMode"), 1);
    EXPECT_EQ(adminRow(), before);

    // No scope is used for the administrator, so the mode and the rights are set here and have to
    // be put back by hand after the dialog closes.
    UseSecureMode = 1;
    UserRights.insert(QStringLiteral("ADMIN"), QStringLiteral("Y"));
    open([](TfrmOption* d) {
        EXPECT_TRUE(d->CheckBox8->isEnabled());
        d->CheckBox8->setChecked(false);
        d->btnOk->click();
    });
    UseSecureMode = 0;
    UserRights.clear();
    EXPECT_EQ(rowInt("UseSecureMode"), 0);
}

TEST_F(OptionDialog, WithoutTheRightNothingOpens)
{
    // The user does hold a right, only not 2010, so the refusal must depend on that number.
    const RightsScope rights({1070});
    // The callback never runs: the timer is destroyed unfired when open() returns, and the result
    // stays false.
    EXPECT_FALSE(open([](TfrmOption*) {}));
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].text, QStringLiteral("해당 항목에 대한 권한이 없습니다. (2010)"));
    EXPECT_FALSE(open([](TfrmOption*) {}, true));
}

TEST_F(OptionDialog, MailMenuShowsOnlyTheMailPageAndKeepsTenAccounts)
{
    TPreference mail(TPreference::CurrentUser, QStringLiteral("Software\\Tessaro\\Option\\Mail"));
    // An account is one string with a tab between name and address. The tab stays even when the
    // address is empty, as in Mail1.
    mail.WriteString(QStringLiteral("Mail0"), QStringLiteral("회사\tmail.example.com"));
    mail.WriteString(QStringLiteral("Mail1"), QStringLiteral("개인\t"));
    LoadOptions();
    // Stored since the start: shown on a hidden page, and neither undone nor written again.
    ExecSQL(TSQLStatement("update [option] set valuei = 3 where name = 'DefaultTaxType'"));
    open(
        [](TfrmOption* d) {
            const QTabWidget* tabs = d->PageControl1;
            for (int i = 0; i < tabs->count(); ++i)
                EXPECT_EQ(tabs->isTabVisible(i), tabs->widget(i) == d->tabMail) << i;
            ASSERT_EQ(d->ListBox1->count(), 2);
            // The focus is on the list, which then selects its first line.
            EXPECT_EQ(d->ListBox1->currentRow(), 0);
            EXPECT_EQ(d->Edit8->text(), QStringLiteral("회사"));
            EXPECT_EQ(d->Edit9->text(), QStringLiteral("mail.example.com"));
            d->ListBox1->setCurrentRow(1);
            EXPECT_EQ(d->Edit8->text(), QStringLiteral("개인"));
            EXPECT_EQ(d->Edit9->text(), QString());
            d->Edit9->setText(QStringLiteral("me@example.com"));
            EXPECT_EQ(d->ListBox1->item(1)->text(), QStringLiteral("개인\tme@example.com"));

            // Typing with nothing selected starts a line.
            d->ListBox1->setCurrentRow(-1);
            d->Edit8->setText(QStringLiteral("셋째"));
            EXPECT_EQ(d->ListBox1->count(), 3);
            EXPECT_EQ(d->ListBox1->currentRow(), 2);
            // Three lines exist, and n from 3 to 10 adds eight more. That makes 11, one more than
            // the ten accounts that are kept.
            for (int n = 3; n < 11; ++n) {
                d->Button1->click();
                EXPECT_TRUE(d->Edit8->text().isEmpty());
                d->Edit8->setText(QStringLiteral("계정%1").arg(n));
                d->Edit9->setText(QStringLiteral("m%1.example.com").arg(n));
            }
            ASSERT_EQ(d->ListBox1->count(), 11);
            // Deleting the first selects the line now at its place.
            d->ListBox1->setCurrentRow(0);
            d->Button2->click();
            EXPECT_EQ(d->ListBox1->currentRow(), 0);
            EXPECT_EQ(d->Edit8->text(), QStringLiteral("개인"));
            // Deleting the last selects the new last.
            d->ListBox1->setCurrentRow(9);
            d->Button2->click();
            EXPECT_EQ(d->ListBox1->currentRow(), 8);
            EXPECT_EQ(d->Edit8->text(), QStringLiteral("계정9"));
            // With nine lines left, the two added here become rows 9 and 10. The list accepts
            // both, but the tenth and last account to be kept is row 9, found below as Mail9.
            d->Button1->click();
            d->Edit8->setText(QStringLiteral("열번째"));
            d->Button1->click();
            d->Edit8->setText(QStringLiteral("열한번째"));
            ASSERT_EQ(d->ListBox1->count(), 11);
            d->btnOk->click();
        },
        true);
    EXPECT_EQ(mail.ReadString(QStringLiteral("Mail0")), QStringLiteral("개인\tme@example.com"));
    EXPECT_EQ(mail.ReadString(QStringLiteral("Mail1")), QStringLiteral("셋째\t"));
    EXPECT_EQ(mail.ReadString(QStringLiteral("Mail9")), QStringLiteral("열번째\t"));
    EXPECT_EQ(MailAccounts[0].Name, QStringLiteral("개인"));
    EXPECT_EQ(MailAccounts[0].Address, QStringLiteral("me@example.com"));
    EXPECT_EQ(MailAccounts[9].Name, QStringLiteral("열번째"));
    EXPECT_EQ(rowInt("DefaultTaxType"), 3);
    // The options were loaded before the row became 3, so this shows that OK leaves the variable
    // matching the database and not the older value.
    EXPECT_EQ(DefaultTaxType, 3);
}

TEST_F(OptionDialog, DefaultPartnerOnlyFromThePickerAndUnlistedPriceKindsKept)
{
    const int64_t customer = insertPartner(QStringLiteral("단골"), QStringLiteral("C1"));
    QString filterAsked;
    // Takes the place of the partner picker: it notes the filter it was given, fills in the chosen
    // partner and returns true for a choice made.
    ShellPickers().selectBusiPart = [&](const QString&, const QString& filter, const QString&, bool alwaysShow,
                                        TBusiPartRecord& record) {
        filterAsked = filter;
        EXPECT_TRUE(alwaysShow);
        record.PKId = customer;
        record.ShortName = QStringLiteral("단골");
        return true;
    };
    // This price kind is not in the dialog's list, so nothing is selected there. Pressing OK must
    // then keep the stored text and not overwrite it with an empty one.
    ExecSQL(TSQLStatement("update [option] set [ValueS] = '특별가' where name = 'BarcodeSalePriceType'"));
    LoadOptions();
    open([](TfrmOption* d) {
        EXPECT_EQ(d->eBarcodeSalePriceType->currentIndex(), -1);
        d->btnFindBpSale->click();
        EXPECT_EQ(d->eBarcodeSaleDefaultBp->text(), QStringLiteral("단골"));
        // Typed, not chosen: no partner.
        d->eBarcodePurchaseDefaultBp->setFocus();
        // Key clicks pass through the field's own input handling, unlike setText, so this tries
        // what a user at the keyboard could do.
        QTest::keyClicks(d->eBarcodePurchaseDefaultBp, QStringLiteral("abc"));
        d->btnOk->click();
    });
    // The sales default must not be a partner whose role is 매입처, so the dialog asks the picker to
    // leave those out.
    EXPECT_EQ(filterAsked, QStringLiteral("partnerroll<>\"매입처\""));
    EXPECT_EQ(rowInt("BarcodeSaleDefaultBp"), customer);
    EXPECT_EQ(rowInt("BarcodePurchaseDefaultBp"), 0);
    EXPECT_EQ(rowText("BarcodeSalePriceType"), QStringLiteral("특별가"));
    EXPECT_EQ(BarcodeSalePriceType, QStringLiteral("특별가"));
}

TEST_F(OptionDialog, ARefusedSaveChangesNoSettingAndKeepsTheDialog)
{
    // Makes every update of the option table fail. A temp trigger belongs to the connection and
    // leaves the stored schema alone.
    ExecSQL(TSQLStatement("create temp trigger option_fail before update on [option] begin "
                          "select raise(abort, 'disk is full'); end"));
    const LogCapture log;
    open([&](TfrmOption* d) {
        d->eTaxType->setCurrentIndex(2);
        // This setting lives in the store, which a database rollback cannot undo, so it must not
        // be written when the database part fails.
        d->eConfirmToQuit->setChecked(false);
        d->btnOk->click();
        EXPECT_TRUE(d->isVisible());
        ASSERT_EQ(notes.notices.size(), 1u);
        // The user sees the general reason for the error code, which for raise(abort) is
        // SQLITE_CONSTRAINT. The trigger's own message is expected in the log.
        EXPECT_TRUE(notes.notices[0].text.endsWith(DbFailureReason(SQLITE_CONSTRAINT))) << notes.notices[0].text.toStdString();
    });
    EXPECT_TRUE(log.Text().contains(QStringLiteral("disk is full"))) << log.Text().toStdString();
    EXPECT_EQ(rowInt("DefaultTaxType"), 1);
    EXPECT_EQ(DefaultTaxType, 1);
    EXPECT_EQ(ConfirmToQuit, 1);
    EXPECT_EQ(pref(QStringLiteral("Software\\Tessaro\\Option"), QStringLiteral("ConfirmToQuit")), QStringLiteral("1"));
}
