// The update check against a real HTTPS feed on 127.0.0.1: the version
// comparison, the feed's entry and the announcement policy, redirects, the
// download window (texts, file name, superseded replies, stop) and the check of a
// downloaded installer against its AES-256-ECB signature before it is opened.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include "ServicesTestKit.h"
#include "desktopseam.h"
#include "downloader.h"
#include "qsimpleupdater.h"
#include "replylimits.h"
#include "ui_downloader.h"
#include "updater.h"
#include "updatesignature.h"
#include "websettings.h"

using servicestest::Box;
using servicestest::BoxRecorder;
using servicestest::waitFor;
using testweb::Request;
using testweb::Response;
using testweb::Server;

namespace {

// The fixture's serve() compares it exactly with the request path, and it is the tail that
// WebSettings::feedUrl() is expected to put after a bare host name. Its folder matters too: a
// relative redirect such as "moved/feed.json" resolves to /vistradadesigner/moved/feed.json.
const char* const kFeedPath = "/vistradadesigner/VSD_updates.json";

// A signature as the feed's producer makes it.
QString sign(const QByteArray& plain, const QByteArray& key) { return testweb::aesEcbBase64(plain, key); }

// toHex() writes lower-case digits, and the check of a file is case-sensitive: the same digest in
// upper case is refused. The 32 characters fill exactly two 16-byte AES blocks, so a signature
// needs no padding.
QByteArray md5Hex(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex(); }

// 32 bytes make an AES-256 key, written in the settings as 64 hexadecimal digits. A fresh key per
// call also serves as the "other key" that must not verify a signature.
QByteArray randomKey()
{
    QByteArray key(32, '\0');
    for (char& c : key) c = char(QRandomGenerator::global()->bounded(256));
    return key;
}

// Each byte depends on its index alone, so two calls with the same length give equal content and a
// shorter result is a prefix of a longer one. Tests that need distinguishable installers therefore
// use different lengths, as 5000 and 7000 bytes do in the superseded download.
QByteArray installerBytes(int n)
{
    QByteArray b;
    b.reserve(n);
    // The multiplication alone repeats every 256 bytes; the shifted index breaks that. At i = 128,
    // 128 * 31 = 3968 has the low byte 128, and XOR with 128 >> 7 = 1 gives 129.
    for (int i = 0; i < n; ++i) b.append(char((i * 31) ^ (i >> 7)));
    return b;
}

// The feed, the installer files and the opens and quits of one test.
class Updates : public ::testing::Test {
protected:
    // Tests give a downloader a signature and no key: the key reaches it through the stored
    // settings, so it is saved here before a test body runs. The server comes before feedUrl
    // because the address is taken from the running server.
    void SetUp() override
    {
        ASSERT_TRUE(downloads.isValid());
        key = randomKey();
        WebSettings settings;
        settings.signatureKey = QString::fromLatin1(key.toHex());
        settings.saveToStore();
        server = std::make_unique<Server>(Server::Mode::Tls12, servicestest::trustedPki().server);
        server->setHandler([this](const Request& r) { return serve(r); });
        feedUrl = server->url(QString::fromLatin1(kFeedPath));
        // Records the address in place of launching it, and reports success, so the code under
        // test goes on as after a real opening.
        desktop::setUrlOpener([this](const QUrl& u) {
            opened.append(u);
            return true;
        });
        desktop::setQuitHook([this] { ++quits; });
    }
    // Both hooks capture this fixture, so they are removed before it is destroyed; a later call
    // would otherwise reach a dead object. Saving default settings replaces the test's signature
    // key in the store.
    void TearDown() override
    {
        desktop::setUrlOpener(nullptr);
        desktop::setQuitHook(nullptr);
        WebSettings().saveToStore();
    }

    // Runs for each request and reads the members at that moment, so a test can change feed,
    // feedResponse or files between two checks without touching the server. The feed path is
    // matched first, then files; a path in neither gets a 404.
    Response serve(const Request& r)
    {
        if (r.path() == kFeedPath) return feedResponse ? feedResponse(r) : Response::json(feed);
        if (files.contains(r.path())) return files.value(r.path());
        return Response{404, "text/html", "<html>missing</html>", {}, 0, -1};
    }

    // A feed announcing a version with an installer at /files/<name>.
    void announce(const QString& version, const QByteArray& installer, const QString& signature, bool mandatory,
                  const QString& name = QStringLiteral("Setup.dmg"))
    {
        // Inserting replaces an earlier entry of the same name, with its special settings. A test
        // that wants the transfer cut must therefore set truncateAt after announce(), not before.
        files.insert(("/files/" + name).toUtf8(), Response{200, "application/octet-stream", installer, {}, 0, -1});
        // The five values go in with one arg() call, which replaces all placeholders in a single
        // pass, so a percent sign inside a value is not taken for a placeholder. The flag is
        // written as a bare JSON true or false because text in its place reads as false.
        feed = QStringLiteral(R"({"updates":{"osx":{"latest-version":"%1","download-url":"%2","changelog":"Better",)"
                              R"("bytesSize":"%3","signature":"%4","mandatory-update":%5}}})")
                   .arg(version, server->url("/files/" + name), QString::number(installer.size()), signature,
                        mandatory ? "true" : "false")
                   .toUtf8();
    }

    // The three accessors form a chain: the registry holds one Updater per exact address, and that
    // Updater has its own download window. What a test sets on them stays set for its next check
    // of the same feedUrl.
    QSimpleUpdater* registry() { return QSimpleUpdater::getInstance(); }
    Updater* updater() { return registry()->getUpdater(feedUrl); }
    Downloader* window() { return updater()->downloader(); }

    // One check as the main window runs it.
    void check(bool manual, bool mandatoryOnly = false)
    {
        // Every option the checks depend on is set again here, since the registry keeps options
        // per address from one check to the next. The folder has to be set before the check
        // starts, because an accepted announcement begins the download by itself.
        window()->setDownloadDir(downloads.path());
        registry()->setModuleVersion(feedUrl, QStringLiteral("3.0.64"));
        registry()->setNotifyOnFinish(feedUrl, manual);
        registry()->setNotifyMandatoryOnly(feedUrl, mandatoryOnly);
        registry()->setNotifyOnUpdate(feedUrl, true);
        registry()->setUseCustomAppcast(feedUrl, false);
        registry()->setDownloaderEnabled(feedUrl, true);
        // The spy exists before the check begins because a check can finish inside the call, as
        // one for an address without HTTPS does; a spy made afterwards would miss that signal.
        QSignalSpy finished(registry(), &QSimpleUpdater::checkingFinished);
        registry()->checkForUpdates(feedUrl);
        // A failed ASSERT returns from this helper only. The calling test goes on, with
        // lastFinishedUrl still holding the value of the check before.
        ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
        lastFinishedUrl = finished.last().at(0).toString();
    }

    QString installed(const QString& name = QStringLiteral("Setup.dmg")) const
    {
        return QDir(downloads.path()).filePath(name);
    }

    QTemporaryDir downloads;
    QByteArray key;
    std::unique_ptr<Server> server;
    QString feedUrl;
    // An empty object offers no version at all, so a test that announces nothing gets no update.
    QByteArray feed = "{}";
    // When set, it answers requests for the feed path in place of feed; assigning nullptr brings
    // feed back.
    std::function<Response(const Request&)> feedResponse;
    QMap<QByteArray, Response> files;
    QList<QUrl> opened;
    // Counts calls of the quit hook, so a test can go on after the program has asked to end.
    int quits = 0;
    QString lastFinishedUrl;
};

}  // namespace

// ---- pure rules ----

TEST(UpdateRules, DottedVersionComparison)
{
    // True means that x is strictly newer than y. Parts compare as numbers: 1.10 beats 1.9 because
    // 10 > 9, though as text it sorts first. With equal leading parts the longer version wins
    // (1.0.0 over 1.0), and leading zeros make no difference (064 equals 64). A part too large for
    // a 32-bit integer, 99999999999, does not count as newer.
    const struct {
        const char *x, *y;
        bool newer;
    } cases[] = {
        {"1.10", "1.9", true},     {"1.9", "1.10", false},   {"1.0.0", "1.0", true},    {"1.0", "1.0.0", false},
        {"3.0.64", "3.0.64", false}, {"3.0.64a", "3.0.64", false}, {"3.0.064", "3.0.64", false},
        {"", "3.0.64", false},     {"1..0", "1", true},       {"3.1", "3.0.64", true},   {"2.99.99", "3.0.64", false},
        {"99999999999", "1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Updater::compare(c.x, c.y), c.newer) << c.x << " vs " << c.y;
}

TEST(UpdateRules, DownloadWindowTexts)
{
    // Sizes are cut, not rounded: 1536 bytes are 1.5 KB and read "1 KB", and 1048575 bytes, one
    // short of a megabyte, read "1023 KB". The second argument changes nothing for these values.
    const std::pair<qint64, const char*> sizes[] = {{0, "0 bytes"},     {1023, "1023 bytes"}, {1024, "1 KB"},
                                                    {1536, "1 KB"},     {1048575, "1023 KB"}, {1048576, "1 MB"},
                                                    {20971520, "20 MB"}};
    for (const auto& [bytes, text] : sizes) {
        EXPECT_EQ(Downloader::sizeText(bytes, false), text) << bytes;
        EXPECT_EQ(Downloader::sizeText(bytes, true), text) << bytes;
    }
    // The limits between units belong to the smaller unit: 60 is still "60 seconds" and 7200 still
    // "120 minutes". Above them the value is rounded to the nearest: 89 s is 1.48 minutes and
    // gives 1, 90 s is 1.5 and gives 2, 9000 s is 2.5 hours and gives 3. Zero and negative times
    // read as one second.
    const std::pair<qint64, const char*> times[] = {
        {7200, "120 minutes"}, {7201, "about 2 hours"}, {9000, "about 3 hours"}, {60, "60 seconds"},
        {61, "1 minute"},      {89, "1 minute"},        {90, "2 minutes"},       {1, "1 second"},
        {0, "1 second"},       {-5, "1 second"},        {2, "2 seconds"}};
    for (const auto& [seconds, text] : times) EXPECT_EQ(Downloader::remainingText(seconds), text) << seconds;
    // Rounded in single precision.
    EXPECT_EQ(Downloader::round(2.345), double(2.35f));
    // Length and line count pin the style sheet without repeating it here, so an edit of the
    // style, even of its white space, has to change these two numbers as well.
    EXPECT_EQ(Downloader::getMessageBoxStyle().size(), 512);
    EXPECT_EQ(Downloader::getMessageBoxStyle().count(QLatin1Char('\n')), 5);
}

TEST(UpdateRules, InstallerNameIsAPlainFileName)
{
    // The part after the last separator is kept, and a backslash counts as a separator on each
    // platform: "..\..\y.exe" gives "y.exe". Where nothing usable is left, as for an empty name, a
    // dot name, a trailing slash or a line break inside, the fixed name takes its place.
    const std::pair<const char*, const char*> names[] = {
        {"Setup.dmg", "Setup.dmg"}, {"../x", "x"},       {"a/b/c.pkg", "c.pkg"}, {"..\\..\\y.exe", "y.exe"},
        {"", "QSU_Update.bin"},    {".", "QSU_Update.bin"}, {"..", "QSU_Update.bin"}, {"dir/", "QSU_Update.bin"},
        {"bad\nname", "QSU_Update.bin"},
    };
    for (const auto& [given, kept] : names) EXPECT_EQ(Downloader::plainFileName(given), kept) << given;
}

TEST(UpdateRules, OnlyTheExactDigestUnderTheKeyVerifies)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("installer.bin");
    const QByteArray bytes = installerBytes(25000);  // more than two read chunks
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QByteArray key = randomKey();
    const QByteArray digest = md5Hex(bytes);
    EXPECT_EQ(updatesign::md5OfFile(path), QString::fromLatin1(digest));
    // One whole extra AES block, 1 + 15 = 16 bytes. Appended to the digest it still decrypts
    // cleanly under the right key, so the row using it shows that the decrypted text must equal
    // the digest and not merely begin with it.
    const QByteArray padding = QByteArray(1, char(0x80)) + QByteArray(15, '\0');
    // Each refused row changes one thing against the "right" row. The cut ciphertext keeps 24
    // bytes, one and a half AES blocks, which cannot be decrypted as a whole. White space inside
    // the base64 text is the one deviation that is accepted.
    const struct {
        const char* name;
        QString signature;
        QByteArray key;
        bool ok;
    } cases[] = {
        {"right", sign(digest, key), key, true},
        {"with line breaks in the base64", sign(digest, key).insert(10, "\n").insert(30, " "), key, true},
        {"upper-case digest", sign(digest.toUpper(), key), key, false},
        {"padding block added", sign(digest + padding, key), key, false},
        {"other key", sign(digest, randomKey()), key, false},
        {"no key", sign(digest, key), QByteArray(), false},
        {"ciphertext cut", QString::fromLatin1(QByteArray::fromBase64(sign(digest, key).toLatin1()).left(24).toBase64()),
         key, false},
        {"empty signature", QString(), key, false},
        {"digest of other bytes", sign(md5Hex(bytes.left(100)), key), key, false},
    };
    for (const auto& c : cases) EXPECT_EQ(updatesign::verifyFile(path, c.signature, c.key), c.ok) << c.name;
    // The signature matches the digest of no bytes at all. A check that treated an unreadable file
    // as an empty one would accept it, so a failed opening has to be told apart from an empty
    // file.
    EXPECT_FALSE(updatesign::verifyFile(dir.filePath("missing"), sign(md5Hex(""), key), key));

    // An empty file has the digest of the empty input.
    const QString empty = dir.filePath("empty.bin");
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement, leaving it with zero bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_TRUE(updatesign::verifyFile(empty, sign("d41d8cd98f00b204e9800998ecf8427e", key), key));
}

TEST(UpdateRules, DeploymentSettingsAreTakenOnlyInTheirOwnForm)
{
    WebSettings w;
    // Only a host with an optional port is accepted. A path, user information, a query or a scheme
    // in the setting gives an empty address rather than a repaired one, so no part of the setting
    // can change the fixed path behind the host.
    const std::pair<const char*, const char*> feeds[] = {
        {"updates.example.invalid", "https://updates.example.invalid/vistradadesigner/VSD_updates.json"},
        {"127.0.0.1:8443", "https://127.0.0.1:8443/vistradadesigner/VSD_updates.json"},
        {"", ""}, {"host/path", ""}, {"user@host", ""}, {"host?x=1", ""}, {"http://host", ""}};
    for (const auto& [host, url] : feeds) {
        w.feedHost = QString::fromLatin1(host);
        EXPECT_EQ(w.feedUrl().toString(), url) << host;
    }
    // The base needs HTTPS, a final slash, and neither user information nor a query. The slash
    // matters for relative addresses: resolved against ".../api" a name would replace "api",
    // against ".../api/" it goes below it.
    const std::pair<const char*, bool> apis[] = {{"https://api.example.invalid/api/", true},
                                                 {"https://api.example.invalid/api", false},
                                                 {"http://api.example.invalid/api/", false},
                                                 {"https://user:pw@api.example.invalid/api/", false},
                                                 {"https://api.example.invalid/api/?x=1", false},
                                                 {"", false}};
    for (const auto& [base, usable] : apis) {
        w.apiBase = QString::fromLatin1(base);
        EXPECT_EQ(!w.apiUrl().isEmpty(), usable) << base;
    }
    const QByteArray key = randomKey();
    // Exactly 64 hexadecimal digits of either case make a key; 63 digits, or 63 and a "g", give an
    // empty one. QByteArray::fromHex() skips characters that are not digits, so on its own it
    // would not refuse the "g". An empty key in turn verifies nothing.
    const std::pair<QString, QByteArray> keys[] = {
        {QString::fromLatin1(key.toHex()), key},
        {QString::fromLatin1(key.toHex().toUpper()), key},
        {QString::fromLatin1(key.toHex().left(63)), QByteArray()},
        {QString::fromLatin1(key.toHex().left(63)) + QLatin1Char('g'), QByteArray()},
        {QString(), QByteArray()}};
    for (const auto& [text, bytes] : keys) {
        w.signatureKey = text;
        EXPECT_EQ(w.signatureKeyBytes(), bytes) << text.toStdString();
    }
}

// ---- the registry ----

TEST(UpdateRegistry, CheckersAreCreatedOnFirstUseByExactAddress)
{
    QSimpleUpdater* registry = QSimpleUpdater::getInstance();
    // The registry keeps options per address for as long as it lives, so the defaults can be read
    // only on an address on which nothing has been set before.
    const QString a = QStringLiteral("https://feed.invalid/a.json");
    // The same key names the entry that announce() writes; under another key the feeds of the
    // tests would read as empty.
    EXPECT_EQ(registry->getPlatformKey(a), "osx");
    EXPECT_TRUE(registry->getNotifyOnUpdate(a));
    EXPECT_FALSE(registry->getNotifyOnFinish(a));
    EXPECT_TRUE(registry->getDownloaderEnabled(a));
    EXPECT_EQ(registry->getModuleName(a), QCoreApplication::applicationName());
    EXPECT_EQ(registry->getUserAgentString(a),
              QStringLiteral("%1/%2 (Qt; QSimpleUpdater)")
                  .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion()));
    registry->setModuleVersion(a, QStringLiteral("9.9"));
    EXPECT_EQ(registry->getUpdater(a), registry->getUpdater(a));
    EXPECT_EQ(registry->getModuleVersion(a), "9.9");
    // Addresses are compared as plain text. A host in capitals names the same host, yet it gets
    // its own checker and download window, and the version set on the first address does not show
    // there.
    for (const QString& other : {QStringLiteral("https://FEED.invalid/a.json"), QStringLiteral("https://feed.invalid/a.json/")}) {
        EXPECT_NE(registry->getUpdater(other), registry->getUpdater(a));
        EXPECT_NE(registry->getUpdater(other)->downloader(), registry->getUpdater(a)->downloader());
        EXPECT_NE(registry->getModuleVersion(other), "9.9");
    }
}

// ---- the check and the download ----

TEST_F(Updates, AcceptedUpdateIsDownloadedVerifiedOpenedAndQuits)
{
    const QByteArray installer = installerBytes(700000);
    announce(QStringLiteral("3.1.0"), installer, sign(md5Hex(installer), key), false);
    // The name is set before the check because it appears in the title and the text of the
    // announcement.
    registry()->setModuleName(feedUrl, QStringLiteral("Vistrada Designer"));
    BoxRecorder boxes;  // Yes to the announcement, OK to the installation
    QSignalSpy started(registry(), &QSimpleUpdater::started_update);
    QSignalSpy downloaded(registry(), &QSimpleUpdater::downloadFinished);
    check(false);
    // check() returns when the feed has been dealt with, while the download, its verification and
    // the opening follow in the event loop. The quit is the last of these steps, so waiting for it
    // lets the results below be read without further waits.
    ASSERT_TRUE(waitFor([&] { return quits > 0; }));

    ASSERT_EQ(boxes.boxes.size(), 2u);
    const Box& news = boxes.boxes[0];
    EXPECT_EQ(news.title, "Vistrada Designer");
    EXPECT_EQ(news.text, "<h3>Version 3.1.0 of Vistrada Designer has been released!</h3>");
    EXPECT_EQ(news.informative, "Would you like to download the update now?");
    EXPECT_EQ(news.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(news.defaultButton, QMessageBox::Yes);
    EXPECT_EQ(news.styleSheet, Downloader::getMessageBoxStyle());
    const Box& install = boxes.boxes[1];
    EXPECT_EQ(install.text, "In order to install the update, you may need to quit the application.");
    EXPECT_EQ(install.informative, "Click \"OK\" to begin installing the update");
    EXPECT_EQ(install.icon, QMessageBox::Question);

    EXPECT_EQ(started.count(), 1);
    ASSERT_EQ(downloaded.count(), 1);
    // The second argument of the signal is the path under the final name, not the ".part" name.
    EXPECT_EQ(downloaded.at(0).at(1).toString(), installed());
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(installed())});
    EXPECT_EQ(quits, 1);
    QFile f(installed());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), installer);
    EXPECT_FALSE(QFile::exists(installed() + ".part"));
    EXPECT_EQ(window()->form()->downloadLabel->text(), "Download complete!");
    EXPECT_EQ(window()->form()->stopButton->text(), "Close");
    EXPECT_TRUE(registry()->getUpdateAvailable(feedUrl));
    EXPECT_EQ(registry()->getChangelog(feedUrl), "Better");
    // The feed and the installer were asked for with the updater's user agent.
    ASSERT_GE(server->requests.size(), 2u);
    // Requests are kept in the order of arrival: 0 is the feed, 1 the installer.
    EXPECT_EQ(server->requests[0].headers.value("user-agent"), registry()->getUserAgentString(feedUrl).toUtf8());
    EXPECT_EQ(server->requests[1].headers.value("user-agent"), registry()->getUserAgentString(feedUrl).toUtf8());
}

TEST_F(Updates, AnnouncementPolicyAndAnswers)
{
    const QByteArray installer = installerBytes(1000);
    // Each row gives an announced version, how the check is run, the answer, and what must follow.
    // For "mandatory declined quits" that is one box, one quit and one started_update, although
    // nothing is downloaded. Rows that expect no box still queue an answer, which then goes
    // unused, and a null text skips the comparison of the wording.
    const struct {
        const char* name;
        const char* version;
        bool mandatory, manual, mandatoryOnly;
        int answer;  // to the announcement
        size_t boxes;
        int quits, started;
        const char* informative;
    } cases[] = {
        {"ordinary declined", "3.1", false, false, false, QMessageBox::No, 1, 0, 0,
         "Would you like to download the update now?"},
        {"mandatory declined quits", "3.1", true, false, false, QMessageBox::No, 1, 1, 1,
         "Would you like to download the update now? This is a mandatory update, exiting now will close the "
         "application"},
        {"same day: ordinary silent", "3.1", false, false, true, QMessageBox::No, 0, 0, 0, nullptr},
        {"same day: mandatory announced", "3.1", true, false, true, QMessageBox::No, 1, 1, 1, nullptr},
        {"manual without update", "3.0.64", false, true, false, QMessageBox::Close, 1, 0, 0,
         "No updates are available for the moment"},
        {"automatic without update", "3.0.64", false, false, false, QMessageBox::Close, 0, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        announce(QString::fromLatin1(c.version), installer, sign(md5Hex(installer), key), c.mandatory);
        // All rows use the same Updater, which keeps its mandatory flag when a feed does not name
        // one. Clearing it makes the rows independent of their order.
        registry()->setMandatoryUpdate(feedUrl, false);
        quits = 0;
        BoxRecorder boxes;
        boxes.answers = {c.answer};
        QSignalSpy started(registry(), &QSimpleUpdater::started_update);
        // The server's list grows over all rows, so the length before the check is the base: one
        // request more is the feed alone, two would mean that a download began.
        const size_t requests = server->requests.size();
        check(c.manual, c.mandatoryOnly);
        EXPECT_EQ(boxes.boxes.size(), c.boxes);
        if (c.informative && !boxes.boxes.empty()) EXPECT_EQ(boxes.boxes[0].informative, c.informative);
        EXPECT_EQ(quits, c.quits);
        EXPECT_EQ(started.count(), c.started);
        // Declined or silent: no download.
        EXPECT_EQ(server->requests.size(), requests + 1);
        EXPECT_FALSE(window()->isVisible());
        EXPECT_EQ(lastFinishedUrl, feedUrl);
    }
    // Silent on a same-day automatic check: the result is not stored either.
    EXPECT_FALSE(registry()->getUpdateAvailable(feedUrl));

    // A feed that cannot be read is no "latest version": a manual check says
    // why, the automatic one only keeps the reason.
    feedResponse = [](const Request&) { return Response{500, "text/html", "<html>oops</html>", {}, 0, -1}; };
    {
        // The braces end this recorder before the next one is made. Its destructor clears the one
        // answerer that all boxes share, so with overlapping lifetimes the old recorder would
        // remove the new one's.
        BoxRecorder boxes;
        check(true);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, "<h3>The check for updates did not complete</h3>");
        EXPECT_TRUE(boxes.boxes[0].informative.startsWith("The update server could not be reached: "))
            << boxes.boxes[0].informative.toStdString();
        EXPECT_EQ(boxes.boxes[0].buttons, QMessageBox::Close);
        EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Warning);
        EXPECT_EQ(updater()->lastError(), boxes.boxes[0].informative);
    }
    {
        BoxRecorder boxes;
        check(false);
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_TRUE(updater()->lastError().startsWith("The update server could not be reached: "));
    }
    // serve() falls back to feed again. The check that follows can be read, and has to clear the
    // reason the failed checks left in lastError().
    feedResponse = nullptr;
    feed = R"({"updates":{"osx":{"latest-version":"3.0.64"}}})";
    check(false);
    EXPECT_TRUE(updater()->lastError().isEmpty());
}

namespace {

// A manual check against one server: the boxes it showed, the reason kept, how
// long it took and by how much the memory grew at most meanwhile. Should the
// memory grow past 512 MB (a body held whole), the server is taken down.
struct CheckOutcome {
    std::vector<Box> boxes;
    QString lastError;
    qint64 ms = 0;
    qint64 peakGrowth = 0;
    int finished = 0;
};

// Uses an Updater of its own instead of the registry's, so no option or error carries over from
// another check. The server comes as a reference to its owner because the sampler may destroy it;
// afterwards a caller must test the pointer before using it.
CheckOutcome manualCheck(const QString& url, std::unique_ptr<Server>& server, const replylimits::Limits& limits)
{
    CheckOutcome out;
    Updater u;
    u.setUrl(url);
    u.setModuleVersion(QStringLiteral("3.0.64"));
    u.setNotifyOnFinish(true);
    u.setFeedLimits(limits);
    BoxRecorder boxes;
    QSignalSpy finished(&u, &Updater::checkingFinished);
    const qint64 base = servicestest::residentBytes();
    // The timer fires only while the event loop turns inside waitFor(), so a check that blocked
    // the loop would also go without samples.
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        out.peakGrowth = std::max(out.peakGrowth, servicestest::residentBytes() - base);
        if (out.peakGrowth > (qint64(512) << 20) && server) server.reset();
    });
    sampler.start(5);
    QElapsedTimer clock;
    clock.start();
    u.checkForUpdates();
    // The result is not tested here: a check that does not end within the minute shows as finished
    // == 0 in the outcome, which the callers compare with 1.
    waitFor([&] { return finished.count() > 0; }, 60000);
    out.ms = clock.elapsed();
    sampler.stop();
    // One more sample after the end covers a check that was over before the first 5 ms tick.
    out.peakGrowth = std::max(out.peakGrowth, servicestest::residentBytes() - base);
    out.finished = finished.count();
    out.boxes = boxes.boxes;
    out.lastError = u.lastError();
    return out;
}

}  // namespace

// Feeds that cannot be read, each against a real server on 127.0.0.1: the
// check ends within its bounds and says why (no "latest version"), with the
// memory bounded. Short bounds keep the stalls brief.
TEST_F(Updates, AFeedThatCannotBeReadOrTrustedSaysWhy)
{
    // The bounds are the size of the answer, the longest silence and the total time in
    // milliseconds. The expected texts follow from them: 64 << 10 bytes read as "64 KB", 1500 ms
    // is rounded up to "2 seconds", and 4000 ms reads "4 seconds".
    const replylimits::Limits limits{64 << 10, 1500, 4000};
    const testweb::Pki& trusted = servicestest::trustedPki();
    const testweb::Pki untrusted = testweb::Pki::make("Some Other Authority");
    // Signed by the trusted authority but for another name, so only the comparison of the host
    // name can refuse it; the row before it covers the unknown authority.
    const testweb::KeyAndCertificate otherHost = trusted.issue("updates.other.invalid", "DNS:updates.other.invalid");
    auto answer = [](Response r) { return [r](const Request&) { return r; }; };
    Response endless = Response::json("{\"updates\":");
    endless.endless = true;
    endless.announcedLength = -2;
    Response huge = endless;
    // This length is beyond 32 bits, so the limit must also hold for a size that an int cannot
    // carry.
    huge.announcedLength = 20000000000LL;
    // 402 bytes at 50 ms each take about 20 seconds. Each pause is far below the 1500 ms of
    // allowed silence, so only the total of 4 seconds can end the check. Leading spaces are legal
    // in JSON, so the content itself gives no reason to stop.
    Response drip = Response::json(QByteArray(400, ' ') + "{}");
    drip.dripMs = 50;
    Response garbage{200, "", QByteArray("\x16\x03\x01 no HTTP here \xff\xfe\x00 at all\r\n\r\n", 36), {}, 0, -1};
    garbage.raw = true;
    const struct {
        const char* name;
        Server::Mode mode;
        testweb::KeyAndCertificate identity;
        std::function<Response(const Request&)> handler;
        // Compared as the beginning of the shown text. Rows that end in a colon and a space leave
        // the detail open, which comes from the layers below.
        const char* says;
        int withinMs;
    } cases[] = {
        {"endless body", Server::Mode::Tls12, trusted.server, answer(endless),
         "The update server could not be reached: the answer is larger than 64 KB.", 10000},
        {"announced 20 GB", Server::Mode::Tls12, trusted.server, answer(huge),
         "The update server could not be reached: the answer is larger than 64 KB.", 10000},
        {"stall after the request", Server::Mode::Tls12, trusted.server, answer(Response::silent()),
         "The update server could not be reached: nothing arrived for 2 seconds.", 10000},
        {"stall before TLS", Server::Mode::Plain, {}, answer(Response::silent()),
         "The update server could not be reached: nothing arrived for 2 seconds.", 10000},
        {"one byte at a time", Server::Mode::Tls12, trusted.server, answer(drip),
         "The update server could not be reached: it took longer than 4 seconds.", 12000},
        {"untrusted certificate", Server::Mode::Tls12, untrusted.server, answer(Response::json("{}")),
         "The update server's certificate is not trusted: ", 10000},
        {"certificate of another host", Server::Mode::Tls12, otherHost, answer(Response::json("{}")),
         "The update server's certificate is not trusted: The host name did not match any of the valid hosts for "
         "this certificate.", 10000},
        {"bytes that are no HTTP", Server::Mode::Tls12, trusted.server, answer(garbage),
         "The update server could not be reached: ", 10000},
        {"a page that is no feed", Server::Mode::Tls12, trusted.server,
         answer(Response{200, "text/html", "<html>maintenance</html>", {}, 0, -1}),
         "The update server sent no update list: ", 10000},
        {"redirect loop", Server::Mode::Tls12, trusted.server, answer(Response::redirect(302, kFeedPath)),
         "The update server could not be reached: it redirected more than 5 times.", 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Mode and certificate are fixed when a server is made, so each row gets its own.
        auto local = std::make_unique<Server>(c.mode, c.identity);
        local->setHandler(c.handler);
        // The scheme is written out as https even for the server in plain mode: the client then
        // begins a TLS handshake that gets no reply, which is the stall before TLS.
        const QString url = QStringLiteral("https://127.0.0.1:%1%2").arg(local->serverPort()).arg(kFeedPath);
        const CheckOutcome o = manualCheck(url, local, limits);
        EXPECT_EQ(o.finished, 1);
        EXPECT_LT(o.ms, c.withinMs);
        EXPECT_LT(o.peakGrowth, qint64(64) << 20) << o.peakGrowth;
        ASSERT_EQ(o.boxes.size(), 1u);
        EXPECT_EQ(o.boxes[0].text, "<h3>The check for updates did not complete</h3>");
        EXPECT_TRUE(o.boxes[0].informative.startsWith(QString::fromLatin1(c.says)))
            << o.boxes[0].informative.toStdString();
        EXPECT_EQ(o.lastError, o.boxes[0].informative);
    }
}

// The start-up check against a feed without end, with the program's own bounds:
// stopped at the feed's size, the memory held, the event loop turning meanwhile
// (the sampler's ticks); the peak is recorded for the notes.
TEST_F(Updates, AnEndlessFeedIsStoppedWithTheMemoryHeld)
{
    Response endless = Response::json("{");
    endless.endless = true;
    endless.announcedLength = -2;
    auto local = std::make_unique<Server>(Server::Mode::Tls12, servicestest::trustedPki().server);
    local->setHandler([endless](const Request&) { return endless; });
    const QString url = QStringLiteral("https://127.0.0.1:%1%2").arg(local->serverPort()).arg(kFeedPath);
    const CheckOutcome o = manualCheck(url, local, Updater::kFeedLimits);
    // Must come before the uses of local below: when the sampler has taken the server down the
    // pointer is null, and the ASSERT leaves the test.
    ASSERT_TRUE(local) << "the memory grew past 512 MB";
    EXPECT_EQ(o.finished, 1);
    EXPECT_LT(o.ms, 20000);
    EXPECT_LT(o.peakGrowth, qint64(96) << 20);
    // The server has to send at least the limit before the client can see it exceeded. The 64 MB
    // above it leave room for what is written and buffered until the closed connection is noticed.
    EXPECT_GE(local->bytesSent, replylimits::kDocumentBytes);
    EXPECT_LT(local->bytesSent, replylimits::kDocumentBytes + (qint64(64) << 20));
    ASSERT_EQ(o.boxes.size(), 1u);
    EXPECT_EQ(o.boxes[0].informative.toStdString(), "The update server could not be reached: the answer is larger than 4 MB.");
    RecordProperty("peak_growth_bytes", int(o.peakGrowth));
    RecordProperty("bytes_sent", int(local->bytesSent));
    std::cout << "endless feed: stopped after " << local->bytesSent << " bytes sent, " << o.ms
              << " ms, memory peak +" << (o.peakGrowth >> 20) << " MB" << std::endl;
}

TEST_F(Updates, FeedEntryValues)
{
    announce(QStringLiteral("3.1"), "x", QString(), true);
    BoxRecorder boxes;
    // Used up by the first check. The later feeds offer nothing newer than 3.0.64, so no further
    // announcement is due.
    boxes.answers = {QMessageBox::No};
    check(false);
    EXPECT_TRUE(updater()->mandatoryUpdate());
    // A feed without the flag keeps it; one with text in its place clears it.
    feed = R"({"updates":{"osx":{"latest-version":"1.0"}}})";
    check(false);
    EXPECT_TRUE(updater()->mandatoryUpdate());
    EXPECT_TRUE(registry()->getDownloadUrl(feedUrl).isEmpty());
    EXPECT_TRUE(registry()->getChangelog(feedUrl).isEmpty());
    feed = R"({"updates":{"osx":{"latest-version":"1.0","mandatory-update":"true"}}})";
    check(false);
    EXPECT_FALSE(updater()->mandatoryUpdate());
    // Another platform's entry and a top-level array read as empty.
    feed = R"({"updates":{"win":{"latest-version":"9.0"}}})";
    check(false);
    EXPECT_TRUE(registry()->getLatestVersion(feedUrl).isEmpty());
    feed = R"([1,2])";
    check(false);
    EXPECT_FALSE(registry()->getUpdateAvailable(feedUrl));
}

TEST_F(Updates, RedirectsAreFollowedOnlyOverHttpsAndAtMostFiveTimes)
{
    // A relative redirect is resolved; the check ends under the target's address.
    feed = R"({"updates":{"osx":{"latest-version":"1.0"}}})";
    feedResponse = [this](const Request& r) {
        // The target replaces the last part of the feed's path, which gives
        // /vistradadesigner/moved/feed.json. That is not the feed path, so serve() answers it from
        // files.
        if (r.target == kFeedPath) return Response::redirect(302, "moved/feed.json");
        return Response::json(feed);
    };
    files.insert("/vistradadesigner/moved/feed.json", Response::json(feed));
    check(false);
    EXPECT_EQ(lastFinishedUrl, server->url("/vistradadesigner/moved/feed.json"));
    EXPECT_EQ(updater()->latestVersion(), "1.0");

    // Chains: five hops are followed, a sixth is not; nor is a hop to plain HTTP.
    const struct {
        const char* name;
        int hops;
        bool plain;
        size_t requests;
        bool read;
    } cases[] = {{"five hops", 5, false, 6, true}, {"six hops", 6, false, 6, false}, {"to http", 1, true, 1, false}};
    // Five hops make six requests: the feed address and hop1 to hop5, the last of which sends the
    // feed. With six hops the sixth request, hop5, is answered by another redirect, which is not
    // followed, so the count is again six but nothing is read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The check before may have ended under the target of a redirect, so the starting address
        // is put back for each row.
        updater()->setUrl(feedUrl);
        updater()->setModuleVersion(QStringLiteral("3.0.64"));
        feed = R"({"updates":{"osx":{"latest-version":"7.0"}}})";
        const int hops = c.hops;
        const bool plain = c.plain;
        const QString origin = server->origin();
        const quint16 port = server->serverPort();
        feedResponse = [](const Request&) { return Response::json("{}"); };
        server->setHandler([this, hops, plain, origin, port](const Request& r) {
            // The number of the hop is read from the path: "/hop3" gives 3, and the feed address,
            // which has no number, counts as 0. Each answer below the row's number of hops points
            // to the next one.
            const int n = r.path().startsWith("/hop") ? r.path().mid(4).toInt() : 0;
            if (n < hops) {
                const QByteArray next = plain ? QStringLiteral("http://127.0.0.1:%1/hop%2").arg(port).arg(n + 1).toUtf8()
                                              : QStringLiteral("%1/hop%2").arg(origin).arg(n + 1).toUtf8();
                return Response::redirect(301, next);
            }
            return Response::json(feed);
        });
        server->requests.clear();
        BoxRecorder boxes;
        boxes.answers = {QMessageBox::No};
        QSignalSpy finished(updater(), &Updater::checkingFinished);
        updater()->checkForUpdates();
        ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(server->requests.size(), c.requests);
        EXPECT_EQ(updater()->updateAvailable(), c.read);
        EXPECT_EQ(boxes.boxes.size(), c.read ? 1u : 0u);
    }

    // A feed address that is not HTTPS is never fetched.
    server->requests.clear();
    updater()->setUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->serverPort()).arg(kFeedPath));
    QSignalSpy finished(updater(), &Updater::checkingFinished);
    updater()->checkForUpdates();
    // Read directly after the call, without a wait: the refusal is reported before
    // checkForUpdates() returns.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(server->requests.empty());
}

TEST_F(Updates, AddressesFromTheFeedOpenOnlyOverHttps)
{
    for (const bool secure : {true, false}) {
        SCOPED_TRACE(secure ? "https" : "http");
        opened.clear();
        // In the http round the page is not opened, and the download address beside it is not used
        // in its place either; both rounds end after the one request for the feed.
        const QString page = secure ? QStringLiteral("https://example.invalid/release") : QStringLiteral("http://example.invalid/release");
        feed = QStringLiteral(R"({"updates":{"osx":{"latest-version":"4.0","open-url":"%1","download-url":"%2"}}})")
                   .arg(page, server->url("/files/Setup.dmg"))
                   .toUtf8();
        BoxRecorder boxes;  // Yes
        const size_t requests = server->requests.size();
        check(false);
        // Gives a download started by mistake time to reach the server, where it would show as a
        // second request.
        QTest::qWait(100);
        EXPECT_EQ(opened, secure ? QList<QUrl>{QUrl(page)} : QList<QUrl>{});
        // With an open-url the installer is not downloaded.
        EXPECT_EQ(server->requests.size(), requests + 1);
    }
}

TEST_F(Updates, CorruptedOrTruncatedDownloadIsDeletedAndNothingOpens)
{
    const QByteArray installer = installerBytes(200000);
    const QString good = sign(md5Hex(installer), key);
    // Each row breaks one thing. The truncated transfer carries the right signature and loses the
    // last 50000 of 200000 bytes, so its failure comes from the missing bytes alone.
    const struct {
        const char* name;
        QString signature;
        int truncateAt;
    } cases[] = {{"wrong signature", sign(md5Hex(installer).toUpper(), key), -1},
                 {"truncated transfer", good, 150000},
                 {"no signature", QString(), -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        announce(QStringLiteral("3.2"), installer, c.signature, false);
        // Set after announce(), which has just put a fresh entry in place; the -1 of the other
        // rows means no cut.
        files["/files/Setup.dmg"].truncateAt = c.truncateAt;
        BoxRecorder boxes;  // Yes, then OK on the corruption notice
        QSignalSpy downloaded(window(), &Downloader::downloadFinished);
        check(false);
        // The first box is the announcement and the second the notice, which comes only when the
        // transfer has ended and the file was checked.
        ASSERT_TRUE(waitFor([&] { return boxes.boxes.size() >= 2; }));
        EXPECT_EQ(boxes.boxes[1].text, "The downloaded file is corrupted!");
        EXPECT_EQ(boxes.boxes[1].icon, QMessageBox::Critical);
        EXPECT_EQ(boxes.boxes[1].buttons, QMessageBox::Ok);
        EXPECT_EQ(downloaded.count(), 1);
        EXPECT_FALSE(QFile::exists(installed()));
        EXPECT_FALSE(QFile::exists(installed() + ".part"));
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(quits, 0);
        EXPECT_FALSE(window()->isVisible());
    }
    EXPECT_TRUE(QDir(downloads.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(Updates, DownloadWindowKeepsToItsFolderAndItsCurrentReply)
{
    Downloader w;
    w.setDownloadDir(downloads.path());
    BoxRecorder boxes;
    const QByteArray first = installerBytes(5000), second = installerBytes(7000);
    // The answer is held back for 800 ms, so this reply is still open when the second download
    // starts.
    files.insert("/files/slow.bin", Response{200, "application/octet-stream", first, {}, 800, -1});
    files.insert("/files/fast.bin", Response{200, "application/octet-stream", second, {}, 0, -1});
    // A relative redirect, and one to plain HTTP.
    files.insert("/files/old.bin", Response::redirect(302, "fast.bin"));
    files.insert("/files/plain.bin",
                 Response::redirect(302, QStringLiteral("http://127.0.0.1:%1/files/fast.bin").arg(server->serverPort()).toUtf8()));
    // Valid for the 7000 bytes of the second file only. Bytes of the first reply mixed into the
    // file would fail the check and nothing would open.
    w.setSignature(sign(md5Hex(second), key));
    QSignalSpy done(&w, &Downloader::downloadFinished);

    // A name that climbs out of the folder stays in it.
    w.setFileName(QStringLiteral("../x"));
    EXPECT_EQ(w.fileName(), "x");
    // A second start drops the first reply: only the second's bytes land.
    w.startDownload(QUrl(server->url("/files/slow.bin")));
    w.startDownload(QUrl(server->url("/files/fast.bin")));
    ASSERT_TRUE(waitFor([&] { return done.count() > 0; }));
    QTest::qWait(1200);  // past the first reply's delay
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(1).toString(), QDir(downloads.path()).filePath("x"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QDir(downloads.path()).filePath("x")));
    QFile f(QDir(downloads.path()).filePath("x"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), second);
    f.close();
    // The parent folder belongs to the whole system and may hold an unrelated file named x, so
    // only one with the size of the download counts as an escape.
    EXPECT_FALSE(QFile::exists(QDir(downloads.path()).absoluteFilePath("../x")) &&
                 QFileInfo(QDir(downloads.path()).absoluteFilePath("../x")).size() == second.size());

    // Redirected download: followed when HTTPS, refused otherwise.
    for (const auto& [path, ok] : {std::pair{"/files/old.bin", true}, std::pair{"/files/plain.bin", false}}) {
        // Both addresses lead to the same fast.bin, whose signature is still set, so the scheme of
        // the redirect's target alone decides between opening and refusal.
        SCOPED_TRACE(path);
        opened.clear();
        boxes.boxes.clear();
        w.setFileName(QStringLiteral("r.bin"));
        w.startDownload(QUrl(server->url(QString::fromLatin1(path))));
        ASSERT_TRUE(waitFor([&] { return !boxes.boxes.empty(); }));
        EXPECT_EQ(opened.size(), ok ? 1 : 0);
        EXPECT_EQ(boxes.boxes[0].text, ok ? QStringLiteral("In order to install the update, you may need to quit the application.")
                                          : QStringLiteral("The downloaded file is corrupted!"));
    }
}

// A download the user stops ends like any other: what arrived is reported, fails
// the check, is reported as corrupted and deleted.
TEST_F(Updates, StoppedDownloadIsReportedCheckedAndDeleted)
{
    const QByteArray installer = installerBytes(4000);
    // The delay of 3 seconds keeps the transfer open while the stop button is clicked twice.
    files.insert("/files/slow.bin", Response{200, "application/octet-stream", installer, {}, 3000, -1});
    for (const bool mandatory : {false, true}) {
        SCOPED_TRACE(mandatory ? "mandatory" : "ordinary");
        Downloader w;
        w.setDownloadDir(downloads.path());
        w.setFileName(QStringLiteral("slow.bin"));
        w.setMandatoryUpdate(mandatory);
        w.setSignature(sign(md5Hex(installer), key));
        quits = 0;
        BoxRecorder boxes;
        // Taken in order: No and Yes answer the two questions whether to cancel, OK closes the
        // notice of the corrupted file. That order is also the index of the boxes checked below.
        boxes.answers = {QMessageBox::No, QMessageBox::Yes, QMessageBox::Ok};
        QSignalSpy done(&w, &Downloader::downloadFinished);
        w.startDownload(QUrl(server->url("/files/slow.bin")));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.form()->timeLabel->text(), "Time remaining: unknown");
        // click() runs the whole question inside the call, as the recorder answers at once, so the
        // state can be checked on the next line.
        w.form()->stopButton->click();  // No: the download goes on
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(quits, 0);
        w.form()->stopButton->click();  // Yes
        ASSERT_TRUE(waitFor([&] { return boxes.boxes.size() >= 3u; }));
        // A little more time, so that a surplus box, signal or quit after the stop would show in
        // the exact counts below.
        QTest::qWait(200);
        ASSERT_EQ(boxes.boxes.size(), 3u);
        EXPECT_EQ(boxes.boxes[0].title, "Automatic Update");
        EXPECT_EQ(boxes.boxes[0].text.startsWith("Are you sure you want to cancel the download?"), true);
        EXPECT_EQ(boxes.boxes[0].text.contains("mandatory"), mandatory);
        EXPECT_EQ(boxes.boxes[2].text, "The downloaded file is corrupted!");
        EXPECT_EQ(boxes.boxes[2].icon, QMessageBox::Critical);
        EXPECT_FALSE(w.isVisible());
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(done.at(0).at(1).toString(), QDir(downloads.path()).filePath("slow.bin"));
        // Stopping a mandatory update ends the program as declining its announcement does; an
        // ordinary one leaves it running.
        EXPECT_EQ(quits, mandatory ? 1 : 0);
        EXPECT_FALSE(QFile::exists(QDir(downloads.path()).filePath("slow.bin")));
        EXPECT_FALSE(QFile::exists(QDir(downloads.path()).filePath("slow.bin.part")));
        EXPECT_TRUE(opened.isEmpty());
    }
}

// A server that accepts the download and never sends a byte: after the transfer
// timeout the download ends as a failed one (reported, corrupted, deleted) and a
// new one can start.
TEST_F(Updates, StalledDownloadEndsAfterTheTransferTimeout)
{
    const QByteArray installer = installerBytes(2000);
    files.insert("/files/stalled.bin", Response::silent());
    files.insert("/files/ok.bin", Response{200, "application/octet-stream", installer, {}, 0, -1});
    Downloader w;
    w.setDownloadDir(downloads.path());
    w.setTransferTimeout(800);
    w.setFileName(QStringLiteral("stalled.bin"));
    // The signature belongs to the installer of the second download and stays set for it; the
    // stalled one fails because no byte arrives.
    w.setSignature(sign(md5Hex(installer), key));
    BoxRecorder boxes;
    QSignalSpy done(&w, &Downloader::downloadFinished);
    w.startDownload(QUrl(server->url("/files/stalled.bin")));
    ASSERT_TRUE(waitFor([&] { return !boxes.boxes.empty(); }, 15000));
    EXPECT_EQ(boxes.boxes[0].text, "The downloaded file is corrupted!");
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(QFile::exists(QDir(downloads.path()).filePath("stalled.bin")));
    EXPECT_FALSE(QFile::exists(QDir(downloads.path()).filePath("stalled.bin.part")));

    // The same window is used again without a reset: what the failed download left behind must not
    // keep the next one from verifying and opening.
    w.setFileName(QStringLiteral("ok.bin"));
    w.startDownload(QUrl(server->url("/files/ok.bin")));
    ASSERT_TRUE(waitFor([&] { return boxes.boxes.size() == 2u; }));
    EXPECT_EQ(boxes.boxes[1].text, "In order to install the update, you may need to quit the application.");
    ASSERT_EQ(opened.size(), 1);
}

// An installer that comes without end (or announces more than the feed said)
// is stopped a little past the announced size, reported as not complete with
// the reason, and its part deleted: neither the disk nor the memory fills.
TEST_F(Updates, AnInstallerWithoutEndIsStoppedPastItsSize)
{
    Response endless{200, "application/octet-stream", installerBytes(2000), {}, 0, -1};
    endless.endless = true;
    endless.announcedLength = -2;
    Response announced = endless;
    announced.announcedLength = 20000000000LL;
    // The limit is the announced size, a tenth of it and one megabyte: 2000 + 200 + 1048576 =
    // 1050776 bytes, which the message below cuts to "1 MB". An announced size of 0 counts as
    // unknown and gives the general limit for installers.
    EXPECT_EQ(Downloader::installerLimit(2000), 2000 + 200 + (1 << 20));
    EXPECT_EQ(Downloader::installerLimit(0), replylimits::kInstallerBytes);
    for (const Response& r : {endless, announced}) {
        SCOPED_TRACE(r.announcedLength);
        files.insert("/files/big.bin", r);
        Downloader w;
        w.setDownloadDir(downloads.path());
        w.setFileName(QStringLiteral("big.bin"));
        w.setExpectedBytesSize(2000);
        w.setSignature(sign(md5Hex(installerBytes(2000)), key));
        BoxRecorder boxes;
        // bytesSent adds up over both rounds, so only the difference belongs to this download.
        const qint64 sentBefore = server->bytesSent;
        const qint64 base = servicestest::residentBytes();
        w.startDownload(QUrl(server->url("/files/big.bin")));
        ASSERT_TRUE(waitFor([&] { return !boxes.boxes.empty(); }, 20000));
        EXPECT_LT(servicestest::residentBytes() - base, qint64(64) << 20);
        // Far above the limit of about 1 MB, since the server goes on writing into the buffers of
        // the connection until it notices the end.
        EXPECT_LT(server->bytesSent - sentBefore, qint64(16) << 20);
        EXPECT_EQ(boxes.boxes[0].text, "The downloaded file is corrupted!");
        EXPECT_EQ(boxes.boxes[0].informative, "The download did not complete: the answer is larger than 1 MB.");
        EXPECT_FALSE(QFile::exists(QDir(downloads.path()).filePath("big.bin")));
        EXPECT_FALSE(QFile::exists(QDir(downloads.path()).filePath("big.bin.part")));
        EXPECT_TRUE(opened.isEmpty());
    }
}

TEST_F(Updates, DeclinedInstallationWaitsForOpenAndChecksAgain)
{
    const QByteArray installer = installerBytes(3000);
    files.insert("/files/i.bin", Response{200, "application/octet-stream", installer, {}, 0, -1});
    Downloader w;
    EXPECT_FALSE(w.form()->updater_icon->pixmap().isNull());
    EXPECT_EQ(w.windowTitle(), "Automatic Update");
    w.setDownloadDir(downloads.path());
    w.setFileName(QStringLiteral("i.bin"));
    w.setSignature(sign(md5Hex(installer), key));
    BoxRecorder boxes;
    // Cancel declines the installation, which leaves the file in place and the window open; OK
    // then closes the notice that "Open" brings up.
    boxes.answers = {QMessageBox::Cancel, QMessageBox::Ok};
    w.startDownload(QUrl(server->url("/files/i.bin")));
    ASSERT_TRUE(waitFor([&] { return !boxes.boxes.empty(); }));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.form()->openButton->isVisible());
    EXPECT_TRUE(w.form()->openButton->isEnabled());
    EXPECT_EQ(w.form()->timeLabel->text(), "Click the \"Open\" button to apply the update");
    EXPECT_TRUE(opened.isEmpty());

    // Changed on disk meanwhile: "Open" checks again and finds it corrupted.
    const QString path = QDir(downloads.path()).filePath("i.bin");
    {
        // The braces close the file, so the added bytes are on disk before "Open" reads it again.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("tampered");
    }
    w.form()->openButton->click();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, "The downloaded file is corrupted!");
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(quits, 0);

    // Custom install procedures: renamed and reported only.
    Downloader custom;
    // No signature is given to this window, yet the file stays, no further box appears and the
    // window closes: with custom procedures the check and the opening are left to the receiver of
    // downloadFinished.
    custom.setDownloadDir(downloads.path());
    custom.setFileName(QStringLiteral("i.bin"));
    custom.setUseCustomInstallProcedures(true);
    QSignalSpy done(&custom, &Downloader::downloadFinished);
    custom.startDownload(QUrl(server->url("/files/i.bin")));
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(done.at(0).at(1).toString(), path);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(custom.isVisible());
    EXPECT_EQ(boxes.boxes.size(), 2u);
}
