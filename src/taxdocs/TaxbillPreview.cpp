/*
 * Draws a tax bill, two copies to the page, and runs its preview window, its direct print and the
 * dialog for font and margins. Printing by id loads the bill, picks the window for the VAT or the
 * exempt form and hands it the bill. The window's render callback then reads the supplier and
 * calls the drawing function with the settings it holds. Those settings come from the layout ini
 * file when the window is built and again after the dialog is accepted, so the file is the link
 * between dialog and window. Layout positions are in 0.1 mm and are multiplied by 10 for the page.
 */
#include "taxdocs/TaxbillPreview.h"

#include "data/Dbacc.h"
#include "data/IniFile.h"
#include "data/Rights.h"
#include "data/Settings.h"
#include "shell/common/MessageNotifier.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString kPreviewCaption = QStringLiteral("미리보기 - 세금계산서");
const QString kSettingsCaption = QStringLiteral("세금계산서 인쇄설정");
// The layout gives the distance between the copies in 0.1 mm; the page is drawn in 0.01 mm.
constexpr int kCopyOffset = kTaxBillCopyOffset * 10;

} // namespace

void DrawTaxBill(TPageDocument& surface, const TTaxBill& bill, const TTaxBillSupplier& supplier, TaxBillForm form,
                 const TTaxBillPrintSettings& settings, bool forScreen)
{
    // Checked before the page is begun, so a bill the form cannot hold draws nothing.
    const bool printNumber = TaxBillPrintTaxbillNo == 1;
    const std::vector<TFormDataText> texts = TaxBillDataTexts(bill, supplier, form, printNumber);
    const std::optional<QImage> seal = LoadSealPicture();
    surface.SetTitle((form == TaxBillForm::Vat ? QStringLiteral("세금계산서 %1") : QStringLiteral("계산서 %1"))
                         .arg(bill.TaxBillNo));
    QPainter& painter = surface.NewPage();
    const QPointF origin(settings.MarginLeft(), settings.MarginTop());
    const bool monochrome = !(forScreen || UseColor == 1);
    // On paper a non-zero TaxBillUseForm leaves the background out, so only the marks, texts and
    // seal are drawn.
    if (forScreen || TaxBillUseForm == 0) {
        TBackgroundPlacement placement;
        placement.Origin = origin;
        placement.CopyOffsets = {0, kCopyOffset};
        placement.CopyColours = {FormRed(), FormBlue()};
        placement.Monochrome = monochrome;
        DrawFormBackground(painter, TaxBillBackground(form), TCaptionFonts{}, placement);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    // The discs belong to the VAT form alone and depend on the number option too. They are drawn
    // at the places given, with no copy offset added.
    if (printNumber && form == TaxBillForm::Vat && bill.IsTaxExempt()) {
        painter.save();
        painter.setBrush(Qt::black);
        for (const QRect& disc : TaxBillExemptMarks())
            painter.drawEllipse(QRectF(origin.x() + disc.left() * 10.0, origin.y() + disc.top() * 10.0,
                                       disc.width() * 10.0, disc.height() * 10.0));
        // Without this the black brush would stay set for whatever is drawn next.
        painter.restore();
    }
    const QFont font35 = FormFont(settings.FontName, 350);
    const QFont font32 = FormFont(settings.FontName, 320);
    // Turns a layout rectangle into page units: a left edge of 100 after TaxBillTextPlace, with an
    // origin of 500, lands at 1500. The copy offset is already in page units and is added
    // unscaled.
    const auto place = [&origin](const QRect& form, int copy) {
        const QRect r = TaxBillTextPlace(form);
        return QRectF(origin.x() + r.left() * 10.0, origin.y() + r.top() * 10.0 + copy, r.width() * 10.0,
                      r.height() * 10.0);
    };
    for (const TFormDataText& text : texts) {
        // Two fonts serve all the texts: any height other than 320 is drawn at 350.
        const QFont& font = text.Height == 320 ? font32 : font35;
        painter.setFont(font);
        // A WideLimit of 0 means no limit. The width is measured in the font the text is drawn
        // with, and the choice is made once so that both copies look alike.
        const bool wide = text.WideLimit > 0 && FormTextWidth(font, text.Text) > text.WideLimit;
        for (int copy : {0, kCopyOffset})
            DrawFormText(painter, place(wide ? text.WideRect : text.Rect, copy), text.Text,
                         wide ? text.WideAlign : text.Align);
    }
    if (seal) {
        const QRect r = TaxBillSealRect();
        for (int copy : {0, kCopyOffset})
            painter.drawImage(QRectF(origin.x() + r.left() * 10.0, origin.y() + r.top() * 10.0 + copy,
                                     r.width() * 10.0, r.height() * 10.0),
                              *seal);
    }
    surface.EndDocument();
}

void PrintTaxBillById(int64_t pkid)
{
    if (NoPermission(kTaxBillPrintRight))
        return;
    const TTaxBill bill = LoadTaxBill(DBConnection(), pkid);
    std::unique_ptr<TfrmTaxbillPreview> window;
    // With the option off, an exempt bill goes on the VAT form, where DrawTaxBill can mark it with
    // the discs.
    if (bill.IsTaxExempt() && TaxBillUseTaxFreeForm == 1)
        window = std::make_unique<TfrmTaxbillPreview2>();
    else
        window = std::make_unique<TfrmTaxbillPreview>();
    // Must be set before Redraw or PrintPaper, because render draws whatever Bill holds.
    window->Bill = bill;
    if (TaxBillShowPreview == 1) {
        window->Redraw();
        window->exec();
    } else {
        window->PrintPaper(true);
    }
}

TfrmTaxbillPreview::TfrmTaxbillPreview(QWidget* parent) : TfrmTaxbillPreview(TaxBillForm::Vat, parent) {}

TfrmTaxbillPreview::TfrmTaxbillPreview(TaxBillForm form, QWidget* parent)
    : TFormPreview(kPreviewCaption, false, parent), m_form(form)
{
    setObjectName(form == TaxBillForm::Vat ? QStringLiteral("frmTaxbillPreview") : QStringLiteral("frmTaxbillPreview2"));
    // Read for this window's own form, so the two forms can keep different fonts and margins.
    Settings = ReadTaxBillPrintSettings(IniFile(LayoutFileName()), form);
}

void TfrmTaxbillPreview::RenderTaxBill(const TTaxBill& bill, TPageDocument& surface, bool forScreen)
{
    Bill = bill;
    DrawTaxBill(surface, bill, LoadOwnBusiness(DBConnection()), m_form, Settings, forScreen);
}

void TfrmTaxbillPreview::render(TPageDocument& surface, bool forScreen)
{
    RenderTaxBill(Bill, surface, forScreen);
}

void TfrmTaxbillPreview::pageSettings()
{
    TfrmTaxbillPrinterSetting dialog(TaxBillSection(m_form), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog has written its values to the file by the time it is accepted, so they are read
    // back from there and not from its boxes.
    Settings = ReadTaxBillPrintSettings(IniFile(LayoutFileName()), m_form);
    Redraw();
}

TfrmTaxbillPreview2::TfrmTaxbillPreview2(QWidget* parent) : TfrmTaxbillPreview(TaxBillForm::Exempt, parent) {}

TfrmTaxbillPrinterSetting::TfrmTaxbillPrinterSetting(const QString& section, QWidget* parent)
    : QDialog(parent), Section(section)
{
    setObjectName(QStringLiteral("frmTaxbillPrinterSetting"));
    setWindowTitle(kSettingsCaption);
    auto* layout = new QVBoxLayout(this);
    Tabs = BuildFormSettingsTabs(this, layout, {QStringLiteral("정해진 양식지 사용"), QStringLiteral("일반 A4 용지 사용")});
    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QStringLiteral("확인"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("취소"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Any section other than the exempt one is read as the VAT form.
    const TaxBillForm form = section == kTaxBillExemptSection ? TaxBillForm::Exempt : TaxBillForm::Vat;
    const TTaxBillPrintSettings stored = ReadTaxBillPrintSettings(IniFile(LayoutFileName()), form);
    Tabs.eFormType->setCurrentIndex(0);
    Tabs.eFormType->setEnabled(true);
    ChooseFont(Tabs.eFont, stored.FontName);
    Tabs.eMarginTop->setValue(stored.MarginTopCm);
    Tabs.eMarginLeft->setValue(stored.MarginLeftCm);
    Tabs.RepaintPapers();
}

// Accept and reject both end here, so this one override covers every way of closing. Cancel writes
// nothing. When the write fails the dialog stays open with the typed values, and the caller sees
// no accepted result.
void TfrmTaxbillPrinterSetting::done(int result)
{
    if (result == QDialog::Accepted) {
        TTaxBillPrintSettings typed;
        typed.FontName = Tabs.eFont->currentText();
        typed.MarginTopCm = Tabs.eMarginTop->value();
        typed.MarginLeftCm = Tabs.eMarginLeft->value();
        const bool written = RunGuarded([&] {
            IniFile ini(LayoutFileName());
            WriteTaxBillPrintSettings(ini, Section, Tabs.eFormType->currentIndex(), typed);
        });
        if (!written)
            return;
    }
    QDialog::done(result);
}
