/*
 * Fetches an update announcement at start-up, compares versions, and runs a modal dialog that
 * downloads the installer and checks its digest. HTTP traffic passes through get(), which picks
 * the installed client or networkGet and blocks until the reply is complete. The dialog keeps its
 * own copy of the announcement, so the page, the installer address and the expected digest come
 * from one reply. DownloadedFile is the dialog's only result: ShowUpdateDialog reads it after
 * exec() and opens the file. Failures mostly travel as empty texts or false, and CheckForUpdate
 * catches whatever is still thrown.
 */
#include "shell/UpdateCheck.h"

#include "data/Common.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "data/Preference.h"
#include "data/Upgrade.h"
#include "shell/common/MessageNotifier.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kOptionKey = QStringLiteral("Software\\Tessaro\\Option");
// The start-up is never held longer than this by the check.
constexpr int kQueryTimeoutMs = 3000;
constexpr int kPageTimeoutMs = 5000;
// Limits the silence between blocks, not the whole download: a slow line may take as long as it
// needs while data keeps coming.
constexpr int kDownloadIdleMs = 30000;

// Loads nothing from files or the network: the page is shown as received.
class OfflineBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;
    // Images and style sheets named in the page are requested here, and the invalid variant leaves
    // them out. setHtml does not come this way, so the text itself still shows.
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// A host is required too, since a text with the right scheme but no host still parses as a valid
// QUrl.
bool isHttps(const QUrl& url)
{
    return url.isValid() && url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}

// Turns Qt's asynchronous request into a blocking call by running a local event loop until the
// reply finishes. An address that is not HTTPS yields the default reply, with ok false and status
// 0, and nothing is sent.
THttpReply networkGet(const THttpRequest& request)
{
    THttpReply result;
    if (!isHttps(request.url))
        return result;
    // The time limit counts from here: setting up the connection is part of what the caller waits for.
    QElapsedTimer clock;
    clock.start();
    QNetworkAccessManager manager;
    QNetworkRequest req(request.url);
    req.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tessaro"));
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects from HTTPS to plain HTTP are refused, so the test of the first address also holds
    // for where the data finally comes from.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager.get(req);
    QEventLoop loop;
    bool timedOut = false;
    QTimer total;
    total.setSingleShot(true);
    // A coarse timer may fire up to 5 % late; the limit is a promise to the start-up.
    total.setTimerType(Qt::PreciseTimer);
    QTimer idle;
    idle.setSingleShot(true);
    // abort() makes the reply emit finished, which quits the loop, so a time-out needs no exit
    // path of its own.
    const auto stop = [&] {
        timedOut = true;
        reply->abort();
    };
    QObject::connect(&total, &QTimer::timeout, &loop, stop);
    QObject::connect(&idle, &QTimer::timeout, &loop, stop);
    // Without onData the bytes stay in the reply and are read in one piece at the end. With it
    // each block is taken out at once, so a large installer is not gathered in memory.
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (request.idleTimeoutMs > 0)
            idle.start(request.idleTimeoutMs);
        if (!request.onData)
            return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        request.onData(reply->readAll(), length.isValid() ? length.toLongLong() : -1);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The time already spent is deducted: with a limit of 3000 ms and 400 ms of setup the timer
    // gets 2600. When setup used up the limit, the timer gets 0 and fires as soon as the loop
    // runs.
    if (request.totalTimeoutMs > 0)
        total.start(std::max(0, request.totalTimeoutMs - int(clock.elapsed())));
    // Started before the first byte, so a server that accepts the connection but never answers is
    // also given up.
    if (request.idleTimeoutMs > 0)
        idle.start(request.idleTimeoutMs);
    // A reply that is already finished will not emit finished again, and the loop would then wait
    // for nothing. Clicks and keys wait while this loop runs; timers and network events go on.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Gives 0 when no HTTP response came, because the attribute is then an invalid variant.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.ok = !timedOut && reply->error() == QNetworkReply::NoError;
    // An aborted reply is closed: nothing more to read.
    if (reply->isOpen()) {
        if (!request.onData)
            result.body = reply->readAll();
        else if (reply->bytesAvailable() > 0)
            request.onData(reply->readAll(), reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    }
    reply->deleteLater();
    return result;
}

// Read anew at each request, so a client installed later serves the next request.
HttpGet& httpGet()
{
    static HttpGet get;
    return get;
}

std::function<bool(const QString&)>& fileOpener()
{
    static std::function<bool(const QString&)> open;
    return open;
}

THttpReply get(const THttpRequest& request)
{
    return httpGet() ? httpGet()(request) : networkGet(request);
}

bool isSha256(const QString& text)
{
    if (text.size() != 64)
        return false;
    for (QChar c : text)
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f'))
            return false;
    return true;
}

QString withSeparators(qint64 value)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value);
}

} // namespace

// Splits at the first "=", so "Url = a?b=c" gives the name "url" and the value "a?b=c". Trimming
// also removes the "\r" of CRLF line ends. A line without "=" or without a name is skipped, and a
// repeated name keeps its last value. The digest is stored in lower case because DownloadFile
// compares it with the lower-case output of toHex().
TUpdateInfo ParseUpdateReply(const QByteArray& body)
{
    TUpdateInfo info;
    for (const QByteArray& raw : body.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (name == u"version")
            info.version = value;
        else if (name == u"url")
            info.url = value;
        else if (name == u"descurl")
            info.descurl = value;
        else if (name == u"sha256")
            info.sha256 = isSha256(value) ? value.toLower() : QString();
    }
    return info;
}

void SetUpdateHttpGet(HttpGet get)
{
    httpGet() = std::move(get);
}

void SetUpdateFileOpener(std::function<bool(const QString& file)> open)
{
    fileOpener() = std::move(open);
}

// Trimmed, so a setting of blanks counts as empty and switches the check off.
QString UpdateServerAddress()
{
    return TPreference(TPreference::CurrentUser, kOptionKey).ReadString(QStringLiteral("UpdateServer")).trimmed();
}

void SetUpdateServerAddress(const QString& address)
{
    TPreference(TPreference::CurrentUser, kOptionKey).WriteString(QStringLiteral("UpdateServer"), address);
}

QString HomePageAddress()
{
    return TPreference(TPreference::CurrentUser, kOptionKey).ReadString(QStringLiteral("HomePage")).trimmed();
}

void SetHomePageAddress(const QString& address)
{
    TPreference(TPreference::CurrentUser, kOptionKey).WriteString(QStringLiteral("HomePage"), address);
}

QString InstallationId()
{
    // The new id is written before it is returned, so later calls read back the same one.
    TPreference pref(TPreference::CurrentUser, kOptionKey);
    QString id = pref.ReadString(QStringLiteral("InstallId"));
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        pref.WriteString(QStringLiteral("InstallId"), id);
    }
    return id;
}

// Without version data the lowest four-part number stands in, which keeps the query and the
// comparison well formed.
QString GetOwnVersion()
{
    const QString v = GetVersionText();
    return v.isEmpty() ? QStringLiteral("0.0.0.0") : v;
}

TUpdateInfo QueryUpdateInfo()
{
    const QString server = UpdateServerAddress();
    QUrl url(server);
    if (server.isEmpty() || !isHttps(url))
        return {};
    // Keeps a folder in the setting and avoids a double slash: both "/shop" and "/shop/" become
    // "/shop/update/autoupdate.asp", and an empty path gets its leading slash. setQuery below
    // replaces any query the setting carried.
    url.setPath(url.path().endsWith(u'/') ? url.path() + QStringLiteral("update/autoupdate.asp")
                                           : url.path() + QStringLiteral("/update/autoupdate.asp"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("appid"), QStringLiteral("Tessaro"));
    query.addQueryItem(QStringLiteral("appver"), GetOwnVersion());
    query.addQueryItem(QStringLiteral("insid"), InstallationId());
    url.setQuery(query);
    THttpRequest request;
    request.url = url;
    request.totalTimeoutMs = kQueryTimeoutMs;
    const THttpReply reply = get(request);
    if (!reply.ok || reply.status != 200)
        return {};
    return ParseUpdateReply(reply.body);
}

bool UpdateAvailable(TUpdateInfo& info)
{
    // Overwritten before the tests, so after a false result info may hold an incomplete reply.
    info = QueryUpdateInfo();
    // Without its checksum an installer cannot be verified, so it is not offered.
    if (info.version.isEmpty() || info.url.isEmpty() || info.descurl.isEmpty() || info.sha256.isEmpty() ||
        !isHttps(QUrl(info.url)))
        return false;
    return IsVersionLess(GetOwnVersion(), info.version);
}

// The result tells that the dialog was shown, not that anything was downloaded: closing it unused
// or a failed download still gives true. Any exception, even one from the dialog, becomes false,
// so that a failed check cannot stop the start-up.
bool CheckForUpdate()
{
    try {
        if (UpdateServerAddress().isEmpty())
            return false;
        TUpdateInfo info;
        if (!UpdateAvailable(info))
            return false;
        ShowUpdateDialog(info);
        return true;
    } catch (...) {
        return false;
    }
}

void ShowUpdateDialog(const TUpdateInfo& info)
{
    TformDownloadUpdate dialog(info);
    // The return value of exec() says nothing here, since the dialog accepts after a failed
    // download as well. An empty DownloadedFile means cancelled or failed, and the dialog reports
    // a failure itself.
    dialog.exec();
    if (dialog.DownloadedFile.isEmpty())
        return;
    const bool opened = fileOpener() ? fileOpener()(dialog.DownloadedFile)
                                     : QDesktopServices::openUrl(QUrl::fromLocalFile(dialog.DownloadedFile));
    if (!opened)
        AppNotifier().Show(kUpdateCaption, kUpdateOpenError + QStringLiteral("\r\n") + dialog.DownloadedFile,
                           Notifier::Icon::Error);
}

TformDownloadUpdate::TformDownloadUpdate(const TUpdateInfo& info, QWidget* parent) : QDialog(parent), m_info(info)
{
    setObjectName(QStringLiteral("formDownloadUpdate"));
    setWindowTitle(kUpdateCaption);
    wb = new OfflineBrowser(this);
    wb->setObjectName(QStringLiteral("wb"));
    // Otherwise the browser would follow a clicked link itself and, as loadResource returns
    // nothing, lose the page. Web links go to the desktop's browser instead, and other schemes do
    // nothing.
    wb->setOpenLinks(false);
    connect(wb, &QTextBrowser::anchorClicked, this, [](const QUrl& link) {
        const QString scheme = link.scheme().toLower();
        if (scheme == u"http" || scheme == u"https")
            QDesktopServices::openUrl(link);
    });
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    Label1 = new QLabel(QStringLiteral("[확인] 버튼을 누르면, 업데이트를 다운로드하여 설치합니다."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lbl1 = new QLabel(this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbl1->hide();
    btnUpdate = new QPushButton(QStringLiteral("확인"), this);
    btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
    // DownloadAndClose throws when there is no temporary folder, and an exception must not leave a
    // Qt slot.
    connect(btnUpdate, &QPushButton::clicked, this, [this] { RunGuarded([this] { DownloadAndClose(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wb, 1);
    layout->addWidget(ProgressBar1);
    auto* line = new QHBoxLayout;
    line->addWidget(Label1, 1);
    line->addWidget(lbl1);
    line->addWidget(btnUpdate);
    layout->addLayout(line);
    resize(602, 392);
}

void TformDownloadUpdate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show event can come more than once, but the page is fetched once. The zero timer puts the
    // fetch off until control is back in the event loop, because it can block for up to
    // kPageTimeoutMs.
    if (!m_described) {
        m_described = true;
        QTimer::singleShot(0, this, [this] { showDescription(); });
    }
}

// Shows the fetched page, or a link to it when the address is not HTTPS or the fetch fails. Both
// texts of the link are escaped, as a quote in the address would end the attribute. They are
// filled in by one arg() call: with two chained calls, a "%2F" in the encoded address would be
// taken for the place marker %2.
void TformDownloadUpdate::showDescription()
{
    const QUrl url(m_info.descurl);
    if (m_info.descurl.isEmpty())
        return;
    if (isHttps(url)) {
        THttpRequest request;
        request.url = url;
        request.totalTimeoutMs = kPageTimeoutMs;
        const THttpReply reply = get(request);
        if (reply.ok && reply.status == 200) {
            wb->setHtml(QString::fromUtf8(reply.body));
            return;
        }
    }
    // The page could not be fetched: its address, opened in the browser on a click.
    wb->setHtml(QStringLiteral("<p>업데이트 내용: <a href=\"%1\">%2</a></p>")
                    .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), m_info.descurl.toHtmlEscaped()));
}

// A missing temporary folder throws while the dialog is still open. Any later failure is caught,
// closes the dialog and is then reported.
void TformDownloadUpdate::DownloadAndClose()
{
    const QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw AppError(kUpdateDownloadError);
    // Taken from the path alone, so "setup.exe?x=1" gives "exe". The desktop chooses how to open
    // the file by this suffix.
    const QString suffix = QFileInfo(QUrl(m_info.url).path()).suffix();
    const QString file = folder + u'/' + QUuid::createUuid().toString() +
                         (suffix.isEmpty() ? QStringLiteral(".bin") : u'.' + suffix);
    bool downloaded = false;
    try {
        QCoreApplication::processEvents();
        ProgressBar1->setRange(0, 100);
        ProgressBar1->setValue(0);
        downloaded = DownloadFile(m_info.url, file);
        if (downloaded)
            DownloadedFile = file;
    } catch (...) {
        downloaded = false;
    }
    // Closes on success and on failure, before the notice, so the message does not appear over a
    // dialog that is finished.
    accept();
    if (!downloaded)
        AppNotifier().Show(kUpdateCaption, kUpdateDownloadError, Notifier::Icon::Error);
}

// Writes to a ".part" file and renames it after the checks, so the final name never holds a
// partial download. The digest is built from the same blocks that are written. It is compared with
// m_info.sha256, so url must belong to the same announcement.
bool TformDownloadUpdate::DownloadFile(const QString& url, const QString& file)
{
    if (!isHttps(QUrl(url)) || !isSha256(m_info.sha256))
        return false;
    const QString part = file + QStringLiteral(".part");
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 done = 0;
    qint64 announced = -1;
    bool writeFailed = false;
    THttpRequest request;
    request.url = QUrl(url);
    request.idleTimeoutMs = kDownloadIdleMs;
    request.onData = [&](const QByteArray& block, qint64 total) {
        if (writeFailed || block.isEmpty())
            return;
        // After a short write the remaining blocks are dropped; the transfer runs to its end and
        // the result is then rejected through writeFailed.
        if (out.write(block) != block.size()) {
            writeFailed = true;
            return;
        }
        hash.addData(block);
        done += block.size();
        announced = total;
        ShowDownloadProgress(done, total);
    };
    const THttpReply reply = get(request);
    // Closed before the rename or removal, which Windows can refuse for an open file.
    out.close();
    // Kept only when it arrived whole and is the file the server announced.
    const bool complete = reply.ok && reply.status == 200 && !writeFailed && done > 0 &&
                          (announced < 0 || done == announced) &&
                          QString::fromLatin1(hash.result().toHex()) == m_info.sha256;
    // With 1000 bytes announced, 990 received are rejected. With no length announced (-1) the
    // length test passes and the digest decides.
    if (!complete) {
        QFile::remove(part);
        return false;
    }
    // QFile::rename does not overwrite, so an existing file of that name has to go first.
    QFile::remove(file);
    if (!QFile::rename(part, file)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

void TformDownloadUpdate::ShowDownloadProgress(qint64 done, qint64 total)
{
    // Multiplies before dividing, as whole numbers would otherwise give 0 until the end: 250 of
    // 1000 gives 25. An unknown total leaves the bar at 0.
    ProgressBar1->setValue(total > 0 ? int(std::clamp<qint64>(done * 100 / total, 0, 100)) : 0);
    lbl1->setText(QStringLiteral("%1 / %2").arg(withSeparators(done), withSeparators(qMax<qint64>(total, 0))));
    // True once the announced length has arrived; with a total of -1 it is never reached and the
    // byte count stays visible.
    if (done == total) {
        Label1->setText(kUpdatePreparing);
        lbl1->hide();
    } else {
        lbl1->show();
        QCoreApplication::processEvents();
    }
}
