/*
 * Drives the calendar that drops down from date fields by sending real key and mouse events, then
 * checks Korean dates and column widths in Qt's file dialog. The two calendar tests are table
 * driven: each row builds a window, finds its QDateEdit by object name, opens the calendar and
 * sends further keys to whatever widget holds the focus inside the popup. The fixture sets up the
 * process-wide state they share, namely the settings file name, the registered windows and the
 * default locale. The last two tests run without the fixture and look at the file model and the
 * dialog directly.
 */
#include "data/PostingFixture.h"
#include "support/FileDialogColumns.h"

#include "app/Windows.h"

#include "data/IniFile.h"
#include "data/SettlementKinds.h"
#include "masters/EmployeeEditor.h"
#include "masters/EmployeeRules.h"
#include "money/CardEditor.h"
#include "money/NoteEditors.h"
#include "money/SettlementRules.h"
#include "reports/books/CashTrack.h"
#include "reports/common/ReportWindow.h"
#include "shell/MainForm.h"
#include "shell/Startup.h"
#include "shell/common/Widgets.h"
#include "stock/AssemblyEditor.h"
#include "stock/CarryOverWindows.h"
#include "taxdocs/PublishTaxBill.h"
#include "taxdocs/TaxBillEditor.h"
#include "trade/QuoteEditor.h"
#include "trade/SaleEditor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A Monday in the middle of the month, so one or two steps to the right, to the 11th or 12th, stay
// in the same month and the same week row.
const QDate kDay(2025, 3, 10);

// Holds what both calendar tests need. The helpers are static because they work only on the
// widgets passed in and on QApplication's lists of windows and popups.
class DateCalendarTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        // The name is a global, so it points into this test's own temporary folder and TearDown
        // clears it before that folder is deleted with the fixture.
        CustomIniFileName = dir.path() + QStringLiteral("/custom.ini");
        RegisterSubsystemWindows();
        // Started as the programs start, on a desktop whose language is not Korean (LANG=C).
        QLocale::setDefault(QLocale::c());
        // Must follow the switch to the C locale: the other way round, setDefault would replace
        // whatever default locale this call had installed.
        InstallKoreanLocale();
    }
    void TearDown() override
    {
        // The default locale belongs to the whole process, so without this line tests that run
        // later would inherit the one set here.
        QLocale::setDefault(desktop);
        CustomIniFileName.clear();
        PostingFixture::TearDown();
    }

    // The window a voucher opener showed.
    static QWidget* opened(const std::function<void()>& open)
    {
        // The voucher openers return nothing, so the new window is found by difference: the
        // visible top-level windows are noted first, and after the call the first visible one not
        // among them is returned. If nothing appeared the result is null, which the callers assert
        // on.
        QSet<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                before << w;
        open();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !before.contains(w))
                return w;
        return nullptr;
    }

    static QWidget* conditionDialog(const TReportDescription& report)
    {
        // Created without a parent; the caller takes ownership through its unique_ptr.
        auto* d = new TReportConditionDialog;
        d->BuildFields(report.Conditions, DefaultConditions(report));
        return d;
    }

    // The field's page is the one shown (the employee's hire date is on a tab of its own).
    static void bringIntoView(QWidget* field)
    {
        // Climbs from the field to its top-level window and, wherever the parent is a stacked
        // widget, makes the branch holding the field the current page. A QTabWidget keeps its
        // pages in such a stack, so tabs are covered too, even nested ones.
        for (QWidget* w = field; w && w->parentWidget(); w = w->parentWidget())
            if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
                stack->setCurrentWidget(w);
    }

    // Where the keyboard goes while the calendar is open: the open popup's focus, which must be
    // inside the date's calendar.
    static QWidget* calendarKeys(QDateEdit* date)
    {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return nullptr;
        // A popup with no focus widget of its own receives the keys itself. The equality test
        // below is needed because isAncestorOf is false for a widget compared with itself.
        QWidget* focus = popup->focusWidget() ? popup->focusWidget() : popup;
        QCalendarWidget* calendar = date->calendarWidget();
        return calendar && (focus == calendar || calendar->isAncestorOf(focus)) ? focus : nullptr;
    }

    QTemporaryDir dir;
    RecordingNotifier notes;
    // A default-constructed QLocale copies the default in force at that moment. Members are built
    // before SetUp runs, so this keeps the locale from before the test changed it.
    const QLocale desktop;
};

} // namespace

// F12 in every date field that has it opens the field's calendar and leaves the date as it was;
// the calendar names the month and the weekdays in Korean and starts its weeks on Sunday; in it
// the arrows choose a day and Enter puts it into the field.
TEST_F(DateCalendarTest, F12OpensTheCalendarAndEnterThereTakesTheDay)
{
    // The document, table, note, quote and report are captured by reference in the rows below, so
    // they are declared first and outlive every window made from them.
    TVoucherDocument doc{kSaleVoucher, kDay};
    TMasterTable employees{EmployeeTableSpec()};
    employees.Open();
    TNoteRecord note;
    note.NoteNumber = QStringLiteral("가1");
    note.PublishDate = QStringLiteral("2025-03-10");
    note.PayDate = QStringLiteral("2025-03-10");
    TQuote quote;
    quote.Entered = kDay;
    const TReportDescription cashTrack = CashTrackReport();

    using Opener = std::function<QWidget*()>;
    // Rows hold functions rather than windows, so each window is built only when its turn comes
    // and is gone before the next. Two date fields of one window get a row each and therefore a
    // fresh window each.
    const struct
    {
        const char* name;
        Opener open;
        const char* field;
    } fields[] = {
        {"sale", [] { return opened([] { TdmBLL::OpenNewSale(kDay); }); }, "eTransactDate"},
        {"purchase", [] { return opened([] { TdmBLL::OpenNewPurchase(kDay); }); }, "eTransactDate"},
        {"receipt", [] { return opened([] { TdmBLL::OpenNewReceive(kDay); }); }, "eTransactDate"},
        {"payment", [] { return opened([] { TdmBLL::OpenNewPay(kDay); }); }, "eTransactDate"},
        {"income/expense", [] { return opened([] { TdmBLL::OpenNewInOut(kDay); }); }, "eTransactDate"},
        {"assembly", [] { return NewAssembly(kDay); }, "eAsmDate"},
        {"journal", [] { return new TfrmMain; }, "ListDate"},
        {"employee",
         [&employees] {
             auto* w = new TfrmEmployeeEditor(employees);
             w->PrepareNew();
             return w;
         },
         "eHireDate"},
        {"note line", [&doc] { return new TfrmNoteEditor(nullptr, doc, kNewSettlement, kNoteReceived, Money()); },
         "ePayDate"},
        {"note details, issue date", [&note] { return new TfrmNoteInfoEditor(note); }, "ePublishDate"},
        {"note details, pay date", [&note] { return new TfrmNoteInfoEditor(note); }, "ePayDate"},
        {"card line", [&doc] { return new TfrmCardEditor(nullptr, doc, kNewSettlement, kCardIn, Money()); }, "eDate"},
        {"quotation", [&quote] { return new TfrmQuoteEditor(quote); }, "eEntered"},
        {"report condition, from",
         [&cashTrack] { return conditionDialog(cashTrack); },
         "eDateFrom"},
        {"report condition, to",
         [&cashTrack] { return conditionDialog(cashTrack); },
         "eDateTo"},
        {"tax bill", [] { return new TfrmTaxBillEditor; }, "ePublished"},
        {"tax-bill list, from", [] { return new TfrmPublishTaxbillCondition; }, "eDateFrom"},
        {"tax-bill list, to", [] { return new TfrmPublishTaxbillCondition; }, "eDateTo"},
        {"opening cash", [] { return new TfrmCashTransfer; }, "eTransferDate"},
        {"opening note, date", [] { return new TfrmNoteTransferEditor(TNoteCarryOver{}); }, "eTransactDate"},
        {"opening note, pay date", [] { return new TfrmNoteTransferEditor(TNoteCarryOver{}); }, "ePayDate"},
        {"opening receivable", [] { return new TfrmReceivePayEtcTransferEditor(TEtcCarryOver{}); }, "eTrsDate"},
    };
    for (const auto& c : fields) {
        SCOPED_TRACE(c.name);
        // Destroys the window at the end of the pass, also when the pass is left early by
        // continue.
        std::unique_ptr<QWidget> window(c.open());
        ASSERT_NE(window, nullptr);
        auto* date = window->findChild<QDateEdit*>(QString::fromLatin1(c.field));
        ASSERT_NE(date, nullptr);
        window->show();
        // Has to come before setFocus, since a field on a hidden page cannot take the keyboard
        // focus.
        bringIntoView(date);
        date->setDate(kDay);
        date->setFocus();
        // The cursor on the year, where a step would move the date by a year.
        date->setCurrentSectionIndex(0);

        QTest::keyClick(date, Qt::Key_F12);
        EXPECT_TRUE(CalendarOpen(date));
        EXPECT_EQ(date->date(), kDay);
        EXPECT_EQ(date->text(), QStringLiteral("2025-03-10"));
        QCalendarWidget* calendar = date->calendarWidget();
        EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Sunday);
        // This name and the view's name below are Qt's internal object names. If a lookup finds
        // nothing, the comparison runs against an empty string and fails instead of crashing.
        const auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        EXPECT_EQ(month ? month->text() : QString(), QStringLiteral("3월"));
        const auto* days = calendar->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
        // Row 0 of the calendar's model holds the weekday names. When week numbers are shown they
        // take column 0 and the days begin at column 1; with Sunday first, that first day cell
        // must read "일".
        const int firstDay = calendar->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
        EXPECT_EQ(days ? days->model()->index(0, firstDay).data().toString() : QString(), QStringLiteral("일"));

        QWidget* keys = calendarKeys(date);
        if (!keys) {
            ADD_FAILURE() << "no calendar takes the keys";
            // A non-fatal failure with continue, so the remaining fields are still tried.
            continue;
        }
        QTest::keyClick(keys, Qt::Key_Right);
        QTest::keyClick(keys, Qt::Key_Return);
        EXPECT_FALSE(CalendarOpen(date));
        EXPECT_EQ(date->date(), kDay.addDays(1));
        // Enter must be used up by the calendar and not go on to the window, where it could close
        // it.
        EXPECT_TRUE(window->isVisible());

        // Voucher windows must also carry the new day, the 11th, into their document. The other
        // windows give a null cast and skip this.
        if (auto* voucher = qobject_cast<TVoucherWindow*>(window.get())) {
            EXPECT_EQ(voucher->Document().Date(), kDay.addDays(1));
            voucher->CloseWithoutAsking = true;
        }
        // If a check above failed, the calendar may still be open and would catch the keys meant
        // for the next field.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
}

// Moving in the open calendar changes nothing, neither the field nor the voucher; Esc closes it
// with the date it opened with, whether F12 or the field's arrow opened it, and the voucher is
// stored on that day.
TEST_F(DateCalendarTest, EscInTheCalendarLeavesTheDate)
{
    const PostedVoucher sale = postSale(kDay, customer, {line(itemA, 2, 1000)});
    const TReportDescription cashTrack = CashTrackReport();
    const auto openByArrow = [](QDateEdit* date) {
        // Sends only the press, without a release, so the calendar has to open on the press
        // itself.
        QTest::mousePress(date, Qt::LeftButton, Qt::NoModifier, CalendarArrow(date));
    };
    const auto openByF12 = [](QDateEdit* date) { QTest::keyClick(date, Qt::Key_F12); };

    const struct
    {
        const char* name;
        std::function<QWidget*()> open;
        const char* field;
    } fields[] = {
        {"sale", [&sale] { return ShowSaleEditor(sale.TransactId); }, "eTransactDate"},
        {"report condition",
         [&cashTrack] { return conditionDialog(cashTrack); },
         "eDateFrom"},
    };
    for (const auto& c : fields) {
        const std::pair<const char*, std::function<void(QDateEdit*)>> ways[] = {{"F12", openByF12},
                                                                                {"arrow", openByArrow}};
        // Two windows times two ways gives four passes, each with a new window. The name open here
        // is the way of opening the calendar, while c.open builds the window.
        for (const auto& [way, open] : ways) {
            SCOPED_TRACE(std::string(c.name) + ", " + way);
            std::unique_ptr<QWidget> window(c.open());
            ASSERT_NE(window, nullptr);
            auto* date = window->findChild<QDateEdit*>(QString::fromLatin1(c.field));
            ASSERT_NE(date, nullptr);
            window->show();
            date->setDate(kDay);
            date->setFocus();
            auto* voucher = qobject_cast<TVoucherWindow*>(window.get());

            open(date);
            QWidget* keys = calendarKeys(date);
            ASSERT_NE(keys, nullptr);
            // Two steps put the calendar on the 12th while the field, and the voucher's document
            // if there is one, must still say the 10th.
            QTest::keyClick(keys, Qt::Key_Right);
            QTest::keyClick(keys, Qt::Key_Right);
            EXPECT_EQ(date->date(), kDay);
            if (voucher) {
                EXPECT_EQ(voucher->Document().Date(), kDay);
            }
            QTest::keyClick(keys, Qt::Key_Escape);
            EXPECT_FALSE(CalendarOpen(date));
            EXPECT_EQ(date->date(), kDay);

            if (voucher) {
                EXPECT_EQ(voucher->Document().Date(), kDay);
                // Saving shows whether the browsed day slipped through: had the calendar passed it
                // on, the stored row would read 2025-03-12.
                window->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
                EXPECT_EQ(QueryString(TSQLStatement("select entered from transactlog where pkid=:id:")
                                          .SetInt64("id", sale.TransactId)),
                          QStringLiteral("2025-03-10"));
                // A stored sale asks on every close, even when unchanged, so the question is
                // switched off before the window is destroyed.
                voucher->CloseWithoutAsking = true;
            }
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        }
    }
}

// Qt's own file dialog dates the files in the system's locale, not in the program's default.
TEST(KoreanLocale, TheFileDialogDatesItsFilesInKorean)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("2026.dat")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QFileSystemModel model;
    // The model reads folders in the background, so the spy is attached before setRootPath starts
    // the loading. The count is checked first because wait only notices signals that arrive after
    // it is called.
    QSignalSpy loaded(&model, &QFileSystemModel::directoryLoaded);
    model.setRootPath(folder.path());
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(10000));
    // Column 3 of QFileSystemModel is the modification date, after name, size and type. QFile's
    // fileName gives the full path used to open it, which is what index expects.
    const QModelIndex modified = model.index(file.fileName(), 3);
    ASSERT_TRUE(modified.isValid());
    // The expected text comes from an explicitly named locale and the file's own timestamp, so it
    // depends neither on the default locale nor on the clock.
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    EXPECT_EQ(model.data(modified).toString(),
              korean.toString(QFileInfo(file.fileName()).lastModified(), QLocale::ShortFormat));
}

// Qt's own file dialog names a folder in Korean and opens wide enough for its columns, Korean dates
// included.
TEST(KoreanLocale, TheFileDialogNamesAFolderInKoreanAndShowsItsColumnsWhole)
{
    InstallKoreanLocale();
    const FileDialogColumns columns = ShowFileDialogColumns();
    EXPECT_EQ(columns.FolderType, QStringLiteral("폴더"));
    EXPECT_GE(columns.DateWidth, columns.DateNeeds);
    // The dialog opens wide enough for its columns: none is cut, none lies beyond the list's right edge.
    EXPECT_EQ(columns.CutColumns, QStringList());
    // Both checks are needed: columns can each be whole and still add up to more than the list can
    // show.
    EXPECT_LE(columns.ColumnsWidth, columns.ListWidth);
}
