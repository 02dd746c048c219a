/*
 * Drives the update check from the version query to the downloaded installer, with replaced
 * network and file-opening functions in place of a real server and desktop. UpdateServer installs
 * those functions, answers by path and records the requests and opened files. checkWith runs
 * CheckForUpdate and works in its modal dialog from a timer, since the call does not return while
 * the dialog is open. The replaced functions and the stored Option settings are shared by the
 * whole process, so each test makes its own UpdateServer before it starts a check or download.
 */
#include "TestTempFolder.h"
#include "ShellFixture.h"

#include "data/Common.h"
#include "shell/UpdateCheck.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTextBrowser>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// A stand-in update server: answers by path, records what was asked.
class UpdateServer
{
public:
    struct Answer
    {
        // False stands for a lost connection. The status is a separate matter: a 404 still arrives
        // with ok set to true.
        bool ok = true;
        int status = 200;
        QByteArray body;
        qint64 announced = -2; // -2: the body's length; -1: none
    };

    UpdateServer()
    {
        // Dropping the whole Option group here and again in the destructor keeps stored values
        // from passing from one instance to the next.
        QSettings(QStringLiteral("Tessaro"), QStringLiteral("Tessaro")).remove(QStringLiteral("Option"));
        SetUpdateServerAddress(QStringLiteral("https://update.example.com"));
        // The function keeps a pointer to this object, so the object must stay in place until the
        // destructor has replaced the function.
        SetUpdateHttpGet([this](const THttpRequest& request) {
            requests.push_back(request);
            // Only the path is looked up. The query items of a version check do not change the
            // answer, but they stay readable in requests.
            const auto it = answers.find(request.url.path());
            if (it == answers.end())
                return THttpReply{true, 404, {}};
            const Answer& a = it->second;
            THttpReply reply{a.ok, a.status, {}};
            // A request without onData gets its body in the reply. With onData the body goes out
            // in pieces and reply.body stays empty.
            if (!request.onData) {
                reply.body = a.body;
                return reply;
            }
            // The announced total may differ from what is sent: with 5000 announced and a body of
            // 3000, the receiver is told 5000 with each piece but gets only 3000 bytes.
            const qint64 total = a.announced == -2 ? a.body.size() : a.announced;
            // A body of 5000 bytes arrives as 2048, 2048 and 904. An empty body makes no call at
            // all. The pieces are sent whatever ok and status say, so the receiver learns of a
            // failure only from the reply returned afterwards.
            for (qsizetype at = 0; at < a.body.size(); at += 2048)
                request.onData(a.body.mid(at, 2048), total);
            return reply;
        });
        SetUpdateFileOpener([this](const QString& file) {
            opened.push_back(file);
            return true;
        });
    }
    ~UpdateServer()
    {
        // Both functions hold this object's address. Left installed, they would work on a
        // destroyed object at the next request or opened file.
        SetUpdateHttpGet(nullptr);
        SetUpdateFileOpener(nullptr);
        QSettings(QStringLiteral("Tessaro"), QStringLiteral("Tessaro")).remove(QStringLiteral("Option"));
    }

    // Fills in the three answers of a complete update: the version reply, the description page and
    // the installer. The checksum is taken from the installer as passed in, so a test that changes
    // the stored body afterwards gets a mismatch. Leaving out withSha or withDesc drops that line
    // from the reply, while the page itself is still served.
    void offer(const QString& version, const QByteArray& installer, bool withSha = true, bool withDesc = true)
    {
        QByteArray reply = "version=" + version.toUtf8() + "\r\nurl=https://update.example.com/files/tessaro-setup.run\r\n";
        if (withDesc)
            reply += "descurl=https://update.example.com/update/notes.html\r\n";
        if (withSha)
            reply += "sha256=" + QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex() + "\r\n";
        // A name the check has no use for must not spoil the rest of the reply.
        reply += "other=ignored\r\n";
        answers[QStringLiteral("/update/autoupdate.asp")] = {true, 200, reply};
        answers[QStringLiteral("/update/notes.html")] = {true, 200, "<h1>새 버전</h1><img src=\"file:///etc/passwd\">"};
        answers[QStringLiteral("/files/tessaro-setup.run")] = {true, 200, installer};
    }

    std::map<QString, Answer> answers;
    // Kept in the order of the calls, so the front entry is the version query.
    std::vector<THttpRequest> requests;
    std::vector<QString> opened;
};

// Runs the check, letting act work in the dialog when one shows.
bool checkWith(const std::function<void(TformDownloadUpdate*)>& act, bool* shown = nullptr)
{
    // The timer is started before the check and can fire only once an event loop runs, which is
    // the dialog's own loop. If no dialog opens, the timer is destroyed on return and act is not
    // called.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<TformDownloadUpdate*>(QApplication::activeModalWidget());
        // Without an update dialog on top, shown keeps the false its caller gave it.
        if (!d)
            return;
        if (shown)
            *shown = true;
        QApplication::processEvents(); // the description page
        act(d);
        // act may already have closed the dialog by starting a download. Otherwise it must be
        // closed here, or CheckForUpdate would not return.
        if (d->isVisible())
            d->close();
    });
    timer.start(0);
    return CheckForUpdate();
}

// Lists the downloads left in the folder. The pattern takes names such as {abc}.run and also
// {abc}.run.part, so a partly written file with a longer suffix counts too.
QStringList leftovers(const ScopedTempPath& temp)
{
    return QDir(temp.path()).entryList({QStringLiteral("{*}.run*")}, QDir::Files);
}

} // namespace

TEST(UpdateCheck, OffersOnlyAHigherVersionWithEveryValue)
{
    ASSERT_EQ(GetOwnVersion(), GetVersionText());
    // The parts are read up to index 2, so the own version needs at least three of them.
    const QStringList own = GetOwnVersion().split(u'.');
    const QString same = GetOwnVersion();
    const QString higher = QStringLiteral("%1.%2.%3.0").arg(own[0], own[1]).arg(own[2].toInt() + 1);
    // Numerically lower although it sorts higher as text.
    const QString lowerAsNumber = QStringLiteral("%1.%2.9.999").arg(own[0], own[1]);
    // The numerically lower case needs this. With 12 as the third part, 9 is lower as a number but
    // higher as text; with a third part below 9 the offered version would really be higher.
    ASSERT_GT(own[2].toInt(), 9);
    struct Case
    {
        const char* name;
        QString version;
        bool withSha, withDesc;
        // Applies to the version reply alone; the description page and the installer keep their
        // 200.
        int status;
        bool offered;
    };
    const Case cases[] = {
        {"same", same, true, true, 200, false},
        {"higher", higher, true, true, 200, true},
        {"numerically lower", lowerAsNumber, true, true, 200, false},
        {"no description page", higher, true, false, 200, false},
        {"no checksum", higher, false, true, 200, false},
        {"server error", higher, true, true, 500, false},
        {"unreadable version", QStringLiteral("4.x"), true, true, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateServer server;
        server.offer(c.version, "installer", c.withSha, c.withDesc);
        server.answers[QStringLiteral("/update/autoupdate.asp")].status = c.status;
        bool shown = false;
        // True means that an update was offered, not that it was installed: the dialog is closed
        // here without a click and the result is still true.
        EXPECT_EQ(checkWith([](TformDownloadUpdate*) {}, &shown), c.offered);
        EXPECT_EQ(shown, c.offered);
        EXPECT_TRUE(server.opened.empty()); // closed without a download
        // The query must go out even in the cases that end without an offer. The assertion also
        // guards front() below, which needs a first element.
        ASSERT_FALSE(server.requests.empty());
        const THttpRequest& query = server.requests.front();
        EXPECT_EQ(query.url.scheme(), QStringLiteral("https"));
        EXPECT_EQ(query.url.path(), QStringLiteral("/update/autoupdate.asp"));
        const QUrlQuery q(query.url);
        EXPECT_EQ(q.queryItemValue(QStringLiteral("appid")), QStringLiteral("Tessaro"));
        EXPECT_EQ(q.queryItemValue(QStringLiteral("appver")), GetOwnVersion());
        EXPECT_EQ(q.queryItemValue(QStringLiteral("insid")), InstallationId());
        EXPECT_GT(query.totalTimeoutMs, 0);
        EXPECT_LE(query.totalTimeoutMs, 3000);
    }
}

TEST(UpdateCheck, NoServerOrAPlainHttpServerMeansNoCheck)
{
    for (const QString& address : {QString(), QStringLiteral("http://update.example.com"), QStringLiteral("update.example.com")}) {
        UpdateServer server;
        // A far higher version with every value is on offer, so only the address can be what stops
        // the check.
        server.offer(QStringLiteral("99.0.0.0"), "installer");
        // This must follow the constructor, which sets an https address of its own.
        SetUpdateServerAddress(address);
        // Called without checkWith because no dialog may open; one that did would have nobody to
        // close it.
        EXPECT_FALSE(CheckForUpdate()) << address.toStdString();
        EXPECT_TRUE(server.requests.empty()) << address.toStdString();
    }
    // The installation keeps its identifier.
    EXPECT_EQ(InstallationId(), InstallationId());
    EXPECT_EQ(InstallationId().size(), 36);
}

TEST(UpdateCheck, AVerifiedDownloadIsHandedToTheDesktop)
{
    UpdateServer server;
    // Longer than one piece of 2048 bytes, so the file has to be put together from several onData
    // calls.
    const QByteArray installer(5000, 'x');
    server.offer(QStringLiteral("99.0.0.0"), installer);
    RecordingNotifier notes;
    EXPECT_TRUE(checkWith([](TformDownloadUpdate* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("자동 업데이트"));
        EXPECT_TRUE(d->wb->toPlainText().contains(QStringLiteral("새 버전")));
        EXPECT_EQ(d->Label1->text(), QStringLiteral("[확인] 버튼을 누르면, 업데이트를 다운로드하여 설치합니다."));
        EXPECT_FALSE(d->lbl1->isVisible());
        // The replaced get function answers within the call, so the whole download is over when
        // click() returns and the lines below see its final state.
        d->btnUpdate->click();
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->ProgressBar1->value(), 100);
        EXPECT_EQ(d->lbl1->text(), QStringLiteral("5,000 / 5,000"));
        EXPECT_EQ(d->Label1->text(), QStringLiteral("업데이트 설치 준비중..."));
    }));
    EXPECT_TRUE(notes.notices.empty());
    ASSERT_EQ(server.opened.size(), 1u);
    const QString file = server.opened[0];
    EXPECT_TRUE(file.endsWith(QStringLiteral(".run")));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), installer);
    // Neither the group nor other users may read the downloaded file.
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    f.close();
    // The file outlives the check because the desktop still has to open it, so the test removes it
    // itself.
    QFile::remove(file);
}

TEST(UpdateCheck, AFailedDownloadKeepsNothingAndStartsNothing)
{
    const QByteArray installer(5000, 'x');
    struct Case
    {
        const char* name;
        std::function<void(UpdateServer::Answer&)> spoil;
    };
    // Each case alters the installer's answer after offer() has computed the checksum. "Not found"
    // and "connection lost" still deliver all 5000 matching bytes, so only the status or ok can
    // make them fail.
    const Case cases[] = {
        {"other content", [](UpdateServer::Answer& a) { a.body[10] = 'y'; }},
        {"not found", [](UpdateServer::Answer& a) { a.status = 404; }},
        {"cut short", [&](UpdateServer::Answer& a) {
             // The full length has to be noted before the cut; afterwards size() would give 3000
             // and the announced total would agree with the body.
             a.announced = a.body.size();
             a.body.truncate(3000);
         }},
        {"connection lost", [](UpdateServer::Answer& a) { a.ok = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedTempPath temp; // where the download goes
        UpdateServer server;
        server.offer(QStringLiteral("99.0.0.0"), installer);
        c.spoil(server.answers[QStringLiteral("/files/tessaro-setup.run")]);
        RecordingNotifier notes;
        EXPECT_TRUE(checkWith([](TformDownloadUpdate* d) {
            d->btnUpdate->click();
            EXPECT_FALSE(d->isVisible());
            EXPECT_TRUE(d->DownloadedFile.isEmpty());
        }));
        EXPECT_TRUE(server.opened.empty());
        // Exactly one message per failure, even where several checks could object, as with a short
        // file that also has the wrong checksum.
        ASSERT_EQ(notes.notices.size(), 1u);
        EXPECT_EQ(notes.notices[0].text, QStringLiteral("업데이트 파일을 받는중 오류가 발생하였습니다."));
        EXPECT_EQ(leftovers(temp), QStringList());
    }
}

TEST(UpdateCheck, WithoutALengthTheBarStaysAtZeroWhileTheCountShows)
{
    UpdateServer server;
    const QByteArray installer(5000, 'x');
    server.offer(QStringLiteral("99.0.0.0"), installer);
    server.answers[QStringLiteral("/files/tessaro-setup.run")].announced = -1;
    TformDownloadUpdate dialog(ParseUpdateReply(server.answers[QStringLiteral("/update/autoupdate.asp")].body));
    // lbl1 can be visible only while its parent is, so the dialog is shown, without a modal loop,
    // before the download is called directly.
    dialog.show();
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("update-test.run"));
    ASSERT_TRUE(dialog.DownloadFile(QStringLiteral("https://update.example.com/files/tessaro-setup.run"), file));
    EXPECT_EQ(dialog.ProgressBar1->value(), 0);
    EXPECT_TRUE(dialog.lbl1->isVisible());
    // The unknown total of -1 is shown as 0, and the bar has no share to work out, so it stays at
    // 0 even after the last byte.
    EXPECT_EQ(dialog.lbl1->text(), QStringLiteral("5,000 / 0"));
}

TEST(UpdateCheck, ReplyLinesAreReadByName)
{
    // The reply mixes what must be accepted: a line without an equals sign, spaces around a name
    // and value, both kinds of line ending, a name in capitals, and a value with its own equals
    // sign, which is split only at the first one.
    const TUpdateInfo info = ParseUpdateReply("junk\nversion = 4.1.0.0\r\nurl=https://h/a=b.run\nDESCURL=https://h/d\n"
                                              "sha256=" + QByteArray(64, 'A') + "\n");
    EXPECT_EQ(info.version, QStringLiteral("4.1.0.0"));
    EXPECT_EQ(info.url, QStringLiteral("https://h/a=b.run"));
    EXPECT_EQ(info.descurl, QStringLiteral("https://h/d"));
    EXPECT_EQ(info.sha256, QString(64, u'a'));
    // A checksum that is not hexadecimal text is dropped rather than passed on.
    EXPECT_TRUE(ParseUpdateReply("sha256=xyz\n").sha256.isEmpty());
}
