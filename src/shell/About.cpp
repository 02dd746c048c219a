/*
 * Shows the about box and opens web pages for it and for other callers. The constructor lays
 * fixed-position labels over the splash picture and shows the upgrade button only if MakerPage
 * yields an address; a click builds that address again and passes it to OpenWebPage, which checks
 * the scheme once more before the desktop gets it.
 */
#include "shell/About.h"

#include "data/Common.h"
#include "data/Company.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "shell/Artwork.h"
#include "shell/UpdateCheck.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

QLabel* label(const QString& objectName, const QString& text, QWidget* parent, bool white, bool bold)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(objectName);
    QFont f = l->font();
    f.setBold(bold);
    l->setFont(f);
    if (white)
        l->setStyleSheet(QStringLiteral("color: white;"));
    return l;
}

} // namespace

bool OpenWebPage(const QString& address)
{
    // A bare host name is completed with http and passes, while an absolute file path turns into a
    // file address and is refused below.
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return QDesktopServices::openUrl(url);
}

QString MakerPage(const QString& path)
{
    QString site = HomePageAddress();
    const QUrl url = QUrl::fromUserInput(site);
    const QString scheme = url.scheme().toLower();
    // The parsed form serves only for the checks; the text returned is the setting itself, so one
    // written without a scheme stays without it.
    if (site.isEmpty() || !url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    // The page paths begin with a slash, so the site must not end in one.
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site + path;
}

Tfrmabout::Tfrmabout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmabout"));
    // The dialog deletes itself when closed, so it has to be created with new, not on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kProductName + QStringLiteral(" 정보"));
    setFixedSize(451, 325);

    // Created first so that the labels and the button, being later siblings, lie on top of it.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 451, 325);
    Image1->setPixmap(SplashPicture());

    Label2 = label(QStringLiteral("Label2"), QStringLiteral("제품 버전:"), this, true, true);
    Label2->setGeometry(24, 214, 80, 22);
    lblVersion = label(QStringLiteral("lblVersion"), kProductName + u' ' + GetVersionText(), this, true, true);
    lblVersion->setGeometry(104, 214, 320, 22);
    QString legalName = CompanyLegalName;
    try {
        if (DBConnectionOrNull())
            legalName = GetCompanyLegalName();
    } catch (const AppError&) {
        // The name read at the opening stands in.
    }
    Label4 = label(QStringLiteral("Label4"), legalName, this, true, true);
    Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label4->setGeometry(24, 244, 400, 22);

    btnCheckUpdate = new QPushButton(QStringLiteral("▶ 업그레이드 페이지로 가기"), this);
    btnCheckUpdate->setObjectName(QStringLiteral("btnCheckUpdate"));
    btnCheckUpdate->setFlat(true);
    btnCheckUpdate->setCursor(Qt::PointingHandCursor);
    btnCheckUpdate->setStyleSheet(QStringLiteral("QPushButton { color: #ffd28a; border: none; text-align: right; }"));
    btnCheckUpdate->setGeometry(204, 284, 220, 24);
    connect(btnCheckUpdate, &QPushButton::clicked, this, &Tfrmabout::btnCheckUpdateClick);
    // Decided once, at construction.
    btnCheckUpdate->setVisible(!MakerPage(kUpgradePath).isEmpty());
}

void Tfrmabout::btnCheckUpdateClick()
{
    OpenWebPage(MakerPage(kUpgradePath));
}
