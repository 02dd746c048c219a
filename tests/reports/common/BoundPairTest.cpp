/*
 * Drives a pair of range edits inside a small condition dialog and checks how picking, typing and
 * the keyboard change the two bounds. The picker is replaced by a function that hands out prepared
 * records, so no partner rows are needed. The steps build on one another: each starts from the
 * bounds the previous one left.
 */
#include "reports/common/BoundPair.h"
#include "reports/common/ReportWindow.h"

#include "TestSupport.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class PartnerDialog : public TReportConditionDialog
{
public:
    // WatchTyping makes a keystroke in an edit open its bound, which the test relies on after both
    // picks. The name "Customer" becomes part of the button names, such as btnFindCustomerTo.
    PartnerDialog()
    {
        Partners.WatchTyping = true;
        AddDateEdit(QStringLiteral("eDate"), 8, 20, 240);
        AddBoundPair(Partners, QStringLiteral("Customer"), QStringLiteral("검색업체"), 68);
    }
    TBoundPair<TBusiPartRecord> Partners;
};

// Decodes the text as UTF-8 because the names are Korean narrow literals.
TBusiPartRecord partner(int64_t id, const char* code, const char* name)
{
    TBusiPartRecord r;
    r.PKId = id;
    r.Alias = QString::fromUtf8(code);
    r.ShortName = QString::fromUtf8(name);
    return r;
}

} // namespace

TEST(BoundPair, LowerBoundSetsBothUpperBoundItselfAndTypingOpensTheBound)
{
    PartnerDialog dialog;
    std::vector<TBusiPartRecord> answers = {partner(7, "A'7", "가나상사"), partner(9, "Z9", "하나상사")};
    QStringList findTexts;
    // Each pick uses up the front record, so the test may pick twice; a further pick needs another
    // entry in answers.
    dialog.Partners.Pick = [&](const QString& find, TBusiPartRecord& chosen) {
        findTexts << find;
        chosen = answers.front();
        answers.erase(answers.begin());
        return true;
    };
    dialog.show();
    dialog.Partners.eFrom->setText(QStringLiteral("가나"));
    // F12 in the edit presses its find button.
    QTest::keyClick(dialog.Partners.eFrom, Qt::Key_F12);
    EXPECT_EQ(findTexts, QStringList{QStringLiteral("가나")});
    EXPECT_EQ(dialog.Partners.From.PKId, 7);
    EXPECT_EQ(dialog.Partners.To.PKId, 7);
    EXPECT_EQ(dialog.Partners.eTo->text(), QStringLiteral("가나상사"));

    // Picking for the upper edit moves that end alone, giving the range 7 to 9.
    dialog.findChild<QToolButton*>(QStringLiteral("btnFindCustomerTo"))->click();
    EXPECT_EQ(dialog.Partners.From.PKId, 7);
    EXPECT_EQ(dialog.Partners.To.PKId, 9);
    EXPECT_EQ(RangeText(dialog.Partners.From, dialog.Partners.To, QStringLiteral("(전체업체)")),
              QStringLiteral("가나상사  부터  하나상사  까지"));

    QTest::keyClicks(dialog.Partners.eTo, QStringLiteral("x"));
    EXPECT_EQ(dialog.Partners.To.PKId, 0);
    EXPECT_EQ(dialog.Partners.From.PKId, 7);
    EXPECT_EQ(RangeText(TBusiPartRecord(), TBusiPartRecord(), QStringLiteral("(전체업체)")), QStringLiteral("(전체업체)"));

    // F12 in a date edit opens its calendar.
    QDateEdit* date = dialog.findChild<QDateEdit*>(QStringLiteral("eDate"));
    QTest::keyClick(date, Qt::Key_F12);
    QCalendarWidget* calendar = date->calendarWidget();
    // calendarWidget() returns null for a date edit without a calendar popup, so this must hold
    // before the pointer is used.
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());
    calendar->window()->hide();

    // Enter moves on instead of closing the dialog.
    dialog.Partners.eFrom->setFocus();
    // QDialog by itself answers Enter by pressing its default button, which could end the dialog
    // halfway through the input.
    QTest::keyClick(dialog.Partners.eFrom, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
}
