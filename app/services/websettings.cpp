/*
 * Loads and saves the web service settings as plain strings and turns them into usable values only
 * on request. feedUrl, apiUrl and signatureKeyBytes check their string at each call and return an
 * empty value when it does not fit, so a caller needs only a test for empty. The webtls functions
 * work on Qt's process-wide default TLS configuration. apiConfiguration copies that default when
 * it is called, so trustCertificatesFrom has to run first for its certificates to count there.
 */
#include "websettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

#include <cctype>
#include <memory>

namespace {

const QString kGroup = QStringLiteral("Preferences");

std::unique_ptr<QSettings> openStore()
{
    // Loading and saving both open the store here, so they agree on its place; the organisation
    // name stands in only when no domain is set.
    QString organisation = QCoreApplication::organizationDomain();
    if (organisation.isEmpty()) organisation = QCoreApplication::organizationName();
    return std::make_unique<QSettings>(organisation, QCoreApplication::applicationName());
}

// A missing key reads as an empty string, just like a setting left blank. Surrounding blanks are
// dropped on reading only; saveToStore writes the strings as they are.
QString read(const QSettings& s, const char* key)
{
    return s.value(kGroup + QLatin1Char('/') + QLatin1String(key)).toString().trimmed();
}

}  // namespace

WebSettings WebSettings::fromStore()
{
    const std::unique_ptr<QSettings> store = openStore();
    WebSettings w;
    w.apiBase = read(*store, kApiKey);
    w.lookupHost = read(*store, kLookupHostKey);
    w.webPage = read(*store, kWebPageKey);
    w.feedHost = read(*store, kFeedHostKey);
    w.signatureKey = read(*store, kSignatureKeyKey);
    w.trustedCertificates = read(*store, kTrustedCertificatesKey);
    return w;
}

void WebSettings::saveToStore() const
{
    const std::unique_ptr<QSettings> store = openStore();
    store->beginGroup(kGroup);
    store->setValue(QLatin1String(kApiKey), apiBase);
    store->setValue(QLatin1String(kLookupHostKey), lookupHost);
    store->setValue(QLatin1String(kWebPageKey), webPage);
    store->setValue(QLatin1String(kFeedHostKey), feedHost);
    store->setValue(QLatin1String(kSignatureKeyKey), signatureKey);
    store->setValue(QLatin1String(kTrustedCertificatesKey), trustedCertificates);
    store->endGroup();
}

QUrl WebSettings::feedUrl() const
{
    if (feedHost.isEmpty()) return QUrl();
    // Only a host and a port: anything that would change the path, the user part
    // or the scheme makes the setting unusable.
    for (const QChar c : feedHost)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char(':') ||
              c == QLatin1Char('[') || c == QLatin1Char(']')))
            return QUrl();
    // Allowed characters can still be badly arranged: "feeds:8443" gives host and port, while
    // "feeds:x" passes the loop and fails the strict parse.
    const QUrl url(QStringLiteral("https://") + feedHost + QLatin1String(kUpdateFeedPath), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.path() != QLatin1String(kUpdateFeedPath)) return QUrl();
    return url;
}

QUrl WebSettings::apiUrl() const
{
    QUrl url(apiBase, QUrl::StrictMode);
    if (!webtls::isSecureUrl(url) || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty()) return QUrl();
    // Request paths are appended directly to the base; without the slash "api" and "login" would
    // run together as "apilogin".
    if (!url.path().endsWith(QLatin1Char('/'))) return QUrl();
    return url;
}

QByteArray WebSettings::signatureKeyBytes() const
{
    if (signatureKey.size() != 64) return QByteArray();
    // fromHex skips characters that are not hexadecimal digits, so without this check a mistyped
    // key would yield fewer than 32 bytes instead of none.
    for (const QChar c : signatureKey)
        if (!isxdigit(c.toLatin1())) return QByteArray();
    return QByteArray::fromHex(signatureKey.toLatin1());
}

namespace webtls {

bool trustCertificatesFrom(const QString& pemPath)
{
    if (pemPath.isEmpty()) return true;
    QFile file(pemPath);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QList<QSslCertificate> certificates = QSslCertificate::fromDevice(&file, QSsl::Pem);
    if (certificates.isEmpty()) return false;
    // Reached only with at least one certificate in hand, so a failed call leaves the default
    // configuration as it was.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

QSslConfiguration apiConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

bool isSecureUrl(const QUrl& url)
{
    // QUrl stores the scheme in lower case, so "HTTPS" in a setting passes too.
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

}  // namespace webtls
