#pragma once

#include "taxdocs/FormPainter.h"
#include "taxdocs/FormSettings.h"
#include "taxdocs/rules/TaxBill.h"
#include "taxdocs/rules/TaxBillLayout.h"

#include <QDialog>

#include <cstdint>

class QPushButton;

// Prints the stored bill: previewed, or straight to the print dialog, by the options; a
// tax-exempt bill on the 계산서 form when that option is on. Tests right 5101. Raises AppError
// for an unknown bill, an unreadable seal picture or amounts that do not fit the form.
void PrintTaxBillById(int64_t pkid);

inline constexpr int kTaxBillPrintRight = 5101;

// Draws one A4 page with the two copies of the form into a fresh surface. The screen always
// shows the background in colour; paper follows TaxBillUseForm and UseColor.
void DrawTaxBill(TPageDocument& surface, const TTaxBill& bill, const TTaxBillSupplier& supplier, TaxBillForm form,
                 const TTaxBillPrintSettings& settings, bool forScreen);

// "미리보기 - 세금계산서" over the VAT form.
class TfrmTaxbillPreview : public TFormPreview
{
    Q_OBJECT
public:
    explicit TfrmTaxbillPreview(QWidget* parent = nullptr);

    // Keeps the bill and draws it into the surface (the supplier block read afresh).
    void RenderTaxBill(const TTaxBill& bill, TPageDocument& surface, bool forScreen);

    TaxBillForm Form() const { return m_form; }
    TTaxBill Bill;
    TTaxBillPrintSettings Settings;

protected:
    TfrmTaxbillPreview(TaxBillForm form, QWidget* parent);
    void render(TPageDocument& surface, bool forScreen) override;
    void pageSettings() override;

private:
    TaxBillForm m_form;
};

// The same window over the tax-exempt form.
class TfrmTaxbillPreview2 : public TfrmTaxbillPreview
{
    Q_OBJECT
public:
    explicit TfrmTaxbillPreview2(QWidget* parent = nullptr);
};

// "세금계산서 인쇄설정": font and margins of one form's section of custom.ini.
class TfrmTaxbillPrinterSetting : public QDialog
{
    Q_OBJECT
public:
    TfrmTaxbillPrinterSetting(const QString& section, QWidget* parent = nullptr);

    void done(int result) override;

    QString Section;
    TFormSettingsTabs Tabs;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
