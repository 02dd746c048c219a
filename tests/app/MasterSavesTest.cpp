/*
 * Plays two workstations against one database and checks what a window's save leaves in the stored
 * row. A test queues an action with onDialog and then makes the modal call; once the dialog is up,
 * the action changes the row through OnAnotherWorkstation, edits a field and presses the save
 * button. When the call returns, the row is read back and compared as text, and the recorded
 * notices tell whether the user was warned. The first test runs this as a table of cases on one
 * shared database, while the others cover a refused save, a deleted row and an open list.
 */
#include "data/PostingFixture.h"

#include "app/Windows.h"
#include "data/Permissions.h"
#include "data/Settings.h"
#include "masters/BusiPartEditor.h"
#include "masters/EmployeeEditor.h"
#include "masters/ItemEditor.h"
#include "masters/ItemMain.h"
#include "masters/MasterList.h"
#include "money/MoneyEditors.h"
#include "shell/CompanyInfo.h"
#include "shell/Options.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// A master, a setting or a login edited in a window on one workstation while another workstation
// changes the same row: the window writes only what its user changed, over the row as stored.

namespace {

// Runs act on the modal dialog the next call opens, then lets that call return.
void onDialog(std::function<void(QWidget*)> act)
{
    // A zero timer fires only when an event loop runs, which here is the dialog's own modal loop.
    // The action must therefore be queued before the call that opens the dialog; queued after it,
    // nothing would drive the dialog and the call would not return.
    QTimer::singleShot(0, [act] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        act(d);
        // A save that was refused leaves the dialog open, and the modal call would then wait
        // forever, so it is closed here. After a successful save the dialog is already hidden and
        // this does nothing.
        if (d->isVisible())
            d->close();
    });
}

void typeInto(QWidget* dialog, const char* field, const QString& text)
{
    auto* e = dialog->findChild<QLineEdit*>(QString::fromLatin1(field));
    // A fatal assertion leaves only this helper; the calling action carries on with its next step.
    ASSERT_NE(e, nullptr) << field;
    e->setFocus();
    e->selectAll();
    CommitText(e, text);
}

void press(QWidget* dialog, const char* button)
{
    auto* b = dialog->findChild<QPushButton*>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    // click() on a disabled button does nothing, so without this check a save that never ran would
    // show up only as a puzzling difference in the stored row.
    ASSERT_TRUE(b->isEnabled()) << button;
    b->click();
}

} // namespace

class MasterSavesSeveralWorkstationsTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        RegisterSubsystemWindows();
        UserRights.insert(QStringLiteral("ADMIN"), QStringLiteral("Y"));
        // The options are loaded after the base fixture is set up, so the globals the tests look
        // at, such as StockValuation, start from this test's database.
        LoadOptions();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmMasterList*>(w))
                w->deleteLater();
        // deleteLater only posts an event, and no event loop is running at this point. Sending the
        // deferred deletions now destroys the list windows before the base fixture is torn down
        // beneath them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PostingFixture::TearDown();
    }
    void elsewhere(const char* sql)
    {
        // Only the pointer is captured, so the text must stay valid until this call returns. A
        // qPrintable temporary in the caller's statement does, as it lives to the end of that
        // statement.
        OnAnotherWorkstation(place.file(), [sql] { ExecSQL(TSQLStatement(sql)); });
    }

    RecordingNotifier notifier;
};

TEST_F(MasterSavesSeveralWorkstationsTest, AWindowWritesOnlyWhatItsUserChanged)
{
    // The column names come from the first two entries of the permission table, so the test does
    // not depend on which rights those are.
    const QString right0 = PermissionColumn(PermissionTable()[0].Id);
    const QString right1 = PermissionColumn(PermissionTable()[1].Id);
    ExecSQL(TSQLStatement(QStringLiteral("insert into chmod (empid, userid, passwd, admin, %1, %2) values (:e:, 'kim', "
                                         "'x', 'N', 'Y', 'Y')")
                              .arg(right0, right1))
                .SetInt64("e", employee));
    ExecSQL("insert into userinfo (legalname, phonenumber, faxnumber) values ('우리상사', '02-111', '02-112')");
    const QString rightsQuery = QStringLiteral("select %1, %2 from chmod where empid=%3").arg(right0, right1).arg(employee);
    // The administrator's login as another workstation leaves it: secure mode on, ID "admin", a password.
    ExecSQL("delete from [option] where name='UseSecureMode'");
    ExecSQL("insert into [option] (name, valuei) values ('UseSecureMode', 1)");
    ExecSQL("insert into chmod (empid, userid, passwd, admin) values (0, 'admin', 'hash-A', 'Y')");
    // The security cases each change the administrator's row, so this puts back secure mode 1, ID
    // "admin" and password "hash-A" before each of them. The rows themselves must already exist,
    // since these are updates.
    const auto resetAdmin = [] {
        ExecSQL("update [option] set valuei=1 where name='UseSecureMode'");
        ExecSQL("update chmod set userid='admin', passwd='hash-A' where empid=0");
    };
    // The last column is a comparison, 1 while the password is still "hash-A" and 0 once it was
    // replaced, so the test need not know how a new password is stored. "0|admin|0|" thus reads:
    // secure mode off, ID kept, password changed.
    const QString adminQuery =
        QStringLiteral("select (select valuei from [option] where name='UseSecureMode'), userid, passwd='hash-A' "
                       "from chmod where empid=0");
    // The running program keeps its own copy of the administrator's login; after a save it must
    // match the stored row, including the parts the other workstation changed.
    const auto storedAdmin = [] {
        DataSet ds = OpenDataSet(TSQLStatement("select userid, passwd from chmod where empid=0"));
        EXPECT_EQ(DefaultAdminUserId, ds.AsString(0));
        EXPECT_EQ(DefaultAdminPassword, ds.AsString(1));
    };
    // A price stored with a fraction the rounding option (dropping fractions) would take away.
    const auto fractionPrice = [this] {
        // The option is switched on before the editor opens and stays on during the save. The
        // cases that use it set AmountFraction back to 0 in their after step, so that later cases
        // save amounts without it.
        AmountFraction = 1;
        ExecSQL(TSQLStatement("update item set retailprice=1234.5 where pkid=:p:").SetInt64("p", itemB));
    };
    // The price is multiplied by ten before the cast so that one decimal place stays visible:
    // 1234.5 would read 12345, while 1234 reads 12340.
    const QString priceQuery = QStringLiteral("select cast(retailprice*10 as int), cast(wholesaleprice as int), shortname from item "
                                              "where pkid=%1").arg(itemB);

    // One round of the loop: before sets up the row, open shows the window, elsewhere and then
    // edit run while it is open, save names the button to press, and after looks at the program's
    // own state once stored has been compared.
    struct Case
    {
        const char* name;
        std::function<void()> open;
        QString elsewhere;                     // another workstation's change, while the window is open
        std::function<void(QWidget*)> edit;    // this window's user's change
        const char* save;
        QString stored;                        // the two fields afterwards
        QString expected;
        std::function<void()> before = {};     // the row as it stands when the window opens
        std::function<void()> after = {};      // what the running program holds afterwards
    };
    // The cases run in order on the same rows, and some lean on earlier ones: the short name "대형"
    // typed in the first price case is expected again in the second. In that second case the typed
    // 1500.7 loses its fraction and reads 15000, while in the first the untouched price reads
    // 20000, the other workstation's 2000, and not the 1234.5 the window had loaded.
    const Case cases[] = {
        {"거래처 전화번호", [&] { EditBusiPartById(customer); },
         QStringLiteral("update busipart set phonenumber='02-999' where pkid=%1").arg(customer),
         [](QWidget* d) { typeInto(d, "eFaxNumber", QStringLiteral("031-123")); }, "btnSaveAndClose",
         QStringLiteral("select phonenumber, faxnumber from busipart where pkid=%1").arg(customer),
         QStringLiteral("02-999|031-123|")},
        {"상품 소매가", [&] { EditItemById(itemA); },
         QStringLiteral("update item set retailprice=7777 where pkid=%1").arg(itemA),
         [](QWidget* d) { typeInto(d, "eShortName", QStringLiteral("특대")); }, "btnSaveAndClose",
         QStringLiteral("select cast(retailprice as int), shortname from item where pkid=%1").arg(itemA),
         QStringLiteral("7777|특대|")},
        {"사원 휴대전화", [&] { EditEmployeeById(employee); },
         QStringLiteral("update employee set cellphone='010-9' where pkid=%1").arg(employee),
         [](QWidget* d) { typeInto(d, "eHomePhone", QStringLiteral("02-777")); }, "btnSaveAndClose",
         QStringLiteral("select cellphone, homephone from employee where pkid=%1").arg(employee),
         QStringLiteral("010-9|02-777|")},
        {"사원 권한", [&] { EditEmployeeById(employee); },
         QStringLiteral("update chmod set %1='N' where empid=%2").arg(right0).arg(employee),
         [](QWidget* d) {
             auto* rights = d->findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
             ASSERT_NE(rights, nullptr);
             // Both rights start as Y. The other workstation takes away the first and this window
             // the second, so "N|N|" shows that the save did not write the first back from its
             // stale check mark.
             rights->item(1)->setCheckState(Qt::Unchecked);
         },
         "btnSaveAndClose", rightsQuery, QStringLiteral("N|N|")},
        {"계좌 인터넷뱅킹주소", [&] { EditBankbookById(bank); },
         QStringLiteral("update bankbook set url='https://bank.example.com' where pkid=%1").arg(bank),
         [](QWidget* d) { typeInto(d, "eBankName", QStringLiteral("우리은행")); }, "btnSaveAndClose",
         QStringLiteral("select url, bankname from bankbook where pkid=%1").arg(bank),
         QStringLiteral("https://bank.example.com|우리은행|")},
        {"카드 수수료율", [&] { EditCreditCardById(card); },
         QStringLiteral("update creditcard set feerate=5 where pkid=%1").arg(card),
         [](QWidget* d) { typeInto(d, "eName", QStringLiteral("국민카드")); }, "btnSaveAndClose",
         QStringLiteral("select cast(feerate as int), name from creditcard where pkid=%1").arg(card),
         QStringLiteral("5|국민카드|")},
        {"환경설정", [] { ShowOptionDialog(); },
         QStringLiteral("update [option] set valuei=1 where name='StockValuation'"),
         [](QWidget* d) { typeInto(d, "eApproval1", QStringLiteral("사장")); }, "btnOk",
         QStringLiteral("select (select valuei from [option] where name='StockValuation'), "
                        "(select [valueS] from [option] where name='Approval1')"),
         QStringLiteral("1|사장|"), {}, [] { EXPECT_EQ(StockValuation, 1); }},
        {"보안: 다른 곳에서 보안모드 해제, 여기서 암호", [] { ShowOptionDialog(); },
         QStringLiteral("update [option] set valuei=0 where name='UseSecureMode'"),
         [](QWidget* d) { typeInto(d, "Edit7", QStringLiteral("새암호")); }, "btnOk", adminQuery,
         QStringLiteral("0|admin|0|"), resetAdmin, storedAdmin},
        {"보안: 다른 곳에서 관리자 ID, 여기서 보안모드 해제", [] { ShowOptionDialog(); },
         QStringLiteral("update chmod set userid='boss' where empid=0"),
         [](QWidget* d) { d->findChild<QCheckBox*>(QStringLiteral("CheckBox8"))->setChecked(false); }, "btnOk",
         adminQuery, QStringLiteral("0|boss|1|"), resetAdmin, storedAdmin},
        {"보안: 다른 곳에서 암호, 여기서 관리자 ID", [] { ShowOptionDialog(); },
         QStringLiteral("update chmod set passwd='hash-A2' where empid=0"),
         [](QWidget* d) { typeInto(d, "Edit6", QStringLiteral("kim")); }, "btnOk",
         QStringLiteral("select (select valuei from [option] where name='UseSecureMode'), userid, passwd from chmod "
                        "where empid=0"),
         QStringLiteral("1|kim|hash-A2|"), resetAdmin, storedAdmin},
        {"상품 단가: 손대지 않은 단가", [&] { EditItemById(itemB); },
         QStringLiteral("update item set retailprice=2000 where pkid=%1").arg(itemB),
         [](QWidget* d) { typeInto(d, "eShortName", QStringLiteral("대형")); }, "btnSaveAndClose", priceQuery,
         QStringLiteral("20000|500|대형|"), fractionPrice, [] { AmountFraction = 0; }},
        {"상품 단가: 고친 단가는 잘라서", [&] { EditItemById(itemB); },
         QStringLiteral("update item set wholesaleprice=3000 where pkid=%1").arg(itemB),
         [](QWidget* d) { typeInto(d, "eRetailPrice", QStringLiteral("1500.7")); }, "btnSaveAndClose", priceQuery,
         QStringLiteral("15000|3000|대형|"), fractionPrice, [] { AmountFraction = 0; }},
        {"상품 상세규격: 칸보다 긴 이름", [&] { EditItemById(itemB); },
         QStringLiteral("update item set wholesaleprice=4000 where pkid=%1").arg(itemB),
         [](QWidget* d) { typeInto(d, "eRetailPrice", QStringLiteral("1600")); }, "btnSaveAndClose",
         QStringLiteral("select cast(retailprice as int), cast(wholesaleprice as int), length(shortname) from item "
                        "where pkid=%1").arg(itemB),
         QStringLiteral("1600|4000|35|"),
         [this] {
             // The name is 35 characters long and the user does not touch it. A length of 35
             // afterwards shows that the save neither cut it nor wrote back a shortened copy from
             // the box.
             ExecSQL(TSQLStatement("update item set shortname=:s: where pkid=:p:")
                         .SetString("s", QString(35, u'가'))
                         .SetInt64("p", itemB));
         }},
        {"거래처 한도액: 잘라서 같아지는 새 한도액", [&] { EditBusiPartById(customer); },
         QStringLiteral("update busipart set phonenumber='02-888' where pkid=%1").arg(customer),
         [](QWidget* d) { typeInto(d, "eCreditLimit", QStringLiteral("1234")); }, "btnSaveAndClose",
         QStringLiteral("select cast(creditlimit*10 as int), phonenumber from busipart where pkid=%1").arg(customer),
         QStringLiteral("12340|02-888|"),
         [this] {
             // The stored limit is 1234.5 and the user types 1234. Dropping the fraction from the
             // stored value also gives 1234, so a comparison of rounded amounts would see no
             // change and leave 12345; the expected 12340 proves that the typed limit was written.
             AmountFraction = 1;
             ExecSQL(TSQLStatement("update busipart set creditlimit=1234.5 where pkid=:p:").SetInt64("p", customer));
         },
         [] { AmountFraction = 0; }},
        {"회사 정보", [] { ShowUserInfoEditor(); },
         QStringLiteral("update userinfo set phonenumber='02-999'"),
         [](QWidget* d) { typeInto(d, "eFaxNumber", QStringLiteral("031-123")); }, "btnOk",
         QStringLiteral("select phonenumber, faxnumber from userinfo"), QStringLiteral("02-999|031-123|")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before)
            c.before();
        onDialog([&](QWidget* d) {
            // By now the window has loaded the row, so this change is one it has not seen. Made
            // before the window opened, it would simply be loaded and the case would test nothing.
            OnAnotherWorkstation(place.file(), [&] { ExecSQL(TSQLStatement(c.elsewhere)); });
            c.edit(d);
            press(d, c.save);
            // A hidden dialog means the save was accepted; a refused one would still be on the
            // screen.
            EXPECT_FALSE(d->isVisible());
        });
        c.open();
        // StoredText ends each field with a bar, which is why every expected text has one after
        // its last field too.
        EXPECT_EQ(StoredText({c.stored.toUtf8().constData()}), c.expected);
        if (c.after)
            c.after();
    }
    // Checked once for all cases: joining two changes that do not collide must go through without
    // a word to the user.
    EXPECT_TRUE(notifier.notices.empty());
}

// The security page joins its own change with what another workstation stored: never into secure
// mode without an administrator's ID.
TEST_F(MasterSavesSeveralWorkstationsTest, SecureModeIsNeverLeftWithoutTheAdministratorsLogin)
{
    // Secure mode starts off with a complete administrator's login, so at the moment the window
    // opens, turning the mode on would still be allowed.
    ExecSQL("delete from [option] where name='UseSecureMode'");
    ExecSQL("insert into [option] (name, valuei) values ('UseSecureMode', 0)");
    ExecSQL("insert into chmod (empid, userid, passwd, admin) values (0, 'admin', 'hash-A', 'Y')");
    onDialog([&](QWidget* d) {
        // The ID is emptied behind the open window, which still holds "admin". Only a check
        // against the stored row at save time can notice that secure mode would now lock everyone
        // out.
        elsewhere("update chmod set userid='' where empid=0");
        d->findChild<QCheckBox*>(QStringLiteral("CheckBox8"))->setChecked(true);
        press(d, "btnOk");
        // The refused save keeps the window open; onDialog closes it afterwards so that
        // ShowOptionDialog can return.
        EXPECT_TRUE(d->isVisible());
    });
    ShowOptionDialog();
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_TRUE(notifier.notices[0].text.contains(kAdminLoginChangedElsewhere));
    // Secure mode is still 0, the ID is as empty as the other workstation left it, and the
    // password is untouched: the refused save wrote nothing of its own and did not put the old ID
    // back.
    EXPECT_EQ(StoredText({"select (select valuei from [option] where name='UseSecureMode'), userid, passwd from chmod "
                          "where empid=0"}),
              QStringLiteral("0||hash-A|"));
}

// A row deleted on another workstation while its editor is open is told, never made again.
TEST_F(MasterSavesSeveralWorkstationsTest, ARowDeletedElsewhereIsToldAndNotMadeAgain)
{
    onDialog([&](QWidget* d) {
        elsewhere(qPrintable(QStringLiteral("delete from busipart where pkid=%1").arg(customer)));
        typeInto(d, "eFaxNumber", QStringLiteral("031-123"));
        press(d, "btnSaveAndClose");
        // The save finds no row to update and leaves the window open with the user's input.
        EXPECT_TRUE(d->isVisible());
        notifier.choice = Notifier::Answer::No; // closing, the edit is let go
    });
    EditBusiPartById(customer);
    // The count stays 0, so the save did not fall back to inserting the partner again.
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from busipart where pkid=:p:").SetInt64("p", customer)), 0);
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_TRUE(notifier.notices[0].text.contains(QStringLiteral("다른 사용자가 삭제하였을 수 있습니다")));
}

// An item list shows what an editor opened another way saved, so editing the row from the list
// afterwards neither shows nor writes back the old name.
TEST_F(MasterSavesSeveralWorkstationsTest, AListShowsWhatAnEditorOpenedElsewhereSaved)
{
    // The list is open before any editor is, so what it shows later must have reached it from the
    // saves and not from its first load.
    TfrmItemMain* list = ShowMasterList<TfrmItemMain>(1020);
    ASSERT_NE(list, nullptr);
    onDialog([](QWidget* d) {
        typeInto(d, "eItemName", QStringLiteral("육각볼트"));
        press(d, "btnSaveAndClose");
    });
    notifier.answers = {false}; // the namesakes keep their name
    EditItemById(itemA);
    // The row is looked up in the data the list already holds; the test never asks it to reload.
    const int row = list->Data->RowOfId(itemA);
    ASSERT_GE(row, 0);
    EXPECT_EQ(list->Data->Text(row, QStringLiteral("ItemName")), QStringLiteral("육각볼트"));

    // A new item made through the record opener reaches the list too.
    onDialog([](QWidget* d) {
        typeInto(d, "eAlias", QStringLiteral("N1"));
        typeInto(d, "eItemName", QStringLiteral("새품목"));
        press(d, "btnSaveAndClose");
    });
    NewItem(nullptr);
    // The new item's key is not known to the test, so it is read back through the alias typed
    // above.
    const int64_t made = QueryInteger("select pkid from item where alias='N1'");
    EXPECT_GE(list->Data->RowOfId(made), 0);

    // The edit action works on the list's current row, so itemA has to be made current before the
    // action is triggered.
    list->Data->Locate(itemA);
    onDialog([](QWidget* d) {
        typeInto(d, "eRetailPrice", QStringLiteral("1500"));
        press(d, "btnSaveAndClose");
    });
    list->actEdit->trigger();
    // Only the price was typed this time. The name must still be the one saved by the earlier
    // editor; an editor filled from a stale list row could have written the old one back.
    EXPECT_EQ(StoredText({qPrintable(QStringLiteral("select itemname, cast(retailprice as int) from item where pkid=%1")
                                         .arg(itemA))}),
              QStringLiteral("육각볼트|1500|"));
}
