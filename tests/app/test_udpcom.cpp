// The single-instance channel: which process listens, what travels, and what a
// listening instance refuses.
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "udpcom.h"

namespace {

// The messages a channel emitted, in order.
class Received {
public:
    explicit Received(UDPCom* channel)
    {
        QObject::connect(channel, &UDPCom::command, [this](int cmd, QString path) { items.append({cmd, path}); });
    }
    // Runs the event loop until `count` messages are in, or the deadline passes.
    bool waitFor(int count, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (items.size() < count && t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::msleep(2);
        }
        return items.size() >= count;
    }
    QList<std::pair<int, QString>> items;
};

void writeTinyStl(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("solid x\nendsolid x\n");
}

// Raw datagram from a plain socket, as another program on this machine could send.
void sendRaw(const QByteArray& bytes, quint16 port)
{
    QUdpSocket s;
    ASSERT_NE(s.writeDatagram(bytes, QHostAddress(QHostAddress::LocalHost), port), -1);
}

class UdpComTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two ports nobody holds, so that the tests never meet a running program
        // (or each other) on the program's own ports.
        QUdpSocket a, b;
        ASSERT_TRUE(a.bind(QHostAddress::LocalHost, 0));
        ASSERT_TRUE(b.bind(QHostAddress::LocalHost, 0));
        ports.primary = a.localPort();
        ports.fallback = b.localPort();
        a.close();
        b.close();
        ASSERT_TRUE(dir.isValid());
        lockDir = dir.filePath(QStringLiteral("run"));
        QDir().mkpath(lockDir);
        stl = dir.filePath(QStringLiteral("arch model %41 \u00E8\u6F22.stl"));
        writeTinyStl(stl);
    }
    QTemporaryDir dir;
    QString lockDir;
    QString stl;
    UDPCom::Ports ports;
};

}  // namespace

// ---- the acceptance rule ----

TEST_F(UdpComTest, AcceptanceRuleTable)
{
    const QString vsp = dir.filePath(QStringLiteral("case.vsp"));
    const QString upper = dir.filePath(QStringLiteral("SCAN.PLY"));
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    const QString folderStl = dir.filePath(QStringLiteral("folder.stl"));
    writeTinyStl(vsp);
    writeTinyStl(upper);
    writeTinyStl(text);
    QDir().mkpath(folderStl);

    const QHostAddress v4(QHostAddress::LocalHost), v6(QHostAddress::LocalHostIPv6);
    const QHostAddress loop2(QStringLiteral("127.0.0.2")), lan(QStringLiteral("192.168.1.20")),
        pub(QStringLiteral("8.8.8.8")), lanV6(QStringLiteral("fe80::1"));
    const QByteArray stlUtf8 = stl.toUtf8();

    struct Case {
        const char* what;
        QHostAddress sender;
        QByteArray bytes;
        bool accepted;
        int cmd;
        QString path;
    };
    const Case cases[] = {
        {"raise from IPv4 loopback", v4, "0 ", true, 0, QString()},
        {"raise from IPv6 loopback", v6, "0 ", true, 0, QString()},
        {"raise from another loopback address", loop2, "0 ", true, 0, QString()},
        {"open mesh, path unchanged", v4, "1 " + stlUtf8, true, 1, stl},
        {"open project", v4, "1 " + vsp.toUtf8(), true, 1, vsp},
        {"open mesh, upper-case suffix", v4, "1 " + upper.toUtf8(), true, 1, upper},
        {"sender on the LAN", lan, "1 " + stlUtf8, false, 0, QString()},
        {"public sender", pub, "0 ", false, 0, QString()},
        {"link-local IPv6 sender", lanV6, "0 ", false, 0, QString()},
        {"unknown command", v4, "2 " + stlUtf8, false, 0, QString()},
        {"no number", v4, "x " + stlUtf8, false, 0, QString()},
        {"two digits", v4, "11 " + stlUtf8, false, 0, QString()},
        {"negative", v4, "-1 ", false, 0, QString()},
        {"no blank after the command", v4, "1" + stlUtf8, false, 0, QString()},
        {"raise with a path", v4, "0 " + stlUtf8, false, 0, QString()},
        {"open without path", v4, "1 ", false, 0, QString()},
        {"relative path", v4, "1 arch.stl", false, 0, QString()},
        {"missing file", v4, "1 " + dir.filePath(QStringLiteral("gone.stl")).toUtf8(), false, 0, QString()},
        {"folder", v4, "1 " + folderStl.toUtf8(), false, 0, QString()},
        {"file of another kind", v4, "1 " + text.toUtf8(), false, 0, QString()},
        {"embedded NUL", v4, QByteArray("1 ") + stlUtf8 + QByteArray("\0.stl", 5), false, 0, QString()},
        {"invalid UTF-8", v4, QByteArray("1 /tmp/\xff\xfe.stl"), false, 0, QString()},
        {"empty datagram", v4, QByteArray(), false, 0, QString()},
        {"one character", v4, "0", false, 0, QString()},
        {"one character of two bytes", v4, "\xc3\xa9", false, 0, QString()},
        {"oversized", v4, "1 /" + QByteArray(20000, 'a') + ".stl", false, 0, QString()},
    };
    for (const Case& c : cases) {
        int cmd = -7;
        QString path = QStringLiteral("untouched");
        EXPECT_EQ(UDPCom::acceptDatagram(c.sender, c.bytes, &cmd, &path), c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_EQ(cmd, c.cmd) << c.what;
            EXPECT_EQ(path, c.path) << c.what;
        }
    }
}

// ---- real sockets on the loopback address ----

TEST_F(UdpComTest, FirstInstanceListensAndLaterOneHandsOverItsDocument)
{
    UDPCom first(nullptr, lockDir, ports);
    ASSERT_EQ(first.serverPort(), ports.primary);
    ASSERT_TRUE(first.isServer());
    Received received(&first);

    UDPCom later(nullptr, lockDir, ports);
    EXPECT_FALSE(later.isServer());
    EXPECT_EQ(later.serverPort(), ports.primary);

    // The path (blanks, a percent sign, characters beyond ASCII) arrives as sent.
    ASSERT_TRUE(later.sendMessageToServer(1, stl));
    ASSERT_TRUE(received.waitFor(1));
    ASSERT_EQ(received.items.size(), 1);
    EXPECT_EQ(received.items[0].first, 1);
    EXPECT_EQ(received.items[0].second, stl);

    // Without a document the later instance only asks to come to the front.
    ASSERT_TRUE(later.sendMessageToServer(0, QString()));
    ASSERT_TRUE(received.waitFor(2));
    EXPECT_EQ(received.items[1].first, 0);
    EXPECT_TRUE(received.items[1].second.isEmpty());
}

TEST_F(UdpComTest, RejectedDatagramsHaveNoEffectAndMessagesQueuedBeforeTheLoopAllArrive)
{
    UDPCom first(nullptr, lockDir, ports);
    ASSERT_EQ(first.serverPort(), ports.primary);
    ASSERT_TRUE(first.isServer());
    Received received(&first);

    // Sent before the receiver's event loop runs: garbage, a missing file, an
    // unknown command, then two good messages.
    sendRaw("garbage", ports.primary);
    sendRaw("1 " + dir.filePath(QStringLiteral("missing.stl")).toUtf8(), ports.primary);
    sendRaw("5 " + stl.toUtf8(), ports.primary);
    sendRaw("1 " + stl.toUtf8(), ports.primary);
    sendRaw("0 ", ports.primary);

    ASSERT_TRUE(received.waitFor(2));
    EXPECT_EQ(received.items[0].first, 1);
    EXPECT_EQ(received.items[0].second, stl);
    EXPECT_EQ(received.items[1].first, 0);
    // Nothing else follows: a marker sent last arrives third.
    sendRaw("0 ", ports.primary);
    ASSERT_TRUE(received.waitFor(3));
    EXPECT_EQ(received.items.size(), 3);
}

TEST_F(UdpComTest, PortHeldByAnotherProgramDoesNotMakeEveryLaunchALaterInstance)
{
    QUdpSocket foreign;  // some other program on the primary port
    ASSERT_TRUE(foreign.bind(QHostAddress::LocalHost, ports.primary));

    auto* first = new UDPCom(nullptr, lockDir, ports);
    ASSERT_TRUE(first->isServer());
    EXPECT_NE(first->serverPort(), ports.primary);
    EXPECT_NE(first->serverPort(), 0);
    Received received(first);

    {
        // A later instance finds the live first one through the lock and sends to
        // the port it listens on, not to the other program.
        UDPCom later(nullptr, lockDir, ports);
        EXPECT_FALSE(later.isServer());
        EXPECT_EQ(later.serverPort(), first->serverPort());
        ASSERT_TRUE(later.sendMessageToServer(1, stl));
        ASSERT_TRUE(received.waitFor(1));
        EXPECT_EQ(received.items[0].second, stl);
        QCoreApplication::processEvents();
        EXPECT_FALSE(foreign.hasPendingDatagrams());
    }

    // Once the first instance has gone, the next launch is the first instance again.
    delete first;
    EXPECT_FALSE(QFile::exists(lockDir + QStringLiteral("/VistradaDesigner.instance.port")));
    UDPCom next(nullptr, lockDir, ports);
    EXPECT_TRUE(next.isServer());
}

TEST_F(UdpComTest, LockLeftByACrashedInstanceDoesNotCount)
{
    QUdpSocket foreign;
    ASSERT_TRUE(foreign.bind(QHostAddress::LocalHost, ports.primary));

    // A process takes the instance lock and dies without releasing it.
    const QString lockPath = lockDir + QStringLiteral("/VistradaDesigner.instance.lock");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(lockPath);
        _exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(lockPath));

    UDPCom channel(nullptr, lockDir, ports);
    EXPECT_TRUE(channel.isServer());
}

TEST_F(UdpComTest, ThirdInstanceStillSendsWhenBothPortsAreTaken)
{
    UDPCom first(nullptr, lockDir, ports);
    ASSERT_EQ(first.serverPort(), ports.primary);
    ASSERT_TRUE(first.isServer());
    Received received(&first);
    UDPCom second(nullptr, lockDir, ports);
    UDPCom third(nullptr, lockDir, ports);  // the fallback port is taken by the second
    EXPECT_FALSE(third.isServer());
    ASSERT_TRUE(third.sendMessageToServer(0, QString()));
    ASSERT_TRUE(received.waitFor(1));
    EXPECT_EQ(received.items[0].first, 0);
}
