/*
 * Maps each feed address to one checker and forwards every call to it. All forwarders go through
 * getUpdater(), which looks the address up in two parallel lists and, for a new one, creates the
 * checker, appends to both lists and relays its signals. The lists are function-local statics
 * shared by the whole process, and their lifetime is tied to the registry through the order of
 * construction in getInstance().
 */
#include "qsimpleupdater.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>

#include "updater.h"

namespace {
// The two parallel lists, entry i of one belonging to entry i of the other.
QStringList& urls()
{
    static QStringList list;
    return list;
}
QList<Updater*>& updaters()
{
    static QList<Updater*> list;
    return list;
}
}  // namespace

// The friend the class names: it may construct and destroy the registry, whose constructor and
// destructor are private. It has to stay outside the unnamed namespace, or the friend declaration
// would mean another type.
struct RegistryHolder {
    QSimpleUpdater registry;
};

QSimpleUpdater* QSimpleUpdater::getInstance()
{
    // The lists first: destroyed after the registry, whose destructor empties them.
    urls();
    updaters();
    static RegistryHolder holder;  // created once, safely against concurrent first calls
    return &holder.registry;
}

// Runs during static destruction, while both lists still exist. Without an application object the
// checkers are not scheduled for deletion, only forgotten.
QSimpleUpdater::~QSimpleUpdater()
{
    urls().clear();
    // The event loop is over at program exit: the checkers (and their windows)
    // are only scheduled for deletion.
    if (QCoreApplication::instance())
        for (Updater* updater : updaters()) updater->deleteLater();
    // The list holds plain pointers, so clearing it deletes no checker.
    updaters().clear();
}

// Const so that the getters can use it, though a new address changes the lists. They carry no
// lock, so calls belong on one thread.
Updater* QSimpleUpdater::getUpdater(const QString& url) const
{
    if (!urls().contains(url)) {
        // Has no parent; the registry's destructor is what schedules its deletion.
        auto* updater = new Updater();
        updater->setUrl(url);
        // Both appends must stay together: an entry in only one list would shift every later
        // address to the wrong checker.
        urls().append(url);
        updaters().append(updater);
        // The connections need a non-const receiver, and this method is const.
        auto* self = const_cast<QSimpleUpdater*>(this);
        // Signal to signal, made only when the checker is created; connecting on every lookup
        // would emit each signal several times.
        connect(updater, &Updater::checkingFinished, self, &QSimpleUpdater::checkingFinished);
        connect(updater, &Updater::downloadFinished, self, &QSimpleUpdater::downloadFinished);
        connect(updater, &Updater::appcastDownloaded, self, &QSimpleUpdater::appcastDownloaded);
        connect(updater, &Updater::started_update, self, &QSimpleUpdater::started_update);
    }
    // The address is in the list by now, so indexOf() cannot give -1. The third address registered
    // has index 2 in both lists.
    return updaters().at(urls().indexOf(url));
}

// Asking about an unknown address registers it and answers from a newly made checker, so a
// mistyped address gives that checker's initial values, not an error.
bool QSimpleUpdater::usesCustomAppcast(const QString& url) const { return getUpdater(url)->customAppcast(); }
bool QSimpleUpdater::getNotifyOnUpdate(const QString& url) const { return getUpdater(url)->notifyOnUpdate(); }
bool QSimpleUpdater::getNotifyOnFinish(const QString& url) const { return getUpdater(url)->notifyOnFinish(); }
bool QSimpleUpdater::getUpdateAvailable(const QString& url) const { return getUpdater(url)->updateAvailable(); }
bool QSimpleUpdater::getDownloaderEnabled(const QString& url) const { return getUpdater(url)->downloaderEnabled(); }
bool QSimpleUpdater::usesCustomInstallProcedures(const QString& url) const
{
    return getUpdater(url)->useCustomInstallProcedures();
}
QString QSimpleUpdater::getOpenUrl(const QString& url) const { return getUpdater(url)->openUrl(); }
QString QSimpleUpdater::getChangelog(const QString& url) const { return getUpdater(url)->changelog(); }
QString QSimpleUpdater::getModuleName(const QString& url) const { return getUpdater(url)->moduleName(); }
QString QSimpleUpdater::getDownloadUrl(const QString& url) const { return getUpdater(url)->downloadUrl(); }
QString QSimpleUpdater::getPlatformKey(const QString& url) const { return getUpdater(url)->platformKey(); }
QString QSimpleUpdater::getLatestVersion(const QString& url) const { return getUpdater(url)->latestVersion(); }
QString QSimpleUpdater::getModuleVersion(const QString& url) const { return getUpdater(url)->moduleVersion(); }
QString QSimpleUpdater::getUserAgentString(const QString& url) const { return getUpdater(url)->userAgentString(); }

// This and the setters below touch only the checker of the given address; a setting for one feed
// leaves the others as they are.
void QSimpleUpdater::checkForUpdates(const QString& url) { getUpdater(url)->checkForUpdates(); }
void QSimpleUpdater::setModuleName(const QString& url, const QString& name) { getUpdater(url)->setModuleName(name); }
void QSimpleUpdater::setNotifyOnUpdate(const QString& url, bool notify) { getUpdater(url)->setNotifyOnUpdate(notify); }
void QSimpleUpdater::setNotifyOnFinish(const QString& url, bool notify) { getUpdater(url)->setNotifyOnFinish(notify); }
// The registry has no getter for this setting; getUpdater() gives access to the checker itself.
void QSimpleUpdater::setNotifyMandatoryOnly(const QString& url, bool mandatory_only)
{
    getUpdater(url)->setNotifyMandatoryOnly(mandatory_only);
}
void QSimpleUpdater::setPlatformKey(const QString& url, const QString& platform)
{
    getUpdater(url)->setPlatformKey(platform);
}
void QSimpleUpdater::setModuleVersion(const QString& url, const QString& version)
{
    getUpdater(url)->setModuleVersion(version);
}
void QSimpleUpdater::setDownloaderEnabled(const QString& url, bool enabled)
{
    getUpdater(url)->setDownloaderEnabled(enabled);
}
void QSimpleUpdater::setUserAgentString(const QString& url, const QString& agent)
{
    getUpdater(url)->setUserAgentString(agent);
}
void QSimpleUpdater::setUseCustomAppcast(const QString& url, bool customAppcast)
{
    getUpdater(url)->setUseCustomAppcast(customAppcast);
}
void QSimpleUpdater::setUseCustomInstallProcedures(const QString& url, bool custom)
{
    getUpdater(url)->setUseCustomInstallProcedures(custom);
}
void QSimpleUpdater::setMandatoryUpdate(const QString& url, bool mandatory_update)
{
    getUpdater(url)->setMandatoryUpdate(mandatory_update);
}
