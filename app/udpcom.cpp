#include "udpcom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QNetworkDatagram>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUdpSocket>

namespace {

// Longest datagram the channel reads: a command digit, a blank and a path.
constexpr qint64 kMaxDatagram = 16 * 1024;

QString defaultLockFolder()
{
    // The runtime folder is private to the user (Qt creates it with mode 0700
    // when the session has none); the temporary folder is the last resort.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir;
}

// Port number kept in a port note, or 0.
quint16 readPortNote(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    bool ok = false;
    const uint port = QString::fromLatin1(f.read(16)).trimmed().toUInt(&ok);
    if (!ok || port == 0 || port > 65535) return 0;
    return quint16(port);
}

}  // namespace

UDPCom::UDPCom(QObject* parent, const QString& lockFolder, Ports ports) : QObject(parent)
{
    server = true;
    socket = new QUdpSocket(this);

    const QString folder = lockFolder.isEmpty() ? defaultLockFolder() : lockFolder;
    QDir().mkpath(folder);
    lock = new QLockFile(folder + QStringLiteral("/VistradaDesigner.instance.lock"));
    lock->setStaleLockTime(0);  // stale only when its owner is gone
    portNote = folder + QStringLiteral("/VistradaDesigner.instance.port");

    if (socket->bind(QHostAddress::LocalHost, ports.primary)) {
        // The usual first instance. The lock tells later instances that a live
        // first instance exists even if the port changes hands.
        if (lock->tryLock(0)) QFile::remove(portNote);
        destPort = ports.primary;
    } else if (lock->tryLock(0)) {
        // The primary port is taken, but by no instance of ours (nobody alive
        // holds the lock): another program. Run as the first instance on a port of
        // the system's choosing and leave its number for later instances.
        socket->bind(QHostAddress::LocalHost, 0);
        destPort = socket->localPort();
        QSaveFile note(portNote);
        if (destPort != 0 && note.open(QIODevice::WriteOnly)) {
            note.write(QByteArray::number(destPort));
            ownsPortNote = note.commit();
        }
    } else {
        // A live first instance exists: this process only sends.
        socket->bind(QHostAddress::LocalHost, ports.fallback);
        server = false;
        const quint16 noted = readPortNote(portNote);
        destPort = noted != 0 ? noted : ports.primary;
    }
    connect(socket, &QUdpSocket::readyRead, this, &UDPCom::readyRead);
}

UDPCom::~UDPCom()
{
    disconnect(socket, &QUdpSocket::readyRead, this, &UDPCom::readyRead);
    delete socket;
    socket = nullptr;
    if (ownsPortNote) QFile::remove(portNote);
    if (lock->isLocked()) lock->unlock();
    delete lock;
}

bool UDPCom::sendMessageToServer(int cmd, const QString& path)
{
    const QByteArray text = QStringLiteral("%1 %2").arg(cmd).arg(path).toUtf8();
    return socket->writeDatagram(text, QHostAddress(QHostAddress::LocalHost), destPort) != -1;
}

bool UDPCom::isOpenableDocument(const QString& path)
{
    static const QStringList suffixes{QStringLiteral("vsp"), QStringLiteral("stl"), QStringLiteral("ply"),
                                      QStringLiteral("obj"), QStringLiteral("off")};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

bool UDPCom::acceptDatagram(const QHostAddress& sender, const QByteArray& datagram, int* cmd, QString* path)
{
    if (!sender.isLoopback()) return false;
    if (datagram.size() < 2 || datagram.size() > kMaxDatagram) return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(datagram);
    if (utf8.hasError() || text.size() < 2) return false;
    if (text.at(1) != QLatin1Char(' ')) return false;
    const QString rest = text.mid(2);
    if (text.at(0) == QLatin1Char('0')) {
        if (!rest.isEmpty()) return false;
        if (cmd) *cmd = 0;
        if (path) path->clear();
        return true;
    }
    if (text.at(0) != QLatin1Char('1')) return false;
    if (rest.isEmpty() || rest.contains(QChar(0))) return false;
    const QFileInfo info(rest);
    if (!info.isAbsolute() || !info.exists() || !info.isFile() || !isOpenableDocument(rest)) return false;
    if (cmd) *cmd = 1;
    if (path) *path = rest;
    return true;
}

void UDPCom::readyRead()
{
    // Every pending datagram is taken; rejected ones are dropped without effect.
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram d = socket->receiveDatagram(kMaxDatagram + 1);
        if (!d.isValid()) return;
        int cmd = 0;
        QString path;
        if (acceptDatagram(d.senderAddress(), d.data(), &cmd, &path)) emit command(cmd, path);
    }
}
