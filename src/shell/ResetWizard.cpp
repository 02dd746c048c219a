/*
 * Leads the user through five pages that end in deleting data of the open business place: start,
 * choice of range, summary, run, done. The constructor adds the pages in the order of their
 * indexes, and pageShown acts on the index of the page that comes up. Reaching the run page starts
 * the deletion at once, with no further question. RunReset closes the database first, and
 * ShowResetWizard opens the place again after the dialog has ended.
 */
#include "shell/ResetWizard.h"

#include "data/Company.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "shell/BusinessPlaces.h"
#include "shell/MainForm.h"
#include "shell/common/MessageNotifier.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kCaption = QStringLiteral("사업장 자료삭제 마법사");
constexpr int kPageCount = 5;
// Counted in the order the constructor adds the pages, from 0. A page inserted before the run
// shifts this number, and perhaps the literals 1 and 2 in pageShown and in the choice handler.
constexpr int kRunPage = 3;

QLabel* text(const QString& caption, bool indent = false)
{
    auto* label = new QLabel(caption);
    label->setWordWrap(true);
    if (indent)
        label->setIndent(24);
    return label;
}

} // namespace

TfrmResetWizard::TfrmResetWizard(QWidget* parent) : NotebookWizard(kCaption, kPageCount, parent)
{
    setObjectName(QStringLiteral("TfrmResetWizard"));

    Notebook->addWidget(MakeWizardPage(
        QStringLiteral("시작"),
        WizardColumn({text(QStringLiteral("지금까지 입력한 현 사업장의 자료를 일괄삭제합니다.")),
                      text(QStringLiteral("삭제 후에는, 미리 만들어둔 백업파일이 없다면, 현 상태로 되돌릴 수 없습니다.")),
                      text(QStringLiteral("자료삭제 작업을 진행하기 전에 현재의 자료를 백업하기를 권장합니다.")),
                      text(QStringLiteral("[다음]을 클릭하여 삭제할 항목을 선택합니다."))})));

    eDeleteTrsOnly = new QRadioButton(QStringLiteral("거래 자료만 삭제"));
    eDeleteTrsOnly->setObjectName(QStringLiteral("eDeleteTrsOnly"));
    eDeleteAll = new QRadioButton(QStringLiteral("모든 자료 삭제"));
    eDeleteAll->setObjectName(QStringLiteral("eDeleteAll"));
    Notebook->addWidget(MakeWizardPage(
        QStringLiteral("삭제할 항목"),
        WizardColumn({text(QStringLiteral("삭제할 자료의 범위를 지정할 수 있습니다.")),
                      text(QStringLiteral("아래에서 삭제하기를 원하는 자료를 선택하세요.")), eDeleteTrsOnly,
                      text(QStringLiteral("등록된 거래처, 상품, 은행계좌, 사원, 신용카드 정보를 제외한 모든 입력내용을 "
                                          "삭제합니다. 초기이월자료도 함께 삭제합니다."),
                           true),
                      eDeleteAll, text(QStringLiteral("입력된 모든 내용을 삭제합니다.."), true)})));
    // The group makes the two buttons exclude each other whatever widgets become their parents.
    // Neither is checked at first, so Next stays off on that page until the user chooses.
    auto* group = new QButtonGroup(this);
    group->addButton(eDeleteTrsOnly);
    group->addButton(eDeleteAll);

    StaticText1 = new QLabel;
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setTextFormat(Qt::PlainText);
    Notebook->addWidget(MakeWizardPage(
        QStringLiteral("자료삭제 요약"),
        WizardColumn({text(QStringLiteral("삭제할 자료는 다음과 같습니다.")), StaticText1,
                      text(QStringLiteral("[다음] 버튼을 누르면, 삭제 작업을 시작합니다."))})));

    ProgressBar = new QProgressBar;
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    Notebook->addWidget(MakeWizardPage(QStringLiteral("자료삭제 중"), makeRunPage(ProgressBar)));

    Notebook->addWidget(
        MakeWizardPage(QStringLiteral("자료 삭제 완료"), WizardColumn({text(QStringLiteral("삭제 작업을 완료하였습니다."))})));

    addButtons();

    for (QRadioButton* choice : {eDeleteTrsOnly, eDeleteAll})
        connect(choice, &QRadioButton::toggled, this, [this] {
            // On other pages a toggle must leave Next alone, since the run switches it itself.
            if (PageIndex() == 1)
                btnNext->setEnabled(eDeleteTrsOnly->isChecked() || eDeleteAll->isChecked());
        });
    setPage(0);
}

void TfrmResetWizard::pageShown(int page)
{
    if (page == 1) {
        btnNext->setEnabled(eDeleteTrsOnly->isChecked() || eDeleteAll->isChecked());
    } else if (page == 2) {
        // Next on page 1 needs a choice, so eDeleteAll unchecked means eDeleteTrsOnly here.
        StaticText1->setText(QStringLiteral("삭제할 자료: ") +
                             (eDeleteAll->isChecked() ? QStringLiteral("모든 삭제") : QStringLiteral("거래 자료만 삭제")) +
                             u'\n');
    } else if (page == kRunPage) {
        // A second try after a failed run starts with an empty log.
        m_log.Clear();
        RunReset();
    }
}

void TfrmResetWizard::RunReset()
{
    setButtons(false);
    m_running = true;
    const WizardLog log = runLog();
    try {
        // The business place in use is closed for the run (its queue drained first); whoever
        // opened the wizard opens it again.
        m_connectionClosed = true;
        // The flag is set before this call, so the place is opened again even when closing or
        // deleting throws.
        CloseDatabase();
        ResetCompanyData(DataFolder, eDeleteAll->isChecked(), log, [this](int position, int maximum) {
            // The maximum goes first because QProgressBar ignores a value outside its range: 150
            // of 300 would be lost while the maximum is still 100.
            ProgressBar->setMaximum(maximum);
            ProgressBar->setValue(position);
        });
        // Reached only when the deletion returned without an exception; Next then leads to the
        // last page.
        m_running = false;
        btnNext->setEnabled(true);
    } catch (const std::exception& e) {
        // Nothing was deleted (one transaction); the user may go back or cancel.
        runFailed(e);
    }
}

void ShowResetWizard()
{
    TfrmResetWizard wizard(MainForm());
    // A cancel before the run page leaves the connection as it was, and the place is not opened a
    // second time.
    wizard.exec();
    // OK, or a run that closed the connection and was left otherwise: the place is opened again.
    if (wizard.result() == QDialog::Accepted || wizard.ConnectionClosed())
        OpenCompany(DataFolder, false);
}
