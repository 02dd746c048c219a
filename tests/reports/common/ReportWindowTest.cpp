/*
 * Drives whole report windows through opening, building, switching totals, storing the layout,
 * help, export and tracing to vouchers. TestReport stands in for a real report: it fills fixed
 * rows instead of running a query, counts its fills and can be told to throw. Most tests open it
 * through OpenReportWindow, trigger its actions and read the grid model back. The layout file and
 * the secure-mode flag outlive a window, so the fixture resets them around the tests, while its
 * notifier collects the messages a user would see.
 */
#include "reports/common/ReportWindow.h"

#include "TestSupport.h"
#include "data/BLL.h"
#include "data/Errors.h"
#include "data/IniFile.h"
#include "data/Rights.h"
#include "shell/common/GridExport.h"
#include "shell/common/GridLayout.h"
#include "shell/common/Help.h"
#include "shell/common/ReportColours.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QScreen>
#include <QUrl>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A small report: four movements over two days, summed in Amount, labelled in Summary.
class TestReport : public TReportWindow
{
public:
    static TReportDescription description()
    {
        TReportDescription d;
        d.RightId = 60101;
        d.Title = QStringLiteral("시험보고서");
        // The position in this list is the column number used by FillRows and the tests: 0 date, 1
        // voucher id, 2 amount, 3 summary.
        d.Columns = {TextColumn("TransactDate").Shown("날짜", 70), IntegerColumn("TransactId").Hidden("전표번호", 60),
                     MoneyColumn("Amount").Shown("금액", 80), TextColumn("Summary").Shown("내용", 120)};
        // The order on screen differs from the column numbers: Amount is column 2 but stands
        // second in the grid. The stored layout and the column chooser follow this order.
        d.GridOrder = {"TransactDate", "Amount", "Summary", "TransactId"};
        d.KeyField = QStringLiteral("TransactId");
        d.LabelField = QStringLiteral("Summary");
        d.DateField = QStringLiteral("TransactDate");
        d.SumFields = {QStringLiteral("Amount")};
        d.Switches = DateTotalSwitches();
        d.ConditionLabels = {{QStringLiteral("lblDate"), QStringLiteral("기간:")}};
        return d;
    }

    TestReport() : TReportWindow(description()) {}
    explicit TestReport(TReportDescription d) : TReportWindow(std::move(d)) {}

    // Lets a test tell a new run of the report from a mere rebuild of its total rows.
    int fills = 0;
    // When set, it runs at the start of a fill, before any row is appended; a throw from it makes
    // the build fail.
    std::function<void()> failure;

protected:
    void FillRows(ReportRowStore& store) override
    {
        ++fills;
        if (failure)
            failure();
        // Two rows share a day and the third falls on the next, so the day totals are 100 + 200 =
        // 300 and 300, and month and grand total are both 600. The apostrophe and the TAB in the
        // texts are there for the export test.
        const struct
        {
            const char* date;
            int id;
            int amount;
            const char* text;
        } rows[] = {{"2026-03-01", 11, 100, "가's"}, {"2026-03-01", 12, 200, "나"}, {"2026-03-02", 13, 300, "다\t탭"}};
        for (const auto& r : rows) {
            const int row = store.AppendRow();
            store.SetText(row, 0, QString::fromUtf8(r.date));
            store.SetInt(row, 1, r.id);
            store.SetMoney(row, 2, Money::fromInt(r.amount));
            store.SetText(row, 3, QString::fromUtf8(r.text));
        }
    }
    void ShowConditionText() override { ConditionValue(QStringLiteral("lblDate"))->setText(PeriodText(QDate(2026, 3, 1), QDate(2026, 3, 2))); }
    // Accepts the conditions without showing a dialog, so that no test waits for input.
    bool RunConditionDialog() override { return true; }
};

// The same report, reading its layout before the first build.
class EarlyLayoutReport : public TestReport
{
public:
    static TReportDescription early()
    {
        TReportDescription d = description();
        // With this set, the stored total switches already apply to the first build instead of the
        // next refresh.
        d.LayoutBeforeBuild = true;
        return d;
    }
    EarlyLayoutReport() : TestReport(early()) {}
};

// Stands in for the desktop's viewer.
class OpenedPages : public QObject
{
    Q_OBJECT
public:
    QStringList pages;

public slots:
    // The URL handler finds this slot by its name, so it must remain a slot called open that takes
    // a QUrl. Keeping just the file name makes the check independent of the folder the help pages
    // lie in.
    void open(const QUrl& url) { pages << QFileInfo(url.toLocalFile()).fileName(); }
};

// Reads the summary column of the rows now in the grid, total rows included, since their labels
// are written to that same column.
QStringList labels(TReportWindow* w)
{
    QStringList out;
    for (int r = 0; r < w->Data->rowCount(); ++r)
        out << w->Data->DisplayText(r, 3);
    return out;
}

class ReportWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A layout left by an earlier run would change widths, hidden columns and switches, and
        // with them the row counts expected here.
        QFile::remove(LayoutFileName());
        UseSecureMode = 0;
    }
    void TearDown() override { QFile::remove(LayoutFileName()); }

    TestDatabase db;
    RecordingNotifier notes;
};

// A day total follows the last row of its day; month and grand total close the list. Tests rely on
// the positions: row 2 is the first day total and row 6 the grand total.
const QStringList kAllRows = {"가's", "나", "(일계: 2026-03-01)", "다\t탭", "(일계: 2026-03-02)", "(월계: 2026-03)", "(누계)"};

} // namespace

TEST_F(ReportWindowTest, BuildsOnceAndSwitchesTotalsWithoutRunningTheReportAgain)
{
    TestReport* w = OpenReportWindow<TestReport>(60101, [](TestReport&) {});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->fills, 1);
    EXPECT_EQ(labels(w), kAllRows);
    EXPECT_EQ(w->ConditionValue(QStringLiteral("lblDate"))->text(), QStringLiteral("2026-03-01  부터  2026-03-02  까지"));
    EXPECT_EQ(w->Data->DisplayText(6, 2), QStringLiteral("600"));
    EXPECT_EQ(w->Data->data(w->Data->index(6, 0), kRowKindRole).toInt(), int(ReportRowKind::GrandTotal));
    EXPECT_EQ(w->Data->data(w->Data->index(6, 0), Qt::BackgroundRole).value<QBrush>().color(), TotalRowColor);
    // A data row gives no brush of its own, so the view paints it with its normal background.
    EXPECT_FALSE(w->Data->data(w->Data->index(0, 0), Qt::BackgroundRole).isValid());

    w->findChild<QAction*>(QStringLiteral("mnuShowDateTotal"))->trigger();
    EXPECT_FALSE(w->SwitchOn(ReportRowKind::DayTotal));
    EXPECT_EQ(labels(w), (QStringList{"가's", "나", "다\t탭", "(월계: 2026-03)", "(누계)"}));
    w->findChild<QAction*>(QStringLiteral("mnuShowDateTotal"))->trigger();
    EXPECT_EQ(labels(w), kAllRows);
    // Still one fill after switching off and on again: the totals were made anew from the rows
    // already in the store.
    EXPECT_EQ(w->fills, 1);
    EXPECT_EQ(w->StatusBar->currentMessage(), kDoneStatus);
    w->close();
}

TEST_F(ReportWindowTest, LayoutIsKeptBetweenWindowsAndADamagedStoreGivesDefaults)
{
    {
        TestReport* w = OpenReportWindow<TestReport>(60101, [](TestReport&) {});
        w->resize(640, 420);
        w->DataView->setColumnWidth(2, 133);
        w->DataView->setColumnHidden(3, true);
        w->findChild<QAction*>(QStringLiteral("mnuShowDateTotal"))->trigger();
        w->close();
    }
    // Read after the window has closed, when its layout is in the file.
    const IniFile ini(LayoutFileName());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("시험보고서"), QStringLiteral("Width"), 0), 640);
    // The fallback is 1, so a result of 0 can only come from a stored value.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("시험보고서"), QStringLiteral("ShowDateTotal"), 1), 0);
    // Item1 is the second place in the grid order, counted from 0, not column 1 of the store.
    EXPECT_EQ(ini.ReadString(QStringLiteral("시험보고서"), QStringLiteral("Item1"), {}), QStringLiteral("Amount"));

    TestReport* again = OpenReportWindow<TestReport>(60101, [](TestReport&) {});
    // The first build follows the design; the stored switch shows once the window is shown.
    EXPECT_EQ(labels(again), kAllRows);
    EXPECT_FALSE(again->SwitchOn(ReportRowKind::DayTotal));
    EXPECT_EQ(again->width(), 640);
    EXPECT_EQ(again->DataView->columnWidth(2), 133);
    EXPECT_TRUE(again->DataView->isColumnHidden(3));
    again->actRefresh->trigger();
    // The refresh builds by the stored switch: 7 rows less the 2 day totals.
    EXPECT_EQ(labels(again).size(), 5);
    again->close();

    // A report that reads its layout first builds by the stored switches at once.
    EarlyLayoutReport* early = OpenReportWindow<EarlyLayoutReport>(60101, [](EarlyLayoutReport&) {});
    EXPECT_EQ(labels(early).size(), 5);
    early->close();

    // Opening for writing empties the file, so nothing of the earlier layout remains beside the
    // damaged entries.
    QFile damaged(LayoutFileName());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // One entry of each kind that can't be used: a width that isn't a number, bytes that aren't
    // UTF-8, a switch that is neither on nor off, and an unknown field.
    damaged.write("[시험보고서]\nWidth=abc\nItem0Width=\xff\xfe\nShowTotal=maybe\nItem1=NoSuchField\n");
    damaged.close();
    TestReport* fresh = OpenReportWindow<TestReport>(60101, [](TestReport&) {});
    EXPECT_TRUE(fresh->SwitchOn(ReportRowKind::GrandTotal));
    // Opened as the first time: its columns show whole as far as the screen allows.
    const QRect area = fresh->screen()->availableGeometry();
    // The smaller of the two limits counts: on an area 1000 wide, a grid needing 400 asks for at
    // least 400, one needing 2000 for at least 900.
    EXPECT_GE(fresh->width(), std::min(GridNeededWidth(fresh->DataView), area.width() * 9 / 10));
    EXPECT_LE(fresh->width(), area.width());
    EXPECT_FALSE(fresh->DataView->isColumnHidden(2));
    EXPECT_TRUE(fresh->DataView->isColumnHidden(1)); // TransactId stays hidden by default
    fresh->close();
}

TEST_F(ReportWindowTest, HelpEntryOpensThePageOrSaysThereIsNone)
{
    OpenedPages opened;
    // Takes over file URLs for the whole process, so the page is recorded instead of opened in a
    // viewer. It is unset again while the receiver still exists.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    TReportDescription described = TestReport::description();
    described.HelpContext = 22001; // a page that is installed
    // Both windows are created directly and belong to the test, which deletes them at the end.
    auto* withPage = new TestReport(described);
    described.HelpContext = 0;
    auto* without = new TestReport(described);
    withPage->findChild<QAction*>(QStringLiteral("actHelp"))->trigger();
    // Checked between the two triggers, so the single notice counted later must come from the
    // window without a page.
    EXPECT_TRUE(notes.notices.empty());
    without->findChild<QAction*>(QStringLiteral("actHelp"))->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(opened.pages, QStringList{"22001.html"});
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].text, kNoHelpMessage);
    delete withPage;
    delete without;
}

TEST_F(ReportWindowTest, ExportsEveryRowOfTheVisibleColumns)
{
    TestReport* w = OpenReportWindow<TestReport>(60101, [](TestReport&) {});
    QTemporaryDir dir;
    QString target = dir.filePath(QStringLiteral("보고서"));
    // The lambda holds target by reference, so assigning a new path later redirects the next
    // export. It must be taken out before the test's locals go away.
    SetSaveFileNameChooser([&](QWidget*, const QString&, const QString&) { return target; });
    w->actExportText->trigger();
    // The chosen name has no extension; the text export adds .txt and the Excel export .xlsx to
    // the same name.
    QFile text(dir.filePath(QStringLiteral("보고서.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(text.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("2026-03-01\t")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("가's")));
    EXPECT_TRUE(lines[3].contains(QStringLiteral("다 탭"))); // a TAB inside a cell becomes a blank
    EXPECT_TRUE(lines[6].contains(QStringLiteral("(누계)")));
    EXPECT_FALSE(lines[0].contains(QStringLiteral("\t11\t"))); // the hidden voucher number

    w->actExportExcel->trigger();
    QFile xlsx(dir.filePath(QStringLiteral("보고서.xlsx")));
    ASSERT_TRUE(xlsx.open(QIODevice::ReadOnly));
    // An xlsx file is a ZIP archive, and those begin with the letters PK.
    EXPECT_EQ(xlsx.read(2), QByteArray("PK"));

    notes.notices.clear();
    // No folder can be created under /proc, so writing fails whatever rights the test runs with.
    target = QStringLiteral("/proc/no-such-folder/보고서");
    w->actExportText->trigger();
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(w->Data->rowCount(), 7); // the grid is as it was
    SetSaveFileNameChooser(nullptr);
    w->close();
}

TEST_F(ReportWindowTest, FailedBuildShowsTheErrorAndLeavesAUsableEmptyGrid)
{
    // The callback gets the report before its first build, so the error already strikes there.
    TestReport* w = OpenReportWindow<TestReport>(60101, [](TestReport& r) {
        r.failure = [] { throw DbError(QStringLiteral("데이터베이스가 사용 중입니다.")); };
    });
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].text, QStringLiteral("데이터베이스가 사용 중입니다."));
    EXPECT_EQ(w->Data->rowCount(), 0);
    EXPECT_EQ(w->StatusBar->currentMessage(), kBuildFailedStatus);
    EXPECT_TRUE(w->actRefresh->isEnabled());
    // The same window recovers: with the error gone, a refresh fills the grid as if nothing had
    // failed.
    w->failure = nullptr;
    w->actRefresh->trigger();
    EXPECT_EQ(labels(w), kAllRows);
    w->close();
}

TEST_F(ReportWindowTest, RefusedRightOpensNothing)
{
    UseSecureMode = 1;
    UserRights.clear();
    // The refusal comes back as a null pointer, which callers have to expect; the notice names the
    // right's number.
    EXPECT_EQ(OpenReportWindow<TestReport>(60101, [](TestReport&) {}), nullptr);
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].text, QStringLiteral("해당 항목에 대한 권한이 없습니다. (60101)"));
    UseSecureMode = 0;
}

TEST_F(ReportWindowTest, TracesDataRowsToTheirVouchersAndRefusesSorting)
{
    // Gives the row with voucher id 12 an entry to be traced to; the two other ids have none.
    ExecSQL(TSQLStatement("insert into transactlog (pkid, entered, transacttype) values (12, '2026-03-01', 10)"));
    std::vector<int64_t> opened;
    TdmBLL::RegisterVoucherOpener(VoucherEditor::Sale, [&](int64_t id, const QDate&) { opened.push_back(id); });
    TestReport* w = OpenReportWindow<TestReport>(60101, [](TestReport&) {});
    w->DataView->setCurrentIndex(w->Data->index(2, 0)); // a day total
    w->actTrackSource->trigger();
    EXPECT_TRUE(opened.empty());
    w->DataView->setCurrentIndex(w->Data->index(1, 0));
    // Emits the signal by hand, which takes the same path as a real double click on the second
    // data row.
    emit w->DataView->doubleClicked(w->Data->index(1, 0));
    EXPECT_EQ(opened, std::vector<int64_t>{12});
    // The opener refers to the local vector, so it must not stay registered after the test.
    TdmBLL::RegisterVoucherOpener(VoucherEditor::Sale, nullptr);

    // Sorting would part the totals from the rows they sum, so a header click leaves a notice and
    // the order unchanged.
    emit w->DataView->horizontalHeader()->sectionClicked(1);
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].caption, QStringLiteral("시험보고서"));
    EXPECT_EQ(notes.notices[0].text, kNoSortMessage);
    EXPECT_EQ(labels(w), kAllRows);

    // The column chooser lists the report's columns and hides the one unticked.
    QMenu* view = w->findChild<QMenu*>(QStringLiteral("N2"));
    // Prepares the menu as opening it would, without a popup on screen.
    emit view->aboutToShow();
    const QList<QAction*> items = w->mnuFields->actions();
    // The hidden voucher id is listed too, so that it can be ticked on.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[1]->text(), QStringLiteral("금액"));
    items[1]->trigger();
    EXPECT_TRUE(w->DataView->isColumnHidden(2));
    EXPECT_EQ(w->HeaderLines(), QStringList{QStringLiteral("기간: 2026-03-01  부터  2026-03-02  까지")});
    w->close();
}

#include "ReportWindowTest.moc"
