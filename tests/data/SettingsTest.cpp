/*
 * Runs LoadSecureMode() and LoadOptions() against the two stores they read, the option table of a
 * TestDatabase and the user's QSettings, and compares the global option variables with both stores
 * afterwards. A test opens the database, then constructs CleanSettings, prepares rows or keys,
 * loads, and checks. The option variables outlive a test, so CleanSettings resets them at both
 * ends; otherwise one test's values would reach the next. Keys set directly are synced before the
 * load, and synced again before the test reads back what the load wrote.
 */
#include "TestSupport.h"

#include "data/Common.h"
#include "data/Company.h"
#include "data/Errors.h"
#include "data/Rights.h"
#include "data/Settings.h"

#include <QSettings>

#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup, so it stands in the global namespace beside
// QString; inside the anonymous namespace below it would not be found.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

namespace {

// The user's settings store, emptied for each test and the defaults back in the variables.
struct CleanSettings
{
    CleanSettings()
    {
        // Removing a group name removes the keys below it as well, so nested ones such as
        // Option/Printer/FontSize go too.
        store().remove("Option");
        store().remove("InstallPath");
        // A missing row inherits the value in its variable, so a leftover from an earlier test
        // would be stored as if it were the default.
        ResetSettingsToDefaults();
    }
    ~CleanSettings()
    {
        store().remove("Option");
        ResetSettingsToDefaults();
        // Cleared separately because a test may set it, and the name of the seal key depends on
        // it.
        DataFolder.clear();
    }
    static QSettings& store()
    {
        static QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Tessaro", "Tessaro");
        // Each access writes out pending changes and picks up those other writers made to the
        // store.
        s.sync();
        return s;
    }
};

} // namespace

TEST(Settings, FreshDatabaseGetsEveryRowWithItsDefault)
{
    TestDatabase place;
    CleanSettings clean;
    ExecSQL("delete from [option]");
    LoadSecureMode();
    // LoadSecureMode() adds just its own row; LoadOptions() then brings the count from 1 to 34,
    // one for each entry of OptionRows().
    EXPECT_EQ(QueryInteger("select count(*) from [option]"), 1);
    EXPECT_EQ(QueryInteger("select valuei from [option] where name='UseSecureMode'"), 0);
    LoadOptions();
    EXPECT_EQ(QueryInteger("select count(*) from [option]"), 34);
    EXPECT_EQ(OptionRows().size(), 34u);
    EXPECT_EQ(QueryInteger("select valuei from [option] where name='DefaultTaxType'"), 1);
    EXPECT_EQ(QueryString("select [valueS] from [option] where name='BarcodeSalePriceTypeNoCustomer'"), "소매가");
    EXPECT_EQ(QueryString("select [valueS] from [option] where name='BarcodePurchasePriceTypeNoCustomer'"), "입고가");
    // Loading again adds nothing.
    LoadOptions();
    EXPECT_EQ(QueryInteger("select count(*) from [option]"), 34);
}

TEST(Settings, RowsAreFoundWithoutCaseAndMissingOnesInheritTheLoadedValue)
{
    TestDatabase place;
    CleanSettings clean;
    ExecSQL("delete from [option]");
    // The names differ in case from AmountFPDigit and StockValuation on purpose: an exact
    // comparison would miss them and the values 2 and 1 would not arrive.
    ExecSQL("insert into [option] (name, valuei) values ('amountfpdigit', 2), ('STOCKVALUATION', 1)");
    ExecSQL("insert into [option] (name, [valueS]) values ('approval3', '부장')");
    LoadOptions();
    EXPECT_EQ(AmountFPDigit, 2);
    EXPECT_EQ(StockValuation, 1);
    EXPECT_EQ(Approval3, "부장");

    // Another business place without the rows takes the values in force.
    TestDatabase other;
    // Statements that name no database now reach this second one, while the variables still hold
    // what the first one loaded.
    ExecSQL("delete from [option]");
    ExecSQL("insert into [option] (name, valuei) values ('AmountFPDigit', 0)");
    LoadOptions();
    EXPECT_EQ(AmountFPDigit, 0);
    // The row was absent here, so it is created from the variable, which still holds the 1 read
    // from the first database.
    EXPECT_EQ(QueryInteger("select valuei from [option] where name='StockValuation'"), 1);
    EXPECT_EQ(QueryString("select [valueS] from [option] where name='Approval3'"), "부장");
}

TEST(Settings, WrongTypeIsReportedByName)
{
    TestDatabase place;
    CleanSettings clean;
    ExecSQL("delete from [option]");
    // SQLite keeps text that is no number as text even in an integer column, so the insert
    // succeeds and the load is what fails.
    ExecSQL("insert into [option] (name, valuei) values ('SummaryType', 'abc')");
    try {
        LoadOptions();
        // Reached only when the load returns normally; FAIL() leaves the test by returning, so the
        // catch below does not see it.
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains("SummaryType")) << e.message().toStdString();
    }
}

// A value of the user's settings file that is no number does not stop the start: it is taken as
// not set, and one notice names the file and every such key, once a process. The file keeps what
// the user wrote, but for a switch, which is written back normalised as a switch always is.
TEST(Settings, UnreadableUserValuesAreTakenAsNotSetAndToldOnce)
{
    TestDatabase place;
    CleanSettings clean;
    RecordingNotifier notes;
    QSettings& s = CleanSettings::store();
    s.setValue("Option/BackupOnExit", "zz");
    s.setValue("Option/Printer/FontSize", "big");
    // A number with a unit counts as unreadable as a whole: the margin becomes 15.0, not 1.5.
    s.setValue("Option/Printer/LeftMargin", "1.5mm");
    s.setValue("Option/Taxbill/TaxBillShowPreview", "");
    s.sync();

    ASSERT_NO_THROW(LoadOptions());
    EXPECT_EQ(BackupOnExit, 1);
    EXPECT_EQ(FontSize, 9);
    EXPECT_EQ(LeftMargin, 15.0);
    EXPECT_EQ(TaxBillShowPreview, 1);
    // ASSERT rather than EXPECT, since the next line reads the first notice and must not run on an
    // empty list.
    ASSERT_EQ(notes.notices.size(), 1u);
    const QString told = notes.notices[0].text;
    EXPECT_TRUE(told.contains(s.fileName())) << told.toStdString();
    for (const char* key : {"Option/BackupOnExit", "Option/Printer/FontSize", "Option/Printer/LeftMargin",
                            "Option/Taxbill/TaxBillShowPreview"})
        EXPECT_TRUE(told.contains(QString::fromLatin1(key))) << key << ": " << told.toStdString();
    s.sync();
    EXPECT_EQ(s.value("Option/Printer/FontSize").toString(), "big");
    EXPECT_EQ(s.value("Option/BackupOnExit").toInt(), 1);

    // A switch of the business place reads them again and tells nothing new.
    ASSERT_NO_THROW(LoadOptions());
    EXPECT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(FontSize, 9);
}

TEST(Settings, UserValuesAreNormalised)
{
    TestDatabase place;
    CleanSettings clean;
    // Set before the seal key is built and before the load, because both derive the key from this
    // folder.
    DataFolder = "/srv/가게/2024";
    QSettings& s = CleanSettings::store();
    s.setValue("Option/ConfirmToQuit", 7);
    s.setValue("Option/BackupOnExit", 0);
    // With three printers reported the valid positions are 0 to 2, so 5 becomes -1; the second
    // load below shows that 2, the last one, is kept.
    s.setValue("Option/Printer/DefaultPrinter", 5);
    // A negative margin is replaced by 15.0, while the 12.5 on the next line is kept as it is.
    s.setValue("Option/Printer/LeftMargin", -1);
    s.setValue("Option/Printer/TopMargin", 12.5);
    s.setValue("Option/Invoice/InvoiceUseForm", 0);
    // A tab parts name from address. Without one the whole text is the address, as for Mail4, and
    // a leading tab leaves the name empty, as for Mail5.
    s.setValue("Option/Mail/Mail3", "회사\tpop.example.com");
    s.setValue("Option/Mail/Mail4", "imap.example.com");
    s.setValue("Option/Mail/Mail5", "\taddress-only");
    s.setValue("Option/Seal/" + SealValueName(DataFolder), "/srv/seal.png");
    s.sync();

    // The printer count comes from a replaceable function, so the result does not depend on the
    // machine. It is set to report 0 right after the load, before any check can end the test.
    InstalledPrinterCount = [] { return 3; };
    LoadOptions();
    InstalledPrinterCount = [] { return 0; };

    EXPECT_EQ(ConfirmToQuit, 1);
    EXPECT_EQ(BackupOnExit, 0);
    // The test never sets this key: the load supplies 1 and also writes it to the file, as checked
    // below.
    EXPECT_EQ(HideSaleEditorCost, 1);
    s.sync();
    EXPECT_EQ(s.value("Option/ConfirmToQuit").toInt(), 1);
    EXPECT_EQ(s.value("Option/HideSaleEditorCost").toInt(), 1);
    EXPECT_EQ(DefaultPrinter, -1);
    EXPECT_EQ(LeftMargin, 15.0);
    EXPECT_EQ(TopMargin, 12.5);
    EXPECT_EQ(FontName, "굴림");
    EXPECT_EQ(FontSize, 9);
    EXPECT_EQ(InvoiceUseForm, 0);
    EXPECT_EQ(InvoiceShowPreview, 1);
    EXPECT_EQ(TaxBillItemType, 0);
    EXPECT_EQ(SealImage, "/srv/seal.png");
    EXPECT_EQ(MailAccounts[3].Name, "회사");
    EXPECT_EQ(MailAccounts[3].Address, "pop.example.com");
    EXPECT_EQ(MailAccounts[4].Name, "");
    EXPECT_EQ(MailAccounts[4].Address, "imap.example.com");
    EXPECT_EQ(MailAccounts[5].Name, "");
    EXPECT_EQ(MailAccounts[5].Address, "address-only");
    EXPECT_FALSE(MailAccounts[0].IsUsed());
    // CleanSettings removed the stored path, so the load itself must have filled this in.
    EXPECT_FALSE(InstallPath.isEmpty());

    s.setValue("Option/Printer/DefaultPrinter", 2);
    s.sync();
    InstalledPrinterCount = [] { return 3; };
    LoadOptions();
    InstalledPrinterCount = [] { return 0; };
    EXPECT_EQ(DefaultPrinter, 2);
}

TEST(Settings, SecureModeLoadStartsAnEmptyRightsList)
{
    TestDatabase place;
    CleanSettings clean;
    ExecSQL("delete from [option]");
    ExecSQL("insert into [option] (name, valuei) values ('usesecuremode', 1)");
    // Stale rights and an administrator id are planted first; without them the two emptiness
    // checks below would prove nothing.
    UserRights.insert("ADMIN", "Y");
    DefaultAdminUserId = "boss";
    LoadSecureMode();
    EXPECT_EQ(UseSecureMode, 1);
    EXPECT_TRUE(UserRights.isEmpty());
    EXPECT_TRUE(DefaultAdminUserId.isEmpty());
    // The lower-case row was recognised as UseSecureMode, so no second one was added.
    EXPECT_EQ(QueryInteger("select count(*) from [option]"), 1);
}
