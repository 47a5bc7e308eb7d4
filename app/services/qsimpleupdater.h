// The process-wide registry of update checkers, keyed by feed address: every
// operation names the address, the checker for an address is created on its
// first use (a getter too) and kept until program exit, and the checkers' signals
// come out as the registry's own. Addresses are compared exactly.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class Updater;

class QSimpleUpdater : public QObject {
    Q_OBJECT
public:
    static QSimpleUpdater* getInstance();

    bool usesCustomAppcast(const QString& url) const;
    bool getNotifyOnUpdate(const QString& url) const;
    bool getNotifyOnFinish(const QString& url) const;
    bool getUpdateAvailable(const QString& url) const;
    bool getDownloaderEnabled(const QString& url) const;
    bool usesCustomInstallProcedures(const QString& url) const;
    QString getOpenUrl(const QString& url) const;
    QString getChangelog(const QString& url) const;
    QString getModuleName(const QString& url) const;
    QString getDownloadUrl(const QString& url) const;
    QString getPlatformKey(const QString& url) const;
    QString getLatestVersion(const QString& url) const;
    QString getModuleVersion(const QString& url) const;
    QString getUserAgentString(const QString& url) const;

    // The checker of the address, created on first use; never null.
    Updater* getUpdater(const QString& url) const;

signals:
    void checkingFinished(const QString& url);
    void appcastDownloaded(const QString& url, const QByteArray& data);
    void downloadFinished(const QString& url, const QString& filepath);
    void started_update();

public slots:
    void checkForUpdates(const QString& url);
    void setModuleName(const QString& url, const QString& name);
    void setNotifyOnUpdate(const QString& url, bool notify);
    void setNotifyOnFinish(const QString& url, bool notify);
    void setNotifyMandatoryOnly(const QString& url, bool mandatory_only);
    void setPlatformKey(const QString& url, const QString& platform);
    void setModuleVersion(const QString& url, const QString& version);
    void setDownloaderEnabled(const QString& url, bool enabled);
    void setUserAgentString(const QString& url, const QString& agent);
    void setUseCustomAppcast(const QString& url, bool customAppcast);
    void setUseCustomInstallProcedures(const QString& url, bool custom);
    void setMandatoryUpdate(const QString& url, bool mandatory_update);

private:
    QSimpleUpdater() = default;
    ~QSimpleUpdater() override;
    friend struct RegistryHolder;
};
