// The checker of one update feed: reads the feed (a JSON document with one entry
// per platform), compares the entry's version with the installed one and tells
// the user about a newer version; on acceptance it opens the feed's web page,
// hands the installer to its download window, or opens the installer's address.
// Declining a mandatory update quits the application.
//
// Created by the registry (QSimpleUpdater), one per feed address. The feed, the
// pages it names and the installer are fetched or opened only over HTTPS; the
// feed follows at most five redirects, relative targets resolved. The feed may
// bring at most a few megabytes and must arrive within its time (replylimits.h).
// A check that could not read the feed (no connection, an untrusted certificate,
// a body that is no feed, a redirect loop, a bound crossed) is no "latest
// version": lastError() says why, and a check the user asked for says it in a
// box. Boxes run through the modal seam, addresses open and the application
// quits through the desktop seam. GUI thread only.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include "replylimits.h"

class Downloader;
class QNetworkAccessManager;
class QNetworkReply;

class Updater : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRedirects = 5;
    // The feed: a small document, which must arrive in time.
    static constexpr replylimits::Limits kFeedLimits{replylimits::kDocumentBytes, 30000, 60000};

    Updater();
    ~Updater() override;

    QString url() const { return m_url; }
    QString openUrl() const { return m_openUrl; }
    QString changelog() const { return m_changelog; }
    QString moduleName() const { return m_moduleName; }
    QString platformKey() const { return m_platform; }
    QString downloadUrl() const { return m_downloadUrl; }
    QString latestVersion() const { return m_latestVersion; }
    QString userAgentString() const { return m_userAgentString; }
    QString moduleVersion() const { return m_moduleVersion; }
    bool customAppcast() const { return m_customAppcast; }
    bool notifyOnUpdate() const { return m_notifyOnUpdate; }
    bool notifyOnFinish() const { return m_notifyOnFinish; }
    bool mandatoryUpdate() const { return m_mandatoryUpdate; }
    bool updateAvailable() const { return m_updateAvailable; }
    bool downloaderEnabled() const { return m_downloaderEnabled; }
    bool useCustomInstallProcedures() const;
    // The download window (owned).
    Downloader* downloader() const { return m_downloader; }
    // Why the last check read no feed, in the user's words ("The update server
    // could not be reached: Connection refused."); empty after a check that read one.
    QString lastError() const { return m_lastError; }
    // The bounds of the feed request (kFeedLimits unless set), from the next check on.
    void setFeedLimits(const replylimits::Limits& limits) { m_limits = limits; }

    // True when the dotted version x is newer than y.
    static bool compare(const QString& x, const QString& y);

signals:
    void checkingFinished(const QString& url);
    void downloadFinished(const QString& url, const QString& filepath);
    void appcastDownloaded(const QString& url, const QByteArray& reply);
    void started_update();

public slots:
    void checkForUpdates();
    void setUrl(const QString& url);
    void setModuleName(const QString& name);
    void setNotifyOnUpdate(bool notify);
    void setNotifyOnFinish(bool notify);
    void setNotifyMandatoryOnly(bool mandatory_only);
    void setUserAgentString(const QString& agent);
    void setModuleVersion(const QString& version);
    void setDownloaderEnabled(bool enabled);
    void setPlatformKey(const QString& platformKey);
    void setUseCustomAppcast(bool customAppcast);
    void setUseCustomInstallProcedures(bool custom);
    void setMandatoryUpdate(bool mandatory_update);

private slots:
    void onReply(QNetworkReply* reply);
    void setUpdateAvailable(bool available);

private:
    void sendFeedRequest();
    // Reads the platform entry of a parsed feed into the properties.
    void readFeed(const class QJsonDocument& document);
    // Opens an address through the desktop, only when it is HTTPS.
    static void openSecure(const QString& address);
    // A check that read no feed: nothing is available, the reason is kept and,
    // for a check the user asked for, shown.
    void checkFailed(const QString& reason);

    QString m_url;
    QString m_userAgentString;
    bool m_customAppcast = false;
    bool m_notifyOnUpdate = true;
    bool m_notifyOnFinish = false;
    bool m_mandatoryOnly = false;
    bool m_updateAvailable = false;
    bool m_downloaderEnabled = true;
    bool m_mandatoryUpdate = false;
    QString m_openUrl;
    QString m_platform;
    QString m_changelog;
    QString m_moduleName;
    QString m_downloadUrl;
    QString m_moduleVersion;
    QString m_latestVersion;
    qint64 m_expectedSize = 0;
    QString m_signature;
    int m_redirects = 0;
    QString m_lastError;
    replylimits::Limits m_limits = kFeedLimits;
    Downloader* m_downloader = nullptr;
    QNetworkAccessManager* m_manager = nullptr;
};
