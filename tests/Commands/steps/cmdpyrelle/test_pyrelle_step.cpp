// The ordering step on a real main window against a local ordering service:
// the preparation of the two order files, the order built from the scene, the
// order types, tubes and quote on its page, the submission with its answers, and
// a placed order shown read-only without any request.
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include "LocalWebServer.h"
#include "MainWindowTestKit.h"
#include "Object3D.h"
#include "TestMeshes.h"
#include "autoselectcombobox.h"
#include "steps/cmdpyrelle/cmdpyrelle.h"
#include "documents/projectfile.h"
#include "ui_mainwindow.h"
#include "webserviceclient.h"
#include "wizard.h"

using meshkernel::Mesh;
using testweb::Request;
using testweb::Response;
using testweb::Server;

namespace {

// The replies are chosen to tell cases apart. Ids 19642 and 19807 appear on the page under other
// names than the descriptions here, while 555 keeps its description. The tube list names S1917-24
// before A-1, but the page lists A-1 first, so list order and default choice can be checked
// separately.
const QByteArray kPrices = R"({"ExitCode":0,"ExitDescription":"","P":{"Valuta":"EUR",
    "Soluzioni":[{"IdTipoLavoro":19642,"Descrizione":"Polished","PrezzoTotale":80},
                 {"IdTipoLavoro":19807,"Descrizione":"Device","PrezzoTotale":100},
                 {"IdTipoLavoro":555,"Descrizione":"Service's own","PrezzoTotale":1}],
    "ListinoTubi":{"S1917-24":35.5,"A-1":10}}})";

// Lets the event loop run for a while (replies that must not come).
void turnEvents(int ms)
{
    QEventLoop loop;
    // The timer is armed before exec() and is the loop's sole way out here, so the call lasts the
    // full time even when nothing arrives. That suits checks that something stays absent; to wait
    // for an event, the tests use waitFor, which ends early.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Fixture with its own server, temporary directory and window for each test. The web client is
// obtained from OS_application and not owned here, so what is set on it has to be undone in
// TearDown.
class PyrelleStep : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        // qgetenv gives a null array for an unset variable and an empty one for a variable set to
        // nothing; TearDown relies on that difference.
        oldTmp = qgetenv("TMPDIR");
        ASSERT_TRUE(tmp.isValid());
        // Set before the base SetUp creates the window, so that temporary files made from then on
        // land in this test's directory, where tempFile() looks for them.
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        MainWindowTest::SetUp();
        server = std::make_unique<Server>(Server::Mode::Tls12, testweb::trustedPki().server);
        // The handler reads the reply bodies and delays from the fixture when a request comes in,
        // so a test can still change them after SetUp, as long as it does so before the request.
        server->setHandler([this](const Request& r) {
            if (r.path() == "/page") return Response{200, "text/html", "<html>up</html>", {}, 0, -1};
            if (r.path().endsWith("GetToken")) return Response::json(R"({"ExitCode":0,"ExitDescription":"","ReturnedObject":"T"})");
            if (r.path().endsWith("GetPyrellePrices")) {
                Response p = Response::json(prices);
                p.delayMs = priceDelay;
                return p;
            }
            if (r.path().endsWith("ConfirmPyrelleOrder")) {
                Response c = Response::json(confirmation);
                c.delayMs = confirmDelay;
                return c;
            }
            return Response::json("{}");
        });
        client = OS_application::webService();
        ASSERT_NE(client, nullptr);
        WebSettings s;
        s.apiBase = server->url(QStringLiteral("/api/"));
        s.webPage = server->url(QStringLiteral("/page"));
        client->setSettings(s);
        // Asked only while the client holds no token.
        modal::setDialogAnswerer([](QDialog& d) {
            // The fields are found by object name, and findChild returns null for a missing one,
            // so a dialog answered here must contain both.
            d.findChild<QLineEdit*>(QStringLiteral("leLoginAccount"))->setText(QStringLiteral("lab"));
            d.findChild<QLineEdit*>(QStringLiteral("leLoginPassword"))->setText(QStringLiteral("pw"));
            return int(QDialog::Accepted);
        });

        wizard = window->getWizard();
        wizard->setWizardSchemeSilently(10);  // a retainer: no tube seats are cut from the structure
        ui = window->getUI();
        // The cast yields null if command 22 is of another class, and the assertion then stops the
        // test before step is used.
        step = qobject_cast<CmdPyrelle*>(wizard->getCommand(22));
        ASSERT_NE(step, nullptr);
        addShell(QStringLiteral("upperArch"));
        addShell(QStringLiteral("frameWork"));
        // This shell adds no article: the order built from these five shells holds just the two
        // expanders.
        addShell(QStringLiteral("tube_left"));
        // The code is what follows the first underscore, with the remaining underscores turned
        // into hyphens: expander_12_34 becomes 12-34, and expander_AB becomes AB.
        addShell(QStringLiteral("expander_12_34"));
        addShell(QStringLiteral("expander_AB"));
    }
    // Undoes SetUp with the server last among the network parts: the client drops the server's
    // addresses and the window goes while the server still exists. The environment is restored at
    // the end.
    void TearDown() override
    {
        modal::setDialogAnswerer(nullptr);
        client->setSettings(WebSettings());
        MainWindowTest::TearDown();
        server.reset();
        if (oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp);
    }

    // Starts the step and waits until its page shows.
    void start()
    {
        step->initialize();
        // Covers both the file preparation and the price request. A failed assertion in this
        // helper returns from start() alone; the calling test carries on.
        ASSERT_TRUE(scenetest::waitFor([this] { return !step->isPreparing(); }, 30000));
        ASSERT_EQ(ui->stackedWidgetCommandUI->currentIndex(), Ui_PagePyrelle::PagePyrelleIndex);
    }
    // Returns copies, so the result stays valid while the server records further requests.
    // Matching is by the end of the path, which leaves out the API base and the query.
    std::vector<Request> requestsTo(const char* operation) const
    {
        std::vector<Request> out;
        for (const Request& r : server->requests)
            if (r.path().endsWith(operation)) out.push_back(r);
        return out;
    }
    QStringList orderTypes() const
    {
        QStringList items;
        for (int i = 0; i < ui->cbPyrelleOrderType->count(); ++i) items << ui->cbPyrelleOrderType->itemText(i);
        return items;
    }
    QString tempFile(const char* name) const { return QDir(tmp.path()).filePath(QLatin1String(name)); }
    // Selects by the work type id stored as item data, not by position. An id missing from the
    // list gives index -1, which clears the selection.
    void chooseType(int id) { ui->cbPyrelleOrderType->setCurrentIndex(ui->cbPyrelleOrderType->findData(id)); }

    QTemporaryDir tmp;
    QByteArray oldTmp;
    std::unique_ptr<Server> server;
    WebServiceClient* client = nullptr;
    Wizard* wizard = nullptr;
    Ui_MainWindow* ui = nullptr;
    CmdPyrelle* step = nullptr;
    QByteArray prices = kPrices;
    // The page's status text comes from the stored state and not from this description: "Taken"
    // here is shown as "Taken into care."
    QByteArray confirmation = R"({"ExitCode":0,"ExitDescription":"Taken","O":{"IDPyrelleOrder":"PY-77"}})";
    int priceDelay = 0;
    int confirmDelay = 0;
};

}  // namespace

TEST_F(PyrelleStep, PreparesTheFilesBuildsTheOrderAndQuotes)
{
    // The preparation ends while the price request still waits: it is handled
    // after, so the page shows once, complete.
    priceDelay = 1500;
    // Both starting values would fail the checks below, so a timer that never fires cannot pass
    // unnoticed.
    int midPage = -1;
    bool midFiles = true;
    // Fires inside the wait of start(), at 1000 ms, which is before the price reply held back
    // until 1500 ms. At that moment the waiting page must show and the structure file must not
    // exist yet.
    QTimer::singleShot(1000, [&] {
        midPage = ui->stackedWidgetCommandUI->currentIndex();
        midFiles = QFile::exists(tempFile(CmdPyrelle::kStructureFile));
    });
    start();
    EXPECT_EQ(midPage, Ui_MainFrame::PageWaiterIndex);
    EXPECT_FALSE(midFiles);
    EXPECT_TRUE(QFile::exists(tempFile(CmdPyrelle::kStructureFile)));
    EXPECT_TRUE(QFile::exists(tempFile(CmdPyrelle::kArchFile)));
    EXPECT_TRUE(ui->stackedWidgetCommandUI->isEnabled());

    // The order: the scheme, the screws by catalogue code, the document's name.
    const PyrelleOrderData& order = step->order();
    EXPECT_EQ(order.workType, 10);
    ASSERT_EQ(order.articles.size(), 2);
    EXPECT_EQ(order.articles[0].code, "12-34");
    EXPECT_EQ(order.articles[1].code, "AB");
    EXPECT_EQ(order.articles[1].kind, "Vite");
    EXPECT_EQ(order.articles[1].quantity, 1);
    EXPECT_EQ(wizard->getPyrelleOrderName(), "Untitled");
    EXPECT_EQ(ui->lePyrelleOrderName->text(), "Untitled");
    EXPECT_EQ(ui->lbPyrelleOrderType->text(), wizard->getCurrentWorkflow());
    const std::vector<Request> priced = requestsTo("GetPyrellePrices");
    ASSERT_EQ(priced.size(), 1u);
    // The offset 17 is the length of "IN_DatiPreordine=", so the cut begins at the parameter's
    // value and runs to the end of the query. The percent encoding is removed before the JSON text
    // is compared.
    const QByteArray preOrder = QUrl::fromPercentEncoding(priced[0].query().mid(priced[0].query().indexOf("IN_DatiPreordine=") + 17)).toUtf8();
    EXPECT_TRUE(preOrder.contains(R"("IdWorkType":10)")) << preOrder.constData();
    // The comparison is on text, so the order of the keys and the absence of spaces count as well
    // as the values.
    EXPECT_TRUE(preOrder.contains(R"({"Codice":"AB","Quantita":1,"Tipologia":"Vite"})"));

    // Without a chosen type the first solution; the service's own name for an unknown id.
    EXPECT_EQ(orderTypes(), QStringList({"Polished Structure", "Complete Device", "Service's own"}));
    EXPECT_EQ(wizard->getPyrelleOrderType(), 19642);
    EXPECT_EQ(ui->lbPyrellePrice->text(), "80.00 EUR");
    EXPECT_FALSE(ui->cbPyrelleTubeSelector->isEnabled());

    // Tubes apply to the complete device: the default tube, selected and ordered.
    EXPECT_TRUE(step->stepHasTubes());
    chooseType(19807);
    // The device at 100 plus the default tube at 35.5 gives 135.50.
    EXPECT_EQ(ui->lbPyrellePrice->text(), "135.50 EUR");
    EXPECT_FLOAT_EQ(wizard->getPyrelleOrderPrice(), 135.5f);
    EXPECT_EQ(wizard->getPyrelleOrderPriceUnit(), "EUR");
    EXPECT_TRUE(ui->cbPyrelleTubeSelector->isEnabled());
    EXPECT_EQ(ui->cbPyrelleTubeSelector->count(), 2);
    EXPECT_EQ(ui->cbPyrelleTubeSelector->itemText(0), "A-1");
    EXPECT_EQ(ui->cbPyrelleTubeSelector->currentText(), "S1917-24");
    ASSERT_EQ(step->order().tubes.size(), 1);
    EXPECT_EQ(step->order().tubes[0].code, "S1917-24");

    // Choosing a tube twice leaves one tube article, the last choice.
    ui->cbPyrelleTubeSelector->setCurrentIndex(0);
    // Index 1 is current before these three changes, so each is a real change and triggers the
    // handling: A-1, S1917-24, then A-1 again. Appending instead of replacing would leave several
    // tubes.
    ui->cbPyrelleTubeSelector->setCurrentIndex(1);
    ui->cbPyrelleTubeSelector->setCurrentIndex(0);
    // 100 for the device plus 10 for A-1.
    EXPECT_EQ(ui->lbPyrellePrice->text(), "110.00 EUR");
    ASSERT_EQ(step->order().tubes.size(), 1);
    EXPECT_EQ(step->order().tubes[0].code, "A-1");
    EXPECT_EQ(wizard->getPyrelleOrderTubes(), "A-1");

    // A name typed on the page names the order; the document is not marked for it.
    ui->lePyrelleOrderName->setText(QStringLiteral("Rossi"));
    EXPECT_EQ(step->order().caseName, "Rossi");
    EXPECT_EQ(wizard->getPyrelleOrderName(), "Rossi");

    // Starting again without leaving changes nothing; leaving removes the files.
    const size_t requests = server->requests.size();
    // The page is still open, so this second start must neither ask for prices again nor rebuild
    // the order.
    step->initialize();
    EXPECT_EQ(server->requests.size(), requests);
    step->leave();
    EXPECT_FALSE(QFile::exists(tempFile(CmdPyrelle::kStructureFile)));
    EXPECT_FALSE(QFile::exists(tempFile(CmdPyrelle::kArchFile)));
}

// A structure that is no printable solid is not prepared for the order, and
// the user is told why rather than left with no file and no word.
TEST_F(PyrelleStep, AStructureThatIsNoSolidIsNotPreparedAndTheReasonIsSaid)
{
    std::unique_ptr<Mesh> sheet(testmesh::grid(4));
    Mesh* framework = scene->getObjectByName(QStringLiteral("frameWork"))->getMesh();
    // The shell keeps its name and its place in the scene; just its geometry becomes an open
    // sheet, so the step finds a structure but cannot accept it.
    framework->vertices = sheet->vertices;
    framework->faces = sheet->faces;
    // The page must still open: a refused structure ends the preparation with a message, not with
    // a step that hangs.
    start();
    EXPECT_FALSE(QFile::exists(tempFile(CmdPyrelle::kStructureFile)));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Some models could not be prepared for the order.");
    EXPECT_TRUE(boxes.back().informative.contains("was not written")) << boxes.back().informative.toStdString();
}

// Follows an accepted order from the click through the upload, the stored id and the locked page
// to the project file, which is read back independently of the window.
TEST_F(PyrelleStep, AcceptedOrderIsStoredSavedAndLocksThePage)
{
    // A project with a file: the accepted order is saved into it at once.
    CmdExportModel save(nullptr, nullptr, false, ENTITY_ANY, 0, window.get());
    // The two dots matter: the order's name is taken up to the first one, so case.final.vsp gives
    // "case".
    const QString project = dir.filePath(QStringLiteral("case.final.vsp"));
    fileAnswer = project;
    window->updateDocumentState(QString(), false);
    save.runCommand();
    ASSERT_TRUE(waitSaved());
    ASSERT_EQ(window->getCurrentDocument(), project);
    // Holds the reply back so that the second click below falls within the upload.
    confirmDelay = 500;

    start();
    EXPECT_EQ(wizard->getPyrelleOrderName(), "case");
    chooseType(19807);
    // Drops the boxes of earlier steps, so that index 0 is the submission's question.
    boxes.clear();
    ui->pbPyrelleSubmitOrder->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Submit Pyrelle order");
    EXPECT_TRUE(boxes[0].informative.startsWith("Are you sure you want to finalize this Pyrelle order?"));
    // While the upload runs the order cannot be sent twice.
    EXPECT_TRUE(step->isUploading());
    EXPECT_FALSE(ui->pbPyrelleSubmitOrder->isEnabled());
    // Qt ignores click() on a disabled button, so neither a second question nor a second request
    // may follow.
    ui->pbPyrelleSubmitOrder->click();
    ASSERT_TRUE(scenetest::waitFor([this] { return !step->isUploading(); }, 20000));
    EXPECT_EQ(requestsTo("ConfirmPyrelleOrder").size(), 1u);
    EXPECT_EQ(boxes.size(), 1u);

    EXPECT_EQ(wizard->getPyrelleOrderID(), "PY-77");
    EXPECT_EQ(wizard->getPyrelleOrderStatus(), "State 1");
    EXPECT_FALSE(ui->pbPyrelleSubmitOrder->isVisible() && ui->pbPyrelleSubmitOrder->isVisibleTo(ui->pagePyrelle));
    // isVisibleTo tells whether the label would show if its page did, so the check does not depend
    // on the window being on screen.
    EXPECT_TRUE(ui->lbPyrelleOrderId->isVisibleTo(ui->pagePyrelle));
    EXPECT_EQ(ui->lbPyrelleOrderId->text(), "PY-77");
    EXPECT_EQ(ui->lbPyrelleStatus->text(), "Taken into care.");
    EXPECT_TRUE(ui->lePyrelleOrderName->isReadOnly());
    EXPECT_FALSE(ui->cbPyrelleOrderType->isEnabled());
    EXPECT_FALSE(ui->cbPyrelleTubeSelector->isEnabled());

    // The files sent are the prepared ones.
    const QList<testweb::Part> parts = testweb::multipartParts(requestsTo("ConfirmPyrelleOrder")[0]);
    ASSERT_EQ(parts.size(), 5);
    // The step has not been left, so the prepared files are still on disk to compare with the
    // uploaded bytes.
    EXPECT_EQ(parts[1].body, bytesOf(tempFile(CmdPyrelle::kStructureFile)));
    EXPECT_EQ(parts[2].body, bytesOf(tempFile(CmdPyrelle::kArchFile)));
    EXPECT_TRUE(parts[0].body.contains(R"("IdTipoLavoro":19807)"));
    EXPECT_TRUE(parts[0].body.contains(R"("NomeCaso":"case")"));
    EXPECT_TRUE(parts[0].body.contains(R"("Tubi":[{"Codice":"S1917-24","Quantita":1}])"));

    // Saved at once into the project (written on the pool), which keeps the order.
    ASSERT_TRUE(waitSaved());
    EXPECT_FALSE(window->isDocumentModified());
    std::unique_ptr<WorkerDataIM> read(workervsp(project, QString()));
    ASSERT_FALSE(read->failed()) << read->error.toStdString();
    EXPECT_EQ(read->pyrelle.orderID, "PY-77");
    EXPECT_EQ(read->pyrelle.orderStatus, "State 1");
    EXPECT_EQ(read->pyrelle.orderType, 19807);
    EXPECT_FLOAT_EQ(read->pyrelle.price, 135.5f);
    read->discardContents();
}

TEST_F(PyrelleStep, FailedSubmissionSaysWhyAndStaysEditable)
{
    // The refusal carries an order id on purpose: with a non-zero exit code that id must not be
    // stored, or the page would lock on an order that was not taken.
    confirmation = R"({"ExitCode":5,"ExitDescription":"Portal closed","O":{"IDPyrelleOrder":"9"}})";
    start();
    boxes.clear();
    ui->pbPyrelleSubmitOrder->click();
    ASSERT_TRUE(scenetest::waitFor([this] { return !step->isUploading(); }, 20000));
    // The question comes first and the failure second, so the reason is read from index 1.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "The order could not be submitted.");
    EXPECT_EQ(boxes[1].informative, "Portal closed");
    EXPECT_TRUE(wizard->getPyrelleOrderID().isEmpty());
    EXPECT_TRUE(ui->pbPyrelleSubmitOrder->isEnabled());
    EXPECT_FALSE(ui->lePyrelleOrderName->isReadOnly());

    // Cancelling the confirmation sends nothing.
    const size_t sent = requestsTo("ConfirmPyrelleOrder").size();
    answers = {QMessageBox::Cancel};
    ui->pbPyrelleSubmitOrder->click();
    // Gives a wrongly sent request time to reach the server before the count is compared.
    turnEvents(100);
    EXPECT_EQ(requestsTo("ConfirmPyrelleOrder").size(), sent);

    // Without the structure file nothing leaves and the box says which file.
    QFile::remove(tempFile(CmdPyrelle::kStructureFile));
    boxes.clear();
    ui->pbPyrelleSubmitOrder->click();
    // No wait is needed: the missing file is noticed during the click itself, before an upload
    // begins.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].informative,
              QStringLiteral("Cannot open structure file: %1").arg(tempFile(CmdPyrelle::kStructureFile)));
    EXPECT_FALSE(step->isUploading());
    EXPECT_EQ(requestsTo("ConfirmPyrelleOrder").size(), sent);
}

TEST_F(PyrelleStep, LeavingDuringTheUploadKeepsTheOrderAndTheFilesUntilTheReply)
{
    // Long enough for leave() to run before the reply arrives.
    confirmDelay = 1000;
    start();
    ui->pbPyrelleSubmitOrder->click();
    ASSERT_TRUE(step->isUploading());
    step->leave();
    // Leaving normally deletes both files at once; during an upload the removal is put off until
    // the reply has been handled.
    EXPECT_TRUE(QFile::exists(tempFile(CmdPyrelle::kStructureFile)));
    ASSERT_TRUE(scenetest::waitFor([this] { return !step->isUploading(); }, 20000));
    EXPECT_EQ(wizard->getPyrelleOrderID(), "PY-77");
    // Unlike in the accepted order test, no project file was saved beforehand, so the stored order
    // stays as an unsaved change.
    EXPECT_TRUE(window->isDocumentModified());
    EXPECT_FALSE(QFile::exists(tempFile(CmdPyrelle::kStructureFile)));
    EXPECT_FALSE(QFile::exists(tempFile(CmdPyrelle::kArchFile)));
}

TEST_F(PyrelleStep, PlacedOrderIsShownWithoutAnyRequest)
{
    // The order is written into the wizard before the step starts, as if placed earlier. The page
    // must then be filled from these values alone.
    wizard->setPyrelleOrderID(QStringLiteral("4711"));
    wizard->setPyrelleOrderStatus(QStringLiteral("State 5"));
    wizard->setPyrelleOrderType(19807);
    wizard->setPyrelleOrderTubes(QStringLiteral("S1917-24"));
    wizard->setPyrelleOrderPrice(135.5f);
    wizard->setPyrelleOrderPriceUnit(QStringLiteral("EUR"));
    wizard->setPyrelleOrderName(QStringLiteral("Rossi"));
    start();
    // Not even the token or the reachability page may be requested.
    EXPECT_TRUE(server->requests.empty());
    EXPECT_FALSE(QFile::exists(tempFile(CmdPyrelle::kStructureFile)));
    // The list holds just the ordered type, named from its id, since no price list was fetched to
    // offer others.
    EXPECT_EQ(orderTypes(), QStringList{"Complete Device"});
    EXPECT_EQ(ui->cbPyrelleTubeSelector->count(), 1);
    EXPECT_EQ(ui->cbPyrelleTubeSelector->currentText(), "S1917-24");
    EXPECT_EQ(ui->lbPyrellePrice->text(), "135.50 EUR");
    // "State 5" is translated for display, as "State 1" is to "Taken into care."
    EXPECT_EQ(ui->lbPyrelleStatus->text(), "Shipped.");
    EXPECT_EQ(ui->lePyrelleOrderName->text(), "Rossi");
    EXPECT_TRUE(ui->lePyrelleOrderName->isReadOnly());
    EXPECT_FALSE(ui->pbPyrelleSubmitOrder->isVisibleTo(ui->pagePyrelle));
    EXPECT_TRUE(ui->lbPyrelleStatusLabel->isVisibleTo(ui->pagePyrelle));
}

TEST_F(PyrelleStep, UnreachableServiceLeavesThePageEmpty)
{
    WebSettings offline;
    offline.apiBase = server->url(QStringLiteral("/api/"));
    client->setSettings(offline);  // no page to reach: offline
    boxes.clear();
    // Preparation must also finish without a price reply, or this would run into the 30 second
    // limit.
    start();
    EXPECT_EQ(ui->cbPyrelleOrderType->count(), 0);
    EXPECT_EQ(ui->cbPyrelleTubeSelector->count(), 0);
    EXPECT_TRUE(step->prices().solutions.isEmpty());
    // Although the API address is valid, the failed reachability check comes first and stops the
    // token and price requests.
    EXPECT_TRUE(server->requests.empty());
    // The file preparation did not depend on the service.
    EXPECT_TRUE(QFile::exists(tempFile(CmdPyrelle::kStructureFile)));
}
