/*
 * Builds the five pages of the closing wizard and runs the closing when the fourth one appears.
 * The user picks a month, then what becomes of later transactions, and reads a summary of both
 * choices. The pageShown hook drives the rest: it writes the summary, starts RunClose, or shuts
 * the way back at the end. RunClose copies the choices into a request, feeds log lines and
 * percentages from ClosePeriod to the page, and either reports a failure or lets the user move on.
 * ShowCloseWizard opens the company again afterwards when the run calls for it.
 */
#include "stock/CloseWizard.h"

#include "data/Closing.h"
#include "data/Company.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "shell/BusinessPlaces.h"
#include "shell/MainForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("사업장 마감");
constexpr int kPageCount = 5;
// Zero-based positions in Notebook, in the order the constructor adds the pages. A page inserted
// or moved there shifts these and kPageCount with it, else the closing would start on the wrong
// page.
constexpr int kSummaryPage = 2;
constexpr int kRunPage = 3;
constexpr int kDonePage = 4;

// The label is returned without a parent, so the caller has to place it in a layout or widget that
// takes it over.
QLabel* text(const QString& caption)
{
    auto* label = new QLabel(caption);
    label->setWordWrap(true);
    return label;
}

} // namespace

TfrmCloseWizard::TfrmCloseWizard(QWidget* parent) : NotebookWizard(kCaption, kPageCount, parent)
{
    setObjectName(QStringLiteral("TfrmCloseWizard"));

    eCloseYear = new QComboBox;
    eCloseYear->setObjectName(QStringLiteral("eCloseYear"));
    const QDate today = QDate::currentDate();
    for (int year = 2000; year <= today.year(); ++year)
        eCloseYear->addItem(QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')));
    eCloseMonth = new QComboBox;
    eCloseMonth->setObjectName(QStringLiteral("eCloseMonth"));
    for (int month = 1; month <= 12; ++month)
        eCloseMonth->addItem(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
    // Last month is the preselection. On 2024-01-15 this gives 2023-12-15, so the boxes show 2023
    // and 12. Taking one from the month number alone would miss the change of year.
    const QDate lastMonth = today.addMonths(-1);
    eCloseYear->setCurrentIndex(eCloseYear->findText(QString::number(lastMonth.year())));
    eCloseMonth->setCurrentIndex(lastMonth.month() - 1);
    auto* monthRow = new QWidget;
    auto* monthLayout = new QHBoxLayout(monthRow);
    monthLayout->setContentsMargins(0, 0, 0, 0);
    monthLayout->addWidget(new QLabel(QStringLiteral("마감월:")));
    monthLayout->addWidget(eCloseYear);
    monthLayout->addWidget(new QLabel(QStringLiteral("-")));
    monthLayout->addWidget(eCloseMonth);
    monthLayout->addStretch();
    Notebook->addWidget(MakeWizardPage(
        QStringLiteral("마감할 일자"),
        WizardColumn({text(QStringLiteral("마감작업을 하고 나면, 아래에 입력한 마감월까지의 모든 거래는 삭제됩니다.")),
                      text(QStringLiteral("삭제되는 자료는 집계 처리되어, 마감월 마지막 일자의 이월자료로 변환됩니다.")),
                      text(QStringLiteral("마감할 월을 선택하세요.")), monthRow})));

    chkCopyTrsAfterCloseDate = new QRadioButton(QStringLiteral("마감일 이후의 거래을 그대로 유지합니다."));
    chkCopyTrsAfterCloseDate->setObjectName(QStringLiteral("chkCopyTrsAfterCloseDate"));
    chkCopyTrsAfterCloseDate->setChecked(true);
    chkDeleteTrsAfterCloseDate = new QRadioButton(QStringLiteral("마감일 이후의 모든 거래를 삭제합니다."));
    chkDeleteTrsAfterCloseDate->setObjectName(QStringLiteral("chkDeleteTrsAfterCloseDate"));
    // The group makes the two buttons exclusive, so reading chkCopyTrsAfterCloseDate alone tells
    // which one was chosen.
    auto* group = new QButtonGroup(this);
    group->addButton(chkCopyTrsAfterCloseDate);
    group->addButton(chkDeleteTrsAfterCloseDate);
    Notebook->addWidget(MakeWizardPage(
        QStringLiteral("마감일 이후의 거래"),
        WizardColumn({text(QStringLiteral("마감일 이후의 거래가 있습니다.")),
                      text(QStringLiteral("해당 거래자료를 어떻게 처리할지 선택하세요.")),
                      text(QStringLiteral("마감일 이후 거래:")), chkCopyTrsAfterCloseDate, chkDeleteTrsAfterCloseDate})));

    StaticText1 = new QLabel;
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setTextFormat(Qt::PlainText);
    StaticText1->setWordWrap(true);
    Notebook->addWidget(MakeWizardPage(
        QStringLiteral("마감 정보 요약"),
        WizardColumn({text(QStringLiteral("아래와 같이 현재 사업장의 마감을 수행합니다.")),
                      text(QStringLiteral("[다음] 버튼을 누르면, 작업을 시작합니다.")), StaticText1})));

    ProgressBar = new QProgressBar;
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    Notebook->addWidget(MakeWizardPage(QStringLiteral("마감 작업 중입니다."), makeRunPage(ProgressBar)));

    Label20 = new QLabel;
    Label20->setObjectName(QStringLiteral("Label20"));
    Label20->setTextFormat(Qt::PlainText);
    Label20->setWordWrap(true);
    // Selectable, so that the user can copy parts of the result message.
    Label20->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Notebook->addWidget(MakeWizardPage(QStringLiteral("마감 완료"),
                                       WizardColumn({text(QStringLiteral("마감 작업을 완료하였습니다.")), Label20})));

    addButtons();
    setPage(0);
}

// A box without a selection is passed on as 0 and so leads to the empty string that pageShown
// tests for. 2024 and 02 give 2024-02-29.
QString TfrmCloseWizard::CloseDate() const
{
    return ClosingDate(eCloseYear->currentIndex() < 0 ? 0 : eCloseYear->currentText().toInt(),
                       eCloseMonth->currentIndex() < 0 ? 0 : eCloseMonth->currentText().toInt());
}

// The work of a page is done on arrival, so RunClose runs inside this call and blocks it until the
// closing has ended.
void TfrmCloseWizard::pageShown(int page)
{
    if (page == kSummaryPage) {
        const QString date = CloseDate();
        if (date.isEmpty()) {
            AppNotifier().Show(m_caption, kClosingNoMonthMessage, Notifier::Icon::Warning);
            // Without a month there is nothing to sum up, so the user goes back to the page with
            // the boxes. The return keeps the summary from being written with an empty date.
            setPage(0);
            return;
        }
        // Written anew on each arrival, so it follows choices changed after going back.
        StaticText1->setText(QStringLiteral("마감일자: ") + date + u'\n' +
                             QStringLiteral("마감일 이전 거래: 이월 자료로 변환후 모두 삭제") + u'\n' +
                             (chkCopyTrsAfterCloseDate->isChecked() ? QStringLiteral("마감일 이후 거래: 그대로 유지")
                                                                    : QStringLiteral("마감일 이후 거래: 모두 삭제")) +
                             QStringLiteral("\n\n") +
                             QStringLiteral("마감 작업을 수행하기 전에 현재 데이터의 사본이 자동으로 생성되므로, ") +
                             u'\n' + QStringLiteral("이전 자료도 쉽게 확인할 수 있습니다."));
    } else if (page == kRunPage) {
        // A second try after a failure starts with an empty log.
        m_log.Clear();
        RunClose();
    } else if (page == kDonePage) {
        // Going back ends here, because showing the run page starts a closing.
        btnPrev->setEnabled(false);
    }
}

void TfrmCloseWizard::RunClose()
{
    // The buttons go off before the work starts, as ClosePeriod reports progress while the wizard
    // is still on screen.
    setButtons(false);
    m_running = true;
    ProgressBar->setValue(0);
    ClosingRequest request;
    request.Folder = DataFolder;
    request.Year = eCloseYear->currentText().toInt();
    request.Month = eCloseMonth->currentText().toInt();
    request.KeepLaterTransactions = chkCopyTrsAfterCloseDate->isChecked();
    ClosingObserver observer;
    observer.Add = [this](const QString& line) { m_log.Add(line); };
    observer.RewriteLast = [this](const QString& line) { m_log.RewriteLast(line); };
    observer.Progress = [this](int percent) { ProgressBar->setValue(percent); };
    const ClosingResult result = ClosePeriod(request, observer);
    // Noted before the result is tested, since a failed run may have closed the connection too.
    // The flag is only ever set here, so a later try does not wipe out what an earlier one did.
    if (result.ConnectionClosed)
        m_connectionClosed = true;
    if (!result.Ok) {
        // The place's file is as it was; the user may go back, or leave and find it open again.
        runFailed(AppError(result.Message));
        return;
    }
    m_running = false;
    // The message is in place before the button that leads to its page is enabled.
    Label20->setText(result.Message);
    btnNext->setEnabled(true);
}

// The wizard lives on the stack, so its result and its connection flag can still be read after
// exec returns.
void ShowCloseWizard()
{
    TfrmCloseWizard wizard(MainForm());
    wizard.exec();
    if (wizard.result() == QDialog::Accepted || wizard.ConnectionClosed())
        OpenCompany(DataFolder, false);
}
