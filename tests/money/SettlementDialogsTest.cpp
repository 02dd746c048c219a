/*
 * Drives the settlement dialogs through their boxes and buttons and checks the lines they leave in
 * a voucher document. Most tests go through drive(), which queues the entries, opens the modal
 * dialog and presses OK from inside its event loop; a picker opened by a search button is served
 * the same way, one loop deeper. Tests that need a second round of entries, a cancel or a look at
 * the focus queue their own timer or show the dialog without blocking. Most checks stay with the
 * unsaved document; one test saves it and follows the notes into the database.
 */
#include "data/PostingFixture.h"

#include "money/MoneyPickers.h"
#include "money/NoteEditors.h"
#include "money/SettlementDialogs.h"
#include "money/SettlementRules.h"

#include "masters/PickerWindows.h"

#include "data/SettlementKinds.h"

#include "support/TabStops.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QKeyEvent>
#include <QTableView>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

namespace {

// Entries for the dialog's boxes by object name, in order: a text is put into the box;
// "~name" types it there key by key, as the user does; "!name" presses Enter in that box (the
// account box resolves its text); "@name" presses that search button and, in the picker that
// opens, searches for the entry's text and takes the first row.
using Entries = std::vector<std::pair<QString, QString>>;

// result is what the opening call returned, known only after the dialog has closed; refused is set
// earlier, while the dialog is still up. A refused dialog is cancelled, so it is expected to give
// refused true and result false.
struct DialogRun
{
    bool result = false;
    bool refused = false; // OK pressed but the dialog stayed open
};

// sendEvent delivers the press before it returns, so whatever Enter sets off is done by the next
// entry. Only the press is sent, without a release.
void pressKey(QWidget* target, int key)
{
    target->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

void applyEntries(QWidget* dialog, const Entries& entries)
{
    // The order counts because one entry can change what another wrote. Choosing the test card
    // brings its rate of 3, so a case that wants 2 on the line enters the rate after the card.
    for (const auto& [name, text] : entries) {
        if (name.startsWith(u'@')) {
            auto* button = dialog->findChild<QToolButton*>(name.mid(1));
            ASSERT_NE(button, nullptr) << name.toStdString();
            // A plain copy, since a lambda could not capture a structured binding before C++20.
            const QString find = text;
            // Queued before the click, because the click blocks in the picker's own event loop
            // until the picker closes.
            QTimer::singleShot(0, [find] {
                auto* picker = qobject_cast<TfrmSelectMaster*>(QApplication::activeModalWidget());
                ASSERT_NE(picker, nullptr);
                picker->eFind->setText(find);
                picker->actFindExecute();
                // A search that finds nothing cancels the picker; left open, it would keep the
                // click below from returning.
                if (picker->CurrentRow() >= 0)
                    picker->btnSelect->click();
                else
                    picker->btnCancel->click();
            });
            button->click();
            continue;
        }
        // Tried before the line edits: a QDateEdit is no QLineEdit, so the lookup below would fail
        // its assertion on it. The text is an ISO date such as 2025-03-10.
        if (auto* date = dialog->findChild<QDateEdit*>(name)) {
            date->setDate(QDate::fromString(text, Qt::ISODate));
            continue;
        }
        const bool typed = name.startsWith(u'~');
        auto* box = dialog->findChild<QLineEdit*>(name.startsWith(u'!') || typed ? name.mid(1) : name);
        ASSERT_NE(box, nullptr) << name.toStdString();
        if (name.startsWith(u'!')) {
            // The text of a "!" entry is not used; Enter acts on what an earlier entry left in the
            // box.
            pressKey(box, Qt::Key_Return);
        } else if (typed) {
            // Typed keys emit textEdited, which setText does not, and they go in at the cursor
            // where setText replaces the whole text. A dialog that tells the user's typing from
            // its own filling can be tested only this way.
            box->setFocus();
            QTest::keyClicks(box, text);
        } else {
            box->setText(text);
        }
    }
}

// Opens the dialog with open(), applies the entries, presses OK; a dialog that stays open is
// cancelled so the call returns.
DialogRun drive(const std::function<bool()>& open, const Entries& entries)
{
    DialogRun run;
    // Has to be queued before open(), which blocks until the dialog closes. That blocking also
    // keeps the captured references valid while the timer runs.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // An assertion that fails in there returns from applyEntries only, so the dialog is still
        // confirmed or cancelled and open() can return.
        applyEntries(dialog, entries);
        dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        if (dialog->isVisible()) {
            run.refused = true;
            dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        }
    });
    run.result = open();
    return run;
}

// Writes a note straight into the table and returns its pkid. The owned and discounted flags
// decide whether the endorsement picker offers it.
int64_t addNote(const QString& number, int64_t amount, bool owned, bool discounted = false)
{
    return ExecInsert(TSQLStatement("insert into note (notenumber, amount, paydate, owned, discounted) "
                                    "values (:n:, :a:, '2025-09-30', :o:, :d:)")
                          .SetString("n", number)
                          .SetMoney("a", Money::fromInt(amount))
                          .SetInt64("o", owned ? 1 : 0)
                          .SetInt64("d", discounted ? 1 : 0));
}

} // namespace

// Adds a recording notifier to the posting fixture, so that the notices of a refused entry can be
// counted and compared.
class SettlementDialogsTest : public PostingFixture
{
protected:
    RecordingNotifier notifier;
};

// Each kind through its dialog into the document: what the line holds afterwards.
TEST_F(SettlementDialogsTest, EachKindWritesItsLine)
{
    struct Case
    {
        const char* name;
        std::function<bool(TVoucherDocument&)> open;
        Entries entries;
        int kind;
        Money amount;
        // What the ids point to depends on the kind. 211 and 213 keep the account paid into in
        // RefId, 212 and 214 the account drawn on; 215 has the account drawn on in RefId and the
        // one paid into in RefId2. A 0 means that none was chosen.
        int64_t refId = 0;
        int64_t refId2 = 0;
        QString opposite;
    };
    // The proposal has a fraction on purpose: the line must hold 1234, cut and not rounded up to
    // 1235.
    const auto cashIn = [](TVoucherDocument& d) {
        return NewCashPayment(nullptr, d, kCashIn, Money::parse(u"1234.56").value());
    };
    // Returns an opener for one kind. The inner lambda copies kind, because it is called after
    // this one has returned.
    const auto bankLine = [](int kind) {
        return [kind](TVoucherDocument& d) { return NewBankPayment(nullptr, d, kind, Money::fromInt(5000)); };
    };
    const auto noteLine = [](int kind) {
        return [kind](TVoucherDocument& d) { return NewNotePayment(nullptr, d, kind, Money::fromInt(7000)); };
    };
    const auto cardIn = [](TVoucherDocument& d) { return NewCardPayment(nullptr, d, kCardIn, Money::fromInt(10000)); };
    // The card dialog proposes today; each card case gives its own date so none reads the clock twice.
    const QDate cardDay(2025, 3, 10);
    // Builds the text a card line keeps in Opposite. The amount in it is the one before the fee:
    // 10000 for a line that holds 10250. rate is the line's own and cardRate the one that came
    // with the card, "0" where no card was chosen.
    const auto cardText = [cardDay](const char* months, int64_t amount, const char* rate, const char* cardRate) {
        return CardDetailText(QString::fromUtf8(months), QString(), QString(), cardDay, amount, QString::fromUtf8(rate),
                              QString::fromUtf8(cardRate));
    };
    // Added before the table of cases, which needs its pkid as the expected RefId.
    const int64_t held = addNote(QStringLiteral("어'1"), 500000, true);
    // The fee is added to the amount and cut to whole units: 10000 at 2.5 gives 250 and so 10250,
    // while 999 at 3.3 gives 32.967, cut to 32, and so 1031. An endorsed note ignores the typed 1
    // and takes its face value of 500000, whereas a discounted one keeps the typed 480000. A new
    // note has no row yet, so its line carries -1.
    const std::vector<Case> cases = {
        {"proposed amount cut to whole units", cashIn, {}, kCashIn, won(1234)},
        {"thousands separators are read", cashIn, {{"eAmount", "1,000"}}, kCashIn, won(1000)},
        {"a negative amount", cashIn, {{"eAmount", "-500"}}, kCashIn, won(-500)},
        {"kind typed into the box", cashIn, {{"eTransactType", "현금출금"}}, kCashOut, won(1234)},
        {"another family's kind keeps the cash fields", cashIn, {{"eTransactType", "카드입금"}}, kCardIn, won(1234)},
        {"211 pays into the chosen account", bankLine(kCashToBank), {{"@btnFindBankbookIn", "신한"}}, kCashToBank,
         won(5000), bank2},
        {"212 draws on the account its typed text names", bankLine(kBankToCash), {{"eBankbookOut", "국민"}, {"!eBankbookOut", ""}},
         kBankToCash, won(5000), bank},
        {"213 keeps the payer's account as typed", bankLine(kBankIn),
         {{"eBankbookOut", "하나 987-65"}, {"@btnFindBankbookIn", "국민"}}, kBankIn, won(5000), bank, 0,
         QStringLiteral("하나 987-65")},
        {"214 payee's text, an unknown account emptied by Enter", bankLine(kBankOut),
         {{"eBankbookOut", "없는 계좌"}, {"!eBankbookOut", ""}, {"eBankbookIn", "O'Neil 계좌"}}, kBankOut, won(5000), 0,
         0, QStringLiteral("O'Neil 계좌")},
        {"215 between two accounts", bankLine(kBankTransfer),
         {{"@btnFindBankbookOut", "국민"}, {"@btnFindBankbookIn", "신한"}, {"eAmount", "3000"}}, kBankTransfer, won(3000),
         bank, bank2},
        {"215 without the account paid into", bankLine(kBankTransfer), {{"@btnFindBankbookOut", "국민"}}, kBankTransfer,
         won(5000), bank, 0},
        {"221 a new note under a temporary id", noteLine(kNoteReceived), {{"eNote", "가'7"}, {"eAmount", "1,200,000"}},
         kNoteReceived, won(1200000), -1},
        {"222 a note issued", noteLine(kNoteIssued), {{"eNote", "자1"}}, kNoteIssued, won(7000), -1},
        {"223 takes the face value of the held note", noteLine(kNoteEndorsed), {{"@btnFindNote", "어'1"}, {"eAmount", "1"}},
         kNoteEndorsed, won(500000), held},
        {"224 typed, with the typed amount", noteLine(kNoteReceived),
         {{"eTransactType", "어음할인"}, {"@btnFindNote", "어'1"}, {"eAmount", "480000"}}, kNoteDiscounted, won(480000),
         held},
        {"card amount plus the fee at the line's rate", cardIn, {{"eDate", "2025-03-10"}, {"eFeeRate", "2.5"}}, kCardIn, won(10250), 0, 0,
         cardText("1", 10000, "2.5", "0")},
        {"a fee cut to whole units", cardIn, {{"eDate", "2025-03-10"}, {"eAmount", "999"}, {"eFeeRate", "3.3"}}, kCardIn, won(1031), 0, 0,
         cardText("1", 999, "3.3", "0")},
        {"the card's rate comes with the card, the line's may differ", cardIn,
         {{"eDate", "2025-03-10"},
          {"@btnFindCreditCard", "신한"},
          {"eFeeRate", "2"},
          {"eInstallmentMonth", "3"},
          {"eTransactType", "카드출금"}},
         kCardOut, won(10200), card, 0, cardText("3", 10000, "2", "3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifier.notices.clear();
        // A new document for each case, so exactly one line is expected and the first new note
        // gets -1 again.
        TVoucherDocument doc(kSaleVoucher, QDate(2025, 3, 10));
        const DialogRun run = drive([&] { return c.open(doc); }, c.entries);
        ASSERT_TRUE(run.result) << (notifier.notices.empty() ? std::string() : notifier.notices[0].text.toStdString());
        ASSERT_EQ(doc.Settlements().size(), 1u);
        const TSettlementLine& s = doc.Settlements().front();
        EXPECT_EQ(s.Kind, c.kind);
        EXPECT_EQ(s.Amount, c.amount);
        EXPECT_EQ(s.RefId, c.refId);
        EXPECT_EQ(s.RefId2, c.refId2);
        EXPECT_EQ(s.Opposite, c.opposite);
    }
}

// Entries a dialog refuses: the message, the dialog stays open, the document is untouched.
TEST_F(SettlementDialogsTest, RefusedEntriesLeaveTheDocumentAlone)
{
    struct Case
    {
        const char* name;
        std::function<bool(TVoucherDocument&)> open;
        Entries entries;
        QString message;
    };
    // Proposes a default amount, so whatever the line would hold has to come from the entries.
    const auto cashIn = [](TVoucherDocument& d) { return NewCashPayment(nullptr, d, kCashIn, Money()); };
    const auto noteLine = [](int kind) {
        return [kind](TVoucherDocument& d) { return NewNotePayment(nullptr, d, kind, Money::fromInt(100)); };
    };
    const auto cardLine = [](TVoucherDocument& d) { return NewCardPayment(nullptr, d, kCardIn, Money::fromInt(100)); };
    // The last two are one digit too long: 100 has three digits where two fit, and 12345678901 has
    // eleven where ten fit. A note number of one blank counts as no number, and "2,5%" is not read
    // as 2.5.
    const std::vector<Case> cases = {
        {"letters in the amount", cashIn, {{"eAmount", "천원"}}, kBadLineAmount},
        {"an empty amount", cashIn, {{"eAmount", ""}}, kBadLineAmount},
        {"a text that is no kind", cashIn, {{"eTransactType", "현금"}}, kBadLineKind},
        {"a received note without a number", noteLine(kNoteReceived), {{"eNote", " "}}, kNoNoteNumber},
        {"an endorsed note that was not chosen", noteLine(kNoteEndorsed), {{"eNote", "어'1"}}, kNoNoteChosen},
        {"a card rate that is no number", cardLine, {{"eFeeRate", "2,5%"}}, kBadLineRate},
        {"card months wider than their field", cardLine, {{"eInstallmentMonth", "100"}},
         QStringLiteral("할부횟수는 2자리까지 입력할 수 있습니다.")},
        {"a card amount wider than its field", cardLine, {{"eAmount", "12345678901"}},
         QStringLiteral("카드 금액은 10자리까지 입력할 수 있습니다.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifier.notices.clear();
        TVoucherDocument doc(kSaleVoucher, QDate(2025, 3, 10));
        const DialogRun run = drive([&] { return c.open(doc); }, c.entries);
        EXPECT_FALSE(run.result);
        // A false result alone would also come from a dialog that was merely cancelled; this shows
        // that OK was pressed and left it open.
        EXPECT_TRUE(run.refused);
        EXPECT_TRUE(doc.Settlements().empty());
        // Exactly one notice: a refusal stops at its first message.
        ASSERT_EQ(notifier.notices.size(), 1u);
        EXPECT_EQ(notifier.notices[0].text, c.message);
    }
}

// An account or a card typed and never chosen is not confirmed as none: 확인 names the box, puts the
// focus there and leaves the document alone, until the record is chosen. The payer's account of
// 213 and the payee's of 214 are free texts, and a box the kind hides is not written.
TEST_F(SettlementDialogsTest, AnAccountOrCardTypedAndNeverChosenIsRefused)
{
    struct Case
    {
        const char* name;
        std::function<bool(TVoucherDocument&)> open;
        Entries typed;
        QString refusedBox; // empty: the typed entries are confirmed as they are
        QString caption;
        // Applied to the same dialog after the refusal; the next OK must then succeed.
        Entries choose;
        int kind;
        int64_t refId = 0;
        int64_t refId2 = 0;
        QString opposite;
    };
    const auto bankLine = [](int kind) {
        return [kind](TVoucherDocument& d) { return NewBankPayment(nullptr, d, kind, Money::fromInt(5000)); };
    };
    // A stored 213 line opened again: its payer's account is in the box the window filled.
    const auto storedBankIn = [this](TVoucherDocument& d) {
        TSettlementLine l;
        l.Kind = kBankIn;
        l.RefId = bank;
        l.Opposite = QStringLiteral("하나 987-65");
        l.Amount = won(5000);
        return EditSettlementLine(nullptr, d, d.AddSettlement(l));
    };
    const auto cardIn = [](TVoucherDocument& d) { return NewCardPayment(nullptr, d, kCardIn, Money::fromInt(10000)); };
    const QString out = QStringLiteral("인출되는 계좌"), in = QStringLiteral("입금되는 계좌");
    // In the case of the stored line made 215, the ids change places. As a 213 line it has bank,
    // the account paid into, in RefId; a transfer keeps that account in RefId2, so the account
    // chosen to draw on, bank2, becomes RefId. The payer's text in the box does not count as a
    // choice for 215, and Opposite ends up empty.
    const std::vector<Case> cases = {
        {"212 the account drawn on", bankLine(kBankToCash), {{"~eBankbookOut", "kookmin"}}, "eBankbookOut", out,
         {{"@btnFindBankbookOut", "국민"}}, kBankToCash, bank},
        {"211 the account paid into", bankLine(kCashToBank), {{"~eBankbookIn", "shinhan"}}, "eBankbookIn", in,
         {{"@btnFindBankbookIn", "신한"}}, kCashToBank, bank2},
        {"214 the account drawn on", bankLine(kBankOut), {{"~eBankbookOut", "kb"}, {"~eBankbookIn", "O'Neil 12-34"}},
         "eBankbookOut", out, {{"@btnFindBankbookOut", "국민"}}, kBankOut, bank, 0, QStringLiteral("O'Neil 12-34")},
        {"215 the account paid into", bankLine(kBankTransfer),
         {{"@btnFindBankbookOut", "국민"}, {"~eBankbookIn", "shinhan"}}, "eBankbookIn", in,
         {{"@btnFindBankbookIn", "신한"}}, kBankTransfer, bank, bank2},
        {"a payer's account typed for 213, then the kind made 212", bankLine(kBankIn),
         {{"~eBankbookOut", "hana 987-65"}, {"eTransactType", "현금을 인출"}}, "eBankbookOut", out,
         {{"@btnFindBankbookOut", "국민"}}, kBankToCash, bank},
        {"a stored payer's account, the kind made 215", storedBankIn, {{"eTransactType", "자사통장간 이체"}}, "eBankbookOut",
         out, {{"@btnFindBankbookOut", "신한"}}, kBankTransfer, bank2, bank},
        {"the card", cardIn, {{"eDate", "2025-03-10"}, {"~eCreditCard", "shinhan"}}, "eCreditCard", QStringLiteral("카드"),
         {{"@btnFindCreditCard", "신한"}}, kCardIn, card, 0,
         CardDetailText(QStringLiteral("1"), QString(), QString(), QDate(2025, 3, 10), 10000, QStringLiteral("3"),
                        QStringLiteral("3"))},
        {"213 the payer's account is a free text", bankLine(kBankIn),
         {{"~eBankbookOut", "hana 987-65"}, {"@btnFindBankbookIn", "국민"}}, {}, {}, {}, kBankIn, bank, 0,
         QStringLiteral("hana 987-65")},
        {"a box the kind hides", bankLine(kBankTransfer),
         {{"@btnFindBankbookOut", "국민"}, {"~eBankbookIn", "shinhan"}, {"eTransactType", "현금을 인출"}}, {}, {}, {},
         kBankToCash, bank},
    };
    // Flattens the lines to strings, so that a state can be kept and compared after the document
    // has changed. Opposite and the amount go through one arg() call, which keeps a percent sign
    // with a digit inside Opposite from being taken for a place marker.
    const auto linesOf = [](const TVoucherDocument& d) {
        QStringList lines;
        for (const TSettlementLine& s : d.Settlements())
            lines << QStringLiteral("%1|%2|%3|%4|%5").arg(s.Kind).arg(s.RefId).arg(s.RefId2).arg(s.Opposite,
                                                                                              s.Amount.toSqlText());
        return lines;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifier.notices.clear();
        TVoucherDocument doc(kSaleVoucher, QDate(2025, 3, 10));
        bool refused = false;
        QString focused;
        QStringList linesAtRefusal, linesBefore;
        // Queued here instead of through drive(), because the same dialog gets a second round of
        // entries after the refusal.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            // Taken once the dialog is open: the stored case adds its line inside c.open, so a
            // snapshot before that call would miss it.
            linesBefore = linesOf(doc);
            applyEntries(dialog, c.typed);
            auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("btnOK"));
            ok->click();
            refused = dialog->isVisible();
            if (refused) {
                // Focus and lines are read before the second round, which moves the focus and,
                // with the next OK, changes the document.
                focused = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
                linesAtRefusal = linesOf(doc);
                applyEntries(dialog, c.choose);
                ok->click();
            }
            // Still open here means that the last OK was refused; cancelling lets c.open return,
            // and the assertion below then fails instead of the test hanging.
            if (dialog->isVisible())
                dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        });
        ASSERT_TRUE(c.open(doc));
        // Cases without a refused box must go through at the first OK, so this check works in both
        // directions.
        EXPECT_EQ(refused, !c.refusedBox.isEmpty());
        if (refused) {
            EXPECT_EQ(focused, c.refusedBox);
            EXPECT_EQ(linesAtRefusal, linesBefore);
            ASSERT_EQ(notifier.notices.size(), 1u);
            EXPECT_TRUE(notifier.notices[0].text.startsWith(c.caption + QStringLiteral(" 칸에")))
                << notifier.notices[0].text.toStdString();
        }
        // Still one line after two presses of OK: the refused one added nothing, and an edited
        // line was changed in place.
        ASSERT_EQ(doc.Settlements().size(), 1u);
        const TSettlementLine& s = doc.Settlements().front();
        EXPECT_EQ(s.Kind, c.kind);
        EXPECT_EQ(s.RefId, c.refId);
        EXPECT_EQ(s.RefId2, c.refId2);
        EXPECT_EQ(s.Opposite, c.opposite);
    }
}

// Goes through both ways into an edit, by EditSettlementLine for any kind and by EditCashPayment
// for a cash line, with the same key.
TEST_F(SettlementDialogsTest, EditChangesTheLineAndCancelLeavesIt)
{
    TVoucherDocument doc(kSaleVoucher, QDate(2025, 3, 10));
    TSettlementLine cash;
    cash.Kind = kCashIn;
    cash.Amount = won(700);
    const int64_t key = doc.AddSettlement(cash);

    ASSERT_TRUE(drive([&] { return EditSettlementLine(nullptr, doc, key); }, {{"eAmount", "900"}}).result);
    ASSERT_EQ(doc.Settlements().size(), 1u);
    // The key must survive the edit, as callers use it to find the line again.
    EXPECT_EQ(doc.Settlements()[0].PKId, key);
    EXPECT_EQ(doc.Settlements()[0].Amount, won(900));

    // drive() presses OK, so the cancel needs its own timer. The 5 is put into the box first, to
    // show that cancelling drops it.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        dialog->findChild<QLineEdit*>(QStringLiteral("eAmount"))->setText(QStringLiteral("5"));
        dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    });
    EXPECT_FALSE(EditCashPayment(nullptr, doc, key));
    EXPECT_EQ(doc.Settlements()[0].Amount, won(900));
    // No timer is queued, so an unknown key has to return false without opening a dialog; an open
    // one would block the test.
    EXPECT_FALSE(EditCashPayment(nullptr, doc, 12345)) << "no line under that key";
}

// A note line already in the voucher keeps its kind: the kind box only shows it, so the dialog opens
// on the note number and Tab never stops on the kind, nor on the number and par value its extra
// information only shows. What is typed as the dialog opens is the line's number.
TEST_F(SettlementDialogsTest, ANoteLinesFixedKindIsNoTabStop)
{
    TVoucherDocument doc(kReceiptVoucher, QDate(2025, 3, 10));
    doc.SetPartner(customer);
    // The kind is fixed only for a line that already exists, so one is made through the dialog
    // first.
    ASSERT_TRUE(drive([&] { return NewNotePayment(nullptr, doc, kNoteReceived, Money()); },
                      {{"eNote", "가1"}, {"eAmount", "1000"}})
                    .result);
    const int64_t key = doc.Settlements()[0].PKId;
    {
        // Built directly and shown without blocking, so the test can send keys to it line by line.
        // The braces destroy the dialog before the document is checked.
        TfrmNoteEditor dialog(nullptr, doc, key, kNoteReceived, Money());
        dialog.show();
        // Keyboard focus is settled only once the window is active; before that, focusWidget() may
        // not be the box the user would type into.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_TRUE(dialog.eTransactType->isReadOnly());
        // Sent to whatever has the focus, not to eNote by name, so the text check below proves
        // where the dialog opened. Ctrl+A selects the old number; without it the new one would be
        // added to it.
        QTest::keyClick(dialog.focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog.focusWidget(), QStringLiteral("A2"));
        EXPECT_EQ(dialog.eNote->text(), QStringLiteral("A2"));
        dialog.eNote->setFocus();
        // An empty list means that no read-only box was among the stops of Tab.
        EXPECT_EQ(ReadOnlyBoxesTabStopsOn(&dialog), QStringList());
        dialog.btnOK->click();
    }
    // The note is looked up by the line's RefId, and the assertion keeps a missing one from being
    // dereferenced below.
    ASSERT_NE(doc.Note(doc.Settlements()[0].RefId), nullptr);
    EXPECT_EQ(doc.Note(doc.Settlements()[0].RefId)->NoteNumber, QStringLiteral("A2"));

    TNoteRecord note;
    note.NoteNumber = QStringLiteral("A2");
    note.Amount = won(1000);
    // This window shows number and amount without letting them be changed, so the first box it can
    // focus is the publisher.
    TfrmNoteInfoEditor info(note);
    info.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&info));
    EXPECT_EQ(info.focusWidget(), info.ePublisher);
    EXPECT_EQ(ReadOnlyBoxesTabStopsOn(&info), QStringList());
}

// Two new notes in one voucher wait in the cache under −1 and −2 until the save gives them
// their rows; the lines then name the stored notes.
TEST_F(SettlementDialogsTest, NewNotesKeepTemporaryIdsUntilTheSave)
{
    TVoucherDocument doc(kReceiptVoucher, QDate(2025, 3, 10));
    doc.SetPartner(customer);
    // Opens a new note line on the same document each time, so the second call meets the note the
    // first one left in the cache.
    const auto receive = [&] { return NewNotePayment(nullptr, doc, kNoteReceived, Money()); };
    ASSERT_TRUE(drive(receive, {{"eNote", "가'1"}, {"eAmount", "1000"}}).result);
    ASSERT_TRUE(drive(receive, {{"eNote", "가2"}, {"eAmount", "2000"}}).result);
    ASSERT_EQ(doc.Settlements().size(), 2u);
    EXPECT_EQ(doc.Settlements()[0].RefId, -1);
    EXPECT_EQ(doc.Settlements()[1].RefId, -2);
    ASSERT_NE(doc.Note(-1), nullptr);
    EXPECT_EQ(doc.Note(-1)->NoteNumber, QStringLiteral("가'1"));
    EXPECT_EQ(doc.Note(-1)->Amount, won(1000));
    EXPECT_TRUE(doc.Note(-1)->Owned);
    EXPECT_EQ(doc.Note(-2)->NoteNumber, QStringLiteral("가2"));

    // Editing the first line rewrites its cache entry under the same id.
    ASSERT_TRUE(drive([&] { return EditSettlementLine(nullptr, doc, doc.Settlements()[0].PKId); },
                      {{"eNote", "가'1-1"}})
                    .result);
    EXPECT_EQ(doc.Settlements()[0].RefId, -1);
    EXPECT_EQ(doc.Note(-1)->NoteNumber, QStringLiteral("가'1-1"));
    // Still two entries: the edit replaced the note under -1 and did not add a third.
    EXPECT_EQ(doc.NoteCache().size(), 2u);

    doc.Save();
    // Collected in line order, so ids[0] belongs to the note renamed above, which the query by
    // that id confirms.
    std::vector<int64_t> ids;
    for (const TSettlementLine& s : doc.Settlements())
        ids.push_back(s.RefId);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_GT(ids[0], 0);
    EXPECT_GT(ids[1], 0);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(QueryString(TSQLStatement("select notenumber from note where pkid=:id:").SetInt64("id", ids[0])),
              QStringLiteral("가'1-1"));
    // One payment row for each note, found under the stored ids; the check after it shows that no
    // temporary id reached the table.
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from payment where refid=:a: or refid=:b:")
                               .SetInt64("a", ids[0])
                               .SetInt64("b", ids[1])),
              2);
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from payment where refid < 0")), 0);
}

// The endorsement picker offers only open notes the business holds.
TEST_F(SettlementDialogsTest, EndorsementOffersOnlyOpenHeldNotes)
{
    // Three notes that differ in one flag each from the first: held and open, held but discounted,
    // and not held. Only the first may be offered.
    addNote(QStringLiteral("보유1"), 1000, true);
    addNote(QStringLiteral("할인1"), 1000, true, true);
    addNote(QStringLiteral("남의1"), 1000, false);
    std::vector<QString> offered;
    // Reads the first column of every row and then cancels, so the same run also shows that a
    // cancelled picker returns false and leaves the caller's record alone.
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<TfrmSelectMaster*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        for (int row = 0; row < picker->DataView->model()->rowCount(); ++row)
            offered.push_back(picker->DataView->model()->index(row, 0).data().toString());
        picker->btnCancel->click();
    });
    TNoteRecord chosen;
    chosen.NoteNumber = QStringLiteral("그대로");
    EXPECT_FALSE(SelectOwnedNote(QString(), PickerFilter::None(), QString(), true, chosen));
    EXPECT_EQ(offered, std::vector<QString>{QStringLiteral("보유1")});
    EXPECT_EQ(chosen.NoteNumber, QStringLiteral("그대로"));
}

// An account or card chosen, an edit of it undone with Ctrl+Z: the box shows the
// record chosen, so 확인 writes it (or refuses), never a line with no account or card.
TEST_F(SettlementDialogsTest, AnEditUndoneInAnAccountOrCardBoxWritesWhatTheBoxShows)
{
    struct Case
    {
        const char* name;
        std::function<bool(TVoucherDocument&)> open;
        // find is the "@" entry that opens the picker, search the text looked up in it, and box
        // the line edit that shows the result.
        const char* find;
        QString search;
        const char* box;
        int64_t refId;
    };
    const std::vector<Case> cases = {
        {"212 the account drawn on",
         [](TVoucherDocument& d) { return NewBankPayment(nullptr, d, kBankToCash, Money::fromInt(5000)); },
         "@btnFindBankbookOut", QStringLiteral("국민"), "eBankbookOut", bank},
        {"the card", [](TVoucherDocument& d) { return NewCardPayment(nullptr, d, kCardIn, Money::fromInt(10000)); },
         "@btnFindCreditCard", QStringLiteral("신한"), "eCreditCard", card},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVoucherDocument doc(kSaleVoucher, QDate(2025, 3, 10));
        bool written = false;
        QString shown, undone;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            applyEntries(dialog, {{QString::fromLatin1(c.find), c.search}});
            auto* box = dialog->findChild<QLineEdit*>(QString::fromLatin1(c.box));
            shown = box->text();
            box->setFocus();
            // Puts the cursor at the end with nothing selected, so the x is added to the text and
            // does not replace it.
            box->end(false);
            QTest::keyClicks(box, QStringLiteral("x"));
            // The undo brings back the very text the picker put there, so the text alone cannot
            // tell whether the choice behind it still stands; only the written line can.
            QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
            undone = box->text();
            dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            // Read before the cancel, which would hide the dialog as well and make a refusal look
            // like a confirmed line.
            written = !dialog->isVisible();
            if (dialog->isVisible())
                dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        });
        // The result is not checked, because both outcomes are allowed here.
        c.open(doc);
        ASSERT_FALSE(shown.isEmpty());
        ASSERT_EQ(undone, shown);
        // A refusal passes as it is. A written line must point to the record the box showed; a
        // RefId of 0 under a filled box is what this test catches.
        if (written) {
            ASSERT_EQ(doc.Settlements().size(), 1u);
            EXPECT_EQ(doc.Settlements().front().RefId, c.refId) << "the box showed " << shown.toStdString();
        }
    }
}
