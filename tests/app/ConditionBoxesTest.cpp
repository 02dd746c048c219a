#include "data/PostingFixture.h"
#include "support/ModalDriver.h"

#include "app/Windows.h"

#include "data/IniFile.h"
#include "masters/PriceTable.h"
#include "reports/books/CardDetail.h"
#include "reports/common/ReportWindow.h"
#include "reports/trade/PartnerLedger.h"
#include "reports/trade/SaleDetail.h"
#include "shell/common/Widgets.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The report windows' condition dialogs as the user meets them: what a bound's box shows is what
// the report runs over.
class ConditionBoxesTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        CustomIniFileName = place.folder() + QStringLiteral("/custom.ini");
        RegisterSubsystemWindows();
        gana = code(QStringLiteral("P00001"), QStringLiteral("가나상사"));
        dara = code(QStringLiteral("P00002"), QStringLiteral("다라상사"));
        // Codes are not unique: two partners may share one.
        code(QStringLiteral("DUP"), QStringLiteral("중복상사A"));
        code(QStringLiteral("DUP"), QStringLiteral("중복상사B"));
        washer = ExecInsert(TSQLStatement("insert into item (alias, itemname, subitemname) values ('I-100', :n:, 'M6')")
                                .SetString("n", QStringLiteral("와셔")));
        postSale(day(3), gana, {line(itemA, 1, 1000)});
        postSale(day(4), dara, {line(washer, 2, 500)});
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(w))
                w->close();
        CustomIniFileName.clear();
        PostingFixture::TearDown();
    }

    static int64_t code(const QString& alias, const QString& name)
    {
        return ExecInsert(TSQLStatement("insert into busipart (alias, shortname, partnerroll) values (:a:, :n:, :r:)")
                              .SetString("a", alias)
                              .SetString("n", name)
                              .SetString("r", QStringLiteral("매출처")));
    }

    // The report of March opened as the program opens it.
    static TReportWindow* open(const TReportDescription& report, const std::function<void(ReportConditions&)>& set = {})
    {
        ReportConditions c = DefaultConditions(report);
        c[QStringLiteral("Date")].From = day(1);
        c[QStringLiteral("Date")].To = day(31);
        if (set)
            set(c);
        return OpenReport(report, &c);
    }

    // Typed as the user types: codes key by key, a Korean name as the input method commits it.
    static void type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        bool latin = true;
        for (const QChar c : text)
            latin = latin && c.unicode() < 0x80;
        if (latin) {
            QTest::keyClicks(box, text);
            return;
        }
        CommitText(box, text);
    }

    // 확인 pressed by Enter: true when the dialog closed.
    static bool pressOk(QDialog* dialog)
    {
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("btnOk"));
        EXPECT_TRUE(ok->isEnabled());
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Return);
        return !dialog->isVisible();
    }

    // The texts of the grid's column with that caption, each once, empty ones left out.
    static QSet<QString> columnTexts(TReportWindow* w, const QString& caption)
    {
        QSet<QString> texts;
        for (int column = 0; column < w->Data->columnCount(); ++column) {
            if (w->Data->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() != caption)
                continue;
            for (int row = 0; row < w->Data->rowCount(); ++row)
                if (const QString t = w->Data->DisplayText(row, column); !t.isEmpty())
                    texts << t;
        }
        return texts;
    }

    RecordingNotifier notes;
    int64_t gana = 0, dara = 0, washer = 0;
};

} // namespace

// Text typed in a bound's box and never chosen from the picker chooses the one row whose code
// (any case) or name it is; the report runs over that row and its strip names it. Where no row or
// several have it, 확인 is refused naming the box, the focus stays there and the dialog stays open.
// An emptied box leaves its range open.
TEST_F(ConditionBoxesTest, ATypedCodeOrNameIsTheRangeOrIsRefusedNamingItsBox)
{
    const auto chosenGana = [](ReportConditions& c) {
        TBoundRange<TBusiPartRecord>& range = c[QStringLiteral("Customer")].Partners;
        range.From.PKId = QueryInteger(TSQLStatement("select pkid from busipart where alias='P00001'"));
        ReadBoundRow(range.From);
        range.To = range.From;
    };
    const auto refused = [](const char* box, const QString& typed, bool several) {
        const QString caption = QString::fromUtf8(box);
        return (several ? kSeveralTypedRowsMessage : kNoTypedRowMessage)
            .arg(caption, typed, QStringLiteral("F12나 찾기 단추로 %1을(를)").arg(caption));
    };
    const struct
    {
        const char* what;
        TReportDescription report;
        std::function<void(ReportConditions&)> start;
        QStringList boxes; // typed into in turn
        QStringList typed;
        QString label;     // the strip's, once accepted
        QString strip;
        QString refusal;   // empty where accepted
        QString column;    // a grid column whose texts are all `strip`'s row
        QSet<QString> texts;
    } cases[] = {
        {"a partner's code in another case", SaleDetailReport(), {}, {"eCustomerFrom"}, {"p00001"}, "lblCustomer",
         PeriodText(QStringLiteral("가나상사"), QStringLiteral("가나상사")), {}, "매출처(고객)명", {"가나상사"}},
        {"a partner's name", SaleDetailReport(), {}, {"eCustomerFrom"}, {"다라상사"}, "lblCustomer",
         PeriodText(QStringLiteral("다라상사"), QStringLiteral("다라상사")), {}, "매출처(고객)명", {"다라상사"}},
        {"another partner typed over a chosen one", SaleDetailReport(), chosenGana, {"eCustomerFrom", "eCustomerTo"},
         {"P00002", "P00002"}, "lblCustomer", PeriodText(QStringLiteral("다라상사"), QStringLiteral("다라상사")), {},
         "매출처(고객)명", {"다라상사"}},
        {"an upper bound alone", SaleDetailReport(), {}, {"eCustomerTo"}, {"P00001"}, "lblCustomer",
         PeriodText(QString(), QStringLiteral("가나상사")), {}, "매출처(고객)명", {"가나상사"}},
        {"an item's code", SaleDetailReport(), {}, {"eItemFrom"}, {"i-100"}, "lblItem",
         PeriodText(QStringLiteral("와셔, M6, "), QStringLiteral("와셔, M6, ")), {}, "품목명", {"와셔"}},
        {"an employee's code", SaleDetailReport(), {}, {"eInchargeFrom"}, {"e01"}, "lblIncharge",
         PeriodText(QStringLiteral("김영업"), QStringLiteral("김영업")), {}, "매출처(고객)명",
         {"가나상사", "다라상사"}},
        {"the one partner a ledger needs", CustomerLedgerReport(), {}, {"eCustomer"}, {"P00002"}, "lblCustomer",
         QStringLiteral("다라상사"), {}, {}, {}},
        {"a card's code", CardDetailReport(), {}, {"eCardFrom"}, {"c1"}, "lblCard",
         PeriodText(QStringLiteral("(C1)신한카드"), QStringLiteral("(C1)신한카드")), {}, {}, {}},
        {"emptied boxes", SaleDetailReport(), chosenGana, {"eCustomerFrom", "eCustomerTo"}, {"", ""}, "lblCustomer",
         QStringLiteral("(전체업체)"), {}, "매출처(고객)명", {"가나상사", "다라상사"}},
        {"a code nobody has", SaleDetailReport(), {}, {"eCustomerFrom"}, {"P09999"}, {}, {},
         refused("검색업체(부터)", "P09999", false), {}, {}},
        {"a code two partners have", SaleDetailReport(), {}, {"eCustomerFrom"}, {"dup"}, {}, {},
         refused("검색업체(부터)", "dup", true), {}, {}},
        {"an upper item nobody has, the lower one chosen", SaleDetailReport(), {}, {"eItemFrom", "eItemTo"},
         {"I-100", "너트"}, {}, {}, refused("검색상품(까지)", "너트", false), {}, {}},
        {"a ledger's partner nobody has", CustomerLedgerReport(), {}, {"eCustomer"}, {"P09"}, {}, {},
         refused("검색업체", "P09", false), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notes.notices.clear();
        TReportWindow* w = open(c.report, c.start);
        ASSERT_NE(w, nullptr);
        const ReportConditions before = w->Conditions;
        bool closed = false;
        QString focused;
        onModal<TReportConditionDialog>([&](TReportConditionDialog* dialog) {
            for (qsizetype i = 0; i < c.boxes.size(); ++i)
                type(dialog->findChild<QLineEdit*>(c.boxes[i]), c.typed[i]);
            closed = pressOk(dialog);
            if (dialog->focusWidget())
                focused = dialog->focusWidget()->objectName();
            if (!closed)
                dialog->reject();
        });
        w->actChangeConditionExecute();
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(closed);
            EXPECT_TRUE(notes.notices.empty());
            EXPECT_EQ(w->ConditionValue(c.label)->text(), c.strip);
            if (!c.column.isEmpty()) {
                EXPECT_EQ(columnTexts(w, c.column), c.texts);
            }
        } else {
            EXPECT_FALSE(closed);
            ASSERT_EQ(notes.notices.size(), 1u);
            EXPECT_EQ(notes.notices[0].text, c.refusal);
            EXPECT_EQ(focused, c.boxes.last());
            EXPECT_EQ(w->Conditions.Get(QStringLiteral("Date")).From, before.Get(QStringLiteral("Date")).From);
        }
        w->close();
    }
}

// The price windows build their bound boxes by hand on the same dialog: a typed item code is their
// range too, and one nobody has is refused.
TEST_F(ConditionBoxesTest, APriceTablesTypedItemIsItsRange)
{
    TfrmPriceTable* w = ShowPriceTable();
    ASSERT_NE(w, nullptr);
    for (const QString& typed : {QStringLiteral("i-999"), QStringLiteral("i-100")}) {
        SCOPED_TRACE(typed.toStdString());
        notes.notices.clear();
        bool closed = false;
        onModal<TReportConditionDialog>([&](TReportConditionDialog* dialog) {
            type(dialog->findChild<QLineEdit*>(QStringLiteral("eItemFrom")), typed);
            closed = pressOk(dialog);
            if (!closed)
                dialog->reject();
        });
        w->actChangeConditionExecute();
        EXPECT_EQ(closed, typed == QStringLiteral("i-100"));
        EXPECT_EQ(notes.notices.size(), closed ? 0u : 1u);
    }
    EXPECT_EQ(w->ItemFrom.PKId, washer);
    EXPECT_EQ(w->ItemTo.PKId, washer);
    w->close();
}
