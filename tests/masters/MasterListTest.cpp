/*
 * These tests drive the real partner list window over a test database and check what a user would
 * see: row order, titles, widths, status texts and the file an export leaves. ListFixture stores
 * five partners and opens the window; a test then calls the window's methods and reads the result
 * back through its Data, Model and DataView. The layout file on disk is shared state, since
 * closing a window writes it and the next one to open reads it. Tests therefore remove that file
 * around their work, and they flush deferred deletions after a close while the database still
 * exists.
 */
#include "data/IniFile.h"
#include "shell/common/GridExport.h"
#include "shell/common/GridLayout.h"
#include "masters/BusinessPartnerMain.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The destructor body runs before the members are destroyed, so the window is closed while the
// database and the notifier are still there.
struct ListFixture
{
    TestDatabase db;
    RecordingNotifier notes;
    ListFixture()
    {
        // A layout left by another test would change widths, titles and hidden columns, so each
        // fixture starts with none stored.
        QFile::remove(LayoutFileName());
        // Codes are inserted out of order, so sorted rows (A1, B2, C3...) can be told from
        // insertion order (C3, A1, B2...). The names rise together with the codes: A1 is 가상사 and
        // E5 is 마상사.
        const char* rows[][3] = {{"C3", "다유통", "매입처"}, {"A1", "가상사", "매출처"}, {"B2", "나마트", "매출처"},
                                 {"D4", "라상사", "고객"},   {"E5", "마상사", "매입매출처"}};
        for (const auto& r : rows)
            ExecSQL(TSQLStatement("insert into busipart (alias, shortname, partnerroll) values (:a:, :n:, :r:)")
                        .SetString("a", QString::fromUtf8(r[0]))
                        .SetString("n", QString::fromUtf8(r[1]))
                        .SetString("r", QString::fromUtf8(r[2])));
        window = ShowMasterList<TfrmBusinessPartnerMain>(1010);
    }
    ~ListFixture()
    {
        // A test that closes the window itself sets the pointer to null first.
        if (window)
            window->close();
        // No event loop runs between tests, so pending deferred deletions are delivered here by
        // hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Reads through ViewRow, which turns a shown position into a table row, so the list reflects
    // both the sort and the filter.
    QStringList codes() const
    {
        QStringList out;
        for (int i = 0; i < window->Data->Count(); ++i)
            out << window->Data->Text(window->Data->ViewRow(i), "alias");
        return out;
    }
    TListFilter roleFilter(const QString& role) const
    {
        TListFilter f;
        f.conditions.push_back({"PartnerRoll", TFilterFieldType::Text, "=", role, ""});
        return f;
    }
    TfrmBusinessPartnerMain* window = nullptr;
};

} // namespace

TEST(MasterList, OpensOnceSortedByCodeWithTheDefaultLayout)
{
    ListFixture f;
    ASSERT_NE(f.window, nullptr);
    EXPECT_EQ(f.codes(), (QStringList{"A1", "B2", "C3", "D4", "E5"}));
    // Nothing stored: the window opens as wide as its columns need, within the screen, and the
    // role column shows its longest role whole.
    const QRect area = f.window->screen()->availableGeometry();
    // The lower bound is the smaller of two widths. On a 1000 pixel wide area, columns needing
    // 1400 ask for at least 900, and columns needing 600 ask for at least 600.
    EXPECT_GE(f.window->width(), std::min(GridNeededWidth(f.window->DataView), area.width() * 9 / 10));
    EXPECT_LE(f.window->width(), area.width());
    const int role = f.window->Data->FieldIndex("partnerroll");
    EXPECT_GT(f.window->DataView->columnWidth(role),
              QFontMetrics(f.window->DataView->font()).horizontalAdvance(QStringLiteral("매입매출처")));
    // Hidden columns still count in the model, so the visible ones are counted through the view.
    int shown = 0;
    for (int c = 0; c < f.window->Model->columnCount(); ++c)
        shown += f.window->DataView->isColumnHidden(c) ? 0 : 1;
    EXPECT_EQ(shown, 19);
    EXPECT_EQ(f.window->StatusPanels[1]->text(), QStringLiteral("전체 5 항목"));

    // Minimized first, so the second call must both return the same window and restore it.
    f.window->showMinimized();
    EXPECT_EQ(ShowMasterList<TfrmBusinessPartnerMain>(1010), f.window);
    EXPECT_FALSE(f.window->isMinimized());
}

// The connections Qt refused (its warnings about them), gathered while one is alive.
struct RefusedConnections
{
    // Static because Qt takes a plain function pointer as its handler, so the lambda can't capture
    // an object. Two of these alive together would share one list.
    static inline QStringList warnings;
    QtMessageHandler previous;
    RefusedConnections()
    {
        warnings.clear();
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            // Qt begins its connection warnings with "QObject::"; other messages are dropped while
            // this handler is installed.
            if (text.startsWith(QLatin1String("QObject::")))
                warnings << text;
        });
    }
    ~RefusedConnections() { qInstallMessageHandler(previous); }
};

TEST(MasterList, OpensAndRefreshesWithoutARefusedConnectionAndFollowsTheCurrentRow)
{
    // Declared before the fixture, so the handler is already in place while the window opens and
    // stays until it has closed.
    RefusedConnections refused;
    ListFixture f;
    // Two refreshes, so a connection refused only when it is made again would show too.
    f.window->Refresh();
    f.window->Refresh();
    EXPECT_EQ(refused.warnings, QStringList());
    // Row 3 counts from zero, so it is the fourth code, D4.
    f.window->DataView->setCurrentIndex(f.window->Model->index(3, 0));
    EXPECT_EQ(f.window->Data->CurrentValue("alias").toString(), QStringLiteral("D4"));
}

TEST(MasterList, StoredLayoutOfAnotherSerialIsDiscarded)
{
    {
        IniFile ini(LayoutFileName());
        ini.WriteInteger(QStringLiteral("거래처정보"), QStringLiteral("FormSerial"), 1);
        ini.WriteInteger(QStringLiteral("거래처정보"), QStringLiteral("Width"), 900);
        ini.WriteBool(QStringLiteral("거래처정보"), QStringLiteral("Item1Visible"), false);
        ini.UpdateFile();
    }
    // ListFixture can't be used here, because its constructor would delete the layout just
    // written.
    TestDatabase db;
    auto* w = ShowMasterList<TfrmBusinessPartnerMain>(1010);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->width(), 900); // the stored size went with the old layout
    EXPECT_FALSE(w->DataView->isColumnHidden(w->Data->FieldIndex("shortname")));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QFile::remove(LayoutFileName());
}

TEST(MasterList, TitleClicksSortAndReverse)
{
    ListFixture f;
    const int alias = f.window->Data->FieldIndex("alias");
    const int name = f.window->Data->FieldIndex("shortname");
    f.window->TitleClick(alias); // already sorted by code: reverses
    EXPECT_EQ(f.codes(), (QStringList{"E5", "D4", "C3", "B2", "A1"}));
    EXPECT_EQ(f.window->DataView->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // A click on another column starts ascending again. The rows stood in reverse before it, so
    // the expected order can't be a leftover.
    f.window->TitleClick(name);
    EXPECT_EQ(f.codes(), (QStringList{"A1", "B2", "C3", "D4", "E5"})); // 가나다라마
    EXPECT_EQ(f.window->DataView->horizontalHeader()->sortIndicatorSection(), name);
    f.window->SortBy(QString(), false); // 등록순
    EXPECT_EQ(f.codes(), (QStringList{"C3", "A1", "B2", "D4", "E5"}));
}

// The spreadsheet entry names the kind of file it writes.
TEST(MasterList, TheSpreadsheetEntryNamesTheFileItWrites)
{
    ListFixture f;
    QTemporaryDir dir;
    const QString entry = f.window->actExportExcel->text();
    EXPECT_TRUE(entry.endsWith(QStringLiteral("(*.xlsx)"))) << entry.toStdString();
    QString offered;
    // The chooser stands in for the save dialog. It returns a name without an extension, so
    // finding 거래처.xlsx below shows that the export added it.
    SetSaveFileNameChooser([&](QWidget*, const QString&, const QString& filter) {
        offered = filter;
        return dir.filePath(QStringLiteral("거래처"));
    });
    f.window->actExportExcel->trigger();
    // The chooser holds references to this test's locals, so it must be taken out before they go.
    SetSaveFileNameChooser({});
    EXPECT_TRUE(offered.endsWith(QStringLiteral("(*.xlsx)"))) << offered.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("거래처.xlsx"))));
}

TEST(MasterList, AConditionWithoutRowsKeepsThePreviousFilter)
{
    ListFixture f;
    f.window->ApplyCondition(f.roleFilter(QStringLiteral("매출처")));
    EXPECT_EQ(f.codes(), (QStringList{"A1", "B2"}));
    // No partner has this role. Instead of an empty list the window keeps the filter before it,
    // with A1 and B2, and gives a notice.
    f.window->ApplyCondition(f.roleFilter(QStringLiteral("없는구분")));
    EXPECT_EQ(f.codes(), (QStringList{"A1", "B2"}));
    // Fatal on purpose, as back() on an empty container is undefined.
    ASSERT_FALSE(f.notes.notices.empty());
    EXPECT_EQ(f.notes.notices.back().text, kNoFilterResult);
    EXPECT_EQ(f.window->StatusPanels[2]->text(), QStringLiteral("2 항목 표시"));
    f.window->ShowAll();
    EXPECT_EQ(f.codes().size(), 5);
}

TEST(MasterList, DeleteAllUnderAFilterDeletesOnlyTheShownRows)
{
    ListFixture f;
    f.window->ApplyCondition(f.roleFilter(QStringLiteral("매출처")));
    // Deleting asks twice: one question goes to the notifier, answered here in advance, and one is
    // a real message box.
    f.notes.answers = {true};
    // Queued before the call, because the message box blocks inside DeleteAllShown and the timer
    // fires in the box's own event loop.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Yes)->click();
    });
    f.window->DeleteAllShown();
    EXPECT_EQ(f.notes.questions.back().text, kDeleteAllQuestion);
    EXPECT_EQ(f.notes.questions.back().caption, QStringLiteral("거래처정보"));
    // Two of the five partners were shown, so three must remain in the table as well as in the
    // window's total.
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from busipart")), 3);
    EXPECT_EQ(f.window->TotalRows(), 3);
    EXPECT_EQ(f.window->StatusPanels[1]->text(), QStringLiteral("전체 3 항목"));
    f.window->ShowAll();
    EXPECT_EQ(f.codes(), (QStringList{"C3", "D4", "E5"}));
}

TEST(MasterList, FindNextWrapsOnlyWhenAsked)
{
    ListFixture f;
    f.window->eFind->setFocus();
    f.window->eFind->setText(QStringLiteral("상사"));
    // 상사 occurs in A1, D4 and E5. The search starts after the current row, so from A1 the first
    // hit is D4.
    f.window->Data->SetCurrentIndex(0);
    EXPECT_TRUE(f.window->FindNext());
    EXPECT_EQ(f.window->Data->CurrentValue("alias").toString(), QStringLiteral("D4"));
    EXPECT_TRUE(f.window->FindNext());
    EXPECT_EQ(f.window->Data->CurrentValue("alias").toString(), QStringLiteral("E5"));
    // No match is left below E5, so FindNext asks before it starts over; this is the answer it
    // gets.
    f.notes.answers = {false};
    EXPECT_FALSE(f.window->FindNext()); // Cancel keeps the row
    EXPECT_EQ(f.window->Data->CurrentValue("alias").toString(), QStringLiteral("E5"));
    f.notes.answers = {true};
    EXPECT_TRUE(f.window->FindNext()); // from the top again
    EXPECT_EQ(f.window->Data->CurrentValue("alias").toString(), QStringLiteral("A1"));
}

TEST(MasterList, TitlesAreTheColumnsOwnAndStoredFieldLabelsAreCorrected)
{
    const QString section = QStringLiteral("거래처정보");
    // The five columns whose title differs from the field's label.
    struct Title
    {
        const char* field;
        const char* title;
        const char* label;
    };
    const Title titles[] = {{"ShortName", "거래처명", "약식명"},
                            {"LegalName", "상호(법인명)", "정식명"},
                            {"OwnerName", "성명(대표자)", "대표자"},
                            {"BusinessItem", "종목", "업종"},
                            {"CreditLimit", "신용한도액", "한도액"}};
    // Looks through the nineteen item slots for the one holding the field and returns the caption
    // stored under the same number. It opens the file anew at each call, so it sees what the last
    // close wrote, and returns an empty string when no slot matches.
    const auto storedTitle = [&](const char* field) {
        const IniFile ini(LayoutFileName());
        for (int i = 0; i < 19; ++i)
            if (ini.ReadString(section, QStringLiteral("Item%1").arg(i), QString()).compare(
                    QLatin1String(field), Qt::CaseInsensitive) == 0)
                return ini.ReadString(section, QStringLiteral("Item%1Caption").arg(i), QString());
        return QString();
    };
    {
        ListFixture f;
        for (const Title& t : titles)
            EXPECT_EQ(f.window->Model->headerData(f.window->Data->FieldIndex(t.field), Qt::Horizontal, Qt::DisplayRole).toString(),
                      QString::fromUtf8(t.title))
                << t.field;
        // Closing is what stores the layout, so the file can be checked straight away.
        f.window->close();
        f.window = nullptr;
        for (const Title& t : titles)
            EXPECT_EQ(storedTitle(t.field), QString::fromUtf8(t.title)) << t.field;
    }
    // A layout stored with the labels as titles, as earlier versions wrote it.
    {
        IniFile ini(LayoutFileName());
        // The section now holds what the window above stored; without erasing it, those captions
        // would mix with the ones written here.
        ini.EraseSection(section);
        ini.WriteInteger(section, QStringLiteral("FormSerial"), 2);
        // Slots are numbered from zero in table order, so Item0 is ShortName and Item0Caption is
        // 약식명.
        int i = 0;
        for (const Title& t : titles) {
            ini.WriteString(section, QStringLiteral("Item%1").arg(i), QLatin1String(t.field));
            ini.WriteString(section, QStringLiteral("Item%1Caption").arg(i), QString::fromUtf8(t.label));
            ++i;
        }
        ini.UpdateFile();
    }
    {
        TestDatabase db;
        RecordingNotifier notes;
        auto* w = ShowMasterList<TfrmBusinessPartnerMain>(1010);
        ASSERT_NE(w, nullptr);
        for (const Title& t : titles)
            EXPECT_EQ(w->Model->headerData(w->Data->FieldIndex(t.field), Qt::Horizontal, Qt::DisplayRole).toString(),
                      QString::fromUtf8(t.title))
                << t.field;
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Closing has written the layout again, so the file itself must now carry the titles in
        // place of the labels.
        for (const Title& t : titles)
            EXPECT_EQ(storedTitle(t.field), QString::fromUtf8(t.title)) << t.field;
    }
    QFile::remove(LayoutFileName());
}
