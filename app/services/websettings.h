// Where the program finds the maker's web services: deployment settings kept in
// the user's settings store (group "Preferences"), never exported with the
// design parameters and never written by the preferences' save-all. Every value
// is empty by default: then the web client reports "Missing connection" at once,
// no update check runs and no downloaded installer passes the verification.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class QSslConfiguration;

struct WebSettings {
    // Settings keys, below "Preferences/".
    static constexpr const char* kApiKey = "WebServiceApi";                 // "https://host/api/"
    static constexpr const char* kLookupHostKey = "WebServiceLookupHost";   // host name of the online check
    static constexpr const char* kWebPageKey = "WebServicePage";            // https page of the online check
    static constexpr const char* kFeedHostKey = "UpdateFeedHost";           // host[:port] of the update feed
    static constexpr const char* kSignatureKeyKey = "UpdateSignatureKey";   // 64 hexadecimal digits
    static constexpr const char* kTrustedCertificatesKey = "TrustedCertificates";  // PEM file of extra CAs

    QString apiBase;
    QString lookupHost;
    QString webPage;
    QString feedHost;
    QString signatureKey;
    QString trustedCertificates;

    // The values of the application's settings store (organisation domain and
    // application name, as the preferences use).
    static WebSettings fromStore();
    // Writes every value to the store (deployment tools and tests).
    void saveToStore() const;

    // The update feed's address: "https://<feed host>/vistradadesigner/VSD_updates.json";
    // empty when the host is empty or not a plain host with an optional port.
    QUrl feedUrl() const;
    // The API base as an HTTPS address ending in "/", or an empty address.
    QUrl apiUrl() const;
    // The signature key's 32 bytes; empty unless the setting is exactly 64
    // hexadecimal digits.
    QByteArray signatureKeyBytes() const;
};

// Path of the update feed on the feed host.
inline constexpr const char* kUpdateFeedPath = "/vistradadesigner/VSD_updates.json";

namespace webtls {
// Adds the certificates of the PEM file to the trust anchors of every TLS
// connection the program makes from now on (the system's anchors stay). False
// when the file cannot be read or holds no certificate; an empty path does nothing.
bool trustCertificatesFrom(const QString& pemPath);
// The configuration of the ordering API's requests: the default one (verified
// peer, the program's trust anchors) held to exactly TLS 1.2.
QSslConfiguration apiConfiguration();
// True for an address the program may fetch or open: HTTPS with a host.
bool isSecureUrl(const QUrl& url);
}  // namespace webtls
