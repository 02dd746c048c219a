#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: picture, version, the own business's legal name, and the upgrade page.
class Tfrmabout : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmabout(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label2;
    QLabel* lblVersion;
    QLabel* Label4;
    QPushButton* btnCheckUpdate;

    void btnCheckUpdateClick();
};

// The maker's web site; the help menu and the about box open pages under it.
inline const QString kMakerSite = QStringLiteral("https://www.tessaro.example");
inline const QString kUpgradePage = kMakerSite + QStringLiteral("/program_access/upgrade.asp");
inline const QString kSupportPage = kMakerSite + QStringLiteral("/support/support_guide.asp");

// Opens an http or https address in the desktop's browser; anything else is refused.
bool OpenWebPage(const QString& address);
