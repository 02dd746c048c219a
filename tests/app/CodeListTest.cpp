#include "data/PostingFixture.h"

#include "ModalDriver.h"

#include "app/Windows.h"
#include "data/BLL.h"
#include "masters/BusiPartEditor.h"
#include "masters/EmployeeEditor.h"
#include "masters/ItemEditor.h"
#include "money/MoneyEditors.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// The code proposals of a master editor drop over the fields under the code box: typing a code
// moves no field, so a click meant for the name lands in the name box, and the proposals are
// taken and closed from the keyboard and the mouse.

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

TEST_F(CodeListTest, TheProposalsDropOverTheFieldsAndMoveNothing)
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
            EXPECT_FALSE(dropped.intersects(codeBox));
            EXPECT_GE(dropped.top(), codeBox.bottom());
            EXPECT_TRUE(dropped.intersects(nameBefore)) << "the list lies over the name box";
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

            // Moving on to the name closes the list, which would hide what is typed there.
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
