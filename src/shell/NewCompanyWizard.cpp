/*
 * Builds the dialog that creates a business place page by page, then acts on how it ended. The
 * shared wizard base holds the page stack, the three buttons and a text log, and each page change
 * goes through setPage, which hands over to pageShown. The company wizard adds its pages in a
 * fixed order, and showing the run page is what starts the creation. That run closes the open
 * connection, so the code that ran the dialog modally must read its fields afterwards and get a
 * place opened again.
 */
#include "shell/NewCompanyWizard.h"

#include "data/Company.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "data/PlaceChecks.h"
#include "shell/BrowseForFolder.h"
#include "shell/BusinessPlaces.h"
#include "shell/MainForm.h"
#include "shell/common/Looks.h"
#include "shell/common/MessageNotifier.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kCaption = QStringLiteral("새 사업장 마법사");
const QString kNextText = QStringLiteral("다음(&N) >");
const QString kFinishText = QStringLiteral("마침 >");
// Must equal the number of pages the constructor adds: name 0, folder 1, import 2, summary 3, run
// 4, finish 5. The last index decides when Next turns into Finish.
constexpr int kPageCount = 6;
constexpr int kRunPage = 4;

QLabel* text(QWidget* parent, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setWordWrap(true);
    return label;
}

// The returned row has no parent; its layout makes the edit and the button its children, and the
// column it is put in takes over the row.
QWidget* pathRow(QLineEdit* edit, QToolButton* button)
{
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return w;
}

} // namespace

QPixmap WizardDefaultPicture()
{
    QPixmap pixmap(164, 314);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, pixmap.height());
    sky.setColorAt(0, QColor(38, 84, 148));
    sky.setColorAt(1, QColor(150, 190, 230));
    p.fillRect(pixmap.rect(), sky);
    // Three ledgers on a shelf.
    const QColor books[] = {QColor(230, 160, 60), QColor(90, 160, 110), QColor(220, 220, 235)};
    for (int i = 0; i < 3; ++i) {
        // Tops differ but bottoms agree: the first book starts at 150 and is 110 high, the last
        // starts at 126 and is 134 high, so both end at 260, where the shelf is drawn.
        const QRectF book(28 + i * 38, 150 - i * 12, 30, 110 + i * 12);
        p.setPen(QPen(QColor(30, 40, 60), 1.5));
        p.setBrush(books[i]);
        p.drawRoundedRect(book, 3, 3);
        p.drawLine(QPointF(book.left() + 5, book.top() + 20), QPointF(book.right() - 5, book.top() + 20));
    }
    p.fillRect(QRectF(16, 260, 132, 8), QColor(60, 45, 30));
    return pixmap;
}

// The page takes ownership of the content, which may arrive without a parent. The page itself has
// none until the notebook adds it.
QWidget* MakeWizardPage(const QString& heading, QWidget* content)
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* picture = new QLabel(page);
    picture->setPixmap(WizardDefaultPicture());
    picture->setAlignment(Qt::AlignTop);
    layout->addWidget(picture);
    auto* right = new QVBoxLayout;
    auto* title = new QLabel(heading, page);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    title->setFont(font);
    right->addWidget(title);
    // The right-hand layout is not attached to the page yet, so it cannot adopt the content; the
    // parent is set by hand.
    content->setParent(page);
    right->addWidget(content, 1);
    layout->addLayout(right, 1);
    return page;
}

// Stacks the widgets from top to bottom in list order and takes ownership of them, which is why
// callers may pass labels made with a null parent.
QWidget* WizardColumn(std::initializer_list<QWidget*> widgets)
{
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* child : widgets) {
        child->setParent(w);
        layout->addWidget(child);
    }
    // Takes up the spare height, so the widgets stay together at the top of the page.
    layout->addStretch();
    return w;
}

void WizardMemo::Clear()
{
    m_lines.clear();
    show();
}

void WizardMemo::Add(const QString& line)
{
    m_lines.append(line);
    show();
}

// Lets a progress line change in place: after "A" and "B", rewriting with "C" leaves "A" and "C".
// On an empty memo it adds the line instead.
void WizardMemo::RewriteLast(const QString& line)
{
    if (m_lines.isEmpty())
        m_lines.append(line);
    else
        m_lines.last() = line;
    show();
}

// Redraws the whole memo from m_lines, so the list and not the widget is the record of the log.
// User input is held back while events are processed, so a click or key cannot re-enter the wizard
// in the middle of a run; other events are still delivered.
void WizardMemo::show()
{
    // Setting the text rebuilds the document and loses the block format, so the spacing below has
    // to be merged again each time.
    m_memo->setPlainText(m_lines.join(u'\n'));
    // Hangul fills the fixed-width face's whole line: without room between them the lines touch.
    QTextBlockFormat spaced;
    spaced.setLineHeight(160, QTextBlockFormat::ProportionalHeight);
    QTextCursor all(m_memo->document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(spaced);
    // The run keeps the window painted between its steps.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Makes only the empty notebook. A derived constructor must add its pages, call addButtons and
// then setPage(0). The log has no memo behind it until makeMemo runs, so nothing may be logged
// before that.
NotebookWizard::NotebookWizard(const QString& caption, int pageCount, QWidget* parent)
    : QDialog(parent), m_caption(caption), m_log(nullptr), m_pageCount(pageCount)
{
    setWindowTitle(caption);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    Notebook = new QStackedWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
}

void NotebookWizard::makeMemo()
{
    // A rich-text view only for its line spacing: what it shows is plain text.
    Memo1 = new QTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setAcceptRichText(false);
    Memo1->setFont(KoreanFixedFont());
    m_log = WizardMemo(Memo1);
}

// For wizards that show progress: the memo takes the spare height and the caller's bar sits below
// it, both owned by the page.
QWidget* NotebookWizard::makeRunPage(QProgressBar* bar)
{
    makeMemo();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1, 1);
    layout->addWidget(bar);
    return page;
}

// Call once, after the pages are added and before the first setPage, which changes the state of
// these buttons. It also installs the dialog's only layout.
void NotebookWizard::addButtons()
{
    btnPrev = new QPushButton(QStringLiteral("< 뒤로(&B)"), this);
    btnPrev->setObjectName(QStringLiteral("btnPrev"));
    // Dialog buttons are auto-default unless told otherwise, and a focused one would take Enter.
    // With this off here and on Cancel, Enter stays with Next.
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

    // Only Next is guarded, as it is the click that leads to the folder check and the creation
    // run.
    connect(btnNext, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnNextClick(); }); });
    connect(btnPrev, &QPushButton::clicked, this, [this] { btnPrevClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

int NotebookWizard::PageIndex() const
{
    return Notebook->currentIndex();
}

// canLeave can veto the move before anything changes. With six pages, Next on page 0 shows page 1,
// and on page 5 it accepts the dialog.
void NotebookWizard::btnNextClick()
{
    if (!btnNext->isEnabled())
        return;
    if (!canLeave(PageIndex()))
        return;
    if (PageIndex() == m_pageCount - 1)
        accept();
    else
        setPage(PageIndex() + 1);
}

void NotebookWizard::btnPrevClick()
{
    if (btnPrev->isEnabled() && PageIndex() > 0)
        setPage(PageIndex() - 1);
}

// Calls the base reject directly, past the override below; the button's enabled state already
// tells whether leaving is allowed.
void NotebookWizard::btnCancelClick()
{
    if (btnCancel->isEnabled())
        QDialog::reject();
}

void NotebookWizard::reject()
{
    // Esc and the close button wait for a run to end; the last page is left only by finishing.
    if (!m_running && PageIndex() != m_pageCount - 1)
        QDialog::reject();
}

// The usual button states are set first and pageShown comes last, so that a page can override
// them: page 0 turns Next off while the name is empty, and the run page turns off all three. For
// the run page this call returns only when the creation has ended.
void NotebookWizard::setPage(int page)
{
    Notebook->setCurrentIndex(page);
    btnNext->setText(page == m_pageCount - 1 ? kFinishText : kNextText);
    btnPrev->setEnabled(page > 0);
    btnCancel->setEnabled(page < m_pageCount - 1);
    btnNext->setEnabled(true);
    pageShown(page);
}

void NotebookWizard::setButtons(bool enabled)
{
    btnPrev->setEnabled(enabled);
    btnNext->setEnabled(enabled);
    btnCancel->setEnabled(enabled);
}

// The callbacks hold a pointer to this wizard, so the log must not outlive it.
WizardLog NotebookWizard::runLog()
{
    return WizardLog{[this](const QString& line) { m_log.Add(line); },
                     [this](const QString& line) { m_log.RewriteLast(line); }};
}

// Clears m_running first, so that the dialog can be closed again. Next stays as the run left it,
// disabled, so a failed run can only be followed by going back or cancelling.
void NotebookWizard::runFailed(const std::exception& e)
{
    m_running = false;
    const QString message = UserMessage(e);
    m_log.Add(QStringLiteral("오류: ") + message);
    m_log.Add(kWorkCancelled);
    btnPrev->setEnabled(true);
    btnCancel->setEnabled(true);
    AppNotifier().Show(m_caption, message, Notifier::Icon::Error);
}

// The order of the addWidget calls fixes the page numbers that canLeave, updateNext and pageShown
// test. A page inserted in between means changing those numbers too.
TfrmCompanyWizard::TfrmCompanyWizard(QWidget* parent) : NotebookWizard(kCaption, kPageCount, parent)
{
    setObjectName(QStringLiteral("TfrmCompanyWizard"));

    eCompanyName = new QLineEdit;
    eCompanyName->setObjectName(QStringLiteral("eCompanyName"));
    Notebook->addWidget(MakeWizardPage(
        QStringLiteral("사업장 이름"),
        WizardColumn({text(nullptr, QStringLiteral("모든 화면의 제목줄에는 현재 선택된 사업장의 이름이 표시됩니다.")),
                      text(nullptr, QStringLiteral("새로 생성할 사업장 이름을 입력하세요..")),
                      text(nullptr, QStringLiteral("사업장 이름:")), eCompanyName})));

    eTargetDir = new QLineEdit;
    eTargetDir->setObjectName(QStringLiteral("eTargetDir"));
    btnTargetDir = new QToolButton;
    btnTargetDir->setObjectName(QStringLiteral("btnTargetDir"));
    btnTargetDir->setText(QStringLiteral("..."));
    Notebook->addWidget(MakeWizardPage(
        QStringLiteral("사업장 데이터 위치"),
        WizardColumn({text(nullptr, QStringLiteral("각각의 사업장은 자신만의 고유한 폴더에 데이터와 백업파일을 저장합니다.")),
                      text(nullptr, QStringLiteral("새로 생성할 사업장을 저장할 위치를 입력하세요.")),
                      text(nullptr, QStringLiteral("저장할 위치:")), pathRow(eTargetDir, btnTargetDir),
                      text(nullptr, QStringLiteral("사업장이 여러개인 경우, 원활한 관리를 위해 사용자의 홈 폴더 아래의 한 폴더\n"
                                                   "(예: ~/.local/share/Tessaro) 안에 새 사업장 폴더를 만들기를 권장합니다.")),
                      text(nullptr, QStringLiteral("네트워크용에서는, 필요한 경우, 메인 컴퓨터에서 해당 폴더를 미리 만든 후,\n"
                                                   "공유한 다음 이 작업을 진행해야 할 수도 있습니다."))})));

    eImportDir = new QLineEdit;
    eImportDir->setObjectName(QStringLiteral("eImportDir"));
    btnImportDir = new QToolButton;
    btnImportDir->setObjectName(QStringLiteral("btnImportDir"));
    btnImportDir->setText(QStringLiteral("..."));
    Notebook->addWidget(MakeWizardPage(
        QStringLiteral("기초자료 가져오기"),
        WizardColumn({text(nullptr, QStringLiteral("기존의 사업장에서 사용하던 거래처, 상품 등의 기초자료를 새 사업장으로 "
                                                   "가져올 수 있습니다.")),
                      text(nullptr, QStringLiteral("기초자료를 가져올 사업장을 선택하세요.")),
                      text(nullptr, QStringLiteral("가져올 사업장 데이터:")), pathRow(eImportDir, btnImportDir),
                      text(nullptr, QStringLiteral("기초자료를 가져올 필요가 없다면, 입력하지 않고 [다음]을 클릭합니다."))})));

    StaticText1 = new QLabel;
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setWordWrap(true);
    // The summary shows typed text, so a name or path that looks like markup must appear as it was
    // typed.
    StaticText1->setTextFormat(Qt::PlainText);
    Notebook->addWidget(MakeWizardPage(
        QStringLiteral("사업장 정보 요약"),
        WizardColumn({text(nullptr, QStringLiteral("새로 생성할 사업장의 정보는 다음과 같습니다.")), StaticText1,
                      text(nullptr, QStringLiteral("[다음] 버튼을 누르면, 새 사업장을 생성합니다."))})));

    // Binds the log to its memo before the run page can be shown.
    makeMemo();
    auto* runPage = new QWidget;
    auto* runLayout = new QVBoxLayout(runPage);
    runLayout->setContentsMargins(0, 0, 0, 0);
    runLayout->addWidget(Memo1);
    Notebook->addWidget(MakeWizardPage(QStringLiteral("사업장 생성"), runPage));

    eConnectNow = new QCheckBox(QStringLiteral("지금 새로 생성한 사업장으로 연결합니다."));
    eConnectNow->setObjectName(QStringLiteral("eConnectNow"));
    eConnectNow->setChecked(true);
    eAddToFavorite = new QCheckBox(QStringLiteral("사업장 바로가기에 추가합니다."));
    eAddToFavorite->setObjectName(QStringLiteral("eAddToFavorite"));
    eAddToFavorite->setChecked(true);
    Notebook->addWidget(MakeWizardPage(
        QStringLiteral("사업장 생성 완료"),
        WizardColumn({text(nullptr, QStringLiteral("사업장 생성을 완료하였습니다.")), eConnectNow, eAddToFavorite})));

    // The buttons must exist before the connections and setPage below, because updateNext reaches
    // for btnNext.
    addButtons();

    connect(eCompanyName, &QLineEdit::textChanged, this, [this] { updateNext(); });
    connect(eTargetDir, &QLineEdit::textChanged, this, [this] { updateNext(); });
    // The name typed on the first page is handed to the picker, and the field changes only when
    // the picker reports a choice.
    connect(btnTargetDir, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            QString path = TargetFolder();
            if (BrowseForFolder(QString(), path, true, eCompanyName->text().trimmed()))
                eTargetDir->setText(path);
        });
    });
    // Starts from the typed folder, or from a start folder worked out from DataFolder when the
    // field is empty. The value returned in add is not used here.
    connect(btnImportDir, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            const QString typed = TypedFolder(eImportDir->text());
            QString path = typed.isEmpty() ? PickerStartFolder(DataFolder) : typed;
            bool add = false;
            if (BrowseForDataFolder(QStringLiteral("기초자료를 가져올 사업장 폴더를 선택하세요."), path, add, true))
                eImportDir->setText(path);
        });
    });
    setPage(0);
}

// Work hangs on a page being shown, not on a button. The summary is therefore rebuilt after the
// user goes back and edits, and returning to the run page after a failure clears the memo and
// starts a new run.
void TfrmCompanyWizard::pageShown(int page)
{
    updateNext();
    if (page == 3) {
        const QString import = TypedFolder(eImportDir->text());
        StaticText1->setText(QStringLiteral("사업장이름: ") + eCompanyName->text() + u'\n' +
                             QStringLiteral("사업장 저장 위치: ") + TargetFolder() + u'\n' +
                             QStringLiteral("기초자료 가져오기: ") + (import.isEmpty() ? QStringLiteral("안함") : import));
    } else if (page == kRunPage) {
        m_log.Clear();
        CreateCompany();
    }
}

// The folder check, the summary, the run and the callers all take the path from here, so they
// agree on one reading of what was typed.
QString TfrmCompanyWizard::TargetFolder() const
{
    return TypedFolder(eTargetDir->text());
}

// A folder that cannot be used is refused where it was typed, not pages later on the run page.
bool TfrmCompanyWizard::canLeave(int page)
{
    if (page != 1)
        return true;
    // An empty text means that the folder can be used; otherwise the text is the message for the
    // user.
    const QString problem = NewPlaceFolderProblem(TargetFolder());
    if (problem.isEmpty())
        return true;
    AppNotifier().Show(m_caption, problem, Notifier::Icon::Warning);
    eTargetDir->setFocus();
    return false;
}

// Spaces alone count as empty, so a name of two blanks keeps Next disabled. Pages other than the
// first two are left alone: the import folder is optional, and the run page manages Next itself.
void TfrmCompanyWizard::updateNext()
{
    if (PageIndex() == 0)
        btnNext->setEnabled(!eCompanyName->text().trimmed().isEmpty());
    else if (PageIndex() == 1)
        btnNext->setEnabled(!eTargetDir->text().trimmed().isEmpty());
}

// Runs inside setPage, with the log as its only sign of progress. The order matters: what can fail
// without harm to the open place comes first, then the connection is closed, and only then is the
// database copied and filled.
void TfrmCompanyWizard::CreateCompany()
{
    setButtons(false);
    m_running = true;
    const WizardLog log = runLog();
    const QString target = TargetFolder();
    try {
        // A bad template is told before anything is made in the folder or the place in use closed.
        const QString templateFile = CheckedPlaceTemplate(TemplateFile);
        // Still before the close: a throw here leaves the current connection open and
        // m_connectionClosed untouched, so the caller has nothing to reopen.
        MakeCompanyFolders(target, log);
        // The business place in use is closed for the run (its queue drained first); whoever
        // opened the wizard opens one again.
        m_connectionClosed = true;
        // The flag is set before the call, so a throw from the close itself or from a later step
        // still makes FinishCompanyWizard open a place again.
        CloseDatabase();
        if (!CopyTemplateDatabase(target, kCaption, log, templateFile)) {
            m_running = false;
            setButtons(true);
            return;
        }
        // The key is kept in the wizard until the dialog ends, when it is needed to add the
        // shortcut.
        DatabaseKey = FillNewCompany(target, eCompanyName->text(), TypedFolder(eImportDir->text()), log);
        m_running = false;
        // Only Next comes back after a successful run; Back and Cancel stay disabled on this page.
        btnNext->setEnabled(true);
    } catch (const std::exception& e) {
        // The user may go back and choose another folder, or cancel.
        runFailed(e);
    }
}

// An accepted wizard ends with a place opened: the new one if asked for, otherwise DataFolder. A
// cancelled one reopens DataFolder only if the run had closed the connection; cancelling on the
// name page, for example, does nothing here.
void FinishCompanyWizard(const CompanyWizardResult& result)
{
    if (result.ok) {
        if (result.addToFavorite)
            AddCompany(result.key, result.name, result.target);
        OpenCompany(result.connectNow ? result.target : DataFolder, false);
    } else if (result.connectionClosed) {
        OpenCompany(DataFolder, false);
    }
}

// The wizard lives on the stack, so its fields can still be read after exec returns; they are
// copied into a plain result, and the rest of the work needs no dialog.
void ShowCompanyWizard()
{
    TfrmCompanyWizard wizard(MainForm());
    const bool ok = wizard.exec() == QDialog::Accepted;
    CompanyWizardResult result;
    result.ok = ok;
    result.connectionClosed = wizard.ConnectionClosed();
    result.addToFavorite = wizard.eAddToFavorite->isChecked();
    result.connectNow = wizard.eConnectNow->isChecked();
    result.name = wizard.eCompanyName->text();
    result.target = wizard.TargetFolder();
    result.key = wizard.DatabaseKey;
    FinishCompanyWizard(result);
}

// Opens no place itself but returns the folder for the caller to use. The connect-now box is
// hidden and never read, since the choice has no meaning here. If the dialog is cancelled, the
// choice goes back with its initial values.
DataFolderChoice MakeCompanyAtStart()
{
    TfrmCompanyWizard wizard;
    wizard.eConnectNow->hide();
    DataFolderChoice choice;
    if (wizard.exec() == QDialog::Accepted) {
        choice.chosen = true;
        choice.folder = wizard.TargetFolder();
        choice.addToShortcuts = wizard.eAddToFavorite->isChecked();
    }
    return choice;
}
