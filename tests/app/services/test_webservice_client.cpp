// The web client against real servers on 127.0.0.1: the login and its encoding,
// the reading of the reply envelope, the online check, time-outs and replies tied
// to their own request, TLS failures, and the four ordering requests with their
// wire forms (the pre-order in the query, the five-part order upload, the order
// status).
#include <QCryptographicHash>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

#include "ServicesTestKit.h"
#include "webserviceclient.h"

using servicestest::LogCapture;
using testweb::Request;
using testweb::Response;
using testweb::Server;

namespace {

// The handler answers this path itself and `apiRequests` leaves it out, so a test can count API
// calls whatever number of times the client asks for the page.
const QByteArray kPage = "/page";

// One TLS server plays both the web page and the API. A test scripts the API by assigning
// `answer`, also between two calls, then makes a client call and looks at the returned value, the
// last message and result, the requests received and the log.
class WebClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<Server>(Server::Mode::Tls12, servicestest::trustedPki().server);
        // A fatal failure here keeps the test body from running, so no test uses a server that has
        // no port.
        ASSERT_TRUE(server->isListening());
        // The lambda reads `answer` anew at each request, so assigning it takes effect at once
        // without setting the handler again.
        server->setHandler([this](const Request& r) {
            if (r.path() == kPage) return Response{200, "text/html", "<html>online</html>", {}, 0, -1};
            return answer(r);
        });
        // Built after the server is listening, since the settings carry the server's own address.
        client = std::make_unique<WebServiceClient>(settingsFor(*server));
        // Whatever the construction may have sent is dropped, so indices and counts start with the
        // test's own requests.
        server->requests.clear();
    }

    // Page and API normally lie on the same server. Tests that need them apart take this result
    // and change one field, which leaves the other half working.
    static WebSettings settingsFor(const Server& s)
    {
        WebSettings w;
        w.apiBase = s.url(QStringLiteral("/api/"));
        w.webPage = s.url(QString::fromLatin1(kPage));
        return w;
    }

    // The requests the API saw (the online check's page left out).
    std::vector<Request> apiRequests() const
    {
        // The matching requests are copied out, so a later clear of the server's list doesn't
        // affect the result. The vector is a temporary at each call: to keep one request beyond
        // the statement, copy it, as the tests do with `apiRequests().back()`.
        std::vector<Request> out;
        for (const Request& r : server->requests)
            if (r.path() != kPage) out.push_back(r);
        return out;
    }

    // The token holds a space and a slash on purpose: later requests must show it as
    // `tok%20en%2F1`, which proves both that it was stored and that it was encoded. The login
    // reply stays in `answer` afterwards, so a test sets its own reply before the next call.
    bool login()
    {
        answer = [](const Request&) {
            return Response::json(R"({"ExitCode":0,"ExitDescription":"Welcome","ReturnedObject":"tok en/1"})");
        };
        return client->getToken(QStringLiteral("lab"), QStringLiteral("secret"));
    }

    // Members are destroyed in reverse order, so the client goes before the server it talks to,
    // and the log capture outlasts both.
    LogCapture log;
    std::unique_ptr<Server> server;
    std::unique_ptr<WebServiceClient> client;
    // The default reply is an object without an exit code, which the client counts as a failure. A
    // test that needs a success must therefore script it.
    std::function<Response(const Request&)> answer = [](const Request&) { return Response::json("{}"); };
};

bool getTokenOf(WebServiceClient& c) { return c.getToken(QStringLiteral("lab"), QStringLiteral("secret")); }

PyrelleOrderData sampleOrder()
{
    // The values make the two wire forms tell themselves apart: the article types go into the
    // pre-order but not into the order, while solution, case name and tubes go into the order
    // alone. The accented letter in the case name checks the UTF-8 encoding.
    PyrelleOrderData o;
    o.workType = 12;
    o.solutionId = 19807;
    o.caseName = QStringLiteral("case è");
    o.articles = {{QStringLiteral("12-34"), QStringLiteral("Vite"), 1}, {QStringLiteral("T9"), QStringLiteral("Tubo"), 2}};
    o.tubes = {{QStringLiteral("S1917-24"), QString(), 1}};
    return o;
}

}  // namespace

// ---- login, envelope, online check ----

TEST_F(WebClient, LoginEncodesBothValuesAndNeverLogsThePassword)
{
    answer = [](const Request&) {
        return Response::json(R"({"ExitCode":0,"ExitDescription":"Welcome","ReturnedObject":"tok en/1"})");
    };
    // Each special character would alter the query if sent raw: `&` would start a new parameter
    // and `+` can be read as a space. The `ä` must go out as its two UTF-8 bytes, C3 A4.
    ASSERT_TRUE(client->getToken(QStringLiteral("a b&c"), QString::fromUtf8("pä+ss")));
    ASSERT_EQ(apiRequests().size(), 1u);
    EXPECT_EQ(apiRequests()[0].method, "GET");
    EXPECT_EQ(apiRequests()[0].target, "/api/GetToken?IN_UserID=a%20b%26c&IN_UserPwd=p%C3%A4%2Bss");
    EXPECT_TRUE(client->hasToken());
    EXPECT_EQ(client->getLastResult(), 0);
    EXPECT_EQ(client->getLastMessage(), "Welcome");

    // The token travels percent-encoded with the next request.
    answer = [](const Request&) { return Response::json(R"({"ExitCode":0,"ExitDescription":"","R":{"FlgAbilitato":1}})"); };
    // The payload sits under the key `R` here and under `U` in the user check test, and the flag
    // is read from both, so that key's name is not fixed.
    EXPECT_TRUE(client->checkUserPyrelle());
    EXPECT_EQ(apiRequests().back().target, "/api/CheckUserPyrelle?IN_StrToken=tok%20en%2F1");

    // Taken after both requests, so the search below covers the login and the request that
    // followed it.
    const QByteArray logged = log.bytes();
    EXPECT_TRUE(logged.contains("Connection request a b&c")) << logged.constData();
    EXPECT_TRUE(logged.contains("Reply answer: success"));
    // Three traces are looked for: the password as typed, the start of its encoded form, and the
    // parameter name. The last two would also turn up if the whole request address were logged.
    for (const QByteArray& secret : {QByteArray("pä+ss"), QByteArray("p%C3%A4"), QByteArray("IN_UserPwd")})
        EXPECT_FALSE(logged.contains(secret)) << secret.constData();
}

TEST_F(WebClient, ReplyEnvelopeDecidesSuccessAndMessage)
{
    ASSERT_TRUE(login());
    // `replyLogged` tells the bodies that parse as a JSON object, and so get a "Reply answer"
    // line, from those that are turned down before that.
    struct Case {
        const char* name;
        QByteArray contentType, body;
        bool ok;
        const char* message;
        bool replyLogged;
    };
    // Success needs an exit code that is the JSON number 0: 2.5 is not cut to 2, and the text "0"
    // does not count. The service's description becomes the message in failures too. In the last
    // case the login succeeds, but `returnedObject` is not taken as the token because the key's
    // case differs.
    const Case cases[] = {
        {"exit code 3", "application/json", R"({"ExitCode":3,"ExitDescription":"Wrong password","ReturnedObject":"x"})",
         false, "Wrong password", true},
        {"exit code not whole", "application/json", R"({"ExitCode":2.5,"ExitDescription":"half","ReturnedObject":"x"})",
         false, "half", true},
        {"exit code as text", "application/json", R"({"ExitCode":"0","ExitDescription":"text","ReturnedObject":"x"})",
         false, "text", true},
        {"no exit code", "application/json", R"({"ExitDescription":"none","ReturnedObject":"x"})", false, "none", true},
        {"html page", "text/html", "<html><body>502 Bad Gateway</body></html>", false, "WebService not available",
         false},
        {"json array", "application/json", "[]", false, "WebService not available", false},
        {"empty body", "application/json", "", false, "WebService not available", false},
        {"token key in other case", "application/json",
         R"({"ExitCode":0,"ExitDescription":"fine","returnedObject":"x"})", true, "fine", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer = [&c](const Request&) { return Response{200, c.contentType, c.body, {}, 0, -1}; };
        // The log grows over all cases and already holds the first login, so each case is judged
        // by the difference.
        const int logged = log.count(QStringLiteral("Reply answer: "));
        EXPECT_EQ(client->getToken(QStringLiteral("lab"), QStringLiteral("secret")), c.ok);
        EXPECT_EQ(client->getLastMessage(), QString::fromUtf8(c.message));
        // The service's own code is not passed on: exit code 3 gives a last result of 1, like the
        // other failures in this table.
        EXPECT_EQ(client->getLastResult(), c.ok ? 0 : 1);
        EXPECT_EQ(log.count(QStringLiteral("Reply answer: ")), logged + (c.replyLogged ? 1 : 0));
        // No failure and no wrongly cased key replaces the token of the first login.
        answer = [](const Request&) { return Response::json(R"({"ExitCode":0,"ExitDescription":"","R":{}})"); };
        // The outcome is of no interest here. The call is made because its address shows which
        // token the client holds at this point.
        client->checkUserPyrelle();
        EXPECT_TRUE(apiRequests().back().target.endsWith("IN_StrToken=tok%20en%2F1"));
    }
}

TEST_F(WebClient, OfflineClientSendsNothing)
{
    // The API address stays valid here, so this round shows that a missing page address alone is
    // enough to count as offline. The second round has no addresses at all.
    WebSettings noPage = settingsFor(*server);
    noPage.webPage.clear();
    for (const WebSettings& settings : {noPage, WebSettings()}) {
        client->setSettings(settings);
        // Cleared after the settings change, so that a request caused by the change itself would
        // not be counted.
        server->requests.clear();
        QSignalSpy completed(client.get(), &WebServiceClient::pyrelleOrderCompleted);
        QSignalSpy status(client.get(), &WebServiceClient::pyrelleOrderStatusReceived);

        EXPECT_FALSE(client->getToken(QStringLiteral("lab"), QStringLiteral("secret")));
        EXPECT_EQ(client->getLastMessage(), "Missing connection");
        EXPECT_EQ(client->getLastResult(), 1);
        EXPECT_FALSE(client->getOrderStatus(QStringLiteral("7")));
        EXPECT_EQ(client->getLastMessage(), "Missing connection");

        // Both files exist, though empty, so the refusal below can only stem from the missing
        // connection and not from a file that won't open.
        QTemporaryDir dir;
        QFile(dir.filePath("s.ply")).open(QIODevice::WriteOnly);
        QFile(dir.filePath("a.ply")).open(QIODevice::WriteOnly);
        EXPECT_FALSE(client->confirmPyrelleOrder(sampleOrder(), dir.filePath("s.ply"), dir.filePath("a.ply")));
        EXPECT_EQ(client->getLastMessage(), "Missing connection");
        EXPECT_FALSE(client->isUploading());

        // A request or signal that was queued in spite of the refusal gets a chance to show before
        // the zeros are checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(server->requests.empty());
        EXPECT_EQ(completed.count(), 0);
        EXPECT_EQ(status.count(), 0);
    }
    // An API address that is not HTTPS is no address.
    WebSettings plain = settingsFor(*server);
    // Only the scheme of the API address changes. The page stays on its working HTTPS address, so
    // the refusal must come from the API address.
    plain.apiBase = QStringLiteral("http://127.0.0.1:%1/api/").arg(server->serverPort());
    client->setSettings(plain);
    server->requests.clear();
    EXPECT_FALSE(client->getToken(QStringLiteral("lab"), QStringLiteral("secret")));
    EXPECT_EQ(client->getLastMessage(), "Missing connection");
    // Here the page may well have been asked, as its address is valid, so only the API requests
    // are counted.
    EXPECT_TRUE(apiRequests().empty());
}

TEST_F(WebClient, LoginPromptRunsThroughTheSeamAndHoldsNothing)
{
    answer = [](const Request&) {
        return Response::json(R"({"ExitCode":0,"ExitDescription":"","ReturnedObject":"T"})");
    };
    QString shown;
    // The answerer takes the place of the user: it gets the dialog and returns the result code. A
    // rejected dialog makes `login` return false with an empty message and without a request.
    modal::setDialogAnswerer([&](QDialog& d) {
        shown = d.objectName();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(client->login(nullptr));
    EXPECT_EQ(shown, "LoginDialog");
    EXPECT_TRUE(client->getLastMessage().isEmpty());
    EXPECT_TRUE(apiRequests().empty());

    QLineEdit* password = nullptr;
    modal::setDialogAnswerer([&](QDialog& d) {
        // The blanks around the account name are there to be trimmed: the request below carries
        // `IN_UserID=lab`.
        d.findChild<QLineEdit*>(QStringLiteral("leLoginAccount"))->setText(QStringLiteral(" lab "));
        password = d.findChild<QLineEdit*>(QStringLiteral("leLoginPassword"));
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        password->setText(QStringLiteral("pw"));
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(client->login(nullptr));
    // The answerer is set globally and captures locals of this test by reference, so it must be
    // taken out before they go out of scope.
    modal::setDialogAnswerer(nullptr);
    ASSERT_EQ(apiRequests().size(), 1u);
    EXPECT_EQ(apiRequests()[0].target, "/api/GetToken?IN_UserID=lab&IN_UserPwd=pw");
    // With a token no prompt comes again.
    modal::setDialogAnswerer([](QDialog&) -> int {
        ADD_FAILURE() << "asked again";
        return QDialog::Rejected;
    });
    EXPECT_TRUE(client->login(nullptr));
    modal::setDialogAnswerer(nullptr);
}

// ---- waiting ----

TEST_F(WebClient, SlowReplyFailsAfterFiveSecondsAndAnswersNothingLater)
{
    ASSERT_TRUE(login());
    answer = [](const Request& r) {
        // The late reply is a complete success with one solution in it. Were it still processed
        // after the wait, the price list would no longer be empty.
        Response slow = Response::json(
            R"({"ExitCode":0,"ExitDescription":"late","P":{"Valuta":"EUR","Soluzioni":[{"IdTipoLavoro":1}]}})");
        // Six seconds lie one second past the client's wait of five, so the reply is late but does
        // arrive while the test is running.
        if (r.path().endsWith("GetPyrellePrices")) slow.delayMs = 6000;
        return slow;
    };
    QElapsedTimer t;
    t.start();
    // False: the wait ended before the reply, which would have been a success.
    EXPECT_FALSE(client->getPyrellePrices(sampleOrder()));
    // The bound sits a little under five seconds because a timer may fire slightly early.
    EXPECT_GE(t.elapsed(), 4900);
    // -1 marks a request that ended without a reply that could be read, in contrast to the 1 of a
    // refusal or a missing connection.
    EXPECT_EQ(client->getLastResult(), -1);
    EXPECT_TRUE(client->getLastMessage().isEmpty());
    // Past the late reply's time, the price list is still untouched.
    QTest::qWait(1500);
    EXPECT_TRUE(client->getPrices().solutions.isEmpty());
    EXPECT_EQ(client->getLastResult(), -1);
}

TEST_F(WebClient, EachReplyIsReadByItsOwnRequest)
{
    ASSERT_TRUE(login());
    // The status answers while the login still waits for its own reply.
    answer = [](const Request& r) {
        // The delays fix the order: the status arrives after 300 ms, in the middle of the login's
        // wait of 1500 ms. If the login took the first reply to come in, it would end early and
        // without a token.
        if (r.path().endsWith("GetPyrelleOrderStatus")) {
            Response s = Response::json(R"({"ExitCode":0,"ExitDescription":"status","S":{"StatoPyrelle":"State 4"}})");
            s.delayMs = 300;
            return s;
        }
        Response l = Response::json(R"({"ExitCode":0,"ExitDescription":"again","ReturnedObject":"second"})");
        l.delayMs = 1500;
        return l;
    };
    QSignalSpy status(client.get(), &WebServiceClient::pyrelleOrderStatusReceived);
    // The call returns as soon as the request is under way. Its outcome comes later through the
    // signal, once the event loop runs.
    ASSERT_TRUE(client->getOrderStatus(QStringLiteral("A 1")));
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(client->getToken(QStringLiteral("lab"), QStringLiteral("secret")));
    EXPECT_GE(t.elapsed(), 1400);
    EXPECT_EQ(client->getLastMessage(), "again");
    // No events are processed between the login and this check, so the status signal must have
    // been delivered while `getToken` was waiting.
    ASSERT_EQ(status.count(), 1);
    EXPECT_TRUE(status.at(0).at(0).toBool());
    EXPECT_EQ(status.at(0).at(1).value<PyrelleOrderStatus>().orderState, "State 4");
    EXPECT_EQ(status.at(0).at(2).toString(), "status");
    // The new token is the login's.
    answer = [](const Request&) { return Response::json(R"({"ExitCode":0,"ExitDescription":"","R":{}})"); };
    client->checkUserPyrelle();
    EXPECT_TRUE(apiRequests().back().target.endsWith("IN_StrToken=second"));
    // Index 0 is the request made by `login()`, index 1 the status request, which was sent before
    // the second login.
    EXPECT_TRUE(apiRequests()[1].target.endsWith("IN_IDPyrelleOrder=A%201"));
}

// ---- TLS ----

TEST_F(WebClient, UntrustedOrTooNewTlsFails)
{
    // A second authority, whose certificates the client has no reason to accept, signs this
    // server's certificate.
    const testweb::Pki stranger = testweb::Pki::make("Unknown Authority");
    Server untrusted(Server::Mode::Tls12, stranger.server);
    untrusted.setHandler([](const Request&) { return Response::json(R"({"ExitCode":0,"ExitDescription":"x"})"); });
    WebSettings s = settingsFor(*server);  // online through the trusted page
    s.apiBase = untrusted.url(QStringLiteral("/api/"));
    client->setSettings(s);
    EXPECT_FALSE(client->getToken(QStringLiteral("lab"), QStringLiteral("secret")));
    EXPECT_EQ(client->getLastResult(), -1);
    // The unknown issuer and the chain that cannot be verified: one line each.
    EXPECT_EQ(log.count(QStringLiteral("SSL error: ")), 2);
    // The message gathers the same errors as the log, each closed by a line break, so two errors
    // give two breaks and the text ends with one.
    EXPECT_EQ(client->getLastMessage().count(QLatin1Char('\n')), 2);
    EXPECT_TRUE(client->getLastMessage().endsWith(QLatin1Char('\n')));
    // This is a different log line from the one counted above, told apart by its capital E. It
    // appears once for the failed request, not once per error.
    EXPECT_EQ(log.count(QStringLiteral("SSL Error ")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Reply answer: ")), 0);
    EXPECT_FALSE(client->hasToken());
    // The handshake fails before any HTTP is sent, so the login with its password never gets to
    // this server.
    EXPECT_TRUE(untrusted.requests.empty());

    // A server that speaks only TLS 1.3 meets a client held to TLS 1.2.
    Server modern(Server::Mode::Tls13Only, servicestest::trustedPki().server);
    modern.setHandler([](const Request&) { return Response::json(R"({"ExitCode":0,"ExitDescription":"x"})"); });
    s.apiBase = modern.url(QStringLiteral("/api/"));
    client->setSettings(s);
    EXPECT_FALSE(client->getToken(QStringLiteral("lab"), QStringLiteral("secret")));
    // There are no certificate errors to list in this case, so the general text stands instead.
    EXPECT_EQ(client->getLastMessage(), "WebService not available");
    EXPECT_TRUE(modern.requests.empty());
}

// ---- ordering requests ----

TEST_F(WebClient, PriceRequestSendsThePreOrderAndReadsTheList)
{
    ASSERT_TRUE(login());
    // The third solution has a wrong type in every field and the second tube price is text, to
    // show that such values fall back to defaults without the entry being dropped.
    answer = [](const Request&) {
        return Response::json(R"({"ExitCode":0,"ExitDescription":"","Prezzi":{"Valuta":"EUR",
            "Soluzioni":[{"IdTipoLavoro":19642,"Descrizione":"A","PrezzoTotale":80.5},
                         {"IdTipoLavoro":19807,"Descrizione":"B","PrezzoTotale":100},
                         {"IdTipoLavoro":"7","Descrizione":3,"PrezzoTotale":"9"}],
            "ListinoTubi":{"S1917-24":35.5,"A-1":"x"}}})");
    };
    ASSERT_TRUE(client->getPyrellePrices(sampleOrder()));
    const Request r = apiRequests().back();
    ASSERT_TRUE(r.target.startsWith("/api/GetPyrellePrices?IN_StrToken=tok%20en%2F1&IN_DatiPreordine="));
    // 17 is the length of `IN_DatiPreordine=`, so `encoded` starts right at the JSON.
    const QByteArray encoded = r.query().mid(r.query().indexOf("IN_DatiPreordine=") + 17);
    // The comparison is exact to the byte. It can be, because `QJsonObject` keeps its keys sorted
    // and the document is written in compact form: `Articoli` before `IdWorkType`, `Codice` before
    // `Quantita` before `Tipologia`.
    EXPECT_EQ(QUrl::fromPercentEncoding(encoded).toUtf8(),
              R"({"DatiPreordine":{"Articoli":[{"Codice":"12-34","Quantita":1,"Tipologia":"Vite"},)"
              R"({"Codice":"T9","Quantita":2,"Tipologia":"Tubo"}],"IdWorkType":12}})");
    EXPECT_FALSE(encoded.contains('{') || encoded.contains('"') || encoded.contains(':'));

    const PyrellePrices p = client->getPrices();
    EXPECT_EQ(p.currency, "EUR");
    ASSERT_EQ(p.solutions.size(), 3);
    EXPECT_EQ(p.solutions[0].solutionId, 19642);
    EXPECT_DOUBLE_EQ(p.solutions[0].totalPrice, 80.5);
    EXPECT_EQ(p.solutions[1].solutionId, 19807);
    // The text "7" is not converted to a number: the id becomes 0, while the entry itself still
    // counts among the three.
    EXPECT_EQ(p.solutions[2].solutionId, 0);
    EXPECT_TRUE(p.solutions[2].description.isEmpty());
    EXPECT_DOUBLE_EQ(p.solutions[2].totalPrice, 0.0);
    // A tube whose price is no number keeps its key with the price 0.0, so 0.0 in this map can
    // also mean an unreadable price.
    EXPECT_EQ(p.tubePrices, (QMap<QString, double>{{"A-1", 0.0}, {"S1917-24", 35.5}}));

    // A refusal keeps the list of the last success; an empty order sends empty articles.
    answer = [](const Request&) { return Response::json(R"({"ExitCode":1,"ExitDescription":"No","P":{"Valuta":"USD"}})"); };
    EXPECT_FALSE(client->getPyrellePrices(PyrelleOrderData()));
    EXPECT_EQ(client->getLastMessage(), "No");
    EXPECT_EQ(client->getPrices().currency, "EUR");
    EXPECT_EQ(client->getPrices().solutions.size(), 3);
    // The expected ending is built with the client's own encoder, so this line checks the JSON of
    // an empty order. The encoding itself is checked by the decoding further up.
    EXPECT_TRUE(apiRequests().back().target.endsWith(
        WebServiceClient::percentEncoded(QStringLiteral(R"({"DatiPreordine":{"Articoli":[],"IdWorkType":0}})"))));
}

TEST_F(WebClient, UserCheckTakesOnlyTheNumberOne)
{
    ASSERT_TRUE(login());
    // Only the JSON number 1 enables the service. `true` and the text "1" look alike but are
    // refused, and so is a missing member.
    const std::pair<const char*, bool> cases[] = {
        {R"({"FlgAbilitato":1})", true},   {R"({"FlgAbilitato":true})", false}, {R"({"FlgAbilitato":"1"})", false},
        {R"({"FlgAbilitato":0})", false},  {R"({})", false},
    };
    for (const auto& [object, enabled] : cases) {
        SCOPED_TRACE(object);
        answer = [object](const Request&) {
            // The case's object is set into the envelope, which gives for the first one
            // `{"ExitCode":0,"ExitDescription":"","U":{"FlgAbilitato":1}}`. The exit code is 0
            // throughout, so the flag alone decides.
            return Response::json(QByteArray(R"({"ExitCode":0,"ExitDescription":"","U":)") + object + "}");
        };
        EXPECT_EQ(client->canUsePyrelle(), enabled);
        // The stored flag must follow the latest reply. The first case sets it to true, so the
        // second also shows that it is taken back.
        EXPECT_EQ(client->isServiceEnabled(), enabled);
    }
}

TEST_F(WebClient, OrderUploadSendsFivePartsWithTheFilesAndTheirChecksums)
{
    ASSERT_TRUE(login());
    QTemporaryDir dir;
    const QString structure = dir.filePath(QStringLiteral("PyrelleStructure.ply"));
    const QString model = dir.filePath(QStringLiteral("PyrelleArch.ply"));
    QByteArray bytes;
    // Each run of 256 bytes holds every byte value once, line breaks and zeros included, which a
    // multipart body must carry unchanged. The `i / 256` shifts each run by one: the first starts
    // with 0, 7, 14, the second with 1, so a lost or swapped block nearby would show.
    for (int i = 0; i < 300000; ++i) bytes.append(char(i * 7 + i / 256));
    {
        // The enclosing block closes both files at its end, so their content is on disk before the
        // client opens them.
        QFile f(structure);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        QFile m(model);  // an empty model file still travels with its checksum
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    }
    answer = [](const Request&) {
        return Response::json(R"({"ExitCode":0,"ExitDescription":"Taken","O":{"IDPyrelleOrder":4711}})");
    };
    QSignalSpy completed(client.get(), &WebServiceClient::pyrelleOrderCompleted);
    QSignalSpy progress(client.get(), &WebServiceClient::uploadProgress);
    ASSERT_TRUE(client->confirmPyrelleOrder(sampleOrder(), structure, model));
    // The call has returned but the upload is still running: it goes on in the event loop, which
    // `completed.wait` turns below.
    EXPECT_TRUE(client->isUploading());
    ASSERT_TRUE(completed.wait(10000));
    EXPECT_FALSE(client->isUploading());
    // A numeric id keeps its digits.
    EXPECT_EQ(completed.at(0), (QList<QVariant>{true, QStringLiteral("4711"), QStringLiteral("Taken")}));
    EXPECT_GE(progress.count(), 1);

    const Request r = apiRequests().back();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/ConfirmPyrelleOrder?IN_StrToken=tok%20en%2F1");
    const QList<testweb::Part> parts = testweb::multipartParts(r);
    // The order of the parts is fixed: the JSON, the two files, then the two checksums. File `i`
    // is therefore part `1 + i` and its checksum part `3 + i`.
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts[0].header("Content-Disposition"), "form-data; name=\"IN_JsonDatiOrdine\"");
    // `IdTipoLavoro` is the chosen solution, 19807, and `IdWorkType` the work type, 12. The sample
    // names no revision and no earlier order, so these go out as 0 and empty text. The keys are
    // again in sorted order.
    EXPECT_EQ(parts[0].body, QString::fromUtf8(
        R"({"DatiOrdine":{"Articoli":[{"Codice":"12-34","Quantita":1},{"Codice":"T9","Quantita":2}],)"
        R"("FlgRevisione":0,"IDPyrelleOrder":"","IdTipoLavoro":19807,"IdWorkType":12,"NomeCaso":"case è",)"
        R"("Tubi":[{"Codice":"S1917-24","Quantita":1}]}})").toUtf8());
    const char* fileNames[2][2] = {{"FileStruttura", "PyrelleStructure.ply"}, {"FileModelloAnatomico", "PyrelleArch.ply"}};
    for (int i = 0; i < 2; ++i) {
        const testweb::Part& p = parts[1 + i];
        EXPECT_EQ(p.header("Content-Disposition"),
                  QByteArray("form-data; name=\"") + fileNames[i][0] + "\"; filename=\"" + fileNames[i][1] + "\"");
        ASSERT_EQ(p.headerLines.size(), 3);
        // Header names ignore case, hence the lower-casing. Comparing only the start leaves room
        // for parameters after the type.
        EXPECT_TRUE(p.headerLines[1].toLower().startsWith("content-type: application/octet-stream"));
        EXPECT_EQ(p.headerLines[2].toLower(), "content-length: " + QByteArray::number(p.body.size()));
        // The server's digest of what it received is the checksum sent with it.
        EXPECT_EQ(QCryptographicHash::hash(p.body, QCryptographicHash::Md5).toHex(), parts[3 + i].body);
    }
    EXPECT_EQ(parts[1].body, bytes);
    EXPECT_TRUE(parts[2].body.isEmpty());
    // This is the MD5 of no bytes at all: an empty file gets a real checksum, not an empty field.
    EXPECT_EQ(parts[4].body, "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(parts[3].header("Content-Disposition"), "form-data; name=\"ChecksumStruttura\"");
    EXPECT_EQ(parts[4].header("Content-Disposition"), "form-data; name=\"ChecksumModello\"");

    // A refused order: false, no id, the service's reason.
    answer = [](const Request&) {
        // The refusal carries an id on purpose. The signal must still hand over an empty one, so
        // that a receiver can't take a refused order for a placed one.
        return Response::json(R"({"ExitCode":5,"ExitDescription":"Closed","O":{"IDPyrelleOrder":"9"}})");
    };
    ASSERT_TRUE(client->confirmPyrelleOrder(sampleOrder(), structure, model));
    ASSERT_TRUE(completed.wait(10000));
    EXPECT_EQ(completed.at(1), (QList<QVariant>{false, QString(), QStringLiteral("Closed")}));
}

// A server that takes the order (or the status request) and never answers: after
// the transfer timeout the request fails as one without an answer does, and the
// client takes new orders again.
TEST_F(WebClient, StalledOrderAndStatusRequestsEndAfterTheTransferTimeout)
{
    ASSERT_TRUE(login());
    QTemporaryDir dir;
    const QString structure = dir.filePath(QStringLiteral("PyrelleStructure.ply"));
    const QString model = dir.filePath(QStringLiteral("PyrelleArch.ply"));
    for (const QString& path : {structure, model}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(20000, 'x'));
    }
    // Short enough to keep the test quick. The message checked below words these 800 ms as "a
    // second".
    client->setTransferTimeout(800);
    answer = [](const Request&) { return Response::silent(); };
    QSignalSpy completed(client.get(), &WebServiceClient::pyrelleOrderCompleted);
    QSignalSpy status(client.get(), &WebServiceClient::pyrelleOrderStatusReceived);
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(client->confirmPyrelleOrder(sampleOrder(), structure, model));
    // Sent while the upload is still open: the two requests run side by side, and each must time
    // out and report for itself.
    ASSERT_TRUE(client->getOrderStatus(QStringLiteral("X-1")));
    EXPECT_TRUE(client->isUploading());
    ASSERT_TRUE(servicestest::waitFor([&] { return completed.count() == 1 && status.count() == 1; }, 15000));
    EXPECT_GE(t.elapsed(), 700);
    EXPECT_FALSE(client->isUploading());
    const QString why = QStringLiteral("WebService not available: nothing arrived for a second");
    EXPECT_EQ(completed.at(0), (QList<QVariant>{false, QString(), why}));
    EXPECT_FALSE(status.at(0).at(0).toBool());
    EXPECT_EQ(status.at(0).at(2).toString(), why);
    // Both requests did reach the server.
    EXPECT_EQ(apiRequests().size(), 3u);

    // The next order goes through as usual.
    answer = [](const Request&) {
        return Response::json(R"({"ExitCode":0,"ExitDescription":"Taken","O":{"IDPyrelleOrder":7}})");
    };
    ASSERT_TRUE(client->confirmPyrelleOrder(sampleOrder(), structure, model));
    ASSERT_TRUE(completed.wait(10000));
    // Index 0 of the spy still holds the timed-out order, so the new one is at index 1.
    EXPECT_EQ(completed.at(1), (QList<QVariant>{true, QStringLiteral("7"), QStringLiteral("Taken")}));
}

namespace {

// Runs the call while sampling the memory; should it grow past 512 MB (a body
// held whole), the server is taken down so that the call ends.
template <class Call>
qint64 peakGrowthOf(std::unique_ptr<Server>& server, Call call)
{
    // Measured before the call, so what earlier tests left in memory is not counted as growth.
    const qint64 base = servicestest::residentBytes();
    qint64 peak = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        peak = std::max(peak, servicestest::residentBytes() - base);
        // Resetting the caller's pointer closes the connection, and it also serves as the signal
        // to the caller, who must check the pointer before using the server again.
        if (peak > (qint64(512) << 20) && server) server.reset();
    });
    // The timer fires only while this thread's event loop runs. Sampling every 5 ms thus depends
    // on the call processing events while it waits, as `getToken` does.
    sampler.start(5);
    call();
    // A last sample catches memory taken after the final tick, or by a call too short for any
    // tick.
    return std::max(peak, servicestest::residentBytes() - base);
}

}  // namespace

// A service that answers without end, or announces more than an answer can
// hold: the request is stopped at the bound and says so, the memory is held;
// the online check's web page counts as read with its first bytes, however
// long it goes on.
TEST_F(WebClient, AnswersWithoutEndAreStoppedAndSayWhy)
{
    Response endless = Response::json("{\"ExitCode\":0,");
    endless.endless = true;
    endless.announcedLength = -2;
    Response huge = endless;
    // The body is the same unending one, but now 20,000,000,000 bytes are announced, more than a
    // 32-bit count can hold.
    huge.announcedLength = 20000000000LL;
    // 64 << 10 is 65536 bytes, the "64 KB" named in the expected message.
    client->setMaxReplyBytes(64 << 10);
    for (const Response& r : {endless, huge}) {
        SCOPED_TRACE(r.announcedLength);
        // The reply is captured by value, since the lambda stays in `answer` after the loop
        // variable is gone.
        answer = [r](const Request&) { return r; };
        QElapsedTimer t;
        t.start();
        // Starts as true, so the false expected below can only come from the call itself.
        bool ok = true;
        const qint64 growth = peakGrowthOf(server, [&] { ok = getTokenOf(*client); });
        // Must stop the test here: the server is gone if the limit was hit, and the next round
        // would use it.
        ASSERT_TRUE(server) << "the memory grew past 512 MB";
        EXPECT_FALSE(ok);
        // Less than the five seconds of the reply wait, so the size bound must have ended the
        // request and not the time-out.
        EXPECT_LT(t.elapsed(), 4000);
        EXPECT_LT(growth, qint64(64) << 20);
        EXPECT_EQ(client->getLastMessage(), "WebService not available: the answer is larger than 64 KB");
    }

    // The online check's page without end (no name to look up: the page is asked).
    Response page{200, "text/html", "<html>", {}, 0, -1};
    page.endless = true;
    page.announcedLength = -2;
    // The page's reply is replaced while the API's still comes from `answer`. The 64 KB bound
    // remains set, yet the endless page must not make the login fail.
    server->setHandler([this, page](const Request& r) { return r.path() == kPage ? page : answer(r); });
    answer = [](const Request&) {
        return Response::json(R"({"ExitCode":0,"ExitDescription":"Welcome","ReturnedObject":"t"})");
    };
    QElapsedTimer t;
    t.start();
    bool ok = false;
    const qint64 growth = peakGrowthOf(server, [&] { ok = getTokenOf(*client); });
    ASSERT_TRUE(server) << "the memory grew past 512 MB";
    EXPECT_TRUE(ok) << client->getLastMessage().toStdString();
    EXPECT_LT(growth, qint64(64) << 20);
    EXPECT_LT(t.elapsed(), 10000);
}

TEST_F(WebClient, UnreadableOrderFileSendsNothing)
{
    ASSERT_TRUE(login());
    QTemporaryDir dir;
    const QString model = dir.filePath(QStringLiteral("arch.ply"));
    // Opening for writing creates the empty file, and the temporary object closes it at the end of
    // the statement.
    QFile(model).open(QIODevice::WriteOnly);
    const QString missing = dir.filePath(QStringLiteral("missing.ply"));
    QSignalSpy completed(client.get(), &WebServiceClient::pyrelleOrderCompleted);
    // All requests are counted here, the page's too, so the check below also rules out an online
    // check for an order whose files can't be read.
    const size_t before = server->requests.size();

    EXPECT_FALSE(client->confirmPyrelleOrder(sampleOrder(), missing, model));
    EXPECT_EQ(client->getLastMessage(), QStringLiteral("Cannot open structure file: %1").arg(missing));
    EXPECT_EQ(log.count(QStringLiteral("Error: Cannot open structure file: ")), 1);
    // The files change places: the first now opens and the second is missing. The failure comes
    // later in the preparation and must still leave nothing sent.
    EXPECT_FALSE(client->confirmPyrelleOrder(sampleOrder(), model, missing));
    EXPECT_EQ(client->getLastMessage(), QStringLiteral("Cannot open anatomical model file: %1").arg(missing));
    QTest::qWait(50);
    EXPECT_EQ(server->requests.size(), before);
    EXPECT_EQ(completed.count(), 0);
}

TEST_F(WebClient, OrderStatusFillsTheRecord)
{
    ASSERT_TRUE(login());
    QSignalSpy status(client.get(), &WebServiceClient::pyrelleOrderStatusReceived);
    // A missing member and a null both give -1, while 0 is kept as a value of its own. Code that
    // reads the record must therefore test for -1, not for 0.
    const std::pair<const char*, int> revised[] = {{"", -1}, {R"("IDPyrelleOrderRevisionato":null,)", -1},
                                                   {R"("IDPyrelleOrderRevisionato":0,)", 0}};
    for (const auto& [member, expected] : revised) {
        SCOPED_TRACE(member);
        // The varied member is put in front of the fixed ones, which is why the non-empty texts
        // end with a comma.
        answer = [member](const Request&) {
            return Response::json(QByteArray(R"({"ExitCode":0,"ExitDescription":"ok","S":{)") + member +
                                  R"("IDPyrelleOrder":"X-1","CodiceOrdineLumeo":"L","DataOrdine":"2026-01-02",
                                  "Revisione":true,"NomeCaso":"c","StatoPyrelle":"State 3","StatoPyrelleData":"d",
                                  "URL":"u","PrezzoTotale":12.5,"Struttura":"s","StrutturaDescrizione":"sd",
                                  "URL_Modello":"m","URL_Struttura":"us"}})");
        };
        const int before = status.count();
        ASSERT_TRUE(client->getOrderStatus(QStringLiteral("X-1")));
        // `wait` returns false if no new signal arrives while it runs, so the count is checked as
        // well for one that came earlier.
        ASSERT_TRUE(status.wait(10000) || status.count() > before);
        // Taking the entry out leaves the spy empty for the next round.
        const QList<QVariant> args = status.takeLast();
        EXPECT_TRUE(args.at(0).toBool());
        const auto s = args.at(1).value<PyrelleOrderStatus>();
        EXPECT_EQ(s.orderId, "X-1");
        EXPECT_EQ(s.previewOrderCode, "L");
        EXPECT_EQ(s.orderDate, "2026-01-02");
        EXPECT_TRUE(s.revision);
        EXPECT_EQ(s.revisedOrderId, expected);
        EXPECT_EQ(s.orderState, "State 3");
        EXPECT_DOUBLE_EQ(s.totalPrice, 12.5);
        // The address comes from `URL_Struttura`, not from the similar `Struttura` or
        // `StrutturaDescrizione`, which hold other values here so that a mix-up would show.
        EXPECT_EQ(s.structureUrl, "us");
    }
    // A failure carries the default record.
    answer = [](const Request&) {
        // The failed reply includes a filled state, to prove that the payload is ignored once the
        // exit code isn't 0.
        return Response::json(R"({"ExitCode":2,"ExitDescription":"gone","S":{"StatoPyrelle":"State 3"}})");
    };
    ASSERT_TRUE(client->getOrderStatus(QStringLiteral("X-1")));
    ASSERT_TRUE(status.wait(10000));
    const QList<QVariant> args = status.takeLast();
    EXPECT_FALSE(args.at(0).toBool());
    EXPECT_TRUE(args.at(1).value<PyrelleOrderStatus>().orderState.isEmpty());
    EXPECT_EQ(args.at(1).value<PyrelleOrderStatus>().revisedOrderId, -1);
    EXPECT_EQ(args.at(2).toString(), "gone");
}
