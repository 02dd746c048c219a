#include "money/CashBankEditors.h"
#include "money/InOutEditor.h"
#include "money/InOutRules.h"
#include "money/MoneyMasters.h"
#include "money/PickerDialogs.h"

#include "masters/MasterTable.h"
#include "masters/SaveQuestion.h"
#include "shell/Targets.h"

#include "ModalDriver.h"
#include "data/PostingFixture.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class InOutEditorTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        expense = account(QStringLiteral("판매관리비"), QStringLiteral("접대비"), 1, 5, 1);
        income = account(QStringLiteral("잡이익"), QStringLiteral("수수료수입"), 0, 6, 0);
        notes.choice = Notifier::Answer::No;
    }
    static int64_t account(const QString& group, const QString& name, int inoutType, int acct, int refType)
    {
        return ExecInsert(TSQLStatement("insert into inoutaccount (alias, groupname, name, inouttype, acct, reftype) "
                                        "values (:a:, :g:, :n:, :t:, :k:, :r:)")
                              .SetString("a", name.left(2))
                              .SetString("g", group)
                              .SetString("n", name)
                              .SetInt64("t", inoutType)
                              .SetInt64("k", acct)
                              .SetInt64("r", refType));
    }

    int64_t expense = 0, income = 0;
    RecordingNotifier notes;
    size_t asked() const { return notes.choiceQuestions.size(); }
};

// Fills a new voucher by its widgets: account and partner through their pickers, a cash line of
// "12,500" through its dialog; saves and checks what was written.
TEST_F(InOutEditorTest, NewVoucherThroughTheWindow)
{
    QPointer<TfrmInOutEditor> w = new TfrmInOutEditor;
    w->Open(0, day(7));
    EXPECT_EQ(w->lblTransactId->text(), QStringLiteral("(새 전표)"));

    onModal<TfrmSelectInOutAccount>([&](TfrmSelectInOutAccount* p) { ChoosePickerRow(p, expense); });
    w->btnFindInOutAccount->click();
    EXPECT_EQ(w->eInOutAccount->text(), QStringLiteral("접대비"));
    EXPECT_EQ(w->SlipKind(), 2);

    onModal<TfrmSelectMaster>([&](TfrmSelectMaster* p) { ChoosePickerRow(p, supplier); });
    w->btnFindRef->click();
    EXPECT_EQ(w->eRef->text(), QStringLiteral("O'Neil 무역"));

    onModal<TfrmCashEditor>([](TfrmCashEditor* d) {
        EXPECT_EQ(d->Kind(), kCashOut); // an expense proposes paying out
        d->eAmount->setText(QStringLiteral("12,500"));
        d->btnOK->click();
    });
    emit w->lblCash->linkActivated(QStringLiteral("#"));
    ASSERT_EQ(w->ePayment->count(), 1);
    EXPECT_EQ(w->lblPayment->text(), QStringLiteral("12,500"));

    w->btnSaveNew->click();
    // Save and add: a blank voucher dated like the saved one.
    EXPECT_EQ(w->lblTransactId->text(), QStringLiteral("(새 전표)"));
    EXPECT_EQ(w->eTransactDate->date(), day(7));
    EXPECT_EQ(w->ePayment->count(), 0);
    EXPECT_TRUE(w->eInOutAccount->text().isEmpty());

    DataSet t = OpenDataSet(TSQLStatement("select t.pkid, t.amount, t.busipartid, t.busipartname, i.inoutaccountid, i.refid, "
                                          "i.refname, i.amount from transactlog t join inout i on i.transactid=t.pkid "
                                          "where t.transacttype=50"));
    ASSERT_FALSE(t.Eof());
    EXPECT_EQ(t.AsMoney(1), won(12500));
    EXPECT_EQ(t.AsInt64(2), supplier);
    EXPECT_EQ(t.AsString(3), QStringLiteral("O'Neil 무역"));
    EXPECT_EQ(t.AsInt64(4), expense);
    EXPECT_EQ(t.AsInt64(5), supplier);
    EXPECT_EQ(t.AsString(6), QStringLiteral("O'Neil 무역"));
    EXPECT_EQ(t.AsMoney(7), won(12500));
    const int64_t id = t.AsInt64(0);
    EXPECT_EQ(QueryCurrency(TSQLStatement("select dr from receivepay2 where transactid=:t:").SetInt64("t", id)), won(12500));

    // The blank voucher that follows holds nothing to store: it closes without the question.
    w->close();
    EXPECT_EQ(asked(), 0u);
}

// Closing asks when only the account changed, and not when nothing did.
TEST_F(InOutEditorTest, CloseQuestionSeesTheAccountAlone)
{
    TVoucherDocument doc(kInOutVoucher, day(9));
    doc.InOut.AccountId = income;
    doc.InOut.Amount = won(100);
    addSettlements(doc, {pay(201, 100)});
    doc.Save();

    QPointer<TfrmInOutEditor> w = ShowInOutEditor(doc.TransactId());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->SlipKind(), 1);
    EXPECT_FALSE(InOutNeedsSaving(w->Document()));
    TInOutAccount other;
    other.PKId = expense;
    TdmBLL::GetInOutAccountRecord(other);
    w->ChooseAccount(other);
    EXPECT_TRUE(InOutNeedsSaving(w->Document()));
    w->close();
    EXPECT_EQ(asked(), 1u);

    QPointer<TfrmInOutEditor> again = ShowInOutEditor(doc.TransactId());
    ASSERT_TRUE(again);
    again->close();
    EXPECT_EQ(asked(), 1u);
}

// The related reports open for the month up to the voucher's date, the detail for the voucher's
// account (0 before one is chosen).
TEST_F(InOutEditorTest, RelatedReportsCoverTheMonthBeforeTheVoucher)
{
    struct Opened
    {
        int id;
        int64_t pkid;
        QDate from, to;
    };
    std::vector<Opened> opened;
    for (int id : {110101, 120101, 60101})
        RegisterPeriodOpener(id, [&opened, id](int64_t pkid, const QDate& from, const QDate& to) {
            opened.push_back({id, pkid, from, to});
        });

    QPointer<TfrmInOutEditor> w = new TfrmInOutEditor;
    w->Open(0, QDate(2026, 3, 31));
    const QList<QAction*> items = w->PopupMenu1->actions();
    ASSERT_EQ(items.size(), 4); // three reports and a separator
    items[0]->trigger();
    TInOutAccount chosen;
    chosen.PKId = expense;
    TdmBLL::GetInOutAccountRecord(chosen);
    w->ChooseAccount(chosen);
    items[0]->trigger();
    items[1]->trigger();
    items[3]->trigger();
    for (int id : {110101, 120101, 60101})
        RegisterPeriodOpener(id, {});

    ASSERT_EQ(opened.size(), 4u);
    const QDate from(2026, 2, 28), to(2026, 3, 31); // the same day a month before, or its month's last
    const Opened expected[] = {{110101, 0, from, to}, {110101, expense, from, to}, {120101, expense, from, to},
                               {60101, expense, from, to}};
    for (size_t i = 0; i < opened.size(); ++i) {
        EXPECT_EQ(opened[i].id, expected[i].id) << i;
        EXPECT_EQ(opened[i].pkid, expected[i].pkid) << i;
        EXPECT_EQ(opened[i].from, expected[i].from) << i;
        EXPECT_EQ(opened[i].to, expected[i].to) << i;
    }
    w->btnCancel->click();
}

// Text typed into the account or related field without a choice keeps the focus there; an emptied
// field, or 취소, lets it go.
TEST_F(InOutEditorTest, UnchosenTextKeepsTheFocus)
{
    QPointer<TfrmInOutEditor> w = new TfrmInOutEditor;
    w->Open(0, day(7));
    w->show();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));

    w->eInOutAccount->setFocus();
    QTest::keyClicks(w->eInOutAccount, QStringLiteral("ent"));
    QTest::keyClick(w->eInOutAccount, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->eInOutAccount->hasFocus());

    w->eInOutAccount->clear();
    QTest::keyClick(w->eInOutAccount, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->eInOutAccount->hasFocus());

    TInOutAccount chosen;
    chosen.PKId = expense;
    TdmBLL::GetInOutAccountRecord(chosen);
    w->ChooseAccount(chosen);
    w->eRef->setFocus();
    QTest::keyClicks(w->eRef, QStringLiteral("O'Neil"));
    QTest::keyClick(w->eRef, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->eRef->hasFocus());

    // Towards 취소 the focus may go.
    QTest::mouseClick(w->btnCancel, Qt::LeftButton);
    EXPECT_TRUE(w.isNull() || !w->isVisible());
    EXPECT_EQ(asked(), 0u);
}

// An account or a related partner typed and never chosen stops the save, whichever way it is asked
// for: nothing is stored, the message names the box and the focus goes there. Chosen by F12, the
// same way of saving stores the chosen records.
TEST_F(InOutEditorTest, TypedAndNeverChosenStopsEverySave)
{
    enum class Way { SaveAndClose, SaveAndNew, F11, CtrlS, CloseAndYes };
    const std::pair<const char*, Way> ways[] = {{"저장후닫기", Way::SaveAndClose}, {"저장후추가", Way::SaveAndNew},
                                                {"F11", Way::F11}, {"Ctrl+S", Way::CtrlS},
                                                {"닫고 예", Way::CloseAndYes}};
    const auto stored = [] { return QueryInteger(TSQLStatement("select count(*) from transactlog where transacttype=50")); };
    for (const bool related : {false, true}) {
        for (const auto& [wayName, way] : ways) {
            SCOPED_TRACE(std::string(related ? "관련항목, " : "입출금항목, ") + wayName);
            notes.notices.clear();
            notes.choice = Notifier::Answer::Yes;
            const int64_t before = stored();
            QPointer<TfrmInOutEditor> w = new TfrmInOutEditor;
            w->Open(0, day(7));
            onModal<TfrmCashEditor>([](TfrmCashEditor* d) {
                d->eAmount->setText(QStringLiteral("5000"));
                d->btnOK->click();
            });
            emit w->lblCash->linkActivated(QStringLiteral("#"));
            if (related) {
                onModal<TfrmSelectInOutAccount>([&](TfrmSelectInOutAccount* p) { ChoosePickerRow(p, expense); });
                w->btnFindInOutAccount->click();
            }
            QLineEdit* box = related ? w->eRef : w->eInOutAccount;
            const QString typed = related ? QStringLiteral("O'Neil") : QStringLiteral("ent");
            box->setFocus();
            QTest::keyClicks(box, typed);

            const auto save = [&, way = way] {
                // The window's keys reach it only while it is active: a picker or dialog took that.
                QApplication::setActiveWindow(w);
                EXPECT_TRUE(QTest::qWaitForWindowActive(w));
                switch (way) {
                case Way::SaveAndClose: w->btnSave->click(); break;
                case Way::SaveAndNew: w->btnSaveNew->click(); break;
                case Way::F11: QTest::keyClick(box, Qt::Key_F11); break;
                case Way::CtrlS: QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier); break;
                case Way::CloseAndYes: w->close(); break;
                }
            };
            save();
            ASSERT_TRUE(w);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(stored(), before);
            ASSERT_EQ(notes.notices.size(), 1u);
            EXPECT_TRUE(notes.notices[0].text.contains(related ? QStringLiteral("관련항목") : QStringLiteral("입출금항목")))
                << notes.notices[0].text.toStdString();
            EXPECT_TRUE(notes.notices[0].text.contains(typed));
            if (related) { // the way to choose follows the account's kind of related item
                EXPECT_TRUE(notes.notices[0].text.contains(QStringLiteral("F12나 찾기 단추로 관련 거래처를")));
            }
            EXPECT_EQ(w->focusWidget(), box);

            if (related)
                onModal<TfrmSelectMaster>([&](TfrmSelectMaster* p) { ChoosePickerRow(p, supplier); });
            else
                onModal<TfrmSelectInOutAccount>([&](TfrmSelectInOutAccount* p) { ChoosePickerRow(p, income); });
            QTest::keyClick(box, Qt::Key_F12);
            save();
            EXPECT_EQ(stored(), before + 1);
            DataSet t = OpenDataSet(TSQLStatement("select i.inoutaccountid, i.refid, i.refname from inout i "
                                                  "where i.transactid=(select max(pkid) from transactlog)"));
            ASSERT_FALSE(t.Eof());
            EXPECT_EQ(t.AsInt64(0), related ? expense : income);
            EXPECT_EQ(t.AsInt64(1), related ? supplier : 0);
            EXPECT_EQ(t.AsString(2), related ? QStringLiteral("O'Neil 무역") : QString());
            delete w.data();
        }
    }
}

// Typing over a chosen account drops it with its related partner, and keeps every key typed; the
// box emptied, the voucher is stored without an account.
TEST_F(InOutEditorTest, TypingOverAChosenAccountDropsTheChoice)
{
    QPointer<TfrmInOutEditor> w = new TfrmInOutEditor;
    w->Open(0, day(7));
    TInOutAccount chosen;
    chosen.PKId = expense;
    TdmBLL::GetInOutAccountRecord(chosen);
    w->ChooseAccount(chosen);
    w->ChooseRelated(supplier, QStringLiteral("OS"), QStringLiteral("O'Neil 무역"));
    onModal<TfrmCashEditor>([](TfrmCashEditor* d) {
        d->eAmount->setText(QStringLiteral("1000"));
        d->btnOK->click();
    });
    emit w->lblCash->linkActivated(QStringLiteral("#"));

    w->eInOutAccount->setFocus();
    w->eInOutAccount->selectAll();
    QTest::keyClicks(w->eInOutAccount, QStringLiteral("rev"));
    EXPECT_EQ(w->eInOutAccount->text(), QStringLiteral("rev"));
    EXPECT_EQ(w->Account().PKId, 0);
    EXPECT_TRUE(w->eRef->text().isEmpty());
    EXPECT_EQ(w->Document().InOut.AccountId, 0);
    EXPECT_EQ(w->Document().InOut.RefId, 0);

    w->btnSave->click();
    ASSERT_TRUE(w);
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from inout")), 0);
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_TRUE(notes.notices[0].text.contains(QStringLiteral("rev")));

    QTest::keyClick(w->eInOutAccount, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w->eInOutAccount, Qt::Key_Backspace);
    w->btnSave->click();
    DataSet t = OpenDataSet(TSQLStatement("select inoutaccountid, refid, refname from inout"));
    ASSERT_FALSE(t.Eof());
    EXPECT_EQ(t.AsInt64(0), 0);
    EXPECT_EQ(t.AsInt64(1), 0);
    EXPECT_EQ(t.AsString(2), QString());
    delete w.data();
}

// A stored voucher whose account, one that names a card, was deleted on another workstation is
// opened, given a new date and saved: its journal row posts as before, still naming the card.
TEST_F(InOutEditorTest, AVoucherWhoseAccountWasDeletedSincePostsAsBefore)
{
    const int64_t cardBill = account(QStringLiteral("미지급금"), QStringLiteral("카드대금"), 1, 3, kJournalRefCard);
    TVoucherDocument doc(kInOutVoucher, day(9));
    TInOutAccount chosen;
    chosen.PKId = cardBill;
    TdmBLL::GetInOutAccountRecord(chosen);
    SetInOutAccount(doc, chosen);
    SetInOutRelated(doc, card, QStringLiteral("C1"), QStringLiteral("신한카드"));
    doc.InOut.Amount = won(3000);
    addSettlements(doc, {pay(kCashOut, 3000)});
    doc.Save();
    const QByteArray rows = "select accname, description, reftype, refid, dr, cr, acctype from receivepay2 where "
                            "transactid=" + QByteArray::number(qlonglong(doc.TransactId())) + " order by reftype";
    const QString posted = StoredText({rows.constData()});
    ASSERT_TRUE(posted.contains(QStringLiteral("카드대금")));

    OnAnotherWorkstation(place.file(), [&] {
        ExecSQL(TSQLStatement("delete from inoutaccount where pkid=:id:").SetInt64("id", cardBill));
    });
    QPointer<TfrmInOutEditor> w = ShowInOutEditor(doc.TransactId());
    ASSERT_TRUE(w);
    w->eTransactDate->setDate(day(10));
    w->btnSave->click();
    EXPECT_EQ(QueryString(TSQLStatement("select entered from transactlog where pkid=:t:").SetInt64("t", doc.TransactId())),
              QStringLiteral("2025-03-10"));
    EXPECT_EQ(StoredText({rows.constData()}).toStdString(), posted.toStdString());
    if (w)
        w->close();
}

// A stored voucher whose account was deleted through the account list since opens as an income or
// an expense by the side its settlement lines took, and proposes its new lines on that side, as it
// did while the account was there: also where the account journals nothing, or where its journal
// row posts on the other side than its 입출금구분.
TEST_F(InOutEditorTest, AVoucherWhoseAccountWasDeletedKeepsItsKind)
{
    struct Case
    {
        const char* name;
        int inoutType, acct, paid;
        int slipKind, proposed;
    };
    const Case cases[] = {
        {"expense", 1, 5, kCashOut, 2, kCashOut},
        {"payable paid back", 1, 4, kCashOut, 2, kCashOut},
        {"income", 0, 6, kCashIn, 1, kCashIn},
        {"receivable collected", 0, 2, kCashIn, 1, kCashIn},
        {"expense journaling nothing", 1, 0, kCashOut, 2, kCashOut},
        {"income journaling nothing", 0, 0, kBankIn, 1, kCashIn},
        {"paid out, journaled as a payable", 1, 3, kCashOut, 2, kCashOut},
        {"taken in, journaled as a cost", 0, 5, kCashIn, 1, kCashIn},
    };
    TMasterTable accounts(MoneyMasterTableSpec(MoneyMaster::InOutAccount));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("없어질 항목 %1").arg(c.acct);
        const int64_t id = account(QStringLiteral("기타"), name, c.inoutType, c.acct, 0);
        TVoucherDocument doc(kInOutVoucher, day(9));
        doc.InOut.AccountId = id;
        doc.InOut.Amount = won(100);
        addSettlements(doc, {pay(c.paid, 100, c.paid == kBankIn ? bank : 0)});
        doc.Save();
        accounts.Open();
        DeleteMoneyMaster(MoneyMaster::InOutAccount, accounts, id);
        ASSERT_EQ(QueryInteger(TSQLStatement("select count(*) from inoutaccount where pkid=:i:").SetInt64("i", id)), 0);

        QPointer<TfrmInOutEditor> w = ShowInOutEditor(doc.TransactId());
        ASSERT_TRUE(w);
        // An account that journals nothing leaves its name nowhere.
        EXPECT_EQ(w->eInOutAccount->text(), c.acct > 0 ? name : QString());
        EXPECT_EQ(w->SlipKind(), c.slipKind);
        int proposed = 0;
        onModal<TfrmCashEditor>([&proposed](TfrmCashEditor* d) {
            proposed = d->Kind();
            d->reject();
        });
        emit w->lblCash->linkActivated(QStringLiteral("#"));
        EXPECT_EQ(proposed, c.proposed);
        EXPECT_FALSE(InOutNeedsSaving(w->Document()));
        w->close();
        delete w.data();
    }
    EXPECT_EQ(asked(), 0u);
}

} // namespace


// The account and the related partner chosen, an edit of either undone with
// Ctrl+Z: the box shows the record chosen, so the save stores it (or refuses), never none or the
// related item as a typed name.
TEST_F(InOutEditorTest, AnEditUndoneStoresWhatTheBoxShows)
{
    for (const bool related : {false, true}) {
        SCOPED_TRACE(related ? "관련항목" : "입출금항목");
        notes.notices.clear();
        notes.choice = Notifier::Answer::Yes;
        const int64_t before = QueryInteger(TSQLStatement("select count(*) from inout"));
        QPointer<TfrmInOutEditor> w = new TfrmInOutEditor;
        w->Open(0, day(7));
        onModal<TfrmSelectInOutAccount>([&](TfrmSelectInOutAccount* p) { ChoosePickerRow(p, expense); });
        w->btnFindInOutAccount->click();
        onModal<TfrmSelectMaster>([&](TfrmSelectMaster* p) { ChoosePickerRow(p, supplier); });
        w->btnFindRef->click();
        onModal<TfrmCashEditor>([](TfrmCashEditor* d) {
            d->eAmount->setText(QStringLiteral("5000"));
            d->btnOK->click();
        });
        emit w->lblCash->linkActivated(QStringLiteral("#"));
        QLineEdit* box = related ? w->eRef : w->eInOutAccount;
        const QString shown = box->text();
        box->setFocus();
        box->end(false);
        QTest::keyClicks(box, QStringLiteral("x"));
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(box->text(), shown);

        w->btnSave->click();
        if (QueryInteger(TSQLStatement("select count(*) from inout")) == before + 1) {
            DataSet t = OpenDataSet(TSQLStatement("select inoutaccountid, refid, refname from inout "
                                                  "where transactid=(select max(pkid) from transactlog)"));
            ASSERT_FALSE(t.Eof());
            EXPECT_EQ(t.AsInt64(0), expense) << "the window showed " << w->eInOutAccount->text().toStdString();
            if (related) {
                EXPECT_EQ(t.AsInt64(1), supplier) << "the window showed " << w->eRef->text().toStdString();
            }
        }
        delete w.data();
    }
}
