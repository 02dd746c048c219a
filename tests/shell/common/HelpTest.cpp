#include "shell/common/Help.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's viewer.
class OpenedPages : public QObject
{
    Q_OBJECT
public:
    QStringList pages;

public slots:
    void open(const QUrl& url) { pages << QFileInfo(url.toLocalFile()).fileName(); }
};

} // namespace

TEST(Help, F1InADialogOpensThePageNamedNearestTheFocus)
{
    QTemporaryDir share;
    QDir(share.path()).mkpath(QStringLiteral("help"));
    for (const char* page : {"4001.html", "4002.html"}) {
        QFile f(share.path() + QStringLiteral("/help/") + QString::fromLatin1(page));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QByteArray previous = qgetenv("TESSARO_SHARE_DIR");
    qputenv("TESSARO_SHARE_DIR", QFile::encodeName(share.path()));
    OpenedPages opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    InstallHelpKey();

    QDialog dialog;
    SetHelpContext(&dialog, 4001);
    auto* page = new QWidget(&dialog);
    SetHelpContext(page, 4002);
    auto* onPage = new QLineEdit(page);
    auto* onDialog = new QLineEdit(&dialog);
    onDialog->move(0, 40);
    SetHelpContext(new QWidget(&dialog), 4999); // named, but no page installed
    dialog.show();

    QTest::keyClick(onPage, Qt::Key_F1);
    QTest::keyClick(onDialog, Qt::Key_F1);
    QTest::keyClick(onDialog, Qt::Key_F2);
    QWidget plain; // names no context: F1 opens nothing
    auto* edit = new QLineEdit(&plain);
    plain.show();
    QTest::keyClick(edit, Qt::Key_F1);

    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    qputenv("TESSARO_SHARE_DIR", previous);
    EXPECT_EQ(opened.pages, (QStringList{"4002.html", "4001.html"}));
    EXPECT_EQ(HelpContextOf(onPage), 4002);
    EXPECT_EQ(HelpContextOf(&plain), 0);
    EXPECT_FALSE(ShowHelpPage(4999));
}

#include "HelpTest.moc"
