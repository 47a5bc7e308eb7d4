// The single-instance channel: the first process of the application listens on
// a UDP port of the loopback address; every later one sends it its document (or
// a request to come to the front) and quits.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

class QLockFile;
class QUdpSocket;

// The ports of the channel: the first instance's, and the one a later instance
// sends from.
struct UDPComPorts {
    quint16 primary = 62554;
    quint16 fallback = 62555;
};

class UDPCom : public QObject {
    Q_OBJECT
public:
    using Ports = UDPComPorts;
    static constexpr quint16 kPrimaryPort = Ports().primary;
    static constexpr quint16 kFallbackPort = Ports().fallback;

    // Folder of the instance lock (and of the port note of a first instance that
    // could not bind the primary port); the per-user runtime folder by default.
    explicit UDPCom(QObject* parent = nullptr, const QString& lockFolder = QString(), Ports ports = Ports());
    ~UDPCom() override;

    // True when this process is the first instance.
    bool isServer() const { return server; }
    // Port the first instance listens on (the primary port, or the one of its
    // port note); the destination of sendMessageToServer.
    quint16 serverPort() const { return destPort; }

    // Sends "%1 %2" (command, path) as one datagram to the first instance.
    // False when the write fails.
    bool sendMessageToServer(int cmd, const QString& path);

    // The acceptance rule of a received datagram: the sender is a loopback
    // address, the text is valid UTF-8 of the form "0 " (come to the front) or
    // "1 <path>" with an absolute path naming an existing file of a kind the
    // program opens. On success fills cmd and path.
    static bool acceptDatagram(const QHostAddress& sender, const QByteArray& datagram, int* cmd, QString* path);
    // Whether the program opens files of this name (project or mesh files).
    static bool isOpenableDocument(const QString& path);

signals:
    void command(int cmd, QString path);

public slots:
    void readyRead();

private:
    QUdpSocket* socket = nullptr;
    bool server = true;
    QLockFile* lock = nullptr;
    QString portNote;        // written by a first instance that listens elsewhere
    bool ownsPortNote = false;
    quint16 destPort = kPrimaryPort;
};
