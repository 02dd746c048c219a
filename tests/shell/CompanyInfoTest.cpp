/*
 * Drives the modal editor of the userinfo row through its own widgets and checks what reaches the
 * table, the captions of other windows and the global CompanyLegalName. A test hands its clicks to
 * open, which queues them on a timer and then blocks in ShowUserInfoEditor while they run inside
 * the dialog. Temp triggers log inserts and updates in a writes table, which tells a skipped save
 * from one that stored equal values. CompanyLegalName and the picker hooks outlive a test, so the
 * fixture resets them.
 */
#include "LogCapture.h"
#include "ShellFixture.h"

#include "data/Company.h"
#include "data/PlaceChecks.h"
#include "shell/CompanyInfo.h"
#include "shell/PickerHooks.h"
#include "shell/Targets.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class UserInfoEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Counts the writes to the row.
        ExecSQL(TSQLStatement("create temp table writes (n integer)"));
        // Fires per row written, even when an update stores the values already there.
        ExecSQL(TSQLStatement("create temp trigger userinfo_ins after insert on userinfo begin "
                              "insert into writes values (1); end"));
        ExecSQL(TSQLStatement("create temp trigger userinfo_upd after update on userinfo begin "
                              "insert into writes values (1); end"));
        CompanyLegalName = QStringLiteral("옛상호");
    }
    void TearDown() override
    {
        // A test's hook captures its locals by reference, so it must not survive that test.
        ShellPickers().selectZipCode = nullptr;
        CompanyLegalName.clear();
    }

    // The insert fires the trigger itself, so the log is emptied afterwards and writes() starts
    // from 0.
    void insertRow(const QString& legalName)
    {
        ExecSQL(TSQLStatement("insert into userinfo (legalname, zipcode, address1, phonenumber) "
                              "values (:n:, '123-456', '서울 중구', '02-123-4567')")
                    .SetString("n", legalName));
        ExecSQL(TSQLStatement("delete from writes"));
    }
    int64_t writes() { return QueryInteger(TSQLStatement("select count(*) from writes")); }

    // Opens the editor as target 1070 and lets act work in it.
    bool open(const std::function<void(TfrmUserInfoEditor*)>& act)
    {
        bool seen = false;
        // Owned here: when nothing opens, it must not fire in a later test.
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* d = qobject_cast<TfrmUserInfoEditor*>(QApplication::activeModalWidget());
            // Without an editor on screen act never runs, and open returns false.
            if (!d)
                return;
            seen = true;
            act(d);
            // ShowUserInfoEditor returns only once the dialog closes, so one that act left open is
            // rejected here; otherwise the test would hang.
            if (d->isVisible())
                d->reject();
        });
        // The zero timeout needs a running event loop, which is the dialog's own, so it has to be
        // started before the blocking call.
        timer.start(0);
        ShowUserInfoEditor();
        return seen;
    }

    TestDatabase db;
    RecordingNotifier notes;
};

} // namespace

TEST_F(UserInfoEditor, EmptyTableGetsARowOnOkEvenUntouched)
{
    EXPECT_TRUE(open([](TfrmUserInfoEditor* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("사용자 등록정보"));
        EXPECT_EQ(d->PageControl1->currentWidget(), d->tabDocument);
        EXPECT_TRUE(d->IsNew);
        EXPECT_EQ(d->eZipCode->text(), QStringLiteral("(   -   )"));
        d->btnOk->click();
    }));
    EXPECT_EQ(writes(), 1);
    // The parentheses belong to the field's display: "(   -   )" is stored as three blanks, the
    // dash and three blanks.
    EXPECT_EQ(QueryString(TSQLStatement("select zipcode from userinfo")), QStringLiteral("   -   "));
    // A NULL would come back as 'null', so this proves that an empty text was stored.
    EXPECT_EQ(QueryString(TSQLStatement("select coalesce(legalname, 'null') from userinfo")), QString());
    EXPECT_TRUE(notes.notices.empty());
}

TEST_F(UserInfoEditor, UnchangedRowIsNotWrittenAndCancelKeepsIt)
{
    insertRow(QStringLiteral("옛상호"));
    open([](TfrmUserInfoEditor* d) {
        EXPECT_FALSE(d->IsNew);
        EXPECT_EQ(d->eLegalName->text(), QStringLiteral("옛상호"));
        EXPECT_EQ(d->eZipCode->text(), QStringLiteral("(123-456)"));
        EXPECT_EQ(d->ePhoneNumber->text(), QStringLiteral("02-123-4567"));
        d->btnOk->click();
    });
    open([](TfrmUserInfoEditor* d) {
        d->eOwnerName->setText(QStringLiteral("홍길동"));
        d->btnCancel->click();
    });
    EXPECT_EQ(writes(), 0);
    // insertRow leaves ownername unset, so NULL and empty both count as untouched here.
    EXPECT_EQ(QueryString(TSQLStatement("select coalesce(ownername, '') from userinfo")), QString());
}

TEST_F(UserInfoEditor, ANewLegalNameRenamesTheCaptionsTheSameOneWritesOnly)
{
    insertRow(QStringLiteral("옛상호"));
    QWidget report;
    report.setWindowTitle(QStringLiteral("매출명세서 - 옛상호"));
    // Has the separator but no company name after it, so a rename must leave it alone.
    QWidget plain;
    plain.setWindowTitle(QStringLiteral(" - 앞에 구분만"));
    report.show();
    plain.show();

    struct Case
    {
        const char* name;
        QString typed;
        QString legalName, reportCaption;
        int writes;
    };
    // The cases run in order on one row: the second finds the name that the first saved.
    const Case cases[] = {
        {"new name", QStringLiteral("새상호(주)"), QStringLiteral("새상호(주)"), QStringLiteral("매출명세서 - 새상호(주)"), 1},
        // Typed again, the same name: nothing changed, so nothing is written and no caption changes.
        {"same name", QStringLiteral("새상호(주)"), QStringLiteral("새상호(주)"), QStringLiteral("매출명세서 - 그대로"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExecSQL(TSQLStatement("delete from writes"));
        // This ending is neither company name, so a rename that replaced whatever follows the
        // separator would show.
        if (QString::fromLatin1(c.name) == u"same name")
            report.setWindowTitle(QStringLiteral("매출명세서 - 그대로"));
        open([&](TfrmUserInfoEditor* d) {
            d->eLegalName->clear(); // typed over
            d->eLegalName->setText(c.typed);
            d->btnOk->click();
        });
        EXPECT_EQ(writes(), c.writes);
        EXPECT_EQ(QueryString(TSQLStatement("select legalname from userinfo")), c.typed);
        EXPECT_EQ(CompanyLegalName, c.legalName);
        EXPECT_EQ(report.windowTitle(), c.reportCaption);
        EXPECT_EQ(plain.windowTitle(), QStringLiteral(" - 앞에 구분만"));
    }
    // Renaming updates the row in place instead of adding a second one.
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from userinfo")), 1);
}

TEST_F(UserInfoEditor, F12InTheAddressRunsTheZipSearchAndEnterMovesOn)
{
    insertRow(QStringLiteral("옛상호"));
    int asked = 0;
    ShellPickers().selectZipCode = [&](QString& address, QString& zip) {
        ++asked;
        // The row already holds '서울 중구', yet the search starts with an empty address, not with the
        // field's text.
        EXPECT_TRUE(address.isEmpty());
        zip = QStringLiteral("100-011");
        address = QStringLiteral("서울 중구 충무로1가");
    };
    open([&](TfrmUserInfoEditor* d) {
        // A field on a page that is not current cannot take the focus, so the tab is switched
        // first.
        d->PageControl1->setCurrentWidget(d->tabContact);
        QApplication::setActiveWindow(d);
        d->eAddress1->setFocus();
        QTest::keyClick(d->eAddress1, Qt::Key_F12);
        // The hook returns the bare 100-011; the field adds the parentheses and the save below
        // drops them again.
        EXPECT_EQ(d->eZipCode->text(), QStringLiteral("(100-011)"));
        EXPECT_EQ(d->eAddress1->text(), QStringLiteral("서울 중구 충무로1가"));
        QTest::keyClick(d->eAddress1, Qt::Key_Return);
        EXPECT_FALSE(d->eAddress1->hasFocus());
        // Enter in the field must not press the default button and close the dialog.
        EXPECT_TRUE(d->isVisible());
        d->btnOk->click();
    });
    EXPECT_EQ(asked, 1);
    DataSet ds = OpenDataSet(TSQLStatement("select zipcode, address1 from userinfo"));
    EXPECT_EQ(ds.AsString(0), QStringLiteral("100-011"));
    EXPECT_EQ(ds.AsString(1), QStringLiteral("서울 중구 충무로1가"));
}

TEST_F(UserInfoEditor, WithoutTheRightNothingOpens)
{
    // The list holds 2010 but not 1070, the editor's own target, which the notice then names.
    const RightsScope rights({2010});
    EXPECT_FALSE(open([](TfrmUserInfoEditor*) {}));
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].text, QStringLiteral("해당 항목에 대한 권한이 없습니다. (1070)"));
    // OK on an empty table would have added a row, so 0 shows that no save ran.
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from userinfo")), 0);
}

TEST_F(UserInfoEditor, AFailedSaveKeepsTheDialogTheRowAndTheCaptions)
{
    insertRow(QStringLiteral("옛상호"));
    // raise(abort) undoes the update and reports SQLITE_CONSTRAINT, the code the expected notice
    // is built from.
    ExecSQL(TSQLStatement("create temp trigger userinfo_fail before update on userinfo begin "
                          "select raise(abort, 'disk is full'); end"));
    QWidget report;
    report.setWindowTitle(QStringLiteral("매출명세서 - 옛상호"));
    report.show();
    const LogCapture log;
    open([&](TfrmUserInfoEditor* d) {
        d->eLegalName->setText(QStringLiteral("새상호"));
        d->btnOk->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->eLegalName->text(), QStringLiteral("새상호"));
        // A failing ASSERT leaves only this lambda, so open still rejects the dialog and the test
        // ends.
        ASSERT_EQ(notes.notices.size(), 1u);
        EXPECT_EQ(notes.notices[0].text,
                  QStringLiteral("자료를 저장하는 중 오류가 발생하였습니다.\r\n") + DbFailureReason(SQLITE_CONSTRAINT));
    });
    // The notice is built from the error code alone; the database's own text goes to the log.
    EXPECT_TRUE(log.Text().contains(QStringLiteral("disk is full"))) << log.Text().toStdString();
    EXPECT_EQ(QueryString(TSQLStatement("select legalname from userinfo")), QStringLiteral("옛상호"));
    // The global and the captions may change only after the row was saved, or they would disagree
    // with the table.
    EXPECT_EQ(CompanyLegalName, QStringLiteral("옛상호"));
    EXPECT_EQ(report.windowTitle(), QStringLiteral("매출명세서 - 옛상호"));
}
