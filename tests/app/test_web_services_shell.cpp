// The shell's side of the web services on a real main window against a local
// HTTPS server: the update check of the settings' feed from the "Check Updates"
// entry and at start-up (an automatic check on a day that already had one
// announces only a mandatory update), nothing at all without a feed host, and
// the order status of the web client reaching the design document.
#include <QAction>
#include <QDate>
#include <QMessageBox>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

#include "LocalWebServer.h"
#include "SceneTestKit.h"
#include "desktopseam.h"
#include "mainwindow.h"
#include "modalseam.h"
#include "os_application.h"
#include "preferences.h"
#include "qsimpleupdater.h"
#include "webserviceclient.h"
#include "websettings.h"
#include "wizard.h"

using testweb::Request;
using testweb::Response;
using testweb::Server;

namespace {

// Each test gets its own server, window and message lists. The stored settings, the message box
// and quit hooks and the web service client are reached through shared access points, so whatever
// a test changes there has to be put back in TearDown.
class WebShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<Server>(Server::Mode::Tls12, testweb::trustedPki().server);
        // The handler reads the feed and status members when a request arrives, so a test changes
        // the next answer just by assigning them, without installing a new handler.
        server->setHandler([this](const Request& r) {
            if (r.path() == "/page") return Response{200, "text/html", "<html>up</html>", {}, 0, -1};
            if (r.path().endsWith("GetPyrelleOrderStatus")) return Response::json(status);
            return Response::json(feed);
        });
        // The feed host is stored before the window is created, so the window starts with a usable
        // feed.
        WebSettings settings;
        settings.feedHost = server->hostAndPort();
        settings.saveToStore();
        prefs = OS_application::preferences();
        // Answers each box with the current value of answer and records both of its texts, so
        // texts and informative grow together and share indexes.
        modal::setMessageBoxAnswerer([this](QMessageBox& box) {
            texts << box.text();
            informative << box.informativeText();
            return int(answer);
        });
        desktop::setQuitHook([this] { ++quits; });
        window = std::make_unique<MainWindow>(prefs);
    }
    void TearDown() override
    {
        // The window goes first, while the hooks and the server it may use are still in place.
        window.reset();
        WebSettings().saveToStore();
        // Both hooks capture this fixture, so they must be gone before it is destroyed.
        modal::setMessageBoxAnswerer(nullptr);
        desktop::setQuitHook(nullptr);
        OS_application::webService()->setSettings(WebSettings());
    }

    // Returns null when no action has this text, which callers must check before using it.
    QAction* checkUpdatesEntry() const
    {
        for (QAction* a : window->findChildren<QAction*>())
            if (a->text() == QLatin1String("Check Updates")) return a;
        return nullptr;
    }
    // Runs one check and waits for the window to hear of its end.
    void runCheck(const std::function<void()>& start)
    {
        int finished = 0;
        // Connected before the check starts, so that even a check that ends at once is counted.
        const QMetaObject::Connection c = QObject::connect(QSimpleUpdater::getInstance(), &QSimpleUpdater::checkingFinished,
                                                           [&finished] { ++finished; });
        start();
        const bool ended = scenetest::waitFor([&] { return finished > 0; }, 20000);
        // The lambda holds a reference to the local counter, so it is disconnected before the
        // assertion, which returns from the function on failure.
        QObject::disconnect(c);
        ASSERT_TRUE(ended);
    }
    QString feedUrl() const { return server->url(QString::fromLatin1(kUpdateFeedPath)); }

    std::unique_ptr<Server> server;
    Preferences* prefs = nullptr;
    std::unique_ptr<MainWindow> window;
    // The tests treat 3.0.64 as nothing new and 3.0.65 as an update, so these numbers depend on
    // the version the program reports for itself.
    QByteArray feed = R"({"updates":{"osx":{"latest-version":"3.0.64"}}})";
    QByteArray status = "{}";
    QStringList texts, informative;
    QMessageBox::StandardButton answer = QMessageBox::No;
    int quits = 0;
};

}  // namespace

TEST_F(WebShell, CheckUpdatesEntryReportsEveryOutcomeAndRecordsTheDay)
{
    // A date in the past makes the later expectation meaningful: canIcheckUpdates() can only turn
    // false because the check stored today.
    prefs->setLastUpdateDateCheck(QDate::currentDate().addDays(-3).toString(QStringLiteral("yyyy-MM-dd")));
    QAction* entry = checkUpdatesEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    runCheck([entry] { entry->trigger(); });
    ASSERT_EQ(informative.size(), 1);
    EXPECT_EQ(informative[0], "No updates are available for the moment");
    EXPECT_FALSE(prefs->canIcheckUpdates());
    // The feed was asked for at the settings' host under its fixed path.
    ASSERT_EQ(server->requests.size(), 1u);
    EXPECT_EQ(server->requests[0].target, kUpdateFeedPath);
    EXPECT_EQ(QSimpleUpdater::getInstance()->getModuleVersion(feedUrl()), "3.0.64");

    feed = R"({"updates":{"osx":{"latest-version":"3.0.65"}}})";
    // The day is already recorded, yet a check started from the entry still reports. The lists are
    // not cleared in between, so the new box is at index 1.
    runCheck([entry] { entry->trigger(); });
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[1].contains("Version 3.0.65 of")) << texts[1].toStdString();
}

TEST_F(WebShell, AutomaticCheckOnTheSameDayAnnouncesOnlyAMandatoryUpdate)
{
    // Boxes are answered with No throughout. Declining an ordinary update just closes the box,
    // while declining a mandatory one also asks the program to quit, hence one quit in the third
    // case only.
    const struct {
        const char* name;
        const char* version;
        bool checkedToday;
        bool mandatory;
        int boxes;
        int quits;
    } cases[] = {{"first check of the day", "3.1.0", false, false, 1, 0},
                 {"same day, ordinary", "3.1.0", true, false, 0, 0},
                 {"same day, mandatory, declined", "3.1.0", true, true, 1, 1},
                 {"nothing new is silent", "3.0.64", false, false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        texts.clear();
        quits = 0;
        feed = QStringLiteral(R"({"updates":{"osx":{"latest-version":"%1","mandatory-update":%2}}})")
                   .arg(QLatin1String(c.version), c.mandatory ? "true" : "false")
                   .toUtf8();
        if (c.checkedToday)
            prefs->setLastUpdateDateCheckToNow();
        else
            prefs->setLastUpdateDateCheck(QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")));
        // The argument false marks the automatic check. Waiting for its end matters most for the
        // silent cases, where a count of 0 taken too early would prove nothing.
        runCheck([this] { window->checkUpdates(false); });
        EXPECT_EQ(texts.size(), c.boxes);
        EXPECT_EQ(quits, c.quits);
        // Whatever the outcome, the day of the check is stored.
        EXPECT_FALSE(prefs->canIcheckUpdates());
    }
}

TEST_F(WebShell, WithoutAFeedHostNoCheckRuns)
{
    // Besides the empty host, these carry a path with a query, a user name or a space. Each must
    // count as no host at all, so that no request address is built from it.
    for (const char* host : {"", "127.0.0.1/evil?x=", "user@127.0.0.1", "a b"}) {
        SCOPED_TRACE(host);
        WebSettings settings;
        settings.feedHost = QString::fromLatin1(host);
        settings.saveToStore();
        // A new window is needed for each host, because the fixture's window was created with the
        // valid one.
        MainWindow other(prefs);
        EXPECT_FALSE(other.canCheckUpdates());
        QAction* entry = nullptr;
        for (QAction* a : other.findChildren<QAction*>())
            if (a->text() == QLatin1String("Check Updates")) entry = a;
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(entry->isEnabled());
        // Called directly, past the disabled entry, to show that the check itself refuses to run
        // too.
        other.checkUpdates(true);
    }
    // Lets work queued by the calls above run before the server's request list is expected to be
    // empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server->requests.empty());
    EXPECT_TRUE(texts.isEmpty());
}

TEST_F(WebShell, OrderStatusFromTheServiceReachesTheDesignDocument)
{
    WebServiceClient* client = OS_application::webService();
    ASSERT_NE(client, nullptr);
    // These settings go straight to the client, not to the store, and TearDown replaces them with
    // defaults.
    WebSettings api;
    api.apiBase = server->url(QStringLiteral("/api/"));
    api.webPage = server->url(QStringLiteral("/page"));
    client->setSettings(api);
    // The design holds the same order number that is asked for and that the reply carries. Its
    // status starts as State 1, so State 5 can only come from the service.
    window->getWizard()->setPyrelleOrderID(QStringLiteral("4711"));
    window->getWizard()->setPyrelleOrderStatus(QStringLiteral("State 1"));
    status = R"({"ExitCode":0,"ExitDescription":"","S":{"IDPyrelleOrder":4711,"StatoPyrelle":"State 5"}})";
    answer = QMessageBox::Ok;
    int heard = 0;
    // Qt runs directly connected slots in the order of connection, so handlers attached earlier
    // have finished when heard rises. The window as context object ends the connection with it.
    QObject::connect(client, &WebServiceClient::pyrelleOrderStatusReceived, window.get(), [&heard] { ++heard; });
    ASSERT_TRUE(client->getOrderStatus(QStringLiteral("4711")));
    ASSERT_TRUE(scenetest::waitFor([&] { return heard > 0; }, 10000));
    EXPECT_EQ(window->getWizard()->getPyrelleOrderStatus(), "State 5");
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0], "Pyrelle notification");
    EXPECT_TRUE(informative[0].endsWith("Shipped.")) << informative[0].toStdString();
}
