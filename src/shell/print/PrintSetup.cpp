/*
 * Keeps the print settings: which printer, orientation, font and margins reports use, held in
 * global variables and mirrored under one settings key of the current user. Code that prints or
 * lays out pages reads them through ConfigurePrinter and ReportPaperSize. The user changes them in
 * two dialogs: the system's printer dialog, whose result goes through StorePrinterChoice, and the
 * page set-up dialog, whose typed texts go through CheckPageSetup and only then to ApplyPageSetup.
 * Lengths typed by the user are millimeters, while paper sizes are in 0.01 mm.
 */
#include "shell/print/PrintSetup.h"

#include "data/Notifier.h"
#include "data/Preference.h"
#include "data/Settings.h"
#include "shell/print/PageDocument.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kPrinterKey = QStringLiteral("Software\\Tessaro\\Option\\Printer");
const QString kDefaultFont = QStringLiteral("굴림");

// The stored printer as an index into availablePrinters(), or -1 for the system default. With two
// printers installed, a stored 2 or a stored -5 both give -1.
int storedPrinterIndex()
{
    const int count = InstalledPrinters();
    return (DefaultPrinter < -1 || DefaultPrinter >= count) ? -1 : DefaultPrinter;
}

} // namespace

int InstalledPrinters()
{
    return int(QPrinterInfo::availablePrinters().size());
}

void ConfigurePrinter(QPrinter& printer)
{
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    const int index = storedPrinterIndex();
    // The list read here is separate from the one counted in storedPrinterIndex, so the upper
    // bound is tested again before indexing. When there is no system default either, the printer
    // keeps the name it came with.
    if (index >= 0 && index < printers.size())
        printer.setPrinterName(printers[index].printerName());
    else if (!QPrinterInfo::defaultPrinter().isNull())
        printer.setPrinterName(QPrinterInfo::defaultPrinter().printerName());
    printer.setPageOrientation(PaperOrientation != 0 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool PaperOrientationChosen()
{
    // The first start stores every missing number as -1, this one too: only a set-up's 0 or 1
    // is the user's choice.
    const TPreference store(TPreference::CurrentUser, kPrinterKey);
    const QString name = QStringLiteral("PaperOrientation");
    if (!store.ValueExists(name))
        return false;
    bool ok = false;
    // Read as text so that an entry that is no number counts as not chosen: "0" and "1" give true,
    // "-1" and "" give false.
    const int stored = store.ReadString(name).trimmed().toInt(&ok);
    return ok && stored != -1;
}

QSizeF ReportPaperSize()
{
    // A4 upright in 0.01 mm. It stays in use when no printer is installed or the printer reports
    // an empty page size.
    QSizeF portrait(21000, 29700);
    if (InstalledPrinters() > 0) {
        QPrinter printer;
        ConfigurePrinter(printer);
        const QSizeF mm = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
        // The shorter side becomes the width, whatever way round the printer describes its paper,
        // so the turn at the end means the same for every paper: 297 x 210 mm becomes 21000 x
        // 29700 here and 29700 x 21000 for landscape.
        if (mm.width() > 0 && mm.height() > 0)
            portrait = QSizeF(std::min(mm.width(), mm.height()) * kUnitsPerMm,
                              std::max(mm.width(), mm.height()) * kUnitsPerMm);
    }
    return PaperOrientation != 0 ? portrait.transposed() : portrait;
}

// Works on a local copy and returns the message for the first value that fails; `result` is
// written only when everything passed, so a caller's values survive a failure.
QString CheckPageSetup(const TPageSetupInput& input, const QSizeF& portraitPaper, TPageSetup& result)
{
    TPageSetup out;
    bool sizeOk = false;
    const int size = input.FontSize.trimmed().toInt(&sizeOk);
    // Name and size fall back together: a good name with the size "10.5" gives "굴림" and 9, and so
    // does an empty name with a good size. A whole number out of range, such as 300, is not
    // replaced but refused below.
    if (input.FontName.trimmed().isEmpty() || !sizeOk) {
        out.FontName = kDefaultFont;
        out.FontSize = 9;
    } else {
        out.FontName = input.FontName.trimmed();
        out.FontSize = size;
    }
    if (out.FontSize < 1 || out.FontSize > 200)
        return QStringLiteral("글꼴 크기는 1에서 200 사이의 정수로 입력하세요.");
    out.Orientation = input.Orientation != 0 ? 1 : 0;

    struct Field
    {
        const QString* text;
        double* value;
        const char* caption;
    };
    // The order here decides which margin is named when several are wrong: left, right, top,
    // bottom. The captions go into the message.
    const Field fields[] = {{&input.LeftMargin, &out.LeftMargin, "왼쪽"},
                            {&input.RightMargin, &out.RightMargin, "오른쪽"},
                            {&input.TopMargin, &out.TopMargin, "위쪽"},
                            {&input.BottomMargin, &out.BottomMargin, "아래쪽"}};
    for (const Field& f : fields) {
        bool ok = false;
        const double v = f.text->trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < 0)
            return QStringLiteral("%1 여백에는 0 이상의 숫자를 입력하세요. (단위는 밀리미터입니다)")
                .arg(QString::fromUtf8(f.caption));
        *f.value = v;
    }

    // The paper must come in upright, because it is turned here by the orientation just entered
    // and not by the stored one.
    const QSizeF paper = out.Orientation ? portraitPaper.transposed() : portraitPaper;
    const double width = paper.width() - (out.LeftMargin + out.RightMargin) * kUnitsPerMm;
    const double height = paper.height() - (out.TopMargin + out.BottomMargin) * kUnitsPerMm;
    // The heading block, one title row and one data row must fit between the margins, and
    // the approval box (five cells of 12.5 mm) across them.
    const QFontMetricsF metrics(TPageDocument::Font(out.FontName, out.FontSize));
    const double textHeight = metrics.height();
    // Mirrors the vertical steps of TSimpleReport::RenderPages and must change with them: 1100
    // down to the heading, three heading lines of 1.2 text heights, two gaps of 100, then a title
    // row and a data row of 1.4 each. With a text height of 400 that is 1100 + 1440 + 200 + 1120 =
    // 3860. A4 portrait with margins of 20 mm above and below leaves 25700, so it passes.
    const double needed = 1100 + 3 * std::round(1.2 * textHeight) + 200 + 2 * std::round(1.4 * textHeight);
    if (width < 6250 || height < needed)
        return QStringLiteral("여백이나 글꼴 크기가 너무 커서 한 페이지에 한 줄도 인쇄할 수 없습니다.\n"
                              "여백을 줄이거나 글꼴 크기를 작게 하세요.");
    result = out;
    return QString();
}

TPageSetupInput CurrentPageSetupInput()
{
    TPageSetupInput in;
    in.FontName = FontName;
    in.FontSize = QString::number(FontSize);
    in.Orientation = PaperOrientation != 0 ? 1 : 0;
    in.LeftMargin = QString::number(LeftMargin, 'f', 2);
    in.RightMargin = QString::number(RightMargin, 'f', 2);
    in.TopMargin = QString::number(TopMargin, 'f', 2);
    in.BottomMargin = QString::number(BottomMargin, 'f', 2);
    return in;
}

// Checks nothing itself, so it needs a setup that CheckPageSetup filled. Storing the orientation
// also makes PaperOrientationChosen true from then on, even if the user changed only a margin;
// reports too wide for portrait then no longer turn the paper by themselves.
void ApplyPageSetup(const TPageSetup& setup)
{
    PaperOrientation = setup.Orientation;
    FontName = setup.FontName;
    FontSize = setup.FontSize;
    LeftMargin = setup.LeftMargin;
    RightMargin = setup.RightMargin;
    TopMargin = setup.TopMargin;
    BottomMargin = setup.BottomMargin;
    TPreference store(TPreference::CurrentUser, kPrinterKey);
    store.WriteInteger(QStringLiteral("PaperOrientation"), PaperOrientation);
    store.WriteString(QStringLiteral("FontName"), FontName);
    store.WriteInteger(QStringLiteral("FontSize"), FontSize);
    store.WriteFloat(QStringLiteral("LeftMargin"), LeftMargin);
    store.WriteFloat(QStringLiteral("RightMargin"), RightMargin);
    store.WriteFloat(QStringLiteral("TopMargin"), TopMargin);
    store.WriteFloat(QStringLiteral("BottomMargin"), BottomMargin);
}

// An index of -1 stands for the system default printer. As in ApplyPageSetup, the stored
// orientation counts as the user's choice afterwards.
void StorePrinterChoice(int printerIndex, int orientation)
{
    DefaultPrinter = printerIndex;
    PaperOrientation = orientation != 0 ? 1 : 0;
    TPreference store(TPreference::CurrentUser, kPrinterKey);
    store.WriteInteger(QStringLiteral("DefaultPrinter"), DefaultPrinter);
    store.WriteInteger(QStringLiteral("PaperOrientation"), PaperOrientation);
}

bool ExecutePrinterSetup(QWidget* parent)
{
    if (InstalledPrinters() == 0) {
        AppNotifier().Show(kProductName, kNoPrinterMessage, Notifier::Icon::Information);
        return false;
    }
    QPrinter printer;
    // The dialog opens on the stored printer and orientation, and on acceptance the choices are
    // read back from this same object. Cancelling leaves the stored settings untouched.
    ConfigurePrinter(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("프린터설정"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    // The choice is kept as a position, so the chosen name is looked up in the same list that
    // ConfigurePrinter indexes. A name not found there is stored as -1.
    int index = -1;
    for (int i = 0; i < printers.size(); ++i)
        if (printers[i].printerName() == printer.printerName())
            index = i;
    StorePrinterChoice(index, printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
    return true;
}

bool ExecutePageSetup(QWidget* parent)
{
    // Without a printer the pages are laid out on A4, so the font and margins stay choosable.
    TfrmCustomPrinterSetup dialog(parent);
    dialog.SetInput(CurrentPageSetupInput());
    // The values are already applied and stored when this returns true, since accept() does it
    // before closing.
    return dialog.exec() == QDialog::Accepted;
}

TfrmCustomPrinterSetup::TfrmCustomPrinterSetup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCustomPrinterSetup"));
    setWindowTitle(QStringLiteral("페이지설정"));
    auto* layout = new QVBoxLayout(this);

    auto* fontBox = new QGroupBox(QStringLiteral("인쇄에 사용할 글꼴"), this);
    auto* fontForm = new QFormLayout(fontBox);
    cbFontName = new QComboBox(fontBox);
    cbFontName->setObjectName(QStringLiteral("cbFontName"));
    // Both lists accept free typing, so a name or size need not be among the items; CheckPageSetup
    // deals with what was typed.
    cbFontName->setEditable(true);
    cbFontName->addItems(QFontDatabase::families());
    cbFontSize = new QComboBox(fontBox);
    cbFontSize->setObjectName(QStringLiteral("cbFontSize"));
    cbFontSize->setEditable(true);
    cbFontSize->addItems({QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                          QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("14"),
                          QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("20"), QStringLiteral("22"),
                          QStringLiteral("24"), QStringLiteral("26"), QStringLiteral("28"), QStringLiteral("36"),
                          QStringLiteral("48"), QStringLiteral("72")});
    // The form layout makes each field the buddy of its label, which is what lets the "&"
    // shortcuts in the captions move the focus to it.
    fontForm->addRow(QStringLiteral("글꼴(&F):"), cbFontName);
    fontForm->addRow(QStringLiteral("크기(&S):"), cbFontSize);
    layout->addWidget(fontBox);

    auto* orientBox = new QGroupBox(QStringLiteral("용지방향"), this);
    auto* orientLayout = new QHBoxLayout(orientBox);
    auto* radios = new QVBoxLayout;
    rbpoPortrait = new QRadioButton(QStringLiteral("세로(&O)"), orientBox);
    rbpoPortrait->setObjectName(QStringLiteral("rbpoPortrait"));
    rbpoLandscape = new QRadioButton(QStringLiteral("가로(&A)"), orientBox);
    rbpoLandscape->setObjectName(QStringLiteral("rbpoLandscape"));
    radios->addWidget(rbpoPortrait);
    radios->addWidget(rbpoLandscape);
    orientLayout->addLayout(radios);
    imgPortrait = new QLabel(QStringLiteral("▯"), orientBox);
    imgPortrait->setObjectName(QStringLiteral("imgPortrait"));
    imgLandscape = new QLabel(QStringLiteral("▭"), orientBox);
    imgLandscape->setObjectName(QStringLiteral("imgLandscape"));
    for (QLabel* img : {imgPortrait, imgLandscape}) {
        QFont f = img->font();
        f.setPointSize(28);
        img->setFont(f);
        orientLayout->addWidget(img);
    }
    layout->addWidget(orientBox);
    // Both buttons share a parent and exclude each other, so one click toggles both and runs
    // showOrientation twice, which does no harm.
    connect(rbpoPortrait, &QRadioButton::toggled, this, [this] { showOrientation(); });
    connect(rbpoLandscape, &QRadioButton::toggled, this, [this] { showOrientation(); });

    auto* marginBox = new QGroupBox(QStringLiteral("여백 (단위는 밀리미터입니다)"), this);
    auto* marginForm = new QFormLayout(marginBox);
    auto makeEdit = [&](const char* name, const char* caption) {
        auto* edit = new QLineEdit(marginBox);
        edit->setObjectName(QString::fromLatin1(name));
        marginForm->addRow(QString::fromUtf8(caption), edit);
        return edit;
    };
    eLeftMargin = makeEdit("eLeftMargin", "왼쪽(&L):");
    eRightMargin = makeEdit("eRightMargin", "오른쪽(&R):");
    eTopMargin = makeEdit("eTopMargin", "위쪽(&T):");
    eBottomMargin = makeEdit("eBottomMargin", "아래쪽(&B):");
    layout->addWidget(marginBox);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("확인"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("취소"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // accept is virtual, so this connection reaches the override below with its checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TfrmCustomPrinterSetup::showOrientation()
{
    imgPortrait->setVisible(rbpoPortrait->isChecked());
    imgLandscape->setVisible(rbpoLandscape->isChecked());
}

// Call it before the dialog is shown: the constructor checks neither orientation button. Texts
// missing from the combo lists still appear, because the lists are editable.
void TfrmCustomPrinterSetup::SetInput(const TPageSetupInput& input)
{
    cbFontName->setCurrentText(input.FontName);
    cbFontSize->setCurrentText(input.FontSize);
    (input.Orientation ? rbpoLandscape : rbpoPortrait)->setChecked(true);
    showOrientation();
    eLeftMargin->setText(input.LeftMargin);
    eRightMargin->setText(input.RightMargin);
    eTopMargin->setText(input.TopMargin);
    eBottomMargin->setText(input.BottomMargin);
}

TPageSetupInput TfrmCustomPrinterSetup::Input() const
{
    TPageSetupInput in;
    in.FontName = cbFontName->currentText();
    in.FontSize = cbFontSize->currentText();
    // Anything but a checked portrait button reads as landscape, including neither being checked
    // before SetInput.
    in.Orientation = rbpoPortrait->isChecked() ? 0 : 1;
    in.LeftMargin = eLeftMargin->text();
    in.RightMargin = eRightMargin->text();
    in.TopMargin = eTopMargin->text();
    in.BottomMargin = eBottomMargin->text();
    return in;
}

void TfrmCustomPrinterSetup::accept()
{
    TPageSetup setup;
    const QSizeF paper = ReportPaperSize();
    // ReportPaperSize is already turned by the stored orientation, while CheckPageSetup expects
    // upright paper and turns it itself. Stored landscape A4, 29700 x 21000, goes back to 21000 x
    // 29700 here; otherwise it would be turned twice.
    const QSizeF portrait(std::min(paper.width(), paper.height()), std::max(paper.width(), paper.height()));
    const QString error = CheckPageSetup(Input(), portrait, setup);
    if (!error.isEmpty()) {
        // Nothing is applied: the dialog stays open with the values as typed.
        AppNotifier().Show(windowTitle(), error, Notifier::Icon::Warning);
        return;
    }
    ApplyPageSetup(setup);
    // The base class closes the dialog with the Accepted result; an unqualified call would come
    // back into this method.
    QDialog::accept();
}
