#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QDialog;
class QDoubleSpinBox;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;
class TPaperPreview;

// The tabs both print-settings dialogs share: "모양" (paper and font) and "여백/위치" (margins),
// each with its paper picture, which follows the font and the margins as they are typed.
struct TFormSettingsTabs
{
    QTabWidget* PageControl1 = nullptr;
    QComboBox* eFormType = nullptr;
    QComboBox* eFont = nullptr;
    QDoubleSpinBox* eMarginTop = nullptr;
    QDoubleSpinBox* eMarginLeft = nullptr;
    QPushButton* btnResetMargin = nullptr;
    TPaperPreview* PaperPreview1 = nullptr;
    TPaperPreview* PaperPreview2 = nullptr;

    void RepaintPapers() const;
};
TFormSettingsTabs BuildFormSettingsTabs(QDialog* dialog, QVBoxLayout* layout, const QStringList& formTypes);

// A centimetre edit: one decimal, steps of 0.1, no bounds to speak of.
QDoubleSpinBox* CentimetreEdit(QWidget* parent, const char* name);
// Chooses a font by name in the font list, adding the name when the system lacks it (the
// printout substitutes it), so an unchanged choice is stored as it was read.
void ChooseFont(QComboBox* list, const QString& name);
