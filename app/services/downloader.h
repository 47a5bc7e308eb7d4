// The update download window: fetches an installer into the download folder
// with progress, sizes and remaining time, lets the user stop it, and, when the
// reply ends, checks the installer against the update feed's signature before
// offering to open it (updatesignature.h).
//
// While the reply arrives, every piece is appended to "<file name>.part" in the
// download folder; the file takes its own name when the reply ends. The file name
// is reduced to a plain name (no folders), so only that file of the download
// folder is ever touched. Downloads and redirects are HTTPS only, at most five
// redirects in a row, relative targets resolved; a reply a redirect supersedes is
// dropped. A download that stalls (no byte for the transfer timeout) ends like a
// failed one. However the reply ends (complete, failed, timed out or stopped by
// the user), what arrived takes the file's name, is reported and is checked: a
// file that fails the check is reported as corrupted and deleted. Every message
// box runs through the modal seam; opening the installer and quitting through the
// desktop seam. GUI thread only.
#pragma once

#include <QDir>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class QNetworkAccessManager;
class QNetworkReply;
struct Ui_Downloader;

class Downloader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxRedirects = 5;
    static constexpr int kTransferTimeoutMs = 60000;
    // Name of the installer when the download address names none.
    static constexpr const char* kDefaultFileName = "QSU_Update.bin";

    explicit Downloader(QWidget* parent = nullptr);
    ~Downloader() override;

    bool useCustomInstallProcedures() const { return m_useCustomProcedures; }
    // Absolute path of the download folder.
    QString downloadDir() const;
    void setDownloadDir(const QString& downloadDir);
    QString fileName() const { return m_fileName; }
    // The time without a received byte after which a download ends
    // (kTransferTimeoutMs unless set), from the next download on.
    void setTransferTimeout(int milliseconds) { m_transferTimeoutMs = milliseconds; }
    // The most an installer may bring: a tenth and a megabyte more than the
    // size the feed announced, or replylimits::kInstallerBytes without one.
    static qint64 installerLimit(qint64 expectedBytes);
    Ui_Downloader* form() const { return m_ui; }

    // The style sheet of every message box of the update windows.
    static QString getMessageBoxStyle();
    // Rounds to two decimals.
    static double round(const double& input);
    // The MD5 digest of a file (32 lower-case hexadecimal digits; empty when unreadable).
    static QString evalMD5(const QString& path);
    // The plain file name kept of a name the feed gives: its last component
    // after "/" or "\\"; the default name when that is empty, "." or "..", or holds
    // control characters.
    static QString plainFileName(const QString& name);
    // The size texts: "%1 bytes" up to 1023, "%1 KB" up to 1048575, "%1 MB" beyond.
    static QString sizeText(qint64 bytes, bool total);
    // The remaining-time text for a count of seconds.
    static QString remainingText(qint64 seconds);

signals:
    void downloadFinished(const QString& url, const QString& filepath);

public slots:
    void setUrlId(const QString& url);
    // Starts (or restarts) the download of the address and shows the window.
    void startDownload(const QUrl& url);
    void setFileName(const QString& file);
    void setUserAgentString(const QString& agent);
    void setUseCustomInstallProcedures(bool custom);
    void setMandatoryUpdate(bool mandatory_update);
    void setExpectedBytesSize(qint64 bytes);
    void setSignature(QString signature);

private slots:
    void finished();
    void openDownload();
    void installUpdate();
    void cancelDownload();
    void saveFile(qint64 received, qint64 total);
    void calculateSizes(qint64 received, qint64 total);
    void updateProgress(qint64 received, qint64 total);
    void calculateTimeRemaining(qint64 received, qint64 total);

private:
    // A download of the address after `redirects` redirects of the same download.
    void beginDownload(const QUrl& url, int redirects);
    // Drops the current reply: disconnected first, so its end runs nothing here.
    void dropReply();
    QString partialPath() const;
    QString finalPath() const;

    QString m_url;
    quint32 m_startTime = 0;
    QDir m_downloadDir;
    QString m_fileName;
    Ui_Downloader* m_ui = nullptr;
    QPointer<QNetworkReply> m_reply;
    QString m_userAgentString;
    bool m_useCustomProcedures = false;
    bool m_mandatoryUpdate = false;
    qint64 m_expectedBytes = 0;
    QString m_signature;
    QNetworkAccessManager* m_manager = nullptr;
    int m_redirects = 0;
    int m_transferTimeoutMs = kTransferTimeoutMs;
    // Why the last download ended before its end (a bound, the network); empty
    // when it ended whole or the user stopped it.
    QString m_stopReason;
    bool m_cancelled = false;
    bool m_replyDone = true;
    bool m_waitingForOpen = false;
};
