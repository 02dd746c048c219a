#include "shell/common/Help.h"

#include "TestSupport.h"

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
    RecordingNotifier notifier;
    InstallHelpKey();

    QDialog dialog;
    SetHelpContext(&dialog, 4001);
    auto* page = new QWidget(&dialog);
    SetHelpContext(page, 4002);
    auto* onPage = new QLineEdit(page);
    auto* onDialog = new QLineEdit(&dialog);
    onDialog->move(0, 40);
    auto* unwritten = new QWidget(&dialog); // named, but no page installed
    SetHelpContext(unwritten, 4999);
    auto* onUnwritten = new QLineEdit(unwritten);
    unwritten->move(0, 80);
    dialog.show();

    QTest::keyClick(onPage, Qt::Key_F1);
    QTest::keyClick(onDialog, Qt::Key_F1);
    QTest::keyClick(onDialog, Qt::Key_F2);
    EXPECT_TRUE(notifier.notices.empty());
    // Without a page, and in a window that names no context, F1 says there is no help.
    QTest::keyClick(onUnwritten, Qt::Key_F1);
    QWidget plain;
    auto* edit = new QLineEdit(&plain);
    plain.show();
    QTest::keyClick(edit, Qt::Key_F1);

    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    qputenv("TESSARO_SHARE_DIR", previous);
    EXPECT_EQ(opened.pages, (QStringList{"4002.html", "4001.html"}));
    EXPECT_EQ(HelpContextOf(onPage), 4002);
    EXPECT_EQ(HelpContextOf(&plain), 0);
    ASSERT_EQ(notifier.notices.size(), 2u);
    for (const auto& notice : notifier.notices) {
        EXPECT_EQ(notice.caption, QStringLiteral("도움말"));
        EXPECT_EQ(notice.text, QStringLiteral("도움말이 없습니다."));
    }
}

TEST(Help, AWindowThatNamesNoContextIsFoundByItsNameAndADialogByItsOwner)
{
    QWidget sale;
    sale.setObjectName(QStringLiteral("frmSaleEditor"));
    QDialog memo(&sale);
    auto* field = new QLineEdit(&memo);
    EXPECT_EQ(HelpContextOf(&sale), 6001);
    EXPECT_EQ(HelpContextOf(field), 6001);
    // A context of its own wins over the table.
    SetHelpContext(&memo, 4001);
    EXPECT_EQ(HelpContextOf(field), 4001);

    // A dialog in the table opens its own page from a window that names one, and hands it on to
    // a dialog of its own that names none.
    QWidget receipt;
    SetHelpContext(&receipt, 6003);
    QDialog cash(&receipt);
    cash.setObjectName(QStringLiteral("frmCashEditor"));
    auto* amount = new QLineEdit(&cash);
    QDialog inner(&cash);
    EXPECT_EQ(HelpContextOf(amount), 7001);
    EXPECT_EQ(HelpContextOf(&inner), 7001);
    EXPECT_EQ(HelpContextOf(&receipt), 6003);
}

#include "HelpTest.moc"
