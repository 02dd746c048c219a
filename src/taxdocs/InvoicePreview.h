#pragma once

#include "taxdocs/FormPainter.h"
#include "taxdocs/FormSettings.h"
#include "taxdocs/rules/TradeStatement.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QDoubleSpinBox;
class QPushButton;

// The trade statement of a sale voucher: previewed, or printed at once, by the options. Tests
// right 5102. Raises AppError for a voucher that is no sale or a balance that cannot be read.
void PrintSaleInvoice(int64_t transactId);

// Draws the statement into a fresh surface, one A4 page per page of the layout. The screen
// always shows the form background in colour; paper follows InvoiceUseForm and UseColor.
void DrawStatement(TPageDocument& surface, const TStatementData& data, const TStatementLayout& layout, bool forScreen);

inline constexpr int kStatementPrintRight = 5102;

// "미리보기 - 거래명세표"
class TfrmInvoicePreview : public TFormPreview
{
    Q_OBJECT
public:
    explicit TfrmInvoicePreview(int64_t transactId, QWidget* parent = nullptr);

    // Reads the voucher afresh and draws it into the surface.
    void RenderInvoice(TPageDocument& surface);
    // Reads the settings again (with the dialog's defaults) and draws the preview again.
    void ReloadSettings();

    int64_t TransactId = 0;
    TStatementLayout Layout;
    bool ForScreen = true;

protected:
    void render(TPageDocument& surface, bool forScreen) override;
    void pageSettings() override;
};

// "거래명세표 인쇄설정": form, font, margins and the columns of the item lines.
class TfrmInvoicePrinterSetting : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInvoicePrinterSetting(TfrmInvoicePreview* owner);

    // Checks the columns, writes the section and redraws the owner; false (with the message
    // shown) when the columns are refused.
    bool Apply();
    void done(int result) override;

    TFormSettingsTabs Tabs; // 모양, 여백/위치
    std::array<QDoubleSpinBox*, 9> eItemLeft{}; // eItem1Left … eItem9Left
    QPushButton* Button1; // 확인
    QPushButton* Button2; // 취소
    QPushButton* Button3; // 적용

private:
    TStatementLayout typed() const;

    TfrmInvoicePreview* m_owner;
};
