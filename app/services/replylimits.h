// Bounds on what one network reply may cost: how many bytes it may bring (a
// feed, a price list or an installer each has a size that fits it; a server
// that sends without end must not fill the memory or the disk), how long it may
// go without a byte moving (a server that accepts and then says nothing), and,
// for small documents, how long it may take at all (a server that sends one
// byte a second). A reply that crosses a bound is aborted and says why.
//
// GUI thread; the guard lives as a child of the reply it watches.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QNetworkReply;
class QNetworkRequest;

namespace replylimits {

struct Limits {
    qint64 maxBytes = 0;  // the most the body may hold (0: no bound)
    int stallMs = 0;      // the longest time with no byte moving (0: none)
    int totalMs = 0;      // the longest the whole transfer may take (0: none)
    // The caller takes the body as it arrives (an installer written to its
    // file): the reply then holds a bounded piece of it, not the whole body.
    bool streamed = false;
};

// What a feed, an answer of the ordering service and a check of the web page
// may bring: a few kilobytes in practice.
constexpr qint64 kDocumentBytes = qint64(4) << 20;
// An installer the feed announced without its size.
constexpr qint64 kInstallerBytes = qint64(4) << 30;
// Bytes a streamed reply holds in memory before the network stops reading.
constexpr qint64 kReadBuffer = qint64(1) << 20;

// Sets the request's stall timeout (Qt ends a transfer with no byte moving).
void prepare(QNetworkRequest& request, const Limits& limits);
// Watches the reply: an announced length above the bound, a body growing past
// it, or a transfer outlasting its time aborts the reply, which then finishes
// with an error and reason() says why. The reply's read buffer is bounded too:
// a document's whole body and a piece more (which shows it is too large), a
// streamed body's piece.
void watch(QNetworkReply* reply, const Limits& limits);
// Why the reply was stopped by its bounds ("the answer is larger than 4 MB",
// "nothing arrived for 30 seconds", "it took longer than 30 seconds"); empty
// when it was not.
QString reason(const QNetworkReply* reply);
// Why a finished reply brought no usable answer, in the user's words: the
// reason above, the system's error, or empty when it ended well.
QString failure(const QNetworkReply* reply);
// "4 MB", "400 KB", "512 bytes".
QString sizeText(qint64 bytes);

}  // namespace replylimits
