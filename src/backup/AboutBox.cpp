/*
 * Builds a small fixed-size information box in code, a framed panel with two labels above an OK
 * button, and shows it; ShowAboutBox creates it on the heap and waits in exec until it is closed.
 */
#include "backup/AboutBox.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("자료 백업/복원 정보"));
    // The box is deleted on closing, so it has to be created with new, and its pointer is no
    // longer valid once exec has returned.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* panelLayout = new QVBoxLayout(panel);
    auto* product = new QLabel(QStringLiteral("자료 백업/복원"), panel);
    product->setObjectName(QStringLiteral("ProductName"));
    auto* version = new QLabel(QStringLiteral("버전 1.1"), panel);
    version->setObjectName(QStringLiteral("Version"));
    panelLayout->addWidget(product);
    panelLayout->addWidget(version);
    layout->addWidget(panel);
    auto* ok = new QPushButton(QStringLiteral("확인"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ShowAboutBox(QWidget* parent)
{
    auto* box = new TAboutBox(parent);
    box->exec();
}
