#include "shell/common/KeyTable.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A window of ours, which knows when its own destructor has run.
class TKeyedWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TKeyedWindow(bool& alive) : m_alive(alive) { m_alive = true; }
    ~TKeyedWindow() override { m_alive = false; }

private:
    bool& m_alive;
};

} // namespace

// Qt's own destructors close a window and delete its fields after the window's destructor has
// run: the focused field, losing the focus as the window closes (deleted while shown) or as the
// field goes (a panel inside a shown window, as a hidden dialog's), must not run a row that reaches
// into what is gone.
TEST(KeyTable, NoRowRunsOnceItsWindowsDestructorHasRun)
{
    for (const bool panel : {false, true}) {
        SCOPED_TRACE(panel ? "a panel" : "a window");
        QWidget top;
        bool alive = false;
        int runs = 0;
        int runsAfterDestructor = 0;
        auto* window = new TKeyedWindow(alive);
        if (panel)
            window->setParent(&top);
        auto* name = new QLineEdit(window);
        auto* other = new QLineEdit(window);
        auto* keys = new TKeyTable(window);
        keys->OnFocusOut(name, [&](QFocusEvent&) {
            ++runs;
            if (!alive)
                ++runsAfterDestructor;
        });
        QWidget* shown = panel ? &top : window;
        shown->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
        name->setFocus();
        other->setFocus();
        EXPECT_EQ(runs, 1);
        name->setFocus();
        ASSERT_TRUE(name->hasFocus());
        delete window;
        EXPECT_EQ(runsAfterDestructor, 0);
    }
}

#include "KeyTableTest.moc"
