/*
 * Exercises the postal code search at three levels: the word splitting and matching on one
 * hand-made row, the reading of the code file, and the whole dialog driven by keys and clicks. The
 * dialog test runs SelectZipCode twice on the same address and zip variables, so its second half
 * starts from what the first left behind.
 */
#include "data/Errors.h"
#include "masters/ZipCode.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(ZipCode, SearchWordsAndMatching)
{
    // Some region names are cut to the short form the rows hold: 서울특별시 becomes 서울 and so finds the
    // row below, while 강남구 stays whole.
    EXPECT_EQ(SplitSearchWords(QStringLiteral("  서울특별시 강남구  역삼 ")),
              (QStringList{"서울", "강남구", "역삼"}));
    EXPECT_EQ(SplitSearchWords(QStringLiteral("경기도 충청남도 제주시")), (QStringList{"경기", "충청남도", "제주"}));
    EXPECT_TRUE(SplitSearchWords(QStringLiteral("   ")).isEmpty());

    const TZipCodeRow row{"135-080", "서울", "강남구", "역삼동", "", "600~699"};
    struct Case
    {
        const char* text;
        bool matches;
    };
    for (const Case& c : {Case{"서울특별시 강남구 역삼", true}, Case{"역삼 강남", true}, Case{"", true},
                          Case{"600", false}, // the house numbers are shown, not searched
                          Case{"부산 역삼", false}}) {
        EXPECT_EQ(MatchesSearchWords(row, SplitSearchWords(QString::fromUtf8(c.text))), c.matches) << c.text;
    }
    EXPECT_EQ(row.ChosenAddress(), QStringLiteral("서울 강남구 역삼동 ")); // an empty ri leaves a trailing blank
    EXPECT_EQ(row.DisplayAddress(), QStringLiteral("서울 강남구 역삼동  600~699"));
}

TEST(ZipCode, TheShippedFileIsReadAndAMissingOneIsAClearError)
{
    const std::vector<TZipCodeRow> rows = ReadZipCodes(ZipCodeFile());
    EXPECT_GT(rows.size(), 10u);
    EXPECT_THROW(ReadZipCodes(QStringLiteral("/nonexistent/zipcode.mdb")), AppError);
}

TEST(ZipCode, ChooseAndCancel)
{
    QString address = QStringLiteral("서울특별시 강남구 역삼");
    QString zip = QStringLiteral("old");
    int shown = -1;
    // SelectZipCode blocks while its dialog is open, so the driver is queued first and runs inside
    // the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfrmSelectZipCode*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        shown = d->ShownRows();
        QApplication::setActiveWindow(d);
        d->DataView->setFocus(); // entering the grid enables the choice
        // Down moves past the first hit, which is why the second row's 135-081 is expected.
        QTest::keyClick(d->DataView, Qt::Key_Down);
        QTest::keyClick(d->DataView, Qt::Key_Return);
        // If Return did not choose, this closes the dialog, so the test fails on its values
        // instead of hanging.
        if (d->isVisible())
            d->reject();
    });
    SelectZipCode(address, zip);
    EXPECT_EQ(shown, 2); // 역삼동 and 역삼1동
    EXPECT_EQ(zip, QStringLiteral("135-081"));
    EXPECT_EQ(address, QStringLiteral("서울 강남구 역삼1동 "));

    // Nothing found: Enter in the grid does nothing; cancelling keeps the address, empties the code.
    address = QStringLiteral("없는동네");
    bool okEnabled = true;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfrmSelectZipCode*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        QApplication::setActiveWindow(d);
        d->DataView->setFocus();
        QTest::keyClick(d->DataView, Qt::Key_Return);
        okEnabled = d->btnOk->isEnabled();
        EXPECT_TRUE(d->isVisible());
        d->Label35Click();
        EXPECT_GT(d->ShownRows(), 10);
        QTest::mouseClick(d->Button2, Qt::LeftButton);
        if (d->isVisible())
            d->reject();
    });
    SelectZipCode(address, zip);
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(address, QStringLiteral("없는동네"));
    // The first half left 135-081 here, so an empty zip shows that cancelling cleared it.
    EXPECT_TRUE(zip.isEmpty());
}
