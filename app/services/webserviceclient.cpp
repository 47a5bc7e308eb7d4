/*
 * Sends requests to the ordering service and turns its JSON answers into members and signals.
 * Login, user check and prices go through sendRequest, which waits in a local event loop and
 * returns the outcome; order upload and order status return once sent and answer by signal. Both
 * kinds end in replyFinished, which finds the request type on the reply and calls readReply. That
 * unpacks the envelope and passes result objects to readResultObject. The token from a login is
 * kept and goes into the later requests. The last result and message are shared by all requests,
 * so read them before starting another.
 */
#include "webserviceclient.h"

#include <QDnsLookup>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

#include <cmath>
#include <limits>

#include <easylogging++.h>

#include "logindialog.h"
#include "modalseam.h"
#include "updatesignature.h"

namespace {

// Per-reply bookkeeping, kept on the reply itself.
const char* const kTypeProperty = "vdRequestType";
// Set by replyFinished and read by sendRequest once its wait is over; it is how the slot's result
// gets back to the waiting caller.
const char* const kOutcomeProperty = "vdOutcome";
const char* const kTlsFailedProperty = "vdTlsFailed";
const char* const kAbandonedProperty = "vdAbandoned";

const int kMaxRedirects = 5;

// A JSON number that is a whole number within int range.
bool wholeNumber(const QJsonValue& v, int* out)
{
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    // The range is tested before the cast, because converting a double outside int range is
    // undefined. So 3.0 gives 3, while 3.5 and 3000000000 are refused.
    if (!std::isfinite(d) || std::floor(d) != d || d < double(std::numeric_limits<int>::min()) ||
        d > double(std::numeric_limits<int>::max()))
        return false;
    if (out) *out = int(d);
    return true;
}

// The result 0 does not tell a missing or unusable value from a real 0; a caller that needs the
// difference uses wholeNumber.
int wholeOrZero(const QJsonValue& v)
{
    int n = 0;
    return wholeNumber(v, &n) ? n : 0;
}

QString stringOrEmpty(const QJsonValue& v) { return v.isString() ? v.toString() : QString(); }

double numberOrZero(const QJsonValue& v) { return v.isDouble() ? v.toDouble() : 0.0; }

// An id the service may send as text or as a whole number: its text either way.
QString idText(const QJsonValue& v)
{
    if (v.isString()) return v.toString();
    if (!v.isDouble()) return QString();
    const double d = v.toDouble();
    // Up to 2 to the power of 53 a double holds each whole number exactly; beyond it the digits of
    // an id could be wrong, so none is returned.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9007199254740992.0) return QString();
    // Goes through an integer because number() on a double keeps six significant digits: 1234567
    // would become "1.23457e+06".
    return QString::number(qint64(d));
}

// Waits in a local event loop until the reply has finished or the time is up;
// true when it finished.
bool waitFor(QNetworkReply* reply, int milliseconds)
{
    // A finished reply does not emit finished again, so without this test the loop would run until
    // the timer ends it.
    if (reply->isFinished()) return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(milliseconds);
    loop.exec();
    // Either signal ends the loop, so the reply itself is asked which one it was.
    return reply->isFinished();
}

QJsonArray articlesJson(const QList<PyrelleArticle>& articles, bool withKind)
{
    QJsonArray out;
    for (const PyrelleArticle& a : articles) {
        QJsonObject o;
        o.insert(QStringLiteral("Codice"), a.code);
        o.insert(QStringLiteral("Quantita"), a.quantity);
        // The kind goes out only with the price request; order articles and tubes are sent without
        // it.
        if (withKind) o.insert(QStringLiteral("Tipologia"), a.kind);
        out.append(o);
    }
    return out;
}

}  // namespace

WebServiceClient::WebServiceClient(QObject* parent) : WebServiceClient(WebSettings::fromStore(), parent) {}

WebServiceClient::WebServiceClient(const WebSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
    init();
}

WebServiceClient::~WebServiceClient() = default;

// Runs from the constructor. The online check waits in local event loops, so creating a client can
// take up to two check periods while other events are handled. The result is only logged; each
// request checks again.
void WebServiceClient::init()
{
    m_manager = new QNetworkAccessManager(this);
    connect(m_manager, &QNetworkAccessManager::finished, this, &WebServiceClient::replyFinished);
    connect(m_manager, &QNetworkAccessManager::sslErrors, this, &WebServiceClient::sslErrors);
    LOG(INFO) << "Check online status...";
    const bool online = ImOnline();
    LOG(INFO) << "Status: " << (online ? "online" : "offline");
}

// ---- online check ----

bool WebServiceClient::dnsReachable()
{
    // Without a host to look up this counts as not reachable, and ImOnline goes on to the web
    // page.
    if (m_settings.lookupHost.isEmpty()) return false;
    QDnsLookup lookup(QDnsLookup::A, m_settings.lookupHost);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&lookup, &QDnsLookup::finished, &loop, &QEventLoop::quit);
    lookup.lookup();
    timer.start(kOnlineCheckMs);
    // The loop is entered only while the lookup is running; if it had already finished, its signal
    // could no longer end the wait.
    if (!lookup.isFinished()) loop.exec();
    if (!lookup.isFinished()) {
        lookup.abort();
        return false;
    }
    // The lookup has to succeed; an answer that carries an error is not taken as a connection.
    return lookup.error() == QDnsLookup::NoError;
}

// Tries the cheap DNS lookup first and loads the web page only if that fails. Each step has its
// own time limit. It shows that the network works, not that the ordering service answers. Events
// are handled during the wait, so a caller's state can change across this call.
bool WebServiceClient::ImOnline()
{
    if (dnsReachable()) return true;
    const QUrl page(m_settings.webPage, QUrl::StrictMode);
    if (!webtls::isSecureUrl(page)) return false;
    // A manager of its own keeps this page away from replyFinished and sslErrors, which would read
    // it as an answer of the service and overwrite the last message.
    QNetworkAccessManager manager;
    QNetworkRequest request(page);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    QNetworkReply* reply = manager.get(request);
    // The first bytes of the page are the answer: the wait ends with them, and
    // a page that goes on without end is not held meanwhile.
    replylimits::watch(reply, replylimits::Limits{kOnlinePageBytes, 0, 0, true});
    {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        connect(reply, &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
        timer.start(kOnlineCheckMs);
        // Skipped when data or the end is already there, since those signals will not come again.
        if (!reply->isFinished() && reply->bytesAvailable() == 0) loop.exec();
    }
    // Read before abort(), which closes the reply and drops what it holds. One byte is enough; the
    // status and content of the page do not matter.
    const bool online = reply->bytesAvailable() > 0;
    reply->abort();
    // Deleted at once, while its manager, a local of this function, still exists.
    delete reply;
    return online;
}

// ---- request cycle ----

QString WebServiceClient::apiAddress(const QString& pathAndQuery) const
{
    const QUrl base = m_settings.apiUrl();
    // Without a configured API address the result is empty and not a bare path, and apiRequest
    // answers that with a request that has no URL.
    return base.isEmpty() ? QString() : base.toString() + pathAndQuery;
}

QNetworkRequest WebServiceClient::apiRequest(const QString& address) const
{
    const QString base = m_settings.apiUrl().toString();
    // Only addresses that begin with the configured base get a request; others get one without a
    // URL. This keeps the token and the API's TLS configuration from being used for another
    // address.
    if (base.isEmpty() || !address.startsWith(base)) return QNetworkRequest();
    // Parsed tolerantly: the percent escapes already in the address stay as they are.
    QNetworkRequest request(QUrl(address, QUrl::TolerantMode));
    request.setSslConfiguration(webtls::apiConfiguration());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    // A stalled transfer ends with an error, which the reply's reader reports as
    // the service's failure (and which frees an order upload's state and files).
    replylimits::prepare(request, limits());
    return request;
}

// The token goes into a query string, where a raw "&" would end the value: "a&b" is sent as
// "a%26b".
QString WebServiceClient::tokenQuery() const { return QString::fromLatin1(percentEncoded(m_token)); }

// Sends a GET and waits for its answer. True means the service answered with exit code 0, and by
// then readReply has already stored the results. The wait handles other events, so slots of this
// client may run before it returns.
bool WebServiceClient::sendRequest(const QString& address, RequestType type)
{
    m_requestType = type;
    // The value -1 stands for no answer yet. It remains, with an empty message, when the wait runs
    // out, while a missing connection sets 1.
    m_lastResult = -1;
    m_lastMessage.clear();
    const QNetworkRequest request = apiRequest(address);
    if (!webtls::isSecureUrl(request.url()) || !ImOnline()) {
        m_lastResult = 1;
        m_lastMessage = tr("Missing connection");
        return false;
    }
    // replyFinished schedules the reply for deletion while the wait still handles events, so a
    // guarded pointer is used and tested again before the outcome is read.
    QPointer<QNetworkReply> reply = m_manager->get(request);
    replylimits::watch(reply, limits());
    reply->setProperty(kTypeProperty, int(type));
    if (!waitFor(reply, kReplyWaitMs)) {
        // Too late: the reply is dropped here, so it can answer nothing later.
        reply->setProperty(kAbandonedProperty, true);
        reply->abort();
        return false;
    }
    if (!reply) return false;
    const QVariant outcome = reply->property(kOutcomeProperty);
    // Without a stored outcome the request counts as failed, the same as a result other than 0.
    return outcome.isValid() && outcome.toInt() == 0;
}

bool WebServiceClient::getToken(const QString& accountId, const QString& password)
{
    LOG(INFO) << "Connection request " << accountId.toStdString();
    // Both values go into one arg() call. Encoded text contains sequences such as "%20", which a
    // second, chained arg() could take for a place marker and replace. On success readReply stores
    // the token.
    const QString path = QStringLiteral("GetToken?IN_UserID=%1&IN_UserPwd=%2")
                             .arg(QString::fromLatin1(percentEncoded(accountId)),
                                  QString::fromLatin1(percentEncoded(password)));
    return sendRequest(apiAddress(path), RequestLogin);
}

bool WebServiceClient::login(QWidget* parent)
{
    // With a token in hand no dialog is shown and nothing is sent.
    if (hasToken()) return true;
    LoginDialog dialog(parent);
    if (modal::exec(dialog) != QDialog::Accepted) {
        // Cancelling is no failure of the service, so a message from an earlier request is
        // cleared.
        m_lastMessage.clear();
        return false;
    }
    QString account = dialog.account();
    QString password = dialog.password();
    dialog.clear();
    // Exit code 0 alone is not enough: an answer without a token in text form leaves the token
    // empty, and that is no login.
    const bool ok = getToken(account, password) && hasToken();
    password.fill(QLatin1Char(' '));
    password.clear();
    return ok;
}

void WebServiceClient::sslErrors(QNetworkReply* reply, const QList<QSslError>& errors)
{
    LOG(INFO) << "SSL Error " << QString::fromUtf8(reply->peek(reply->bytesAvailable())).toStdString();
    // Starts afresh for each report and collects one error per line. readReply leaves this text in
    // place for a marked reply, so it is what the signals and the caller receive.
    m_lastMessage.clear();
    for (const QSslError& e : errors) {
        m_lastMessage += e.errorString() + QLatin1Char('\n');
        LOG(INFO) << "SSL error: " << e.errorString().toStdString();
    }
    m_requestType = RequestTlsFailure;
    reply->setProperty(kTlsFailedProperty, true);
    // No error is ignored: the connection is abandoned and the reply finishes.
}

// The one slot for all replies of m_manager. The type comes from the reply and not from
// m_requestType, since another request may have been started while this one was running.
void WebServiceClient::replyFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply->property(kAbandonedProperty).toBool()) return;
    const auto type = RequestType(reply->property(kTypeProperty).toInt());
    // Counted down before readReply emits its signals, so a slot that asks for running uploads no
    // longer finds this one.
    if (type == RequestOrderConfirmation && m_uploads > 0) --m_uploads;
    const int outcome = readReply(reply, type);
    // Stored after the signals have gone out, but still within the finished signal, so sendRequest
    // finds it when its wait returns.
    reply->setProperty(kOutcomeProperty, outcome);
}

// Returns 0 for success, 1 for a failed or unusable answer and -1 for a certificate failure, and
// emits the signals that belong to the type.
int WebServiceClient::readReply(QNetworkReply* reply, RequestType type)
{
    PyrelleOrderStatus status;
    if (reply->property(kTlsFailedProperty).toBool()) {
        m_lastResult = -1;
        // The ordering step waits for its answer: it hears of the failure too.
        if (type == RequestOrderConfirmation) emit pyrelleOrderCompleted(false, QString(), m_lastMessage);
        if (type == RequestOrderStatus) emit pyrelleOrderStatusReceived(false, status, m_lastMessage);
        emit response_received();
        return -1;
    }

    // The body decides: one that is no JSON object, which includes an empty or cut-off one, keeps
    // the failure result and message set next.
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
    m_lastResult = 1;
    m_lastMessage = QStringLiteral("WebService not available");
    // A reply its bounds stopped says which.
    const QString stopped = replylimits::reason(reply);
    // The text then reads like "WebService not available: the answer is larger than 4 MB". A
    // readable envelope replaces it with its own description below.
    if (!stopped.isEmpty()) m_lastMessage += QStringLiteral(": ") + stopped;
    bool success = false;
    if (doc.isObject()) {
        const QJsonObject envelope = doc.object();
        int exitCode = -1;
        // An exit code that is no whole number is no success.
        success = wholeNumber(envelope.value(QStringLiteral("ExitCode")), &exitCode) && exitCode == 0;
        m_lastResult = success ? 0 : 1;
        m_lastMessage = stringOrEmpty(envelope.value(QStringLiteral("ExitDescription")));
        LOG(INFO) << "Reply answer: " << (success ? "success" : "failed");
        if (success) {
            // Object members are read whatever their key is; the type decides which fields are
            // looked for. Only the token is a plain value, so it is taken by its key, and only for
            // a login.
            for (auto it = envelope.constBegin(); it != envelope.constEnd(); ++it) {
                if (it.value().isObject()) {
                    readResultObject(type, it.value().toObject(), status);
                } else if (!it.value().isArray() && it.key() == QLatin1String("ReturnedObject") &&
                           type == RequestLogin) {
                    m_token = stringOrEmpty(it.value());
                }
            }
        }
    }

    // Orders and their status have signals of their own; the other types share response_received.
    // confirmPyrelleOrder cleared m_lastOrderId, so a refused order does not pass on the id of the
    // one before.
    if (type == RequestOrderStatus)
        emit pyrelleOrderStatusReceived(success, status, m_lastMessage);
    else if (type == RequestOrderConfirmation)
        emit pyrelleOrderCompleted(success, m_lastOrderId, m_lastMessage);
    else
        emit response_received();
    return success ? 0 : 1;
}

// Fields that are absent or of the wrong type become empty texts, 0 or false and do not fail the
// reply. Prices, order id and the enabled flag go into members; an order's status goes into the
// caller's object, which is then sent with the signal.
void WebServiceClient::readResultObject(RequestType type, const QJsonObject& o, PyrelleOrderStatus& status)
{
    switch (type) {
    case RequestUserCheck: {
        const QJsonValue flag = o.value(QStringLiteral("FlgAbilitato"));
        // Only the number 1 enables the service; true or the text "1" does not.
        m_serviceEnabled = flag.isDouble() && flag.toDouble() == 1.0;
        break;
    }
    case RequestPrices: {
        // Cleared so that solutions and tubes of an earlier request do not mix with the new ones.
        // This point is reached only after a successful answer, so a failed request leaves the old
        // prices in place.
        m_prices.clear();
        m_prices.currency = stringOrEmpty(o.value(QStringLiteral("Valuta")));
        const QJsonArray solutions = o.value(QStringLiteral("Soluzioni")).toArray();
        for (const QJsonValue& v : solutions) {
            const QJsonObject s = v.toObject();
            PyrelleSolution solution;
            solution.solutionId = wholeOrZero(s.value(QStringLiteral("IdTipoLavoro")));
            solution.description = stringOrEmpty(s.value(QStringLiteral("Descrizione")));
            solution.totalPrice = numberOrZero(s.value(QStringLiteral("PrezzoTotale")));
            m_prices.solutions.append(solution);
        }
        // An object and not a list: each key is a tube and its value the price. If it is missing,
        // the loop has nothing to do.
        const QJsonObject tubes = o.value(QStringLiteral("ListinoTubi")).toObject();
        for (auto it = tubes.constBegin(); it != tubes.constEnd(); ++it)
            m_prices.tubePrices.insert(it.key(), numberOrZero(it.value()));
        break;
    }
    case RequestOrderConfirmation:
        m_lastOrderId = idText(o.value(QStringLiteral("IDPyrelleOrder")));
        break;
    case RequestOrderStatus: {
        status.orderId = idText(o.value(QStringLiteral("IDPyrelleOrder")));
        status.previewOrderCode = stringOrEmpty(o.value(QStringLiteral("CodiceOrdineLumeo")));
        status.orderDate = stringOrEmpty(o.value(QStringLiteral("DataOrdine")));
        const QJsonValue revision = o.value(QStringLiteral("Revisione"));
        status.revision = revision.isBool() && revision.toBool();
        const QJsonValue revised = o.value(QStringLiteral("IDPyrelleOrderRevisionato"));
        // An absent or null value gives -1, which keeps "revises no order" apart from the 0 that
        // wholeOrZero returns for an unusable value.
        status.revisedOrderId = (revised.isUndefined() || revised.isNull()) ? -1 : wholeOrZero(revised);
        status.caseName = stringOrEmpty(o.value(QStringLiteral("NomeCaso")));
        status.orderState = stringOrEmpty(o.value(QStringLiteral("StatoPyrelle")));
        status.stateDate = stringOrEmpty(o.value(QStringLiteral("StatoPyrelleData")));
        status.orderUrl = stringOrEmpty(o.value(QStringLiteral("URL")));
        status.totalPrice = numberOrZero(o.value(QStringLiteral("PrezzoTotale")));
        status.structure = stringOrEmpty(o.value(QStringLiteral("Struttura")));
        status.structureDescription = stringOrEmpty(o.value(QStringLiteral("StrutturaDescrizione")));
        status.modelUrl = stringOrEmpty(o.value(QStringLiteral("URL_Modello")));
        status.structureUrl = stringOrEmpty(o.value(QStringLiteral("URL_Struttura")));
        break;
    }
    default:
        break;
    }
}

// ---- ordering requests ----

bool WebServiceClient::checkUserPyrelle()
{
    // Reset first, so that a request that fails or times out leaves the service disabled and not
    // at the former answer.
    m_serviceEnabled = false;
    return sendRequest(apiAddress(QStringLiteral("CheckUserPyrelle?IN_StrToken=%1").arg(tokenQuery())),
                       RequestUserCheck);
}

bool WebServiceClient::canUsePyrelle()
{
    // The result can be ignored: checkUserPyrelle resets the flag, and only a successful answer
    // sets it.
    checkUserPyrelle();
    return m_serviceEnabled;
}

bool WebServiceClient::getPyrellePrices(const PyrelleOrderData& order)
{
    // The whole JSON text travels as one query value, so its braces, quotes and spaces must be
    // escaped: the opening {" becomes %7B%22. Token and text are again filled in by a single arg()
    // call.
    const QString encoded = QString::fromLatin1(percentEncoded(QString::fromUtf8(preOrderJson(order))));
    return sendRequest(
        apiAddress(QStringLiteral("GetPyrellePrices?IN_StrToken=%1&IN_DatiPreordine=%2").arg(tokenQuery(), encoded)),
        RequestPrices);
}

// Starts the upload of an order with its two files and returns without waiting. True means only
// that it was sent; the result follows with pyrelleOrderCompleted. False means that nothing was
// sent: no signal follows, and the last message says why.
bool WebServiceClient::confirmPyrelleOrder(const PyrelleOrderData& order, const QString& structureFile,
                                           const QString& modelFile)
{
    m_requestType = RequestOrderConfirmation;
    m_lastOrderId.clear();

    // Both digests are taken before the body is built, so a file that cannot be opened ends the
    // call with nothing to clean up.
    const QString structureSum = fileMd5(structureFile);
    if (structureSum.isEmpty()) {
        m_lastMessage = tr("Cannot open structure file: %1").arg(structureFile);
        LOG(INFO) << "Error: " << m_lastMessage.toStdString();
        return false;
    }
    const QString modelSum = fileMd5(modelFile);
    if (modelSum.isEmpty()) {
        m_lastMessage = tr("Cannot open anatomical model file: %1").arg(modelFile);
        LOG(INFO) << "Error: " << m_lastMessage.toStdString();
        return false;
    }

    auto* upload = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    auto textPart = [upload](const char* name, const QByteArray& body) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(QLatin1String(name)));
        part.setBody(body);
        upload->append(part);
    };
    // The file parts stream from their own file objects, owned by the body.
    auto filePart = [upload](const char* name, const QString& path) {
        // The file is a child of the body, so deleting the body closes and frees it, also when
        // open() fails on the next line.
        auto* file = new QFile(path, upload);
        if (!file->open(QIODevice::ReadOnly)) return false;
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")
                           .arg(QLatin1String(name), QFileInfo(path).fileName()));
        part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        part.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
        // The part does not take ownership and reads the device while sending, so the file has to
        // stay open until the reply has finished.
        part.setBodyDevice(file);
        upload->append(part);
        return true;
    };
    auto unreadable = [this, upload](const QString& text) {
        // A file that went away since its checksum was taken.
        delete upload;
        m_lastMessage = text;
        LOG(INFO) << "Error: " << m_lastMessage.toStdString();
        return false;
    };
    textPart("IN_JsonDatiOrdine", orderJson(order));
    if (!filePart("FileStruttura", structureFile))
        return unreadable(tr("Cannot open structure file: %1").arg(structureFile));
    if (!filePart("FileModelloAnatomico", modelFile))
        return unreadable(tr("Cannot open anatomical model file: %1").arg(modelFile));
    // The digests go along as hexadecimal text and belong to the files as they were before the
    // body was built.
    textPart("ChecksumStruttura", structureSum.toLatin1());
    textPart("ChecksumModello", modelSum.toLatin1());

    const QNetworkRequest request =
        apiRequest(apiAddress(QStringLiteral("ConfirmPyrelleOrder?IN_StrToken=%1").arg(tokenQuery())));
    if (!webtls::isSecureUrl(request.url()) || !ImOnline()) {
        // The body has no parent yet, so each way out before the post has to delete it, and its
        // files with it.
        delete upload;
        m_lastMessage = tr("Missing connection");
        return false;
    }
    QNetworkReply* reply = m_manager->post(request, upload);
    replylimits::watch(reply, limits());
    // From here the reply owns the body and its open files. replyFinished schedules the reply for
    // deletion, which frees them together, and not before the transfer is over.
    upload->setParent(reply);
    reply->setProperty(kTypeProperty, int(RequestOrderConfirmation));
    // Paired with the decrement in replyFinished, which recognises the upload by the type set just
    // above.
    ++m_uploads;
    connect(reply, &QNetworkReply::uploadProgress, this, &WebServiceClient::uploadProgress);
    return true;
}

// Sends the question and returns; the answer comes with pyrelleOrderStatusReceived. False means
// that nothing was sent and no signal will follow.
bool WebServiceClient::getOrderStatus(const QString& orderId)
{
    m_requestType = RequestOrderStatus;
    const QNetworkRequest request =
        apiRequest(apiAddress(QStringLiteral("GetPyrelleOrderStatus?IN_StrToken=%1&IN_IDPyrelleOrder=%2")
                                  .arg(tokenQuery(), QString::fromLatin1(percentEncoded(orderId)))));
    if (!webtls::isSecureUrl(request.url()) || !ImOnline()) {
        m_lastMessage = tr("Missing connection");
        return false;
    }
    QNetworkReply* reply = m_manager->get(request);
    replylimits::watch(reply, limits());
    // Without this property replyFinished could not tell what the answer is, and no status signal
    // would be emitted.
    reply->setProperty(kTypeProperty, int(RequestOrderStatus));
    return true;
}

// ---- wire forms ----

QByteArray WebServiceClient::percentEncoded(const QString& text) { return QUrl::toPercentEncoding(text); }

// The order as the price request needs it: articles with their kind, and the work type, under
// "DatiPreordine". QJsonObject sorts its keys, so the order of the insert calls does not affect
// the text. The compact form keeps the query short.
QByteArray WebServiceClient::preOrderJson(const PyrelleOrderData& order)
{
    QJsonObject data;
    data.insert(QStringLiteral("Articoli"), articlesJson(order.articles, true));
    data.insert(QStringLiteral("IdWorkType"), order.workType);
    QJsonObject root;
    root.insert(QStringLiteral("DatiPreordine"), data);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// The full order under "DatiOrdine", with the tubes as a second list in the same form as the
// articles. It becomes a form part and not a query value, so it is not percent-encoded.
QByteArray WebServiceClient::orderJson(const PyrelleOrderData& order)
{
    QJsonObject data;
    data.insert(QStringLiteral("Articoli"), articlesJson(order.articles, false));
    data.insert(QStringLiteral("FlgRevisione"), order.revisionFlag);
    data.insert(QStringLiteral("IDPyrelleOrder"), order.orderId);
    data.insert(QStringLiteral("IdTipoLavoro"), order.solutionId);
    data.insert(QStringLiteral("IdWorkType"), order.workType);
    data.insert(QStringLiteral("NomeCaso"), order.caseName);
    data.insert(QStringLiteral("Tubi"), articlesJson(order.tubes, false));
    QJsonObject root;
    root.insert(QStringLiteral("DatiOrdine"), data);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Uses the same digest as the installer check; an empty text tells confirmPyrelleOrder that the
// file could not be opened.
QString WebServiceClient::fileMd5(const QString& path) { return updatesign::md5OfFile(path); }
