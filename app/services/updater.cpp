/*
 * Runs one check of an update feed from request to message box. checkForUpdates resets the
 * per-check state and sends the request; onReply then follows a redirect by sending again, reports
 * a failure, hands the raw body on, or parses it. For a parsed feed, readFeed has to run before
 * compare and setUpdateAvailable, since both work on the members it fills. Each way a check ends
 * emits checkingFinished, and that comes after a message box has closed, because the box runs
 * inside the handler.
 */
#include "updater.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QStringList>
#include <QUrl>

#include "desktopseam.h"
#include "downloader.h"
#include "modalseam.h"
#include "websettings.h"

namespace {
// Carries the certificate errors on the reply itself from the sslErrors signal, which comes first,
// to onReply.
const char* const kTlsErrorsProperty = "vd_tlsErrors";
}  // namespace

// The feed address has no default and must be set before a check. The platform key starts as "osx"
// and selects the feed entry to read, so other platforms need setPlatformKey.
Updater::Updater()
{
    m_moduleName = QCoreApplication::applicationName();
    m_moduleVersion = QCoreApplication::applicationVersion();
    m_downloader = new Downloader();
    m_manager = new QNetworkAccessManager();
    m_platform = QStringLiteral("osx");
    // Comes after the downloader is created, because the setter passes the agent on to it.
    setUserAgentString(QStringLiteral("%1/%2 (Qt; QSimpleUpdater)")
                           .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion()));
    connect(m_downloader, &Downloader::downloadFinished, this, &Updater::downloadFinished);
    connect(m_manager, &QNetworkAccessManager::finished, this, &Updater::onReply);
    // No error is ignored: the reply ends, and tells the check why.
    connect(m_manager, &QNetworkAccessManager::sslErrors, this,
            [](QNetworkReply* reply, const QList<QSslError>& errors) {
                QStringList texts;
                for (const QSslError& e : errors) texts << e.errorString();
                // Several errors become one text, such as "first; second", which onReply puts into
                // a single sentence.
                reply->setProperty(kTlsErrorsProperty, texts.join(QStringLiteral("; ")));
            });
}

Updater::~Updater()
{
    // Neither object was given a parent, so both are deleted here.
    delete m_downloader;
    delete m_manager;
}

bool Updater::useCustomInstallProcedures() const { return m_downloader->useCustomInstallProcedures(); }

// ---- setters ----

void Updater::setUrl(const QString& url) { m_url = url; }
void Updater::setModuleName(const QString& name) { m_moduleName = name; }
void Updater::setNotifyOnUpdate(bool notify) { m_notifyOnUpdate = notify; }
void Updater::setNotifyOnFinish(bool notify) { m_notifyOnFinish = notify; }
void Updater::setNotifyMandatoryOnly(bool mandatory_only) { m_mandatoryOnly = mandatory_only; }
void Updater::setModuleVersion(const QString& version) { m_moduleVersion = version; }
void Updater::setDownloaderEnabled(bool enabled) { m_downloaderEnabled = enabled; }
void Updater::setPlatformKey(const QString& platformKey) { m_platform = platformKey; }
void Updater::setUseCustomAppcast(bool customAppcast) { m_customAppcast = customAppcast; }
void Updater::setMandatoryUpdate(bool mandatory_update) { m_mandatoryUpdate = mandatory_update; }
void Updater::setUseCustomInstallProcedures(bool custom) { m_downloader->setUseCustomInstallProcedures(custom); }

void Updater::setUserAgentString(const QString& agent)
{
    m_userAgentString = agent;
    m_downloader->setUserAgentString(agent);
}

// ---- the check ----

void Updater::checkForUpdates()
{
    // The count is reset here and not in sendFeedRequest, which also runs for each redirect; a
    // reset there would let a redirect loop go on for ever.
    m_redirects = 0;
    m_lastError.clear();
    sendFeedRequest();
}

void Updater::sendFeedRequest()
{
    QNetworkRequest request(QUrl(m_url, QUrl::TolerantMode));
    if (!m_userAgentString.isEmpty()) request.setRawHeader("User-Agent", m_userAgentString.toUtf8());
    // Redirects come back here, where their targets are checked.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!webtls::isSecureUrl(request.url())) {
        // A feed that is not HTTPS is not read.
        checkFailed(tr("The update server could not be reached: its address is not a secure (HTTPS) one."));
        emit checkingFinished(m_url);
        return;
    }
    replylimits::prepare(request, m_limits);
    // finished arrives later through the manager and leads to onReply, so this returns without
    // waiting.
    replylimits::watch(m_manager->get(request), m_limits);
}

void Updater::onReply(QNetworkReply* reply)
{
    // The manager does not delete finished replies. Deferred deletion keeps this one valid to the
    // end of the handler, through nested event loops of message boxes as well.
    reply->deleteLater();
    const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    // A reply stopped by its bounds is not followed even if it names a target; it falls through to
    // the failure branch, which reports the bound.
    if (target.isValid() && replylimits::reason(reply).isEmpty()) {
        const QUrl next = reply->url().resolved(target.toUrl());
        // The count runs from 0, so the fifth redirect is still followed (4 is below 5) and a
        // sixth ends the check.
        if (webtls::isSecureUrl(next) && m_redirects < kMaxRedirects) {
            ++m_redirects;
            // sendFeedRequest reads the address from m_url, so the target replaces it. From here
            // on the signals and the download's url id carry the redirected address.
            m_url = next.toString();
            sendFeedRequest();
            return;
        }
        checkFailed(webtls::isSecureUrl(next)
                        ? tr("The update server could not be reached: it redirected more than %1 times.")
                              .arg(kMaxRedirects)
                        : tr("The update server could not be reached: it redirected to an address that is not "
                             "a secure (HTTPS) one."));
        emit checkingFinished(m_url);
        return;
    }
    // Tested before the general failure, so that the user reads the certificate errors and not
    // just the network error that follows from them.
    const QString tls = reply->property(kTlsErrorsProperty).toString();
    if (!tls.isEmpty()) {
        checkFailed(tr("The update server's certificate is not trusted: %1.").arg(tls));
        emit checkingFinished(m_url);
        return;
    }
    const QString failure = replylimits::failure(reply);
    if (!failure.isEmpty()) {
        checkFailed(tr("The update server could not be reached: %1.").arg(failure));
        emit checkingFinished(m_url);
        return;
    }
    const QByteArray body = reply->readAll();
    // With a custom appcast the body is passed on unparsed: the feed members and the availability
    // flag keep their former values, and no box is shown.
    if (m_customAppcast) {
        emit appcastDownloaded(m_url, body);
        emit checkingFinished(m_url);
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        checkFailed(tr("The update server sent no update list: %1.").arg(error.errorString()));
        emit checkingFinished(m_url);
        return;
    }
    readFeed(document);
    setUpdateAvailable(compare(m_latestVersion, m_moduleVersion));
    emit checkingFinished(m_url);
}

void Updater::checkFailed(const QString& reason)
{
    m_lastError = reason;
    // The same gate as in setUpdateAvailable. No feed was read this time, so the mandatory flag is
    // the one from a setter or an earlier feed. The reason is already stored, so lastError() has
    // it even when the check stays silent.
    if (m_mandatoryOnly && !m_mandatoryUpdate) return;
    m_updateAvailable = false;
    if (!m_notifyOnFinish) return;
    QMessageBox box;
    box.setStyleSheet(Downloader::getMessageBoxStyle());
    box.setWindowTitle(QStringLiteral("Vistrada Designer"));
    box.setTextFormat(Qt::RichText);
    box.setIcon(QMessageBox::Warning);
    box.setStandardButtons(QMessageBox::Close);
    box.setText(QStringLiteral("<h3>") + tr("The check for updates did not complete") + QStringLiteral("</h3>"));
    box.setInformativeText(reason);
    modal::exec(box);
}

void Updater::readFeed(const QJsonDocument& document)
{
    // Missing levels turn into empty objects, so a feed without this platform's entry gives empty
    // texts and size 0 and not an error.
    const QJsonObject updates = document.object().value(QStringLiteral("updates")).toObject();
    const QJsonObject platform = updates.value(m_platform).toObject();
    auto text = [&platform](const char* key) {
        const QJsonValue v = platform.value(QLatin1String(key));
        return v.isString() ? v.toString() : QString();
    };
    m_openUrl = text("open-url");
    m_changelog = text("changelog");
    m_downloadUrl = text("download-url");
    m_latestVersion = text("latest-version");
    bool ok = false;
    // The size is expected as text: "1048576" gives 1048576. An absent value, a JSON number, or
    // text that does not fit an int gives 0.
    const int size = text("bytesSize").toInt(&ok, 10);
    m_expectedSize = ok ? size : 0;
    m_signature = text("signature");
    const QJsonValue mandatory = platform.value(QStringLiteral("mandatory-update"));
    // An absent key keeps the flag set before. A key that is present decides it, and anything but
    // true counts as false.
    if (!mandatory.isUndefined()) m_mandatoryUpdate = mandatory.isBool() && mandatory.toBool();
}

// Compares part by part as numbers, so "1.10" is newer than "1.9" (10 against 9), which a text
// comparison would get wrong. A part that is no number counts as 0; an empty latest version is a
// single part 0 and so not newer than, say, "1.4".
bool Updater::compare(const QString& x, const QString& y)
{
    const QStringList xs = x.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const QStringList ys = y.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const qsizetype n = std::min(xs.size(), ys.size());
    for (qsizetype i = 0; i < n; ++i) {
        bool ok = false;
        int a = xs.at(i).toInt(&ok, 10);
        if (!ok) a = 0;
        int b = ys.at(i).toInt(&ok, 10);
        if (!ok) b = 0;
        if (a != b) return a > b;
    }
    // All shared parts are equal here, so the longer version wins: "1.2.1" is newer than "1.2",
    // and equal versions give false.
    return xs.size() > ys.size();
}

void Updater::openSecure(const QString& address)
{
    const QUrl url(address, QUrl::TolerantMode);
    if (webtls::isSecureUrl(url)) desktop::openUrl(url);
}

void Updater::setUpdateAvailable(bool available)
{
    // When only mandatory updates count, an optional one is dropped before the flag changes, so
    // updateAvailable() keeps its former value.
    if (m_mandatoryOnly && !m_mandatoryUpdate) return;
    m_updateAvailable = available;

    QMessageBox box;
    box.setStyleSheet(Downloader::getMessageBoxStyle());
    box.setWindowTitle(QStringLiteral("Vistrada Designer"));
    box.setTextFormat(Qt::RichText);
    box.setIcon(QMessageBox::Information);

    if (available) {
        // The flag is already set, so with both notices off the caller can still learn of the
        // update from updateAvailable().
        if (!m_notifyOnUpdate && !m_notifyOnFinish) return;
        // The box shows rich text, so the version from the feed and the module name are escaped;
        // otherwise a "<" in them would be taken as markup.
        box.setText(QStringLiteral("<h3>") +
                    tr("Version %1 of %2 has been released!").arg(m_latestVersion.toHtmlEscaped(),
                                                                  m_moduleName.toHtmlEscaped()) +
                    QStringLiteral("</h3>"));
        box.setInformativeText(m_mandatoryUpdate ? tr("Would you like to download the update now? This is a "
                                                      "mandatory update, exiting now will close the application")
                                                 : tr("Would you like to download the update now?"));
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        if (modal::exec(box) == QMessageBox::Yes) {
            emit started_update();
            // A web page named by the feed takes precedence over the download window, even when
            // that window is enabled.
            if (!m_openUrl.isEmpty()) {
                openSecure(m_openUrl);
            } else if (m_downloaderEnabled) {
                m_downloader->setUrlId(m_url);
                // Takes the text after the last slash: "files/setup.dmg" gives "setup.dmg". split
                // keeps empty parts, so last() has an element even for an empty address.
                m_downloader->setFileName(m_downloadUrl.split(QLatin1Char('/')).last());
                m_downloader->setMandatoryUpdate(m_mandatoryUpdate);
                m_downloader->setExpectedBytesSize(m_expectedSize);
                m_downloader->setSignature(m_signature);
                m_downloader->startDownload(QUrl(m_downloadUrl, QUrl::TolerantMode));
            } else {
                openSecure(m_downloadUrl);
            }
        } else if (m_mandatoryUpdate) {
            emit started_update();
            desktop::quit();
        }
        return;
    }

    if (m_notifyOnFinish) {
        box.setStandardButtons(QMessageBox::Close);
        box.setInformativeText(tr("No updates are available for the moment"));
        box.setText(QStringLiteral("<h3>") +
                    tr("Congratulations! You are running the latest version of %1").arg(m_moduleName.toHtmlEscaped()) +
                    QStringLiteral("</h3>"));
        modal::exec(box);
    }
}
