/*
 * Bounds a network reply by size, silence and total time, and tells in words why one ended early.
 * prepare() adjusts the request before it is sent; watch() then attaches a guard to the reply,
 * which aborts it when a bound is passed. The guard leaves its reason as a property on the reply,
 * where reason() and failure() find it for as long as the reply lives.
 */
#include "replylimits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QVariant>

namespace replylimits {

namespace {

// Written by Guard::stop() and read by reason(); both must use the same key.
const char* const kReasonProperty = "vd_limitReason";

// Rounds up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2, while 1000 ms and less read
// "a second".
QString secondsText(int ms)
{
    const int seconds = (ms + 999) / 1000;
    if (seconds <= 1) return QCoreApplication::translate("ReplyLimits", "a second");
    return QCoreApplication::translate("ReplyLimits", "%1 seconds").arg(seconds);
}

// Watches one reply; a child of it, so it goes with it.
class Guard : public QObject {
public:
    // The lambdas below say this->limits because the bare name is the constructor's parameter,
    // which is gone when they run.
    Guard(QNetworkReply* reply, const Limits& limits) : QObject(reply), reply(reply), limits(limits)
    {
        // A streamed body is read away as it arrives, so a fixed buffer is enough and holds the
        // sender back when the reader is slow.
        if (limits.streamed)
            reply->setReadBufferSize(kReadBuffer);
        else if (limits.maxBytes > 0)
            // Room beyond the bound: the network reads in pieces and stops short
            // of a full buffer, and a body too large must be seen to be.
            reply->setReadBufferSize(limits.maxBytes + kReadBuffer);
        connect(reply, &QNetworkReply::metaDataChanged, this, &Guard::checkAnnounced);
        connect(reply, &QNetworkReply::downloadProgress, this, &Guard::progress);
        // The progress signal comes at most every so often; every piece comes
        // with readyRead, and a document's body is all still in the reply.
        connect(reply, &QNetworkReply::readyRead, this, [this] {
            moved();
            // Only for bodies left in the reply: bytesAvailable() equals the amount received only
            // while nobody reads. Exactly maxBytes still passes.
            if (!this->limits.streamed && this->limits.maxBytes > 0 && this->reply &&
                this->reply->bytesAvailable() > this->limits.maxBytes)
                stop(tooLarge());
        });
        // Sending counts as movement too, so a long upload does not trip the stall bound.
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64, qint64) { moved(); });
        connect(reply, &QNetworkReply::finished, this, [this] {
            stall.stop();
            total.stop();
        });
        if (limits.stallMs > 0) {
            stall.setSingleShot(true);
            connect(&stall, &QTimer::timeout, this, [this] {
                stop(QCoreApplication::translate("ReplyLimits", "nothing arrived for %1")
                         .arg(secondsText(this->limits.stallMs)));
            });
            stall.start(limits.stallMs);
        }
        // Never restarted, unlike the stall timer: a reply that trickles in steadily still ends
        // here.
        if (limits.totalMs > 0) {
            total.setSingleShot(true);
            connect(&total, &QTimer::timeout, this, [this] {
                stop(QCoreApplication::translate("ReplyLimits", "it took longer than %1")
                         .arg(secondsText(this->limits.totalMs)));
            });
            total.start(limits.totalMs);
        }
    }

private:
    void moved()
    {
        // A timer that is not running stays off: either there is no stall bound, or the reply has
        // finished or been stopped.
        if (stall.isActive()) stall.start(limits.stallMs);
    }
    void checkAnnounced()
    {
        if (limits.maxBytes <= 0 || !reply) return;
        // A redirect's own body does not count.
        if (reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid()) return;
        // Without a readable length ok stays false, and the bound is left to the bytes that really
        // arrive.
        bool ok = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && announced > limits.maxBytes) stop(tooLarge());
    }
    void progress(qint64 received, qint64)
    {
        moved();
        // For a streamed reply this running total is the check on what arrived, as its buffer is
        // emptied meanwhile.
        if (limits.maxBytes > 0 && received > limits.maxBytes) stop(tooLarge());
    }
    QString tooLarge() const
    {
        return QCoreApplication::translate("ReplyLimits", "the answer is larger than %1").arg(sizeText(limits.maxBytes));
    }
    void stop(const QString& why)
    {
        stall.stop();
        total.stop();
        if (!reply || reply->isFinished()) return;
        // The first reason stays. It is set before abort(), which emits finished, so that handlers
        // of that signal can already read it.
        if (!reply->property(kReasonProperty).isValid()) reply->setProperty(kReasonProperty, why);
        // Must stay last: finished handlers run inside this call.
        reply->abort();
    }

    QPointer<QNetworkReply> reply;
    Limits limits;
    QTimer stall;
    QTimer total;
};

}  // namespace

// A stallMs of 60000 sets Qt's timeout to 62000; with 0 or less the request keeps its own.
void prepare(QNetworkRequest& request, const Limits& limits)
{
    // Qt's own stall timeout stays behind the guard's, which tells why.
    if (limits.stallMs > 0) request.setTransferTimeout(limits.stallMs + 2000);
}

// Call it as soon as the reply exists, so no early signal is missed. The reply owns the guard; a
// null reply is ignored.
void watch(QNetworkReply* reply, const Limits& limits)
{
    if (reply) new Guard(reply, limits);
}

QString reason(const QNetworkReply* reply)
{
    return reply ? reply->property(kReasonProperty).toString() : QString();
}

QString failure(const QNetworkReply* reply)
{
    if (!reply) return QString();
    const QString bound = reason(reply);
    // Comes before the error code, since a guard's abort would otherwise read as a plain stop.
    if (!bound.isEmpty()) return bound;
    if (reply->error() == QNetworkReply::NoError) return QString();
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return QCoreApplication::translate("ReplyLimits", "the transfer was stopped");
    return reply->errorString();
}

QString sizeText(qint64 bytes)
{
    // Only whole gigabytes are shown as GB; 1.5 GB reads "1536 MB".
    if (bytes >= (qint64(1) << 30) && bytes % (qint64(1) << 30) == 0)
        return QCoreApplication::translate("ReplyLimits", "%1 GB").arg(bytes >> 30);
    if (bytes >= (qint64(1) << 20))
        return QCoreApplication::translate("ReplyLimits", "%1 MB").arg((bytes + (qint64(1) << 19)) >> 20);
    // Rounds to the nearest: 1535 bytes give 1 KB, 1536 give 2 KB, and 1048575, just under a
    // megabyte, gives 1024 KB.
    if (bytes >= 1024) return QCoreApplication::translate("ReplyLimits", "%1 KB").arg((bytes + 512) >> 10);
    return QCoreApplication::translate("ReplyLimits", "%1 bytes").arg(bytes);
}

}  // namespace replylimits
