#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextBrowser;

// The update check at start-up: asks the update server (an HTTPS address the user's settings
// name; none means no check) whether a newer version exists, and offers it in the update
// dialog. A downloaded installer is kept only when it arrived whole and its SHA-256 is the
// one the server announced; it is then handed to the desktop, which asks before installing.

struct TUpdateInfo
{
    QString version;
    QString url;
    QString descurl;
    QString sha256; // 64 hex digits, "" when the reply has none
};

// The reply's "name=value" lines; other lines are ignored.
TUpdateInfo ParseUpdateReply(const QByteArray& body);

struct THttpRequest
{
    QUrl url;
    int totalTimeoutMs = 0; // 0: none
    int idleTimeoutMs = 0;  // 0: none; any block received restarts it
    // Each block as it arrives, with the announced length (-1 when none); the reply's body then
    // stays empty.
    std::function<void(const QByteArray& block, qint64 total)> onData;
};

struct THttpReply
{
    bool ok = false; // the transfer ended without a network error or time-out
    int status = 0;
    QByteArray body;
};

using HttpGet = std::function<THttpReply(const THttpRequest& request)>;
// Replaces the HTTP client (tests use a stub); an empty function restores the network one.
void SetUpdateHttpGet(HttpGet get);
// Replaces how a downloaded file is handed to the desktop; empty restores the desktop's.
void SetUpdateFileOpener(std::function<bool(const QString& file)> open);

// The setting "UpdateServer" under Option: "https://host[:port]".
QString UpdateServerAddress();
void SetUpdateServerAddress(const QString& address);
// The setting "HomePage" under Option: the maker's web site, "https://host"; empty (the default)
// while the program has none.
QString HomePageAddress();
void SetHomePageAddress(const QString& address);
// A random identifier of this installation, made at the first use and kept in the settings.
QString InstallationId();
// The running program's version, four numbers joined by ".".
QString GetOwnVersion();

// The reply of the server for this program, or empty texts on any failure.
TUpdateInfo QueryUpdateInfo();
// True when the server offers a version above the own one with an installer, a description
// page and a checksum; info then holds them.
bool UpdateAvailable(TUpdateInfo& info);
// The start-up entry: true when an update was offered (the program then ends). Never raises.
bool CheckForUpdate();
void ShowUpdateDialog(const TUpdateInfo& info);

class TformDownloadUpdate : public QDialog
{
    Q_OBJECT
public:
    explicit TformDownloadUpdate(const TUpdateInfo& info, QWidget* parent = nullptr);

    void DownloadAndClose();
    bool DownloadFile(const QString& url, const QString& file);
    void ShowDownloadProgress(qint64 done, qint64 total);

    // The verified installer, after a successful download.
    QString DownloadedFile;

    QTextBrowser* wb;
    QProgressBar* ProgressBar1;
    QLabel* Label1;
    QLabel* lbl1;
    QPushButton* btnUpdate;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showDescription();

    TUpdateInfo m_info;
    bool m_described = false;
};

inline const QString kUpdateCaption = QStringLiteral("자동 업데이트");
inline const QString kUpdateDownloadError = QStringLiteral("업데이트 파일을 받는중 오류가 발생하였습니다.");
inline const QString kUpdateOpenError = QStringLiteral("업데이트 파일을 열 수 없습니다.");
inline const QString kUpdatePreparing = QStringLiteral("업데이트 설치 준비중...");
