#pragma once

#include <QDialog>
#include <QSizeF>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QRadioButton;

inline const QString kNoPrinterMessage = QStringLiteral("설치된 프린터가 없습니다.\n프린터를 설치한 후 다시 실행하세요.");

// The printers the system offers.
int InstalledPrinters();
// Gives the printer the stored printer (the system default when the stored index is out of
// range) and orientation.
void ConfigurePrinter(QPrinter& printer);
// True once the user chose an orientation in the page or printer set-up (now or in an earlier
// session: it is stored); until then a report too wide for portrait paper goes on landscape.
bool PaperOrientationChosen();
// The paper of the stored printer and orientation in 0.01 mm; A4 when no printer is installed.
QSizeF ReportPaperSize();

// What the page set-up dialog holds, as typed.
struct TPageSetupInput
{
    QString FontName;
    QString FontSize;
    int Orientation = 0; // 0 portrait, 1 landscape
    QString LeftMargin, RightMargin, TopMargin, BottomMargin;
};

// The checked values.
struct TPageSetup
{
    QString FontName;
    int FontSize = 9;
    int Orientation = 0;
    double LeftMargin = 15, RightMargin = 15, TopMargin = 20, BottomMargin = 20;
};

// Checks every value before anything is applied: an empty font name or a size that is no whole
// number becomes "굴림" and 9; a margin must be a number of 0 or more; the margins and the font
// must leave room for the heading block and at least one row on a page of the given paper
// (0.01 mm, portrait; the orientation turns it). An empty result means the values are good.
QString CheckPageSetup(const TPageSetupInput& input, const QSizeF& portraitPaper, TPageSetup& result);
// The current print settings as the dialog shows them.
TPageSetupInput CurrentPageSetupInput();
// Puts the values into effect and stores them under the user's printer settings.
void ApplyPageSetup(const TPageSetup& setup);
// Stores the printer index and orientation.
void StorePrinterChoice(int printerIndex, int orientation);

// The system's printer dialog; true when confirmed.
bool ExecutePrinterSetup(QWidget* parent = nullptr);
// The page set-up dialog; true when confirmed.
bool ExecutePageSetup(QWidget* parent = nullptr);

// "페이지설정": report font, orientation and margins.
class TfrmCustomPrinterSetup : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCustomPrinterSetup(QWidget* parent = nullptr);

    void SetInput(const TPageSetupInput& input);
    TPageSetupInput Input() const;

    void accept() override;

    QComboBox* cbFontName;
    QComboBox* cbFontSize;
    QRadioButton* rbpoPortrait;
    QRadioButton* rbpoLandscape;
    QLabel* imgPortrait;
    QLabel* imgLandscape;
    QLineEdit* eLeftMargin;
    QLineEdit* eRightMargin;
    QLineEdit* eTopMargin;
    QLineEdit* eBottomMargin;

private:
    void showOrientation();
};
