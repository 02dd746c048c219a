/*
 * Drives target dispatch first through its free functions and then through a real TfrmMain, with
 * counting openers standing in for the windows that would open. A typical test installs the
 * openers, sets the user's rights with a scope object, dispatches by id, tag, caption or menu
 * action, and compares the notices and the per-id counts. Openers, the new-voucher date source,
 * the ini path, mail accounts, company list and legal name are global state, so a test that
 * changes one puts it back at its end. The window tests share a fixture that sets the ini path
 * before a window is built.
 */
#include "ShellFixture.h"

#include "data/BLL.h"
#include "data/Errors.h"
#include "data/Company.h"
#include "data/Settings.h"
#include "shell/MainForm.h"
#include "shell/Targets.h"
#include "shell/UpdateCheck.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Counts the opener calls of every id while installed.
class RecordingOpeners
{
public:
    // Each closure keeps a pointer to this object, so it has to stay at its address while
    // installed; a copy would leave the closures counting in the first one. The id is copied into
    // the closure because the loop reference ends with each pass.
    RecordingOpeners()
    {
        for (const TargetEntry& t : TargetTable())
            RegisterTargetOpener(t.id, [this, id = t.id] { ++calls[id]; });
    }
    // Takes the openers out again before the map they count in is gone. The test of a window not
    // built yet also relies on this, since it needs 1040 to have no opener.
    ~RecordingOpeners()
    {
        for (const TargetEntry& t : TargetTable())
            RegisterTargetOpener(t.id, nullptr);
    }
    // Keyed by target id. Reading with [] adds a missing id with count 0, so a target that was
    // never opened compares equal to 0 without a lookup first.
    std::map<int, int> calls;
};

// Builds the expected refusal independently of the dispatcher, so a changed wording there fails
// the test. Entries with the Short test get the bare sentence, 4106 being one; the others get
// their id in brackets after it.
QString refusal(const TargetEntry& t)
{
    return t.right == RightTest::Short ? QStringLiteral("해당 항목에 대한 권한이 없습니다.")
                                       : QStringLiteral("해당 항목에 대한 권한이 없습니다. (%1)").arg(t.id);
}

} // namespace

TEST(TargetTable, HoldsEightyThreeIdsAllInTheRightCatalogueShape)
{
    // A set drops duplicates: if one id stood twice among 83 rows, it would hold 82 and the first
    // check below would fail although the table size still fits.
    std::set<int> ids;
    int tagged = 0;
    for (const TargetEntry& t : TargetTable()) {
        ids.insert(t.id);
        // The comparison adds 1 or 0, so this counts the Tag entries. With 65 of them, 83 - 65 =
        // 18 ids are reached in another way.
        tagged += t.reach == TargetReach::Tag;
    }
    EXPECT_EQ(ids.size(), 83u);
    EXPECT_EQ(TargetTable().size(), 83u);
    EXPECT_EQ(tagged, 65);

    size_t leaves = 0;
    for (const ReportGroup& g : ReportTreeGroups())
        leaves += size_t(g.leaves.size());
    EXPECT_EQ(ReportTreeGroups().size(), 17u);
    EXPECT_EQ(leaves, 61u);
    // An assertion, because the lines below index up to 15, the last position in a list of 16.
    // Group 2 is also the one the menu bar test compares leaf by leaf.
    ASSERT_EQ(ReportMenuGroups().size(), 16u);
    EXPECT_EQ(ReportMenuGroups()[2].leaves.last(), QStringLiteral("거래처원장"));
    EXPECT_EQ(ReportMenuGroups()[11].caption, QStringLiteral("단가관리"));
    EXPECT_EQ(ReportMenuGroups()[15].caption, QStringLiteral("기타채권채무관리"));
}

TEST(Dispatch, EveryIdIsRefusedWithoutItsRightAndOpensWithIt)
{
    RecordingNotifier notes;
    RecordingOpeners openers;
    for (const TargetEntry& t : TargetTable()) {
        SCOPED_TRACE(t.id);
        {
            // No right at all. The inner braces end this scope before the next one starts, so the
            // two sets of rights never overlap.
            const RightsScope none({});
            // The recorder lives through the whole loop, so the notices of the previous id have to
            // go before this one's are counted.
            notes.notices.clear();
            EXPECT_FALSE(DispatchTarget(t.id));
            ASSERT_EQ(notes.notices.size(), 1u);
            EXPECT_EQ(notes.notices[0].text, refusal(t));
            EXPECT_EQ(notes.notices[0].caption, QString());
            // Zero here shows that the right is tested before the opener runs. It also makes the
            // count of 1 in the second half the result of the granted call alone.
            EXPECT_EQ(openers.calls[t.id], 0);
        }
        {
            // Only this one id is granted, which proves that a target needs no right but its own.
            const RightsScope granted({t.id});
            notes.notices.clear();
            EXPECT_TRUE(DispatchTarget(t.id));
            EXPECT_TRUE(notes.notices.empty());
            EXPECT_EQ(openers.calls[t.id], 1);
        }
    }
}

TEST(Dispatch, EveryCaptionMapsToItsIdAndNearMissesToNothing)
{
    RecordingNotifier notes;
    RecordingOpeners openers;
    // The scope grants no id. What lets every target open in this test is the ADMIN entry set on
    // the next line.
    const RightsScope all({});
    UserRights.insert(QStringLiteral("ADMIN"), QStringLiteral("Y"));

    // Maps each caption to its id. Two table entries with the same caption would fall together
    // here and make the size check of 64 fail.
    std::map<QString, int> captions;
    for (const TargetEntry& t : TargetTable())
        if (!t.treeCaption.isEmpty())
            captions[t.treeCaption] = t.id;
    // These three are stated with their ids by hand, so they are tested whatever tree caption the
    // table holds for them. An assignment to a caption already in the map replaces its id.
    captions[QStringLiteral("사용자정보")] = 1070;
    captions[QStringLiteral("견적서발행")] = 210101;
    captions[QStringLiteral("견적현황")] = 210102;
    EXPECT_EQ(captions.size(), 64u);
    for (const auto& [caption, id] : captions) {
        SCOPED_TRACE(caption.toStdString());
        EXPECT_EQ(CaptionToTargetId(caption), id);
        EXPECT_TRUE(OpenTargetByCaption(caption));
        // Exactly 1 also requires that no two captions lead to the same id: the second of them
        // would find the count at 2.
        EXPECT_EQ(openers.calls[id], 1);
        // Variants with a space after, a space before, the closing bracket removed and the opening
        // bracket turned into a space. The last two work on a copy, since remove and replace
        // change the string they are called on.
        for (const QString& nearMiss : {caption + u' ', u' ' + caption, QString(caption).remove(u')'),
                                        QString(caption).replace(u'(', u' ')}) {
            // A caption without brackets comes out of the last two variants unchanged and would
            // rightly be found, so it is no near miss.
            if (nearMiss == caption)
                continue;
            // Captions are matched exactly, without trimming; -1 is the answer for an unknown one,
            // and opening it fails without a notice.
            EXPECT_EQ(CaptionToTargetId(nearMiss), -1);
            EXPECT_FALSE(OpenTargetByCaption(nearMiss));
        }
    }
    // Reached by tag only, or by its own handler: no caption.
    EXPECT_EQ(CaptionToTargetId(QStringLiteral("환경설정")), -1);
    // Differs only by the inner space from the caption that maps to 210101 above.
    EXPECT_EQ(CaptionToTargetId(QStringLiteral("견적서 발행")), -1);
    EXPECT_EQ(CaptionToTargetId(QStringLiteral("종합현황")), -1);
    EXPECT_TRUE(notes.notices.empty());
}

TEST(Dispatch, TagsOutsideTheTaggedTableDoNothing)
{
    // Both recorders are installed so that "nothing happens" can be checked from two sides: no
    // notice shown and no opener called.
    RecordingNotifier notes;
    RecordingOpeners openers;
    // Ids outside the table, and ids that only their own handlers reach.
    for (int tag : {0, -1, 60, 5101, 980102, 10, 4106, 970101})
        EXPECT_FALSE(DispatchTag(tag)) << tag;
    // The list is shorter than the one for tags: 10, 4106 and 970101 are real targets that
    // DispatchTag turns away but DispatchTarget would open.
    for (int id : {0, -1, 60, 5101, 980102})
        EXPECT_FALSE(DispatchTarget(id)) << id;
    EXPECT_TRUE(notes.notices.empty());
    // Walks only the ids that were recorded. When nothing was dispatched the map is empty and the
    // loop has nothing to report.
    for (const auto& [id, n] : openers.calls)
        EXPECT_EQ(n, 0) << id;
}

TEST(Dispatch, AWindowNotBuiltYetIsAPlainNotice)
{
    // No RecordingOpeners here on purpose: with an opener registered for 1040 the dispatch would
    // succeed instead of giving the notice.
    RecordingNotifier notes;
    EXPECT_FALSE(DispatchTarget(1040));
    ASSERT_EQ(notes.notices.size(), 1u);
    // The message is a pattern whose place holder takes the caption of the window asked for.
    EXPECT_EQ(notes.notices[0].text, kNotAvailableMessage.arg(QStringLiteral("부서사원정보")));
}

TEST(Dispatch, NewAssemblyGoesToTheVoucherOpenerWithTheJournalDate)
{
    RecordingNotifier notes;
    const RightsScope granted({70});
    // A fixed day handed out by the source, so the date that reaches the opener can be traced to
    // it rather than to the clock.
    const QDate day(2026, 5, 4);
    SetNewVoucherDateSource([day] { return day; });
    std::vector<std::pair<int64_t, QDate>> opened;
    TdmBLL::RegisterVoucherOpener(VoucherEditor::Assembly,
                                  [&](int64_t id, const QDate& date) { opened.emplace_back(id, date); });
    // An expectation and not an assertion: on failure the test goes on to the lines that
    // unregister the opener and the date source. The opener writes to a local vector and must not
    // stay registered after this function.
    EXPECT_TRUE(DispatchTarget(70));
    TdmBLL::RegisterVoucherOpener(VoucherEditor::Assembly, nullptr);
    SetNewVoucherDateSource(nullptr);
    // One call, with id 0 for a voucher that does not exist yet and the day from the source.
    EXPECT_EQ(opened, (std::vector<std::pair<int64_t, QDate>>{{0, day}}));
    EXPECT_TRUE(notes.notices.empty());
}

// The members are built before SetUp runs, so the openers are in place before a test body creates
// its window. The window is a local of that body and is destroyed before TearDown clears the path
// and the temporary directory goes, so settings saved on closing land in that directory.
class MainWindowDispatch : public ::testing::Test
{
protected:
    void SetUp() override { CustomIniFileName = dir.path() + QStringLiteral("/custom.ini"); }
    void TearDown() override { CustomIniFileName.clear(); }

    QTemporaryDir dir;
    RecordingNotifier notes;
    RecordingOpeners openers;
};

TEST_F(MainWindowDispatch, MenusToolBarAndTreeReachEveryTarget)
{
    TfrmMain window;
    // Every tagged id has a menu entry or tool button; every handler id its own entry.
    for (const TargetEntry& t : TargetTable()) {
        // Searches the window's whole object tree, so entries in nested menus are found as well as
        // tool buttons.
        const QList<QAction*> actions = window.findChildren<QAction*>();
        int found = 0;
        for (QAction* a : actions) {
            // A missing property reads as 0 through toInt, so isValid keeps untagged actions out.
            // The name must fit as well, such as mnu1010 or tb1020: another action may carry the
            // same tag and is not triggered here.
            if (a->property("tag").toInt() == t.id && a->property("tag").isValid() &&
                (a->objectName() == QStringLiteral("mnu%1").arg(t.id) || a->objectName() == QStringLiteral("tb%1").arg(t.id))) {
                a->trigger();
                ++found;
            }
        }
        // Entries without a menu caption or reached by their own handler are not required to have
        // such an action; the handler entries are listed by name below.
        if (t.reach == TargetReach::Tag && !t.menuCaption.isEmpty()) {
            EXPECT_GE(found, 1) << t.id;
            // Every trigger must open exactly once. A target with both a menu entry and a tool
            // button gives found = 2 and needs two calls.
            EXPECT_EQ(openers.calls[t.id], found) << t.id;
        }
    }
    // Pairs of action name and expected id. Some ids occur twice, N7 and actSale both opening 10,
    // so the loop compares with the count just before the trigger and not with a fixed number.
    for (const auto& [name, id] : std::initializer_list<std::pair<const char*, int>>{
             {"N7", 10}, {"N6", 20}, {"N8", 30}, {"N9", 40}, {"N10", 50}, {"N132", 70}, {"N83", 4101}, {"N84", 4102},
             {"N85", 4103}, {"N86", 4104}, {"N87", 4105}, {"N148", 4107}, {"N128", 4106}, {"N88", 980101},
             {"N71", 100103}, {"N142", 970101}, {"N147", 970102}, {"N154", 970103}, {"actSale", 10},
             {"actInout", 50}}) {
        auto* a = window.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        const int before = openers.calls[id];
        a->trigger();
        EXPECT_EQ(openers.calls[id], before + 1) << name;
    }

    // The tree: a leaf opens its target, a group node nothing.
    QTreeWidgetItem* group = window.TreeView->topLevelItem(2);
    // Pins the group by its caption first, because the leaf below is picked by position and would
    // mean another target if the groups moved.
    ASSERT_EQ(group->text(0), QStringLiteral("매출관리"));
    window.TreeView->setCurrentItem(group);
    // The handler takes no item and works on the current one, so the current item has to be set
    // before each call.
    window.TreeViewDblClick();
    window.TreeView->setCurrentItem(group->child(3));
    window.TreeViewDblClick();
    EXPECT_EQ(openers.calls[20203], 2); // once from the menu, once from the tree
    EXPECT_TRUE(notes.notices.empty());
}

TEST_F(MainWindowDispatch, StockAdjustmentRefusedShowsOneShortRefusal)
{
    // The rights are emptied before the window exists, so the refusal holds for a window built
    // without them.
    const RightsScope none({});
    TfrmMain window;
    window.findChild<QAction*>(QStringLiteral("N128"))->trigger();
    // Exactly one notice: the entry's handler and the dispatcher must not both report the refusal.
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].text, QStringLiteral("해당 항목에 대한 권한이 없습니다."));
    EXPECT_EQ(openers.calls[4106], 0);
}

TEST_F(MainWindowDispatch, MenuBarHoldsTheSevenMenusAndTheReportGroups)
{
    TfrmMain window;
    QStringList titles;
    for (QAction* a : window.menuBar()->actions())
        titles << a->text();
    // Compares captions and order together, so a menu moved to another place fails as well as a
    // renamed one.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("파일"), QStringLiteral("기초자료"), QStringLiteral("편집"),
                                   QStringLiteral("보고서"), QStringLiteral("보기"), QStringLiteral("관리"),
                                   QStringLiteral("도움말")}));
    auto* reports = window.findChild<QMenu*>(QStringLiteral("mnuReport"));
    ASSERT_NE(reports, nullptr);
    // One entry for each group in ReportMenuGroups; the indexing below depends on this size.
    ASSERT_EQ(reports->actions().size(), 16);
    EXPECT_EQ(reports->actions()[0]->text(), QStringLiteral("종합현황"));
    QStringList sales;
    for (QAction* a : reports->actions()[2]->menu()->actions())
        sales << a->text();
    // The submenu is filled from the same catalogue, with leaves in the same order.
    EXPECT_EQ(sales, ReportMenuGroups()[2].leaves);
}

// The help menu offers the maker's home page and service centre only where the settings name the
// maker's site.
TEST_F(MainWindowDispatch, TheMakersPagesAreOfferedOnlyWhenItsSiteIsSet)
{
    for (const char* site : {"", "https://www.example.com"}) {
        SCOPED_TRACE(site);
        SetHomePageAddress(QString::fromLatin1(site));
        // Built anew for each address, after the address is set, so the test does not depend on an
        // open window noticing the change.
        TfrmMain window;
        for (const char* entry : {"N110", "N108"}) {
            auto* a = window.findChild<QAction*>(QString::fromLatin1(entry));
            ASSERT_NE(a, nullptr) << entry;
            // For an action this is its own visibility flag, which can be true while the menu that
            // holds it is closed.
            EXPECT_EQ(a->isVisible(), qstrlen(site) > 0) << entry;
        }
    }
    SetHomePageAddress(QString());
}

TEST_F(MainWindowDispatch, AFailingOpenerIsShownAndTheWindowStaysUsable)
{
    // Replaces the counting opener of this one id; the fixture's destructor clears it with the
    // others. The exception must be caught before it leaves the action's handler, because Qt does
    // not support exceptions passing through its signal delivery.
    RegisterTargetOpener(1020, [] { throw AppError(QStringLiteral("상품 목록을 열 수 없습니다.")); });
    TestDatabase db;
    TfrmMain window;
    window.show();
    window.findChild<QAction*>(QStringLiteral("tb1020"))->trigger();
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].text, QStringLiteral("상품 목록을 열 수 없습니다."));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isEnabled());
    // A different target is opened afterwards to show that the failure did not stop later
    // dispatches.
    window.findChild<QAction*>(QStringLiteral("mnu1010"))->trigger();
    EXPECT_EQ(openers.calls[1010], 1);
}

TEST_F(MainWindowDispatch, TabStripSelectsByPositionAndTheMailMenuListsAccounts)
{
    TfrmMain window;
    window.show();
    struct Case
    {
        int x, tab;
    };
    // The borders are tried from both sides: 2 to 99 give tab 0 and 101 to 198 give tab 1, while
    // 1, 100 and 199 must end on tab 2.
    for (const Case& c : {Case{2, 0}, Case{99, 0}, Case{100, 2}, Case{101, 1}, Case{198, 1}, Case{199, 2}, Case{1, 2},
                          Case{250, 2}}) {
        // Gives every case the same start. Without it a click that selects nothing would leave the
        // tab of the case before.
        window.ShowJournalTab();
        QTest::mouseClick(window.Image2, Qt::LeftButton, {}, QPoint(c.x, 10));
        EXPECT_EQ(window.CurrentTab(), c.tab) << c.x;
        EXPECT_EQ(window.pnlSearchToolbar->isVisibleTo(&window), c.tab != 2) << c.x;
    }

    // Emits the signal by hand, so the mail menu is refilled without opening a popup that would
    // wait for input. Separators are turned into a dash to make the list comparable.
    const auto texts = [&] {
        emit window.findChild<QMenu*>(QStringLiteral("mnuView"))->aboutToShow();
        QStringList out;
        for (QAction* a : window.mnuMail->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    const auto saved = MailAccounts;
    MailAccounts = {};
    EXPECT_EQ(texts(), (QStringList{"-", QStringLiteral("메일계정설정")}));
    // The slots have gaps, and only filled ones may appear, in slot order. Slot 7 has an address
    // but no name and is still listed, with an empty text.
    MailAccounts[3] = {QStringLiteral("회사메일"), QStringLiteral("https://mail.example")};
    MailAccounts[7] = {QString(), QStringLiteral("https://other.example")};
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("회사메일"), QString(), "-", QStringLiteral("메일계정설정")}));
    MailAccounts = saved;
}

TEST_F(MainWindowDispatch, ClosingWhileMaximizedKeepsTheNormalGeometry)
{
    // With confirmation on, close would stop at a question instead of saving and closing.
    ConfirmToQuit = 0;
    {
        // The block ends before the window is made, and UpdateFile has written the values by then,
        // so the window starts from this file.
        IniFile ini(CustomIniFileName);
        ini.WriteString(kMainSection, QStringLiteral("Version"), QStringLiteral("1"));
        ini.WriteInteger(kMainSection, QStringLiteral("Width"), 900);
        ini.WriteInteger(kMainSection, QStringLiteral("Height"), 650);
        ini.WriteBool(kMainSection, QStringLiteral("Maximized"), true);
        ini.UpdateFile();
    }
    {
        TfrmMain window;
        window.show();
        window.findChild<QAction*>(QStringLiteral("mnuViewReportPane"))->trigger(); // hides the pane
        window.close();
    }
    // Opened only after the window is gone, to read what closing stored. The width has to be 900
    // still and not that of the maximized window.
    IniFile after(CustomIniFileName);
    EXPECT_EQ(after.ReadInteger(kMainSection, QStringLiteral("Width"), 0), 900);
    EXPECT_TRUE(after.ReadBool(kMainSection, QStringLiteral("Maximized"), false));
    // The default passed is the opposite of the expected value, so a key that was never written
    // fails the check too.
    EXPECT_FALSE(after.ReadBool(kMainSection, QStringLiteral("ViewReportPane"), true));
    {
        TfrmMain window;
        EXPECT_FALSE(window.Panel1->isVisibleTo(&window));
        // Takes the stored maximized state off before showing, so the following resize changes the
        // normal size and 1000 is what closing has to save.
        window.setWindowState(Qt::WindowNoState);
        window.show();
        window.resize(1000, 700);
        window.close();
    }
    IniFile normal(CustomIniFileName);
    EXPECT_EQ(normal.ReadInteger(kMainSection, QStringLiteral("Width"), 0), 1000);
    EXPECT_FALSE(normal.ReadBool(kMainSection, QStringLiteral("Maximized"), true));
    ConfirmToQuit = 1;
}

TEST_F(MainWindowDispatch, ShortcutMenuListsEveryShortcutEvenOneNamedDash)
{
    const auto saved = CompanyList;
    // Gives real separators a text of their own, so they cannot be confused with a company whose
    // name is a dash.
    const auto entries = [](TfrmMain& window) {
        QStringList out;
        for (QAction* a : window.mnuCompanyShortcut->actions())
            out << (a->isSeparator() ? QStringLiteral("<sep>") : a->text());
        return out;
    };
    CompanyList.clear();
    TfrmMain window;
    EXPECT_EQ(entries(window), (QStringList{QStringLiteral("사업장 바로가기 구성..."), QStringLiteral("<sep>")}));
    // Set after the window was built, so the menu knows of these two only once it is rebuilt.
    CompanyList = {{QStringLiteral("k1"), QStringLiteral("본점"), QStringLiteral("/data/a")},
                   {QStringLiteral("k2"), QStringLiteral("-"), QStringLiteral("/data/b")}};
    // Called twice to show that a rebuild replaces the company entries; if it appended, each
    // company would be listed twice.
    window.RebuildShortcutMenu();
    window.RebuildShortcutMenu();
    EXPECT_EQ(entries(window), (QStringList{QStringLiteral("사업장 바로가기 구성..."), QStringLiteral("<sep>"),
                                            QStringLiteral("본점"), QStringLiteral("-")}));
    CompanyList = saved;
}

TEST(Captions, TheLegalNameFollowsTheFirstSeparator)
{
    const QString saved = CompanyLegalName;
    CompanyLegalName = QStringLiteral("새상사");
    struct Case
    {
        QString before, after;
    };
    // The title is cut at the first " - " and the rest replaced, so "원장 - A - B" loses both A and
    // B. A separator at the very start leaves no title before it, and such a caption stays as it
    // is, like one without a separator.
    const Case cases[] = {
        {QStringLiteral("매출명세서 - 옛상사"), QStringLiteral("매출명세서 - 새상사")},
        {QStringLiteral("원장 - A - B"), QStringLiteral("원장 - 새상사")},
        {QStringLiteral(" - 처음부터"), QStringLiteral(" - 처음부터")},
        {QStringLiteral("환경설정"), QStringLiteral("환경설정")},
    };
    // The call below is given no windows and finds the existing ones itself, so all of them have
    // to be alive at that point. They need not be shown.
    std::vector<std::unique_ptr<QWidget>> windows;
    for (const Case& c : cases) {
        windows.push_back(std::make_unique<QWidget>());
        windows.back()->setWindowTitle(c.before);
    }
    TfrmMain::ApplyLegalNameToCaptions();
    for (size_t i = 0; i < windows.size(); ++i)
        EXPECT_EQ(windows[i]->windowTitle(), cases[i].after);
    CompanyLegalName = saved;
}
