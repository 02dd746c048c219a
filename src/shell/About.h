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

// Pages of the maker's web site, which the help menu and the about box open.
inline const QString kUpgradePath = QStringLiteral("/program_access/upgrade.asp");
inline const QString kSupportPath = QStringLiteral("/support/support_guide.asp");
// The address of a page of the maker's site (HomePageAddress, the site itself for an empty path);
// empty while no http or https site is set, and the entries that would open it are then hidden.
QString MakerPage(const QString& path = QString());

// Opens an http or https address in the desktop's browser; anything else is refused.
bool OpenWebPage(const QString& address);
