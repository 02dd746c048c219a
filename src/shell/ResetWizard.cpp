#include "shell/ResetWizard.h"

#include "data/Company.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "shell/BusinessPlaces.h"
#include "shell/MainForm.h"
#include "shell/common/MessageNotifier.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QHBoxLayout>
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
const QString kNextText = QStringLiteral("다음(&N) >");
const QString kFinishText = QStringLiteral("마침 >");
constexpr int kPageCount = 5;
constexpr int kRunPage = 3;

QLabel* text(const QString& caption, bool indent = false)
{
    auto* label = new QLabel(caption);
    label->setWordWrap(true);
    if (indent)
        label->setIndent(24);
    return label;
}

QWidget* column(std::initializer_list<QWidget*> widgets)
{
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* child : widgets) {
        child->setParent(w);
        layout->addWidget(child);
    }
    layout->addStretch();
    return w;
}

} // namespace

TfrmResetWizard::TfrmResetWizard(QWidget* parent) : QDialog(parent), m_log(nullptr)
{
    setObjectName(QStringLiteral("TfrmResetWizard"));
    setWindowTitle(kCaption);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    Notebook = new QStackedWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));

    Notebook->addWidget(MakeWizardPage(
        QStringLiteral("시작"),
        column({text(QStringLiteral("지금까지 입력한 현 사업장의 자료를 일괄삭제합니다.")),
                text(QStringLiteral("삭제 후에는, 미리 만들어둔 백업파일이 없다면, 현 상태로 되돌릴 수 없습니다.")),
                text(QStringLiteral("자료삭제 작업을 진행하기 전에 현재의 자료를 백업하기를 권장합니다.")),
                text(QStringLiteral("[다음]을 클릭하여 삭제할 항목을 선택합니다."))})));

    eDeleteTrsOnly = new QRadioButton(QStringLiteral("거래 자료만 삭제"));
    eDeleteTrsOnly->setObjectName(QStringLiteral("eDeleteTrsOnly"));
    eDeleteAll = new QRadioButton(QStringLiteral("모든 자료 삭제"));
    eDeleteAll->setObjectName(QStringLiteral("eDeleteAll"));
    Notebook->addWidget(MakeWizardPage(
        QStringLiteral("삭제할 항목"),
        column({text(QStringLiteral("삭제할 자료의 범위를 지정할 수 있습니다.")),
                text(QStringLiteral("아래에서 삭제하기를 원하는 자료를 선택하세요.")), eDeleteTrsOnly,
                text(QStringLiteral("등록된 거래처, 상품, 은행계좌, 사원, 신용카드 정보를 제외한 모든 입력내용을 "
                                    "삭제합니다. 초기이월자료도 함께 삭제합니다."),
                     true),
                eDeleteAll, text(QStringLiteral("입력된 모든 내용을 삭제합니다.."), true)})));
    auto* group = new QButtonGroup(this);
    group->addButton(eDeleteTrsOnly);
    group->addButton(eDeleteAll);

    StaticText1 = new QLabel;
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setTextFormat(Qt::PlainText);
    Notebook->addWidget(MakeWizardPage(
        QStringLiteral("자료삭제 요약"),
        column({text(QStringLiteral("삭제할 자료는 다음과 같습니다.")), StaticText1,
                text(QStringLiteral("[다음] 버튼을 누르면, 삭제 작업을 시작합니다."))})));

    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_log = WizardMemo(Memo1);
    ProgressBar = new QProgressBar;
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    auto* runPage = new QWidget;
    auto* runLayout = new QVBoxLayout(runPage);
    runLayout->setContentsMargins(0, 0, 0, 0);
    runLayout->addWidget(Memo1, 1);
    runLayout->addWidget(ProgressBar);
    Notebook->addWidget(MakeWizardPage(QStringLiteral("자료삭제 중"), runPage));

    Notebook->addWidget(
        MakeWizardPage(QStringLiteral("자료 삭제 완료"), column({text(QStringLiteral("삭제 작업을 완료하였습니다."))})));

    btnPrev = new QPushButton(QStringLiteral("< 뒤로(&B)"), this);
    btnPrev->setObjectName(QStringLiteral("btnPrev"));
    btnPrev->setAutoDefault(false);
    btnNext = new QPushButton(kNextText, this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPrev);
    buttons->addWidget(btnNext);
    buttons->addSpacing(12);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Notebook, 1);
    layout->addLayout(buttons);
    resize(560, 380);

    connect(btnNext, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnNextClick(); }); });
    connect(btnPrev, &QPushButton::clicked, this, [this] { btnPrevClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    for (QRadioButton* choice : {eDeleteTrsOnly, eDeleteAll})
        connect(choice, &QRadioButton::toggled, this, [this] {
            if (PageIndex() == 1)
                btnNext->setEnabled(eDeleteTrsOnly->isChecked() || eDeleteAll->isChecked());
        });
    setPage(0);
}

int TfrmResetWizard::PageIndex() const
{
    return Notebook->currentIndex();
}

void TfrmResetWizard::btnNextClick()
{
    if (!btnNext->isEnabled())
        return;
    if (PageIndex() == kPageCount - 1)
        accept();
    else
        setPage(PageIndex() + 1);
}

void TfrmResetWizard::btnPrevClick()
{
    if (btnPrev->isEnabled() && PageIndex() > 0)
        setPage(PageIndex() - 1);
}

void TfrmResetWizard::btnCancelClick()
{
    if (btnCancel->isEnabled())
        QDialog::reject();
}

void TfrmResetWizard::reject()
{
    if (!m_running && PageIndex() != kPageCount - 1)
        QDialog::reject();
}

void TfrmResetWizard::setPage(int page)
{
    Notebook->setCurrentIndex(page);
    btnNext->setText(page == kPageCount - 1 ? kFinishText : kNextText);
    btnPrev->setEnabled(page > 0);
    btnCancel->setEnabled(page < kPageCount - 1);
    btnNext->setEnabled(true);
    if (page == 1) {
        btnNext->setEnabled(eDeleteTrsOnly->isChecked() || eDeleteAll->isChecked());
    } else if (page == 2) {
        StaticText1->setText(QStringLiteral("삭제할 자료: ") +
                             (eDeleteAll->isChecked() ? QStringLiteral("모든 삭제") : QStringLiteral("거래 자료만 삭제")) +
                             u'\n');
    } else if (page == kRunPage) {
        m_log.Clear();
        RunReset();
    }
}

void TfrmResetWizard::setButtons(bool enabled)
{
    btnPrev->setEnabled(enabled);
    btnNext->setEnabled(enabled);
    btnCancel->setEnabled(enabled);
}

void TfrmResetWizard::RunReset()
{
    setButtons(false);
    m_running = true;
    const WizardLog log{[this](const QString& line) { m_log.Add(line); },
                        [this](const QString& line) { m_log.RewriteLast(line); }};
    try {
        // The business place in use is closed for the run (its queue drained first); whoever
        // opened the wizard opens it again.
        m_connectionClosed = true;
        CloseDatabase();
        ResetCompanyData(DataFolder, eDeleteAll->isChecked(), log, [this](int position, int maximum) {
            ProgressBar->setMaximum(maximum);
            ProgressBar->setValue(position);
        });
        m_running = false;
        btnNext->setEnabled(true);
    } catch (const std::exception& e) {
        // Nothing was deleted (one transaction); the user may go back or cancel.
        m_running = false;
        const auto* appError = dynamic_cast<const AppError*>(&e);
        const QString message = appError ? appError->message() : QString::fromLocal8Bit(e.what());
        m_log.Add(QStringLiteral("오류: ") + message);
        m_log.Add(kWorkCancelled);
        btnPrev->setEnabled(true);
        btnCancel->setEnabled(true);
        AppNotifier().Show(kCaption, message, Notifier::Icon::Error);
    }
}

void ShowResetWizard()
{
    TfrmResetWizard wizard(MainForm());
    wizard.exec();
    // OK, or a run that closed the connection and was left otherwise: the place is opened again.
    if (wizard.result() == QDialog::Accepted || wizard.ConnectionClosed())
        OpenCompany(DataFolder, false);
}
