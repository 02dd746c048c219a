/*
 * Collects a customer range, an item range and a percentage in one modal dialog, then hands them
 * to AdjustCustomerPrices. The Range member is the state that counts: the pickers fill it, typing
 * in a box empties the matching bound, and the run reads it rather than the texts. Buttons, F12
 * and Enter all lead to the same handlers through RunGuarded. A run passes its checks in the order
 * unchosen text, rate, confirmation, and only then switches the dialog to its progress display.
 * ShowPrcAdjust is the entry point and tests the right before the dialog is built.
 */
#include "masters/PrcAdjust.h"

#include "data/Common.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "data/Rights.h"
#include "masters/Pickers.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Builds the widgets from top to bottom, since the layout shows them in the order they are added.
// Both range boxes must exist before MarkChoiceBox and the connects below, which use the pointers
// rangeBox fills in.
TfrmPrcAdjust::TfrmPrcAdjust(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrcAdjust"));
    setWindowTitle(kPrcAdjustCaption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("업체별 매출단가(최종단가)를 조정합니다. 원하는 업체와 상품을 선택하세요."), this);
    intro->setObjectName(QStringLiteral("lblIntro"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* rateLine = new QHBoxLayout;
    rateLine->addWidget(new QLabel(QStringLiteral("조정율:"), this));
    rateLine->addWidget(new QLabel(QStringLiteral("현재 최종단가의 "), this));
    // The starting rate of 100 means 100% of the current final price, so it leaves prices as they
    // are; 110 would raise a price of 1000 to 1100.
    eAdjustRate = new QLineEdit(QStringLiteral("100"), this);
    eAdjustRate->setObjectName(QStringLiteral("eAdjustRate"));
    eAdjustRate->setAlignment(Qt::AlignRight);
    eAdjustRate->setMaximumWidth(80);
    KeepImeOff(eAdjustRate);
    eAdjustRate->installEventFilter(this);
    rateLine->addWidget(eAdjustRate);
    rateLine->addWidget(new QLabel(QStringLiteral("% 로 조정"), this));
    rateLine->addStretch();
    layout->addLayout(rateLine);

    // Makes one range box, start above end. The last four parameters are references to the
    // dialog's pointer members, so the call itself sets eCustFrom and the others.
    auto rangeBox = [this, layout](const QString& title, const char* fromName, const char* toName,
                                   const char* fromButton, const char* toButton, QLineEdit*& from, QLineEdit*& to,
                                   QToolButton*& btnFrom, QToolButton*& btnTo) {
        auto* box = new QGroupBox(title, this);
        auto* grid = new QGridLayout(box);
        auto edit = [this, box](const char* name) {
            auto* e = new QLineEdit(box);
            e->setObjectName(QString::fromLatin1(name));
            // Lets the dialog's eventFilter see F12 in this box and open the picker that belongs
            // to it.
            e->installEventFilter(this);
            return e;
        };
        auto button = [box](const char* name) {
            auto* b = new QToolButton(box);
            b->setObjectName(QString::fromLatin1(name));
            b->setText(QStringLiteral("…"));
            b->setToolTip(QStringLiteral("찾기"));
            return b;
        };
        from = edit(fromName);
        to = edit(toName);
        btnFrom = button(fromButton);
        btnTo = button(toButton);
        grid->addWidget(from, 0, 0);
        grid->addWidget(btnFrom, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("부터"), box), 0, 2);
        grid->addWidget(to, 1, 0);
        grid->addWidget(btnTo, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("까지"), box), 1, 2);
        layout->addWidget(box);
    };
    rangeBox(QStringLiteral("적용업체"), "eCustFrom", "eCustTo", "SpeedButton1", "SpeedButton2", eCustFrom, eCustTo,
             SpeedButton1, SpeedButton2);
    rangeBox(QStringLiteral("적용상품"), "eItemFrom", "eItemTo", "SpeedButton3", "SpeedButton4", eItemFrom, eItemTo,
             SpeedButton3, SpeedButton4);
    // A bound is chosen, never typed: a name typed over the chosen one bounds nothing, and the run
    // waits until it is chosen or the box emptied (an open end), so no price moves for a range the
    // boxes do not show.
    MarkChoiceBox(eCustFrom, QStringLiteral("적용업체(부터)"));
    MarkChoiceBox(eCustTo, QStringLiteral("적용업체(까지)"));
    MarkChoiceBox(eItemFrom, QStringLiteral("적용상품(부터)"));
    MarkChoiceBox(eItemTo, QStringLiteral("적용상품(까지)"));
    // textEdited fires for the user's typing but not for setText, so the pickers can write a name
    // into the box without wiping the record they have just stored.
    connect(eCustFrom, &QLineEdit::textEdited, this, [this] { Range.CustFrom = TBusiPartRecord(); });
    connect(eCustTo, &QLineEdit::textEdited, this, [this] { Range.CustTo = TBusiPartRecord(); });
    connect(eItemFrom, &QLineEdit::textEdited, this, [this] { Range.ItemFrom = TItemRecord(); });
    connect(eItemTo, &QLineEdit::textEdited, this, [this] { Range.ItemTo = TItemRecord(); });

    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->hide();
    layout->addWidget(lblProgress);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->hide();
    layout->addWidget(ProgressBar);

    AddOkCancelButtons(this, layout, btnOk, btnCancel);

    connect(btnOk, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnOkClick(); }); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { RunGuarded([this] { SelectCustFrom(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { RunGuarded([this] { SelectCustTo(); }); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { RunGuarded([this] { SelectItemFrom(); }); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { RunGuarded([this] { SelectItemTo(); }); });
}

// Sees the keys of the rate box and the four range boxes before they do. Returning true swallows
// the key; everything else goes on to QDialog.
bool TfrmPrcAdjust::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == eAdjustRate) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                RunGuarded([this] { btnOkClick(); });
                return true;
            }
            // Only the keys of a number reach the rate; editing keys carry no text.
            const QString text = key->text();
            // Shortcuts such as Ctrl+V carry no printable text and pass, so a paste can still
            // bring in other characters; ParseAdjustRate judges the whole text at the run.
            if (!text.isEmpty() && text[0].isPrint() && !IsNumericKey(text[0]))
                return true;
        }
        if (key->key() == Qt::Key_F12) {
            // Clicks the button instead of calling the picker method, so F12 takes the same
            // guarded path as the mouse. In the rate box F12 has no picker and falls through to
            // QDialog.
            if (watched == eCustFrom)
                SpeedButton1->click();
            else if (watched == eCustTo)
                SpeedButton2->click();
            else if (watched == eItemFrom)
                SpeedButton3->click();
            else if (watched == eItemTo)
                SpeedButton4->click();
            else
                return QDialog::eventFilter(watched, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPrcAdjust::SelectCustFrom()
{
    // The picker works on a copy, so a cancel leaves both the bound and its text untouched.
    TBusiPartRecord chosen = Range.CustFrom;
    if (!SelectBusiPart(QString(), PickerFilter::NotSupplier(), QString(), true, chosen))
        return;
    // Choosing the start also sets the end, which makes a single customer one pick. A wider range
    // needs the start first: A, then end C, gives A to C, but picking B as the start afterwards
    // gives B to B.
    Range.CustFrom = Range.CustTo = chosen;
    eCustFrom->setText(chosen.ShortName);
    eCustTo->setText(chosen.ShortName);
}

void TfrmPrcAdjust::SelectCustTo()
{
    // Changes the end alone; the start stays as chosen, or open if it is empty.
    TBusiPartRecord chosen = Range.CustTo;
    if (!SelectBusiPart(QString(), PickerFilter::NotSupplier(), QString(), true, chosen))
        return;
    Range.CustTo = chosen;
    eCustTo->setText(chosen.ShortName);
}

void TfrmPrcAdjust::SelectItemFrom()
{
    TItemRecord chosen = Range.ItemFrom;
    if (!SelectItem(QString(), PickerFilter::None(), QString(), true, chosen))
        return;
    // As with customers, the start item becomes the end too, so the end has to be picked after it.
    Range.ItemFrom = Range.ItemTo = chosen;
    eItemFrom->setText(ItemNameSpecText(chosen));
    eItemTo->setText(ItemNameSpecText(chosen));
}

void TfrmPrcAdjust::SelectItemTo()
{
    TItemRecord chosen = Range.ItemTo;
    if (!SelectItem(QString(), PickerFilter::None(), QString(), true, chosen))
        return;
    Range.ItemTo = chosen;
    eItemTo->setText(ItemNameSpecText(chosen));
}

// Swaps the OK and Cancel buttons for the progress label and bar, and back. m_working also makes
// btnOkClick return at once while a run is in progress.
void TfrmPrcAdjust::setWorking(bool working)
{
    m_working = working;
    btnOk->setVisible(!working);
    btnCancel->setVisible(!working);
    lblProgress->setVisible(working);
    ProgressBar->setVisible(working);
}

void TfrmPrcAdjust::btnOkClick()
{
    if (m_working || !RefuseUnchosenText(this, kPrcAdjustCaption, kUnchosenTextRunMessage))
        return;
    Money rate;
    if (!ParseAdjustRate(eAdjustRate->text(), rate)) {
        AppNotifier().Show(kPrcAdjustCaption, kPrcAdjustBadRate, Notifier::Icon::Warning);
        // Puts back the neutral rate, so pressing OK again after the warning cannot change prices
        // by a mistyped figure.
        eAdjustRate->setText(QStringLiteral("100"));
        return;
    }
    if (!AppNotifier().Ask(kPrcAdjustCaption, kPrcAdjustConfirm, true))
        return;

    setWorking(true);
    // Restores the buttons on every way out of the function, including an exception the catch
    // below does not take. It runs after the closing message, so the progress display stays up
    // until then.
    struct Restore
    {
        TfrmPrcAdjust* self;
        ~Restore() { self->setWorking(false); }
    } restore{this};
    lblProgress->setText(kPrcAdjustListing);
    // A range of 0 to 0 shows Qt's busy indicator while the number of customers is still unknown.
    ProgressBar->setRange(0, 0);
    // The run occupies the GUI thread, so pending paints are handled here to make the label and
    // bar appear. Keys and clicks are held back so that none is acted on in mid-run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    try {
        // The first callback turns the busy bar into a measured one once the count is known. With
        // no customers the maximum is 1 instead of 0, because 0 would bring the busy indicator
        // back.
        AdjustCustomerPrices(
            Range, rate, QDate::currentDate(), [this](int count) { ProgressBar->setRange(0, std::max(count, 1)); },
            [this](int index, int, const TBusiPartRecord& customer) {
                ProgressBar->setValue(index);
                lblProgress->setText(QStringLiteral("(%1) %2").arg(customer.Alias, customer.ShortName));
                lblProgress->repaint();
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
    } catch (const AppError& e) {
        // The run was rolled back as a whole: running it again cannot compound any price.
        AppNotifier().Show(kPrcAdjustCaption, kPrcAdjustFailed.arg(e.message()), Notifier::Icon::Error);
        // Leaves the dialog open with its range and rate intact, so the user can try again.
        return;
    }
    ProgressBar->setValue(ProgressBar->maximum());
    AppNotifier().Show(kPrcAdjustCaption, kPrcAdjustDone, Notifier::Icon::Information);
    accept();
}

void ShowPrcAdjust()
{
    // Returns before any window is built when the right is missing.
    if (NoPermission(kPrcAdjustRight))
        return;
    // A new dialog for each call, so no range or rate carries over from the last one.
    TfrmPrcAdjust dialog(QApplication::activeWindow());
    dialog.exec();
}
