// Real HTTP and HTTPS servers on 127.0.0.1 for the tests of the web client and
// the updater, with the certificates made at test time: a certificate authority
// and server certificates for 127.0.0.1 signed by it (or by another, untrusted
// authority). The server records every request and answers through a handler
// that can delay the answer (or never give one), redirect, send any body or cut it
// short, announce another length, send without end, one byte at a time, or
// send bytes that are no HTTP at all.
//
// Everything runs on the test's thread: the server serves while the code under
// test waits in its own event loops. Header only, without moc; for test programs
// that link the web services library.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>
#include <vector>

#include "websettings.h"

namespace testweb {

// ---------------------------------------------------------------- certificates

struct KeyAndCertificate {
    QByteArray keyPem;
    QByteArray certificatePem;
    QSslKey key() const { return QSslKey(keyPem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey); }
    QSslCertificate certificate() const { return QSslCertificate(certificatePem, QSsl::Pem); }
};

namespace detail {

inline QByteArray bioText(BIO* bio)
{
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(n));
}

inline void addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext) {
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
}

// A certificate for the key, named commonName, signed by issuerKey (itself when
// issuer is null).
inline X509* makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool ca,
                             long serial, const char* altNames = "IP:127.0.0.1,DNS:localhost")
{
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                               0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert;
    if (ca) {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(cert, signer, NID_subject_key_identifier, "hash");
    } else {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert, signer, NID_key_usage, "critical,digitalSignature,keyAgreement");
        addExtension(cert, signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert, signer, NID_subject_alt_name, altNames);
    }
    X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256());
    return cert;
}

inline KeyAndCertificate pem(EVP_PKEY* key, X509* cert)
{
    KeyAndCertificate out;
    BIO* k = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    out.keyPem = bioText(k);
    BIO_free(k);
    BIO* c = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(c, cert);
    out.certificatePem = bioText(c);
    BIO_free(c);
    return out;
}

}  // namespace detail

// A certificate authority and a server certificate for 127.0.0.1 it signed.
struct Pki {
    KeyAndCertificate authority;
    KeyAndCertificate server;

    static Pki make(const char* authorityName)
    {
        EVP_PKEY* caKey = EVP_EC_gen("P-256");
        X509* ca = detail::makeCertificate(caKey, authorityName, nullptr, nullptr, true, 1);
        EVP_PKEY* serverKey = EVP_EC_gen("P-256");
        X509* server = detail::makeCertificate(serverKey, "127.0.0.1", ca, caKey, false, 2);
        Pki p;
        p.authority = detail::pem(caKey, ca);
        p.server = detail::pem(serverKey, server);
        X509_free(server);
        EVP_PKEY_free(serverKey);
        X509_free(ca);
        EVP_PKEY_free(caKey);
        return p;
    }

    // A server certificate this authority signs for other names (altNames in
    // the form "DNS:other.invalid"): a server at 127.0.0.1 showing it is
    // trusted, but not for the address it is reached at.
    KeyAndCertificate issue(const char* commonName, const char* altNames) const
    {
        BIO* kb = BIO_new_mem_buf(authority.keyPem.constData(), int(authority.keyPem.size()));
        EVP_PKEY* caKey = PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr);
        BIO_free(kb);
        BIO* cb = BIO_new_mem_buf(authority.certificatePem.constData(), int(authority.certificatePem.size()));
        X509* ca = PEM_read_bio_X509(cb, nullptr, nullptr, nullptr);
        BIO_free(cb);
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = detail::makeCertificate(key, commonName, ca, caKey, false, 7, altNames);
        KeyAndCertificate out = detail::pem(key, cert);
        X509_free(cert);
        EVP_PKEY_free(key);
        X509_free(ca);
        EVP_PKEY_free(caKey);
        return out;
    }

    // Writes the authority's certificate as a PEM file.
    bool writeAuthority(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(authority.certificatePem) == authority.certificatePem.size();
    }
};

// The authority of the trusted test servers, trusted by the whole process as the
// program trusts the deployment's certificates (the file lives until exit).
inline const Pki& trustedPki()
{
    static const Pki pki = [] {
        Pki p = Pki::make("Vistrada Test Authority");
        static QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("authority.pem"));
        p.writeAuthority(path);
        webtls::trustCertificatesFrom(path);
        return p;
    }();
    return pki;
}

// An update signature made the way the feed's producer makes one: AES-256-ECB
// of whole blocks under the key, no padding added, then base64.
inline QString aesEcbBase64(const QByteArray& plain, const QByteArray& key)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                       nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    QByteArray out(plain.size() + 16, '\0');
    int n = 0, tail = 0;
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                      reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(n + tail);
    return QString::fromLatin1(out.toBase64());
}

// ---------------------------------------------------------------- server

struct Request {
    QByteArray method;
    QByteArray target;  // path and query exactly as sent
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;

    QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
    QByteArray query() const { return target.indexOf('?') < 0 ? QByteArray() : target.mid(target.indexOf('?') + 1); }
};

struct Response {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;  // -1: never answers (the connection stays open, silent)
    // Bytes of the body actually sent before the connection is closed (-1: all);
    // the Content-Length still announces the whole body.
    int truncateAt = -1;
    // The Content-Length announced instead of the body's size (-1: the body's;
    // -2: none, the end of the connection ends the body).
    qint64 announcedLength = -1;
    // After the body, bytes without end, as fast as the connection takes them.
    bool endless = false;
    // The body (then, when endless, bytes without end) one byte every dripMs.
    int dripMs = 0;
    // The body as it is, with no status line and no headers: no HTTP at all.
    bool raw = false;

    static Response json(const QByteArray& text) { return Response{200, "application/json", text, {}, 0, -1}; }
    // A server that has read the request and then says nothing.
    static Response silent() { return Response{200, "application/json", {}, {}, -1, -1}; }
    static Response redirect(int status, const QByteArray& location)
    {
        Response r{status, "text/html", "<html>moved</html>", {}, 0, -1};
        r.headers.append({"Location", location});
        return r;
    }
};

class Server : public QTcpServer {
public:
    enum class Mode { Plain, Tls12, Tls13Only };
    using Handler = std::function<Response(const Request&)>;

    // A server on 127.0.0.1 at a free port; certificate and key for the TLS modes.
    explicit Server(Mode mode = Mode::Plain, const KeyAndCertificate& identity = {}) : mode(mode), identity(identity)
    {
        listen(QHostAddress::LocalHost, 0);
    }
    ~Server() override
    {
        for (const QPointer<QTcpSocket>& s : sockets)
            if (s) s->abort();
    }

    void setHandler(Handler h) { handler = std::move(h); }
    QString origin() const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(mode == Mode::Plain ? "http" : "https").arg(serverPort());
    }
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(serverPort()); }
    QString url(const QString& path) const { return origin() + path; }

    std::vector<Request> requests;
    int handshakeFailures = 0;
    qint64 bytesSent = 0;  // body bytes written to every connection so far

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket* socket = nullptr;
        if (mode == Mode::Plain) {
            socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
        } else {
            auto* tls = new QSslSocket(this);
            tls->setSocketDescriptor(descriptor);
            QSslConfiguration c = QSslConfiguration::defaultConfiguration();
            c.setLocalCertificate(identity.certificate());
            c.setPrivateKey(identity.key());
            c.setPeerVerifyMode(QSslSocket::VerifyNone);
            c.setProtocol(mode == Mode::Tls13Only ? QSsl::TlsV1_3OrLater : QSsl::TlsV1_2OrLater);
            tls->setSslConfiguration(c);
            QObject::connect(tls, &QSslSocket::errorOccurred, tls, [this, tls](QAbstractSocket::SocketError e) {
                if (e == QAbstractSocket::SslHandshakeFailedError) ++handshakeFailures;
                tls->abort();
            });
            tls->startServerEncryption();
            socket = tls;
        }
        sockets.append(socket);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            serve(socket, *buffer);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    // Answers once the request in the buffer is whole.
    void serve(QTcpSocket* socket, QByteArray& buffer)
    {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) return;
        Request r;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0) r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const int length = r.headers.value("content-length", "0").toInt();
        if (buffer.size() < headerEnd + 4 + length) return;
        r.body = buffer.mid(headerEnd + 4, length);
        buffer.clear();
        requests.push_back(r);
        const Response answer = handler ? handler(r) : Response::json("{}");
        QPointer<QTcpSocket> guard(socket);
        auto send = [this, guard, answer] {
            if (!guard) return;
            if (!answer.raw) {
                QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n";
                head += "Content-Type: " + answer.contentType + "\r\n";
                if (answer.announcedLength != -2)
                    head += "Content-Length: " +
                            QByteArray::number(answer.announcedLength >= 0 ? answer.announcedLength
                                                                           : qint64(answer.body.size())) +
                            "\r\n";
                for (const auto& h : answer.headers) head += h.first + ": " + h.second + "\r\n";
                head += "Connection: close\r\n\r\n";
                guard->write(head);
            }
            if (answer.endless || answer.dripMs > 0) {
                stream(guard, answer);
                return;
            }
            const QByteArray body = answer.truncateAt < 0 ? answer.body : answer.body.left(answer.truncateAt);
            guard->write(body);
            bytesSent += body.size();
            guard->flush();
            guard->disconnectFromHost();
        };
        if (answer.delayMs < 0) return;
        if (answer.delayMs > 0)
            QTimer::singleShot(answer.delayMs, socket, send);
        else
            send();
    }

    // Sends the body and, when endless, filler after it: one byte per tick when
    // dripping, else whatever the connection takes (refilled as it drains).
    void stream(QPointer<QTcpSocket> socket, const Response& answer)
    {
        auto sent = std::make_shared<qint64>(0);
        auto next = [answer, sent](qint64 n) {
            QByteArray out;
            while (out.size() < n) {
                if (*sent + out.size() < answer.body.size())
                    out += answer.body.mid(int(*sent + out.size()), int(n - out.size()));
                else if (answer.endless)
                    out += QByteArray(int(n - out.size()), 'x');
                else
                    break;
            }
            *sent += out.size();
            return out;
        };
        auto done = [answer, sent] { return !answer.endless && *sent >= answer.body.size(); };
        if (answer.dripMs > 0) {
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [this, socket, timer, next, done] {
                if (!socket) return;
                const QByteArray b = next(1);
                socket->write(b);
                bytesSent += b.size();
                if (done()) {
                    timer->stop();
                    socket->disconnectFromHost();
                }
            });
            timer->start(answer.dripMs);
            return;
        }
        constexpr qint64 kPiece = 256 << 10;
        // One piece at a time, while little is waiting to go out (for TLS the
        // encrypted bytes count too); the next piece follows what was written.
        auto refill = [this, socket, next] {
            if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
            qint64 waiting = socket->bytesToWrite();
            if (auto* tls = qobject_cast<QSslSocket*>(socket.data())) waiting += tls->encryptedBytesToWrite();
            if (waiting >= kPiece) return;
            const QByteArray b = next(kPiece);
            if (b.isEmpty()) {
                socket->disconnectFromHost();
                return;
            }
            socket->write(b);
            bytesSent += b.size();
        };
        QObject::connect(socket, &QIODevice::bytesWritten, socket, refill);
        if (auto* tls = qobject_cast<QSslSocket*>(socket.data()))
            QObject::connect(tls, &QSslSocket::encryptedBytesWritten, socket, refill);
        refill();
    }

    Mode mode;
    KeyAndCertificate identity;
    Handler handler;
    QList<QPointer<QTcpSocket>> sockets;
};

// ---------------------------------------------------------------- multipart

struct Part {
    QList<QByteArray> headerLines;  // in the order sent
    QByteArray body;
    QByteArray header(const QByteArray& name) const
    {
        for (const QByteArray& l : headerLines)
            if (l.toLower().startsWith(name.toLower() + ":")) return l.mid(name.size() + 1).trimmed();
        return {};
    }
};

// The parts of a multipart/form-data body.
inline QList<Part> multipartParts(const Request& r)
{
    QList<Part> parts;
    const QByteArray type = r.headers.value("content-type");
    const int at = type.indexOf("boundary=");
    if (at < 0) return parts;
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"')) boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    int pos = r.body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (r.body.mid(pos, 2) == "--") break;
        pos += 2;  // CRLF
        const int headEnd = r.body.indexOf("\r\n\r\n", pos);
        const int next = r.body.indexOf("\r\n" + delimiter, headEnd);
        if (headEnd < 0 || next < 0) break;
        Part p;
        p.headerLines = r.body.mid(pos, headEnd - pos).split('\n');
        for (QByteArray& l : p.headerLines) l = l.trimmed();
        p.body = r.body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(p);
        pos = next + 2;
    }
    return parts;
}

}  // namespace testweb
