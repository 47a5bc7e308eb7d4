/*
 * Runs the step that orders a printed device from a web service. Starting the step exports the
 * structure and working arch in a background job, asks for prices and fills the page; the finished
 * job's meshes are then written to temporary files, which a confirmed order uploads. The wizard
 * keeps the order's lasting values and m_order the request sent to the service, so edits change
 * both. A non-empty order id marks the order as placed: the page then shows stored values and is
 * locked. An upload may outlive the page, so its reply is handled even after the step was left.
 */
#include "cmdpyrelle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QtConcurrent>

#include <memory>

#include "AppMeshFiles.h"
#include "Curve3D.h"
#include "HoleFiller.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "TreeViewFrame.h"
#include "autoselectcombobox.h"
#include "customopenglscene.h"
#include "jobteardown.h"
#include "mainwindow.h"
#include "os_application.h"
#include "preferences.h"
#include "ui_mainwindow.h"
#include "webserviceclient.h"
#include "wizard.h"
#include "exporter/workerexporter.h"
#include "commandkit.h"

namespace {

// The refined structure is looked up first and the raw one serves as fallback, both for the export
// and for the view.
const char* const kStructureRefined = "frameWork_refined";
const char* const kStructure = "frameWork";
using cmdkit::kOpenArchLoop;

QString tempFile(const char* name) { return QDir(CmdPyrelle::getTempDir()).filePath(QLatin1String(name)); }

// The price as the page shows it: two decimals, a blank, the currency.
QString quoteText(double price, const QString& currency)
{
    // For example, a price of 120.5 with currency EUR gives "120.50 EUR".
    return QStringLiteral("%1 %2").arg(price, 0, 'f', 2).arg(currency);
}

}  // namespace

CmdPyrelle::CmdPyrelle(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                       int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
}

CmdPyrelle::~CmdPyrelle()
{
    // A job still running or not yet collected hands its record to m_pendingRecord, so the block
    // below frees it the same way as a record held back during pricing.
    dropJob(m_watcher, this, [this](WorkerExporter* r) { m_pendingRecord = r; });
    if (m_pendingRecord) {
        // The meshes are freed separately from the record, which does not own them;
        // finishPreparation likewise deletes what it has written.
        delete m_pendingRecord->structure;
        delete m_pendingRecord->workingArch;
        delete m_pendingRecord;
    }
    // Only files this step wrote: another instance of the program may be
    // uploading its own.
    if (m_wroteFiles) removeTempFiles();
}

QString CmdPyrelle::getTempDir() { return QStandardPaths::writableLocation(QStandardPaths::TempLocation); }

// An unknown id gives a null string, which fillOrderTypes tests for to fall back on the service's
// own description.
QString CmdPyrelle::labelForIdTipoLavoro(int id)
{
    switch (id) {
    case kPolishedStructure: return tr("Polished Structure");
    case kCompleteDevice: return tr("Complete Device");
    case kUnpolishedStructure: return tr("Unpolished Structure");
    default: return QString();
    }
}

void CmdPyrelle::removeTempFiles()
{
    QFile::remove(tempFile(kStructureFile));
    QFile::remove(tempFile(kArchFile));
}

// ---- start ----

void CmdPyrelle::initialize()
{
    // The flag is cleared by disconnecUI, so the step can be started again after it was applied,
    // cancelled or left.
    if (started) {
        qDebug("Already started Pyrelle");
        return;
    }
    started = true;
    qDebug("Start Pyrelle");
    if (!wizard || !scene || !ui) return;

    m_stepHasTubes = scene->getObjectByName(QStringLiteral("tube_left")) ||
                     scene->getObjectByName(QStringLiteral("tube_right"));

    // A placed order is shown from the values stored in the wizard: nothing is exported and no
    // prices are requested. The combo boxes are filled before connectUI, whose updateUI looks the
    // stored type up in them.
    if (!wizard->getPyrelleOrderID().isEmpty()) {
        fillOrderType();
        fillTubes();
        fillPrices();
        updateView();
        connectUI();
        return;
    }

    // Leaving during an upload sets this flag. Back in the step, the files are in use again, so
    // the late reply must not remove them; the next leave decides anew.
    m_removeFilesAfterReply = false;
    // While this is set, a finished preparation is parked instead of handled, because
    // finishPreparation opens the page and the page's quote needs the prices and the filled
    // selectors.
    m_pricing = true;
    applyPreProcessing();
    // The order of the next calls matters: fixPreOrder resets the wizard's values, prepareOrder
    // copies them into m_order, requestPrices sends m_order, and updateQuote looks up its solution
    // in the answer.
    fixPreOrder();
    prepareOrder(false);
    requestPrices();
    updateQuote();
    m_pricing = false;
    // The preparation may have ended while the price request waited.
    if (m_pendingPreparation) {
        m_pendingPreparation = false;
        WorkerExporter* record = m_pendingRecord;
        // Cleared before the call because finishPreparation deletes the record; a pointer left
        // here would be deleted again by the destructor. The record is null when there was no
        // structure to export.
        m_pendingRecord = nullptr;
        finishPreparation(record);
    }
}

// Starts the export in the background and returns at once. The waiter shown here stays up until
// finishPreparation takes it down, so each way out of this method has to lead there, the one
// without a structure included.
void CmdPyrelle::applyPreProcessing()
{
    if (mainWindow) mainWindow->showWaiter(true, tr("Model preparation"), true, false);
    if (treeView) treeView->freeze();

    Object3D* structure = scene->getObjectByName(QLatin1String(kStructureRefined));
    if (!structure) structure = scene->getObjectByName(QLatin1String(kStructure));
    if (!structure) {
        // Nothing to prepare: handled as a job that made no mesh.
        if (m_pricing)
            m_pendingPreparation = true;
        else
            finishPreparation(nullptr);
        return;
    }

    // The record travels through the job and comes back from the watcher; finishPreparation
    // deletes it, or the destructor if the step ends first. The scene objects it points to remain
    // the scene's.
    auto* record = new WorkerExporter;
    record->scene = scene;
    record->framework = structure;
    record->supports = scene->getObjectByName(QStringLiteral("supports"));
    record->outputPath = QDir(getTempDir()).filePath(QStringLiteral("Pyrelle"));
    record->scheme = wizard->getWizardScheme();
    record->exportArches = true;
    // The export options of the framework page, when the form has them.
    if (mainWindow) {
        if (auto* box = mainWindow->findChild<QCheckBox*>(QStringLiteral("cbExportArches")))
            record->analogHoles = box->isChecked();
        if (auto* box = mainWindow->findChild<QCheckBox*>(QStringLiteral("cbExportArchesSupports")))
            record->archSupports = box->isChecked();
    }
    record->exportOpposingArch = false;
    record->holeCompensation = prefs ? prefs->getAnalogHoleCompensation() : 0.1f;
    record->upperWorkingArch = wizard->isUpperWorkingArch();
    record->tubes = haveTubes();
    record->modelTag = prefs ? prefs->addModelTag() : true;
    record->compacted = false;
    record->barRadius = wizard->getBarRadius();

    // An arch scanned open (a long first boundary loop) is closed with a base.
    if (Object3D* arch = scene->getObjectByName(wizard->getWorkingArchName())) {
        // The hole search gets a private copy of the arch, not the scene's mesh. The copy is
        // declared first so that it outlives the HoleFiller that points to it.
        std::unique_ptr<meshkernel::Mesh> copy(new meshkernel::Mesh(arch->getMesh(), false, false));
        meshkernel::HoleFiller holes(copy.get());
        record->buildBases = holes.getHoleSize(0) >= kOpenArchLoop;
    }

    // The signal is connected before the future is set, so that even a job that ends immediately
    // is reported.
    m_watcher = new QFutureWatcher<WorkerExporter*>();
    connect(m_watcher, &QFutureWatcher<WorkerExporter*>::finished, this, &CmdPyrelle::onPreProcessCompleted);
    m_watcher->setFuture(QtConcurrent::run(exporter, record));
    scene->update();
}

void CmdPyrelle::onPreProcessCompleted()
{
    if (!m_watcher) return;
    WorkerExporter* record = takeJob(m_watcher, this);
    // The finished signal can arrive inside the price request, for instance while a login dialog
    // runs its own event loop. The record is then kept for the end of initialize.
    if (m_pricing) {
        m_pendingPreparation = true;
        m_pendingRecord = record;
        return;
    }
    finishPreparation(record);
}

// Ends the preparation, with or without a record. The files are written before the page is
// connected, so they are in place when the user can first submit from it. A null record skips the
// writing but still closes the waiter and opens the page.
void CmdPyrelle::finishPreparation(WorkerExporter* record)
{
    if (record) {
        // Each prepared mesh replaces its file; a missing one leaves its file alone.
        auto write = [this](meshkernel::Mesh*& mesh, const char* name) {
            if (!mesh) return;
            const QString path = tempFile(name);
            QFile::remove(path);
            writeMeshFile(path, mesh);
            // From here on the destructor may remove the temporary files, as they come from this
            // step.
            m_wroteFiles = true;
            // The mesh is passed as a reference to the record's pointer, so resetting it leaves no
            // dangling pointer in the record.
            delete mesh;
            mesh = nullptr;
        };
        write(record->structure, kStructureFile);
        write(record->workingArch, kArchFile);
        delete record->opposingArchMesh;
    }
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    // The exporter leaves out a result that is no printable solid (and says
    // why): the order is not to go ahead on the files of an earlier design
    // without a word.
    if (record && !record->problems.isEmpty())
        warningMessage(tr("Some models could not be prepared for the order."), record->problems.join('\n'));
    delete record;
    updateView();
    connectUI();
}

// Resets the order to that of a new case. The type -1 stands for no choice yet, and the empty tube
// code makes syncTubeChoice take the default. The name is the document's file name up to its first
// dot: "/cases/anna.v2.dat" gives "anna".
void CmdPyrelle::fixPreOrder()
{
    wizard->setPyrelleOrderType(-1);
    const QString document = mainWindow ? mainWindow->getDocumentName() : QStringLiteral("Untitled");
    wizard->setPyrelleOrderName(QFileInfo(document).fileName().section(QLatin1Char('.'), 0, 0));
    wizard->setPyrelleOrderTubes(QString());
}

// Builds the request from the wizard and the scene. The article list is cleared first, so repeated
// calls do not pile up entries. The tube set here is provisional: once prices have arrived,
// syncTubeChoice replaces it.
void CmdPyrelle::prepareOrder(bool withoutTubes)
{
    m_order.workType = wizard->getWizardScheme();
    m_order.caseName = wizard->getPyrelleOrderName();
    m_order.solutionId = wizard->getPyrelleOrderType();
    m_order.articles.clear();
    const QStringList screws = scene->getAllObjectNamesStartingWithName(QStringLiteral("expander_"));
    // The prefix "expander_" has nine characters, so mid(9) leaves the article code, with
    // underscores turned into hyphens: "expander_A_12" is ordered as "A-12", quantity 1.
    for (const QString& name : screws)
        m_order.articles.append({name.mid(9).replace(QLatin1Char('_'), QLatin1Char('-')), QStringLiteral("Vite"), 1});
    m_order.tubes.clear();
    if (!withoutTubes && m_stepHasTubes) m_order.tubes.append({ui->cbPyrelleTubeSelector->currentText(), QString(), 1});
}

// Without a client, or when the failed login left no message, the result is false and the user is
// shown no warning by this method.
bool CmdPyrelle::ensureLogin()
{
    WebServiceClient* client = OS_application::webService();
    if (!client) return false;
    if (client->login(mainWindow)) return true;
    if (!client->getLastMessage().isEmpty())
        warningMessage(tr("The Pyrelle login failed."), client->getLastMessage());
    return false;
}

void CmdPyrelle::requestPrices()
{
    // The old prices go first, so a failed request leaves no solutions and updateQuote returns
    // without quoting outdated amounts.
    m_prices.clear();
    {
        const QSignalBlocker block(ui->cbPyrelleTubeSelector);
        ui->cbPyrelleTubeSelector->clear();
    }
    WebServiceClient* client = OS_application::webService();
    // The login has to precede the price request; the short-circuit stops at the first failure.
    // The calls below are ordered too, since syncTubeChoice searches the list that fillTubes has
    // just built.
    if (!client || !ensureLogin() || !client->getPyrellePrices(m_order)) return;
    m_prices = client->getPrices();
    fillOrderTypes();
    fillTubes();
    syncTubeChoice();
}

// Makes the selector, the wizard and m_order agree on one tube. The stored code is preferred, then
// the default, and if the list lacks it, the first entry. With an empty list the index stays -1
// and the code is kept as it is.
void CmdPyrelle::syncTubeChoice()
{
    if (!m_stepHasTubes) return;
    AutoSelectComboBox* selector = ui->cbPyrelleTubeSelector;
    QString code = wizard->getPyrelleOrderTubes();
    if (code.isEmpty()) code = QLatin1String(kDefaultTube);
    int index = selector->findText(code, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 && selector->count() > 0) {
        index = 0;
        code = selector->itemText(0);
    }
    {
        // Blocked because the change would otherwise reach onChangeTubeType when the page is
        // connected, and update the quote halfway; wizard and order are set explicitly below.
        const QSignalBlocker block(selector);
        selector->setCurrentIndex(index);
    }
    wizard->setPyrelleOrderTubes(code);
    m_order.tubes = {{code, QString(), 1}};
}

void CmdPyrelle::fillOrderTypes()
{
    QComboBox* box = ui->cbPyrelleOrderType;
    const QSignalBlocker block(box);
    box->clear();
    for (const PyrelleSolution& s : m_prices.solutions) {
        const QString label = labelForIdTipoLavoro(s.solutionId);
        box->addItem(label.isNull() ? s.description : label, s.solutionId);
    }
    // After fixPreOrder the stored type is -1, which normally matches no solution, so the first
    // one is selected. The chosen id goes to both wizard and m_order, because updateQuote searches
    // by the latter. An empty list gives id 0.
    const int found = box->findData(wizard->getPyrelleOrderType());
    box->setCurrentIndex(found >= 0 ? found : 0);
    const int id = box->count() > 0 ? box->currentData().toInt() : 0;
    wizard->setPyrelleOrderType(id);
    m_order.solutionId = id;
}

void CmdPyrelle::fillTubes()
{
    AutoSelectComboBox* selector = ui->cbPyrelleTubeSelector;
    const QSignalBlocker block(selector);
    selector->clear();
    if (!m_stepHasTubes) return;
    // No prices are fetched for a placed order, so the stored code is the single entry.
    if (!wizard->getPyrelleOrderID().isEmpty()) {
        selector->addItem(wizard->getPyrelleOrderTubes());
        return;
    }
    for (auto it = m_prices.tubePrices.constBegin(); it != m_prices.tubePrices.constEnd(); ++it)
        selector->addItem(it.key());
}

// Works out the price for the selected solution and stores it with its currency in the wizard.
// Without a matching solution, label and stored price stay as they were. Tubes add to the price
// just for the complete device: a base of 100 and a tube of 12.50 give 112.50, while another work
// type stays at 100.
void CmdPyrelle::updateQuote()
{
    const PyrelleSolution* solution = nullptr;
    for (const PyrelleSolution& s : m_prices.solutions)
        if (s.solutionId == m_order.solutionId) {
            solution = &s;
            break;
        }
    if (!solution) return;

    const bool tubes = m_stepHasTubes && m_order.solutionId == kCompleteDevice;
    ui->lbPyrelleTubes->setEnabled(tubes);
    ui->cbPyrelleTubeSelector->setEnabled(tubes);

    const float base = float(solution->totalPrice);
    float price = base;
    if (tubes) {
        if (wizard->getPyrelleOrderTubes().isEmpty()) wizard->setPyrelleOrderTubes(QLatin1String(kDefaultTube));
        const QString code = wizard->getPyrelleOrderTubes();
        // A code missing from the selector adds nothing, leaving the base price.
        if (ui->cbPyrelleTubeSelector->findText(code, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
            price = float(double(base) + m_prices.tubePrices.value(code));
        qDebug("Pyrelle quote: base %f, with tube %f", double(base), double(price));
    }
    wizard->setPyrelleOrderPrice(price);
    wizard->setPyrelleOrderPriceUnit(m_prices.currency);
    ui->lbPyrellePrice->setText(quoteText(price, m_prices.currency));
}

void CmdPyrelle::fillOrderType()
{
    QComboBox* box = ui->cbPyrelleOrderType;
    const QSignalBlocker block(box);
    box->clear();
    const int type = wizard->getPyrelleOrderType();
    // The id is stored as item data so that updateUI finds this entry again with findData.
    box->addItem(labelForIdTipoLavoro(type), type);
    box->setCurrentIndex(0);
}

void CmdPyrelle::fillPrices()
{
    if (wizard->getPyrelleOrderID().isEmpty()) return;
    ui->lbPyrellePrice->setText(quoteText(wizard->getPyrelleOrderPrice(), wizard->getPyrelleOrderPriceUnit()));
}

// Tells the exporter whether to treat the device as one with tubes. Objects named "tubeg_" rule it
// out; the two prefixes do not overlap, since "tubeg_left" does not begin with "tube_".
bool CmdPyrelle::haveTubes() const
{
    if (!wizard || !scene) return false;
    if (wizard->schemeHaveFourTADS() || wizard->isRetainer()) return false;
    if (!scene->getAllObjectNamesStartingWithName(QStringLiteral("tubeg_")).isEmpty()) return false;
    return !scene->getAllObjectNamesStartingWithName(QStringLiteral("tube_")).isEmpty();
}

// Shows the device as it will be ordered. Once a structure exists, the parts it was built from
// (connectors, bands, curves, hole markers) are hidden; without one they are shown in its place.
// The raw structure appears just when there is no refined one.
void CmdPyrelle::updateView()
{
    Object3D* refined = scene->getObjectByName(QLatin1String(kStructureRefined));
    Object3D* raw = scene->getObjectByName(QLatin1String(kStructure));
    const bool noStructure = !refined && !raw;
    auto show = [](Object3D* o, bool visible) {
        if (!o) return;
        o->setVisible(visible);
        if (visible) o->setOpacity(1.0f);
    };
    show(refined, true);
    show(raw, refined == nullptr);
    show(scene->getObjectByName(QStringLiteral("supports")), true);
    show(scene->getObjectByName(wizard->getWorkingArchName()), true);
    setConnectorsVisible(noStructure);
    for (Object3D* o : scene->getAllObjectStartingWithName(QStringLiteral("screw_"))) o->setVisible(true);
    setExpandersVisible(true);
    setExpanderOpacity(1.0f);
    for (Object3D* o : scene->getAllObjectStartingWithName(QStringLiteral("band_"))) show(o, noStructure);
    for (Object3D* o : scene->getAllObjectStartingWithName(QStringLiteral("tube_"))) show(o, true);
    for (Object3D* o : scene->getAllObjectStartingWithName(QStringLiteral("tubeg_"))) o->setVisible(noStructure);
    for (const char* prefix : {"arm_", "hook_", "bar_", "armAdd_", "retsupp_"})
        for (Curve3D* c : scene->getAllCurvesStartingWithName(QLatin1String(prefix))) c->setVisible(noStructure);
    for (Marker3D* m : scene->getAllMarkerStartingWithName(QStringLiteral("rhole_"))) m->setVisible(noStructure);

    if (treeView) {
        const bool tads = wizard->schemeHaveTADS();
        treeView->resetStructureName();
        treeView->resetSupportsName();
        treeView->setAnnotationsEnabled(true);
        treeView->enabledHelp(false, QString());
        treeView->updateTree(tads, false);
        treeView->setElementVisibile(EXPANDER, wizard->schemeHaveExpander());
        treeView->setElementVisibile(TADS, true);
        treeView->enabledElements(true, true, true, true, tads, tads && !wizard->haveManualTADS(), true, false, false,
                                  false, false, false, false, false, false, true);
        // This names the opposite arch: with an upper working arch the lower one is set to opacity
        // 0, and the reverse.
        treeView->setOpacity(wizard->isUpperWorkingArch() ? LOWER_ARCH : UPPER_ARCH, 0, true);
        if (tads) {
            treeView->setOpacity(SUPPORTS, 100, true);
            treeView->setOpacity(FASTENERS, wizard->haveManualTADS() ? 0 : 50, true);
        }
    }
    scene->update();
}

// ---- the page ----

void CmdPyrelle::runCommand() { connectUI(); }

// Fills and shows the page. It may run repeatedly, from finishPreparation and from runCommand, so
// the earlier connections are cut first; a doubled one would run onSubmitOrder twice per click.
// updateUI precedes the connecting.
void CmdPyrelle::connectUI()
{
    if (!ui) return;
    setCommandTitle(QStringLiteral("Pyrelle"));
    updateUI();
    for (const QMetaObject::Connection& c : m_pageConnections) disconnect(c);
    m_pageConnections = {
        connect(ui->pbPyrelleSubmitOrder, &QPushButton::clicked, this, &CmdPyrelle::onSubmitOrder),
        connect(ui->lePyrelleOrderName, &QLineEdit::textChanged, this, &CmdPyrelle::onChangeOrderName),
        connect(ui->cbPyrelleOrderType, &QComboBox::currentIndexChanged, this, &CmdPyrelle::onChangeOrderType),
        connect(ui->cbPyrelleTubeSelector, &QComboBox::currentIndexChanged, this, &CmdPyrelle::onChangeTubeType),
    };
    listenToUpload(true);
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PagePyrelle::PagePyrelleIndex);
    // Pending events are handled here, which can run other slots, so this stays the last
    // statement.
    QCoreApplication::processEvents();
}

// Progress is followed while the page is open; the reply connection also survives the page during
// an upload, because onOrderSubmitted must still record the order and remove the files.
void CmdPyrelle::listenToUpload(bool listen)
{
    WebServiceClient* client = OS_application::webService();
    disconnect(m_progressConnection);
    if (!listen) {
        // An upload still running is heard to its end.
        if (!m_uploading) disconnect(m_replyConnection);
        return;
    }
    if (!client) return;
    m_progressConnection = connect(client, &WebServiceClient::uploadProgress, this, &CmdPyrelle::onOrderProgress);
    // A disconnected handle tests false, so the reply is connected again when needed but not
    // twice, which would handle one reply two times.
    if (!m_replyConnection)
        m_replyConnection =
            connect(client, &WebServiceClient::pyrelleOrderCompleted, this, &CmdPyrelle::onOrderSubmitted);
}

void CmdPyrelle::disconnecUI()
{
    if (scene) scene->hideMessage();
    for (const QMetaObject::Connection& c : m_pageConnections) disconnect(c);
    m_pageConnections.clear();
    listenToUpload(false);
    started = false;
}

void CmdPyrelle::onApply() { disconnecUI(); }

void CmdPyrelle::onCancel() { disconnecUI(); }

// Does nothing unless the step is started, so a second call is harmless. onApply comes last
// because it clears that flag.
void CmdPyrelle::leave()
{
    if (!started) return;
    if (treeView) {
        treeView->setOpacityOnOffMode(UPPER_ARCH, false);
        treeView->setOpacityOnOffMode(LOWER_ARCH, false);
    }
    // The upload streams the files: they go once its reply is in.
    if (m_uploading)
        m_removeFilesAfterReply = true;
    else
        removeTempFiles();
    qDebug("Leave Pyrelle");
    onApply();
}

void CmdPyrelle::updateUI()
{
    const bool placed = !wizard->getPyrelleOrderID().isEmpty();
    ui->lbPyrelleOrderType->setText(wizard->getCurrentWorkflow());
    ui->lbPyrelleOrderId->setText(wizard->getPyrelleOrderID());
    {
        // Setting the text would otherwise trigger onChangeOrderName as if the user had typed it.
        const QSignalBlocker block(ui->lePyrelleOrderName);
        ui->lePyrelleOrderName->setText(wizard->getPyrelleOrderName());
    }
    {
        const QSignalBlocker block(ui->cbPyrelleOrderType);
        const int found = ui->cbPyrelleOrderType->findData(wizard->getPyrelleOrderType());
        ui->cbPyrelleOrderType->setCurrentIndex(found >= 0 ? found : 0);
    }
    ui->lbPyrelleStatus->setText(wizard->getPyrelleUpdateMessage());

    ui->lePyrelleOrderName->setReadOnly(placed);
    ui->cbPyrelleOrderType->setEnabled(!placed);
    ui->lbPyrelleTubes->setEnabled(m_stepHasTubes);
    ui->cbPyrelleTubeSelector->setEnabled(!placed && m_stepHasTubes);

    ui->pbPyrelleSubmitOrder->setVisible(!placed);
    // Disabled during an upload; after a rejected order onOrderSubmitted calls this method again,
    // which makes the button usable for another try.
    ui->pbPyrelleSubmitOrder->setEnabled(!m_uploading);
    for (QWidget* w : {static_cast<QWidget*>(ui->lbPyrelleStatusLabel), static_cast<QWidget*>(ui->lbPyrelleOrderIdLabel),
                       static_cast<QWidget*>(ui->lbPyrelleStatusLabel2), static_cast<QWidget*>(ui->lbPyrelleOrderId),
                       static_cast<QWidget*>(ui->lbPyrelleStatus)})
        w->setVisible(placed);
    // Comes last because it narrows the tube controls set above: when a solution is selected, they
    // stay enabled for the complete device alone.
    if (!placed) updateQuote();
}

// ---- the user's edits ----

void CmdPyrelle::onChangeOrderName(QString name)
{
    // The wizard's copy refills the page and m_order is what gets submitted, so both take the new
    // name.
    wizard->setPyrelleOrderName(name);
    m_order.caseName = name;
}

void CmdPyrelle::onChangeOrderType(int index)
{
    // An index of -1 yields an invalid value, which toInt turns into 0.
    const int id = ui->cbPyrelleOrderType->itemData(index).toInt();
    wizard->setPyrelleOrderType(id);
    m_order.solutionId = id;
    updateQuote();
}

void CmdPyrelle::onChangeTubeType(int index)
{
    Q_UNUSED(index);
    const QString code = ui->cbPyrelleTubeSelector->currentText();
    wizard->setPyrelleOrderTubes(code);
    // The list is replaced, not extended: an order carries one tube entry, the current one.
    m_order.tubes = {{code, QString(), 1}};
    updateQuote();
}

// ---- submission ----

void CmdPyrelle::onSubmitOrder()
{
    if (m_uploading) return;
    if (!confirmAction(tr("Submit Pyrelle order"),
                       tr("Are you sure you want to finalize this Pyrelle order? Once the order has been accepted, "
                          "you must complete the purchase on the KDP portal, and this file will be locked and cannot "
                          "be modified.")))
        return;
    WebServiceClient* client = OS_application::webService();
    if (!client || !ensureLogin()) return;
    // A true result means the upload was started, not that the order was accepted; that answer
    // arrives later in onOrderSubmitted. m_order goes out as it stands, with the edits made on the
    // page.
    if (!client->confirmPyrelleOrder(m_order, tempFile(kStructureFile), tempFile(kArchFile))) {
        warningMessage(tr("The order could not be submitted."), client->getLastMessage());
        return;
    }
    m_uploading = true;
    // Heard even if the step is left before the reply.
    listenToUpload(true);
    // The step can be left while the confirmation or login dialog is open. Progress is then
    // dropped again, and the reply connection made above remains.
    if (!started) disconnect(m_progressConnection);
    ui->pbPyrelleSubmitOrder->setEnabled(false);
}

void CmdPyrelle::onOrderProgress(qlonglong sent, qlonglong total)
{
    qDebug("Send data %lld %lld", sent, total);
}

void CmdPyrelle::onOrderSubmitted(bool success, QString orderId, QString message)
{
    // A reply that arrives when this step has no upload running is ignored.
    if (!m_uploading) return;
    m_uploading = false;
    // With the page closed, this was the last reply waited for. With the page open the connection
    // is kept for a further attempt.
    if (!started) disconnect(m_replyConnection);
    if (success) {
        // The id is what locks the order, so it and the status are set before the document is
        // saved, and the saved case reopens as placed.
        wizard->setPyrelleOrderID(orderId);
        wizard->setPyrelleOrderStatus(QStringLiteral("State 1"));
        emit definitionAdded();
        if (mainWindow) {
            mainWindow->updateDocumentState(QString(), false);
            mainWindow->autoSaveDocument(true);
        }
    } else {
        qDebug("Order error!\n%s", qPrintable(message));
    }
    // An open page is refreshed, which locks it after success. If the step was left during the
    // upload, the files that leave kept for it can now go.
    if (started) {
        updateUI();
    } else if (m_removeFilesAfterReply) {
        m_removeFilesAfterReply = false;
        removeTempFiles();
    }
    // The warning comes after the upload state, the page and the files are settled, since the
    // dialog may let other events run while it is open.
    if (!success) warningMessage(tr("The order could not be submitted."), message);
}
