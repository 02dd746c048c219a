/*
 * Builds the tabs for form type, font and margins of a print settings dialog and keeps two paper
 * pictures in step with them. BuildFormSettingsTabs returns a struct of pointers to widgets that
 * belong to the dialog; the caller then loads the stored values, and later edits reach
 * RepaintPapers through signals. Storing the values is left to the dialog.
 */
#include "taxdocs/FormSettings.h"

#include "taxdocs/FormPainter.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QGroupBox* paperGroup(QWidget* parent, TPaperPreview*& paper, const char* name)
{
    auto* group = new QGroupBox(QStringLiteral("미리보기"), parent);
    auto* layout = new QHBoxLayout(group);
    paper = new TPaperPreview(group);
    paper->setObjectName(QString::fromLatin1(name));
    layout->addWidget(paper, 0, Qt::AlignCenter);
    return group;
}

} // namespace

// Needs the pointers filled by BuildFormSettingsTabs. Both papers get the same values, so the two
// tabs show the same picture.
void TFormSettingsTabs::RepaintPapers() const
{
    for (TPaperPreview* paper : {PaperPreview1, PaperPreview2}) {
        paper->FontName = eFont->currentText();
        paper->MarginLeftCm = eMarginLeft->value();
        paper->MarginTopCm = eMarginTop->value();
        paper->update();
    }
}

QDoubleSpinBox* CentimetreEdit(QWidget* parent, const char* name)
{
    auto* edit = new QDoubleSpinBox(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDecimals(1);
    edit->setSingleStep(0.1);
    // QDoubleSpinBox starts with a minimum of 0, which would turn a negative margin into 0.
    edit->setRange(-1000.0, 1000.0);
    return edit;
}

void ChooseFont(QComboBox* list, const QString& name)
{
    int index = list->findText(name);
    // A missing name goes to the front of the list as entry 0 and is selected there.
    if (index < 0) {
        list->insertItem(0, name);
        index = 0;
    }
    list->setCurrentIndex(index);
}

TFormSettingsTabs BuildFormSettingsTabs(QDialog* dialog, QVBoxLayout* layout, const QStringList& formTypes)
{
    TFormSettingsTabs t;
    t.PageControl1 = new QTabWidget(dialog);
    t.PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* look = new QWidget(t.PageControl1);
    auto* lookLayout = new QHBoxLayout(look);
    auto* lookForm = new QFormLayout();
    t.eFormType = new QComboBox(look);
    t.eFormType->setObjectName(QStringLiteral("eFormType"));
    t.eFormType->addItems(formTypes);
    t.eFont = new QComboBox(look);
    t.eFont->setObjectName(QStringLiteral("eFont"));
    t.eFont->addItems(QFontDatabase::families());
    lookForm->addRow(QStringLiteral("인쇄용지(&P):"), t.eFormType);
    lookForm->addRow(QStringLiteral("사용할 글꼴(&F):"), t.eFont);
    lookLayout->addLayout(lookForm, 1);
    lookLayout->addWidget(paperGroup(look, t.PaperPreview2, "PaperPreview2"));
    t.PageControl1->addTab(look, QStringLiteral("모양"));

    auto* margins = new QWidget(t.PageControl1);
    auto* marginLayout = new QHBoxLayout(margins);
    auto* marginForm = new QFormLayout();
    t.eMarginTop = CentimetreEdit(margins, "eMarginTop");
    t.eMarginLeft = CentimetreEdit(margins, "eMarginLeft");
    t.btnResetMargin = new QPushButton(QStringLiteral("원래 위치로(&D)"), margins);
    t.btnResetMargin->setObjectName(QStringLiteral("btnResetMargin"));
    // Push buttons in a QDialog are auto-default, so Enter could otherwise reset the margins.
    t.btnResetMargin->setAutoDefault(false);
    marginForm->addRow(QStringLiteral("위쪽(&T) (cm):"), t.eMarginTop);
    marginForm->addRow(QStringLiteral("왼쪽(&L) (cm):"), t.eMarginLeft);
    marginForm->addRow(QString(), t.btnResetMargin);
    marginLayout->addLayout(marginForm, 1);
    marginLayout->addWidget(paperGroup(margins, t.PaperPreview1, "PaperPreview1"));
    t.PageControl1->addTab(margins, QStringLiteral("여백/위치"));
    layout->addWidget(t.PageControl1);

    // The handlers outlive the local t, so they capture a copy by value. It has to be made after
    // the last pointer is assigned, or they would hold null.
    const TFormSettingsTabs copy = t;
    QObject::connect(t.eFont, &QComboBox::currentTextChanged, dialog, [copy] { copy.RepaintPapers(); });
    for (QDoubleSpinBox* edit : {t.eMarginTop, t.eMarginLeft})
        QObject::connect(edit, &QDoubleSpinBox::valueChanged, dialog, [copy] { copy.RepaintPapers(); });
    // An edit whose value changes emits valueChanged, which repaints the papers; nothing is stored
    // here.
    QObject::connect(t.btnResetMargin, &QPushButton::clicked, dialog, [copy] {
        copy.eMarginTop->setValue(0);
        copy.eMarginLeft->setValue(0);
    });
    return t;
}
