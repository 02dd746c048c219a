#include "data/PostingFixture.h"

#include "ModalDriver.h"

#include "app/Windows.h"
#include "data/BLL.h"
#include "masters/BusiPartEditor.h"
#include "masters/EmployeeEditor.h"
#include "masters/ItemEditor.h"
#include "money/MoneyEditors.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// The code proposals of a master editor open beside the code box, over none of the fields: typing
// a code moves no field and covers none, so a click meant for the name lands in the name box, and
// the proposals are taken and closed from the keyboard and the mouse.

namespace {

// Where a widget is drawn, in the window's coordinates.
QRect placeIn(const QWidget* window, const QWidget* w)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

class CodeListTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        RegisterSubsystemWindows();
        // A code of each master for the proposals to follow: "Q" proposes "Q02".
        for (const char* sql : {"insert into busipart (alias, shortname) values ('Q01', '가')",
                                "insert into item (alias, itemname) values ('Q01', '가')",
                                "insert into employee (alias, fullname) values ('Q01', '가')",
                                "insert into bankbook (alias, bankname) values ('Q01', '가')",
                                "insert into creditcard (alias, name) values ('Q01', '가')"})
            ExecSQL(sql);
    }

    RecordingNotifier notifier;
};

} // namespace

TEST_F(CodeListTest, TheProposalsOpenBesideTheCodeOverNoFieldAndMoveNothing)
{
    const struct
    {
        const char* name;
        std::function<void()> open;
        const char* nameBox; // the box under the code
        const char* list;
    } editors[] = {
        {"거래처", [] { NewBusiPart(); }, "eShortName", "ListBox2"},
        {"상품", [] { NewItem(); }, "eItemName", "ListBox2"},
        {"사원", [] { NewEmployee(); }, "eFullName", "ListBox2"},
        {"은행계좌", [] { NewBankbook(); }, "eBankName", "ListBox1"},
        {"신용카드", [] { NewCreditCard(); }, "eName", "ListBox1"},
    };
    for (const auto& e : editors) {
        SCOPED_TRACE(e.name);
        bool ran = false;
        onModal<QDialog>([&](QDialog* d) {
            ran = true;
            // The editor is cancelled whatever the checks find, so nothing waits on it.
            const auto cancel = qScopeGuard([d] { d->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click(); });
            auto* code = d->findChild<QLineEdit*>(QStringLiteral("eAlias"));
            auto* name = d->findChild<QLineEdit*>(QString::fromLatin1(e.nameBox));
            auto* list = d->findChild<QListWidget*>(QString::fromLatin1(e.list));
            ASSERT_TRUE(code && name && list);
            ASSERT_TRUE(QTest::qWaitForWindowActive(d));
            code->setFocus();
            const QRect nameBefore = placeIn(d, name);
            const QRect codeBox = placeIn(d, code);

            QTest::keyClicks(code, "Q0");
            ASSERT_TRUE(list->isVisible());
            ASSERT_GT(list->count(), 1);
            EXPECT_EQ(code->text(), QStringLiteral("Q0"));
            EXPECT_EQ(placeIn(d, name), nameBefore);
            EXPECT_EQ(placeIn(d, code), codeBox);
            const QRect dropped = placeIn(d, list);
            // Beside the code, top to top, over none of the page's fields, its lines whole.
            EXPECT_EQ(dropped.top(), codeBox.top());
            EXPECT_GT(dropped.left(), codeBox.right());
            for (const QLineEdit* field : code->parentWidget()->findChildren<QLineEdit*>())
                EXPECT_FALSE(dropped.intersects(placeIn(d, field))) << field->objectName().toStdString();
            EXPECT_GE(dropped.width(), list->sizeHintForColumn(0) + 2 * list->frameWidth());
            EXPECT_TRUE(d->rect().contains(dropped));

            // Down goes into the list; Enter on a proposal takes it and returns to the code.
            QTest::keyClick(code, Qt::Key_Down);
            EXPECT_EQ(d->focusWidget(), list);
            EXPECT_EQ(list->currentRow(), 0);
            QTest::keyClick(list, Qt::Key_Down);
            const QString proposal = list->currentItem()->text();
            QTest::keyClick(list, Qt::Key_Return);
            EXPECT_EQ(code->text(), proposal);
            EXPECT_FALSE(list->isVisible());
            EXPECT_EQ(d->focusWidget(), code);

            // Enter on the status line takes nothing.
            QTest::keyClick(code, Qt::Key_End);
            QTest::keyClick(code, Qt::Key_Backspace);
            ASSERT_TRUE(list->isVisible());
            const QString typed = code->text();
            QTest::keyClick(code, Qt::Key_Down);
            ASSERT_EQ(list->currentItem()->text(), kCodeAvailable);
            QTest::keyClick(list, Qt::Key_Return);
            EXPECT_EQ(code->text(), typed);
            EXPECT_EQ(d->focusWidget(), code);

            // Esc in the list closes it and returns to the code; Esc in the code closes it and
            // leaves the window open.
            QTest::keyClicks(code, "1");
            QTest::keyClick(code, Qt::Key_Down);
            ASSERT_EQ(d->focusWidget(), list);
            QTest::keyClick(list, Qt::Key_Escape);
            EXPECT_FALSE(list->isVisible());
            EXPECT_EQ(d->focusWidget(), code);
            QTest::keyClicks(code, "1");
            ASSERT_TRUE(list->isVisible());
            QTest::keyClick(code, Qt::Key_Escape);
            EXPECT_FALSE(list->isVisible());
            EXPECT_TRUE(d->isVisible());

            // A double click takes a proposal.
            code->clear();
            QTest::keyClicks(code, "Q");
            ASSERT_TRUE(list->isVisible());
            ASSERT_GT(list->count(), 1);
            const QString clicked = list->item(1)->text();
            const QPoint at = list->visualItemRect(list->item(1)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            EXPECT_EQ(code->text(), clicked);
            EXPECT_FALSE(list->isVisible());

            // Moving on to the name closes the list.
            QTest::keyClicks(code, "9");
            ASSERT_TRUE(list->isVisible());
            name->setFocus();
            EXPECT_FALSE(list->isVisible());
            EXPECT_EQ(placeIn(d, name), nameBefore);
        });
        e.open();
        EXPECT_TRUE(ran);
    }
    EXPECT_TRUE(notifier.notices.empty());
}

TEST_F(CodeListTest, ANameTypedAfterAClickOnTheNameBoxIsTheName)
{
    // A mouse user types a code, clicks where the name box was shown and types the name.
    const struct
    {
        const char* name;
        std::function<void()> open;
        const char* nameBox;
        const char* table;
        const char* nameColumn;
    } editors[] = {
        {"거래처", [] { NewBusiPart(); }, "eShortName", "busipart", "shortname"},
        {"상품", [] { NewItem(); }, "eItemName", "item", "itemname"},
        {"사원", [] { NewEmployee(); }, "eFullName", "employee", "fullname"},
        {"은행계좌", [] { NewBankbook(); }, "eBankName", "bankbook", "bankname"},
        {"신용카드", [] { NewCreditCard(); }, "eName", "creditcard", "name"},
    };
    const QString typedName = QStringLiteral("새이름");
    for (const auto& e : editors) {
        SCOPED_TRACE(e.name);
        bool ran = false;
        onModal<QDialog>([&](QDialog* d) {
            ran = true;
            auto* code = d->findChild<QLineEdit*>(QStringLiteral("eAlias"));
            auto* name = d->findChild<QLineEdit*>(QString::fromLatin1(e.nameBox));
            auto* save = d->findChild<QPushButton*>(QStringLiteral("btnSaveAndClose"));
            const auto cancel = qScopeGuard([d] {
                if (d->isVisible())
                    d->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
            });
            ASSERT_TRUE(code && name && save);
            ASSERT_TRUE(QTest::qWaitForWindowActive(d));
            const QPoint nameCentre = name->mapTo(d, name->rect().center());

            code->setFocus();
            code->selectAll();
            QTest::keyClicks(code, "Q07");
            // The click goes to whatever is drawn there, as a real one would.
            QWidget* under = d->childAt(nameCentre);
            ASSERT_NE(under, nullptr);
            QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(d, nameCentre));
            // As an input method commits Korean text, into what has the keyboard.
            CommitText(QApplication::focusWidget(), typedName);
            save->click();
        });
        e.open();
        ASSERT_TRUE(ran);
        const QString stored = QStringLiteral("select %1 from %2 where alias='Q07'")
                                   .arg(QLatin1String(e.nameColumn), QLatin1String(e.table));
        EXPECT_EQ(QueryInteger(TSQLStatement(QStringLiteral("select count(*) from (%1)").arg(stored))), 1);
        EXPECT_EQ(QueryString(TSQLStatement(stored)), typedName);
    }
    EXPECT_TRUE(notifier.notices.empty());
}
