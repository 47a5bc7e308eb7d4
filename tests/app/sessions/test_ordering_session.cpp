// Ordering a designed structure as a user does it in a shown main window, against
// a local ordering service: the project is saved, the ordering step (which no
// scheme lists, so it is started directly) asks for the account, prepares the
// files and shows the prices; the user picks the complete device, submits and
// confirms; the accepted order is saved into the project, and the project opened
// in a fresh window shows the order read-only without asking the service again.
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include "LocalWebServer.h"
#include "SessionTestKit.h"
#include "autoselectcombobox.h"
#include "steps/cmdpyrelle/cmdpyrelle.h"
#include "webserviceclient.h"
#include "wizard.h"

using testweb::Request;
using testweb::Response;
using testweb::Server;

namespace {

class OrderingSession : public sessiontest::SessionTest {
protected:
    void SetUp() override
    {
        oldTmp = qgetenv("TMPDIR");
        ASSERT_TRUE(tmp.isValid());
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        server = std::make_unique<Server>(Server::Mode::Tls12, testweb::trustedPki().server);
        server->setHandler([this](const Request& r) {
            if (r.path() == "/page") return Response{200, "text/html", "<html>up</html>", {}, 0, -1};
            if (r.path().endsWith("GetToken"))
                return Response::json(R"({"ExitCode":0,"ExitDescription":"","ReturnedObject":"session-token"})");
            if (r.path().endsWith("GetPyrellePrices"))
                return Response::json(R"({"ExitCode":0,"ExitDescription":"","P":{"Valuta":"EUR",
                    "Soluzioni":[{"IdTipoLavoro":19865,"PrezzoTotale":60},{"IdTipoLavoro":19807,"PrezzoTotale":100}],
                    "ListinoTubi":{"S1917-24":35.5}}})");
            if (r.path().endsWith("ConfirmPyrelleOrder"))
                return stalledService ? Response::silent()
                                      : Response::json(R"({"ExitCode":0,"ExitDescription":"Taken","O":{"IDPyrelleOrder":90210}})");
            return Response::json("{}");
        });
        WebSettings settings;
        settings.apiBase = server->url(QStringLiteral("/api/"));
        settings.webPage = server->url(QStringLiteral("/page"));
        OS_application::webService()->setSettings(settings);
        modal::setDialogAnswerer([this](QDialog& d) {
            ++logins;
            d.findChild<QLineEdit*>(QStringLiteral("leLoginAccount"))->setText(QStringLiteral("lab@example.invalid"));
            d.findChild<QLineEdit*>(QStringLiteral("leLoginPassword"))->setText(QStringLiteral("s3cret"));
            return int(QDialog::Accepted);
        });
        sessiontest::SessionTest::SetUp();
    }
    void TearDown() override
    {
        sessiontest::SessionTest::TearDown();
        modal::setDialogAnswerer(nullptr);
        OS_application::webService()->setSettings(WebSettings());
        OS_application::webService()->setTransferTimeout(WebServiceClient::kTransferTimeoutMs);
        if (oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp);
    }

    QTemporaryDir tmp;
    QByteArray oldTmp;
    std::unique_ptr<Server> server;
    int logins = 0;
    bool stalledService = false;  // the order upload is taken and never answered
};

}  // namespace

TEST_F(OrderingSession, OrderPricedSubmittedSavedAndReopened)
{
    Wizard* wizard = window->getWizard();
    wizard->setWizardSchemeSilently(10);
    for (const char* name : {"upperArch", "frameWork", "tube_left"}) addShell(QLatin1String(name));
    window->updateDocumentState(QString(), false);  // the design, just built
    // The project is saved first, as a file of its own.
    const QString project = dir.filePath(QStringLiteral("Rossi.vsp"));
    fileAnswer = project;
    fileAction(QStringLiteral("Save project..."))->trigger();
    ASSERT_TRUE(waitSaved());
    ASSERT_EQ(window->getCurrentDocument(), project);

    auto* step = qobject_cast<CmdPyrelle*>(wizard->getCommand(22));
    ASSERT_NE(step, nullptr);
    step->initialize();
    ASSERT_TRUE(scenetest::waitFor([step] { return !step->isPreparing(); }, 30000));
    ASSERT_EQ(ui->stackedWidgetCommandUI->currentIndex(), Ui_PagePyrelle::PagePyrelleIndex);
    EXPECT_LE(logins, 1);  // asked once per run of the program, while no token is held
    EXPECT_EQ(ui->lePyrelleOrderName->text(), "Rossi");
    EXPECT_EQ(ui->lbPyrellePrice->text(), "60.00 EUR");

    // The complete device, with its default tube; submitted and confirmed.
    ui->cbPyrelleOrderType->setCurrentIndex(ui->cbPyrelleOrderType->findText(QStringLiteral("Complete Device")));
    EXPECT_EQ(ui->lbPyrellePrice->text(), "135.50 EUR");
    boxes.clear();
    click(ui->pbPyrelleSubmitOrder);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Submit Pyrelle order");
    ASSERT_TRUE(scenetest::waitFor([step] { return !step->isUploading(); }, 20000));
    ASSERT_TRUE(waitSaved());
    EXPECT_EQ(ui->lbPyrelleOrderId->text(), "90210");
    EXPECT_EQ(ui->lbPyrelleStatus->text(), "Taken into care.");
    EXPECT_FALSE(ui->pbPyrelleSubmitOrder->isVisible());
    EXPECT_TRUE(ui->lePyrelleOrderName->isReadOnly());
    EXPECT_EQ(window->windowTitle(), title("Rossi.vsp", false));
    step->leave();

    // Reopened in a fresh window: the order is there and the page is read-only.
    const size_t requests = server->requests.size();
    MainWindow fresh(prefs);
    fresh.resize(1200, 900);
    fresh.show();
    fresh.importModel(project);
    ASSERT_TRUE(scenetest::waitFor([&] { return fresh.getCurrentDocument() == project; }, 30000));
    Wizard* reopened = fresh.getWizard();
    EXPECT_EQ(reopened->getPyrelleOrderID(), "90210");
    EXPECT_EQ(reopened->getPyrelleOrderStatus(), "State 1");
    auto* again = qobject_cast<CmdPyrelle*>(reopened->getCommand(22));
    ASSERT_NE(again, nullptr);
    again->initialize();
    Ui_MainWindow* freshUi = fresh.getUI();
    EXPECT_EQ(freshUi->stackedWidgetCommandUI->currentIndex(), Ui_PagePyrelle::PagePyrelleIndex);
    EXPECT_EQ(freshUi->lbPyrelleOrderId->text(), "90210");
    EXPECT_EQ(freshUi->lbPyrellePrice->text(), "135.50 EUR");
    EXPECT_EQ(freshUi->cbPyrelleOrderType->currentText(), "Complete Device");
    EXPECT_EQ(freshUi->cbPyrelleTubeSelector->currentText(), "S1917-24");
    EXPECT_FALSE(freshUi->cbPyrelleOrderType->isEnabled());
    EXPECT_FALSE(freshUi->pbPyrelleSubmitOrder->isVisible());
    EXPECT_EQ(server->requests.size(), requests);
    again->leave();
}

// The service takes the order upload and never answers: after the transfer
// timeout the user hears the failure and why, "Submit order" works again, and once
// the step is left the order files go.
TEST_F(OrderingSession, StalledSubmissionEndsAndFreesTheStep)
{
    Wizard* wizard = window->getWizard();
    wizard->setWizardSchemeSilently(10);
    for (const char* name : {"upperArch", "frameWork", "tube_left"}) addShell(QLatin1String(name));
    fileAnswer = dir.filePath(QStringLiteral("Bianchi.vsp"));
    fileAction(QStringLiteral("Save project..."))->trigger();
    ASSERT_TRUE(waitSaved());
    stalledService = true;
    OS_application::webService()->setTransferTimeout(1000);

    auto* step = qobject_cast<CmdPyrelle*>(wizard->getCommand(22));
    ASSERT_NE(step, nullptr);
    step->initialize();
    ASSERT_TRUE(scenetest::waitFor([step] { return !step->isPreparing(); }, 30000));
    const QString structure = QDir(tmp.path()).filePath(QLatin1String(CmdPyrelle::kStructureFile));
    const QString arch = QDir(tmp.path()).filePath(QLatin1String(CmdPyrelle::kArchFile));
    ASSERT_TRUE(QFile::exists(structure));
    ASSERT_TRUE(QFile::exists(arch));

    // On the page: the failure is told and the order can be submitted again.
    boxes.clear();
    click(ui->pbPyrelleSubmitOrder);
    ASSERT_TRUE(step->isUploading());
    EXPECT_FALSE(ui->pbPyrelleSubmitOrder->isEnabled());
    ASSERT_TRUE(scenetest::waitFor([step] { return !step->isUploading(); }, 20000));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "The order could not be submitted.");
    EXPECT_EQ(boxes[1].informative, "WebService not available: nothing arrived for a second");
    EXPECT_TRUE(ui->pbPyrelleSubmitOrder->isEnabled());
    EXPECT_TRUE(wizard->getPyrelleOrderID().isEmpty());
    EXPECT_TRUE(QFile::exists(structure));

    // Left while the upload runs: the files go once it has ended.
    boxes.clear();
    click(ui->pbPyrelleSubmitOrder);
    ASSERT_TRUE(step->isUploading());
    step->leave();
    EXPECT_TRUE(QFile::exists(structure));
    ASSERT_TRUE(scenetest::waitFor([step] { return !step->isUploading(); }, 20000));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "The order could not be submitted.");
    EXPECT_FALSE(QFile::exists(structure));
    EXPECT_FALSE(QFile::exists(arch));
}
