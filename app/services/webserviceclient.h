// The client of the maker's web API (the Pyrelle ordering service): the online
// check that precedes every request, the account login that yields the login
// token, the ordering requests and the reading of the JSON envelope every reply
// comes in ("ExitCode", "ExitDescription", "ReturnedObject", a result object).
//
// One client per application (OS_application::getWebServiceClient), GUI thread
// only. The login, the user check and the price request wait for their reply in
// a local event loop (at most 5000 ms after an online check of at most 10000
// ms); the order upload and the order status request return at once and report
// through pyrelleOrderCompleted and pyrelleOrderStatusReceived. Every reply is
// read by the request that sent it, whenever it arrives, so a late reply never
// ends another request's wait; a synchronous request that times out is aborted.
// Every request ends once no byte has moved either way for the transfer timeout
// (a server that accepts the connection and never answers): it then fails as a
// request without an answer does.
//
// The API is reached only over verified TLS 1.2 at the HTTPS address of the
// settings (websettings.h); with no address the client is offline. The password
// travels only in the login's query, as the API asks, and is never logged, shown
// or stored; the login token stays in memory and travels percent-encoded.
#pragma once

#include <QList>
#include <QObject>
#include <QSslError>
#include <QString>

#include "pyrelledata.h"
#include "replylimits.h"
#include "websettings.h"

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QWidget;

class WebServiceClient : public QObject {
    Q_OBJECT
public:
    // The kind of request a reply answers (values fixed by the protocol's record).
    enum RequestType : int {
        RequestNone = 0,
        RequestLogin = 1,
        RequestUserCheck = 13,
        RequestPrices = 14,
        RequestOrderConfirmation = 15,
        RequestOrderStatus = 16,
        RequestTlsFailure = 17,
    };
    static constexpr int kReplyWaitMs = 5000;
    static constexpr int kOnlineCheckMs = 5000;
    static constexpr int kTransferTimeoutMs = 60000;
    // What the online check's web page may bring before it counts as read.
    static constexpr qint64 kOnlinePageBytes = qint64(64) << 10;

    // Reads the settings from the store, then runs and logs the online check.
    explicit WebServiceClient(QObject* parent = nullptr);
    WebServiceClient(const WebSettings& settings, QObject* parent = nullptr);
    ~WebServiceClient() override;

    // Replaces the addresses the client uses from the next request on.
    void setSettings(const WebSettings& settings) { m_settings = settings; }
    const WebSettings& settings() const { return m_settings; }
    // The time without any byte sent or received after which a request ends
    // (kTransferTimeoutMs unless set), from the next request on.
    void setTransferTimeout(int milliseconds) { m_transferTimeoutMs = milliseconds; }
    // The most an answer of the service may bring (replylimits::kDocumentBytes
    // unless set): one that announces or sends more is stopped and fails with
    // the reason, from the next request on.
    void setMaxReplyBytes(qint64 bytes) { m_maxReplyBytes = bytes; }

    // ---- online check and request cycle ----
    // True when the look-up host resolves, or else the web page answers with at
    // least one byte (HTTPS only). Runs before every request.
    bool ImOnline();
    bool dnsReachable();
    // Sends a GET to the full address and waits for its reply; true when the
    // reply came with "ExitCode" 0 within 5000 ms.
    bool sendRequest(const QString& address, RequestType type);

    // ---- account ----
    // Logs in with the account and password; true with the token set.
    bool getToken(const QString& accountId, const QString& password);
    bool hasToken() const { return !m_token.isEmpty(); }
    // When no token is held, asks for the account and password through the modal
    // seam and logs in. True when a token is held afterwards; false when the user
    // cancelled (last message empty) or the login failed (last message says why).
    bool login(QWidget* parent);

    // ---- ordering requests ----
    bool checkUserPyrelle();
    bool canUsePyrelle();
    bool getPyrellePrices(const PyrelleOrderData& order);
    // Starts the five-part upload of the order with its two files; false when a
    // file cannot be read or the machine is offline (last message says why).
    bool confirmPyrelleOrder(const PyrelleOrderData& order, const QString& structureFile,
                             const QString& modelFile);
    bool getOrderStatus(const QString& orderId);
    // True while an order upload has not been answered.
    bool isUploading() const { return m_uploads > 0; }

    // ---- state after a request ----
    int getLastResult() const { return m_lastResult; }  // -1 pending/undetermined, 0 success, 1 failure
    QString getLastMessage() const { return m_lastMessage; }
    bool isServiceEnabled() const { return m_serviceEnabled; }
    QString getLastOrderId() const { return m_lastOrderId; }
    PyrellePrices getPrices() const { return m_prices; }
    RequestType getCurrentRequestType() const { return m_requestType; }

    // ---- wire forms ----
    // Compact UTF-8 JSON, keys in ascending order.
    static QByteArray preOrderJson(const PyrelleOrderData& order);
    static QByteArray orderJson(const PyrelleOrderData& order);
    // Every byte of the UTF-8 form as "%XX" except ASCII letters, digits and "-._~".
    static QByteArray percentEncoded(const QString& text);
    // MD5 of a file as 32 lower-case hexadecimal digits; empty when it cannot be read.
    static QString fileMd5(const QString& path);

signals:
    void response_received();
    void uploadProgress(qint64 sent, qint64 total);
    void pyrelleOrderCompleted(bool success, QString orderId, QString message);
    void pyrelleOrderStatusReceived(bool success, PyrelleOrderStatus status, QString message);

private slots:
    void replyFinished(QNetworkReply* reply);
    void sslErrors(QNetworkReply* reply, const QList<QSslError>& errors);

private:
    void init();
    // The API base followed by the path; empty when the base is not usable.
    QString apiAddress(const QString& pathAndQuery) const;
    // A request for an address below the API base with the API's TLS
    // configuration and redirect limits; an empty request for any other address.
    QNetworkRequest apiRequest(const QString& address) const;
    QString tokenQuery() const;
    // Reads the envelope of a finished reply under its own request type; returns
    // the outcome (0 success, 1 failure, -1 no verdict after a TLS failure).
    int readReply(QNetworkReply* reply, RequestType type);
    void readResultObject(RequestType type, const class QJsonObject& object, PyrelleOrderStatus& status);

    WebSettings m_settings;
    QNetworkAccessManager* m_manager = nullptr;
    RequestType m_requestType = RequestNone;
    QString m_token;
    int m_lastResult = -1;
    QString m_lastMessage;
    bool m_serviceEnabled = false;
    QString m_lastOrderId;
    PyrellePrices m_prices;
    int m_uploads = 0;
    int m_transferTimeoutMs = kTransferTimeoutMs;
    qint64 m_maxReplyBytes = replylimits::kDocumentBytes;
    // The bounds of every request to the service.
    replylimits::Limits limits() const { return replylimits::Limits{m_maxReplyBytes, m_transferTimeoutMs, 0, false}; }
};
