/*
 * Runs the wizard page on which brackets are switched on or off per tooth, placed again from a
 * height table or another bracket family, and edited one at a time. The scene holds the lasting
 * state: objects named by a prefix plus the tooth id, flag markers, and value markers for table
 * rows and family, from which connectUI fills the widgets. Slots find their tooth or row through
 * the sender, change the scene, and hand newly computed meshes to placementPass. connectUI has to
 * run first because it fills the button lists and arch flags, which disconnecUI empties or leaves
 * stale. Bite definitions and tray exports run behind a busy page, the export on a pool thread.
 */
#include "cmdbrackets.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSignalBlocker>
#include <cmath>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>

#include "BondingForm.h"
#include "Curve3D.h"
#include "Axis3D.h"
#include "Marker3D.h"
#include "Object3D.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "customopenglscene.h"
#include "jobteardown.h"
#include "mainwindow.h"
#include "os_application.h"
#include "tools/scbracketeditor.h"
#include "toothsegmentation.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "exporter/workerexporter.h"
#include "commandkit.h"

namespace ts = toothsegmentation;

namespace {

using cmdkit::kRed;
using cmdkit::kBlue;

// The pattern takes a tag from its opening bracket to the next closing one. Being static, it is
// compiled once and shared by later calls.
const QRegularExpression& markupExpression()
{
    static const QRegularExpression expression(QStringLiteral("<[^>]*>"));
    return expression;
}

// Undoes emphasizeLabel: a bold "1.5" comes back as plain "1.5". Without this step a row chosen
// twice would be wrapped twice, and the previously chosen row would stay bold.
void stripLabelMarkup(QLabel* label)
{
    if (label) label->setText(label->text().remove(markupExpression()));
}

// The chosen row in bold, in the panel's own text colour: a colour of its own
// (a grey) would be unreadable on the blue panel.
void emphasizeLabel(QLabel* label)
{
    if (label) label->setText(QStringLiteral("<P><b>") + label->text() + QStringLiteral("</b></P></br>"));
}

// A red jig is one that placementPass found colliding. The colour is what the rest of the page
// reads to recognise collisions, so painting jigs differently would break the code that shows and
// hides them. A null object counts as not red.
bool isRed(const Object3D* object) { return object && object->getUniformColor() == kRed; }

QString archWord(bool upper) { return upper ? QStringLiteral("upper") : QStringLiteral("lower"); }

}  // namespace

CmdBrackets::CmdBrackets(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                         int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
    postProcessing = true;
}

CmdBrackets::~CmdBrackets()
{
    // An export may still be pending when the step is destroyed. The handler frees the two tray
    // meshes before the record that points to them, as exportBracketTrayCompleted does; the scene
    // in the record is borrowed and stays.
    dropJob(m_trayExport, this, [](WorkerExporter* r) {
        delete r->workingArch;
        delete r->opposingArchMesh;
        delete r;
    });
    delete m_bracketEditor;
}

// ---- hooks ----

// The bracket-tray scheme exports its trays from the step itself.
bool CmdBrackets::hasPostProcessing() { return !(wizard && wizard->isBracketTray()); }

bool CmdBrackets::isCompleted()
{
    // With trays, one bracket in the scene is enough. The other schemes also need an object whose
    // name starts with bite_def, which comes from post-processing.
    if (wizard && wizard->isBracketTray()) return isDefined();
    return scene && !scene->getAllObjectStartingWithName(QStringLiteral("bite_def")).isEmpty();
}

bool CmdBrackets::isDefined()
{
    // A single bracket object is enough, even a hidden one, since visibility and the usage marker
    // are not looked at.
    return scene && !scene->getAllObjectStartingWithName(QStringLiteral("bracket_")).isEmpty();
}

bool CmdBrackets::applyPostProcessing()
{
    // The definitions take seconds on a real arch (the curve tool builds each
    // bite's solid, curve and handles in the scene, on this thread): the busy
    // page comes up first and the work runs once it shows; the wizard moves on
    // at completedPostProcessing.
    if (mainWindow) mainWindow->showWaiter(true, tr("Transfer bite\ndefinition"), true, false);
    // A zero timer fires once control is back in the event loop, so this method returns before the
    // work begins. With this object as context, the call is dropped if the step is destroyed
    // first.
    QTimer::singleShot(0, this, &CmdBrackets::buildTransferBiteDefinitions);
    return true;
}

// Builds the bite for each arch on its own, so a failure on the upper one does not stop the lower
// one. The reasons are gathered and shown together, and completedPostProcessing is emitted even
// after a failure, because the wizard waits for it to move on.
void CmdBrackets::buildTransferBiteDefinitions()
{
    scBracketPositioner positioner(scene, scBracketPositioner::BracketFamily(m_currentFamily), 0, 0.0f);
    if (wizard && wizard->isBracketTray()) positioner.enableJigs(false);
    QStringList reasons;
    auto build = [&](bool upper, bool present) {
        // An arch that is not in the scene is passed over without giving a reason; it is not an
        // error.
        if (!present) return;
        const scBracketPositioner::BiteResult result = positioner.buildTransferBite(upper, false);
        if (result != scBracketPositioner::BiteResult::Built)
            reasons << (upper ? tr("Upper arch: %1") : tr("Lower arch: %1"))
                           .arg(scBracketPositioner::biteResultText(result));
    };
    // The arch flags are read from the scene again here, so the build does not depend on what
    // connectUI last stored.
    m_hasUpperArch = scene->getObjectByName(QStringLiteral("upperArch")) != nullptr;
    m_hasLowerArch = scene->getObjectByName(QStringLiteral("lowerArch")) != nullptr;
    build(true, m_hasUpperArch);
    build(false, m_hasLowerArch);
    // The busy page is taken down before the warning, so the message does not appear on top of it.
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    // A definition that could not be built keeps the old one; the user learns why.
    if (!reasons.isEmpty()) warningMessage(tr("Transfer bite definition"), reasons.join('\n'));
    emit completedPostProcessing();
}

void CmdBrackets::initialize()
{
    // The step opens in normal mode, and the flag is cleared even when the early return below is
    // taken.
    m_directMode = false;
    if (started) {
        qDebug("Already started Brackets");
        return;
    }
    started = true;
    qDebug("Start Brackets");
    showArchesFromFront();
    const bool tray = wizard->isBracketTray();
    if (treeView) {
        treeView->setTeethEnabled(true);
        treeView->setCollidingJigsAwaysVisible(!tray);
        treeView->setAnnotationsEnabled(false);
        treeView->enabledHelp(false, QString());
        treeView->updateTree(wizard->schemeHaveTADS(), false);
        treeView->setElementVisibile(EXPANDER, false);
        treeView->setElementVisibile(UPPER_BRACKETS, true);
        treeView->setElementVisibile(LOWER_BRACKETS, true);
        treeView->setElementVisibile(SUPPORTS, false);
        treeView->setElementVisibile(FRAMEWORK, false);
        // The two jig entries depend on the tray flag: tray schemes get no jigs, so their controls
        // are not offered.
        treeView->enabledElements(true, true, false, false, false, false, false, true, !tray, true, !tray, false,
                                  false, false, false, true);
    }
    // Back and save belong to direct mode, where direct_execution shows them again.
    ui->pbBack->hide();
    ui->pbDirectSaveChanges->hide();
    scene->setBondingFormVisible(wizard->isIndirectBonding(), false);
    connectUI();
}

void CmdBrackets::leave()
{
    // onApply ends in disconnecUI, which clears started, so leaving a second time does nothing.
    if (!started) return;
    scene->hideCommandTip();
    onApply();
    if (treeView) {
        treeView->setTeethEnabled(false);
        treeView->setCollidingJigsAwaysVisible(false);
    }
    scene->setBondingFormVisible(false, false);
}

void CmdBrackets::cleanResults()
{
    // Jigs, cuts and brackets go along with the chosen table rows. The bracketUsed_, toothUsed_
    // and bracketScheme markers stay, so the tooth choices and the family survive into the next
    // placement.
    for (const char* part : {"jig_", "cut_", "bracket_"})
        for (Object3D* o : scene->getAllObjectStartingWithName(QLatin1String(part))) scene->removeObject(o);
    scene->removeMarker(scene->getMarkerByName(QStringLiteral("upperTable")));
    scene->removeMarker(scene->getMarkerByName(QStringLiteral("lowerTable")));
}

void CmdBrackets::runCommand()
{
    if (!started) connectUI();
}

void CmdBrackets::onApply()
{
    // The document state is updated before the page is disconnected; after that the button lists
    // are empty until connectUI runs again.
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
    disconnecUI();
}

// ---- helpers ----

void CmdBrackets::documentChanged()
{
    emit definitionChanged();
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
}

// The marker's existence is the flag; its value of 0 carries nothing. An existing marker is left
// alone, so a name is not placed twice.
void CmdBrackets::makeFlagMarker(const QString& name)
{
    if (!scene->getMarkerByName(name)) bracketmarkers::place(scene, name, 0.0f, kRed);
}

// Gives the position of the button whose signal is being handled: the place in toothOrder for
// tooth buttons, the row for table tabs. It returns -1 when the sender is not in the list, and
// callers must check that before using it as an index.
int CmdBrackets::indexOfSender(const std::vector<QToolButton*>& list) const
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == sender()) return int(i);
    return -1;
}

// Tooth buttons end their object name with the tooth id, so a name ending in "13" gives "13".
// Renaming the widgets would break the link between button and tooth. Without a sender the result
// is empty.
QString CmdBrackets::toothOfSender() const
{
    const QObject* s = sender();
    return s ? s->objectName().right(2) : QString();
}

// Relies on the arch flags, which are as fresh as the last connectUI or bite build.
bool CmdBrackets::hasArchOf(const QString& t) const
{
    return scBracketPositioner::isUpperTooth(t) ? m_hasUpperArch : m_hasLowerArch;
}

void CmdBrackets::stripArchLabels(bool upper)
{
    for (auto& row : labelsOf(upper))
        for (QLabel* l : row) stripLabelMarkup(l);
}

void CmdBrackets::emphasizeRow(bool upper, int row)
{
    auto& labels = labelsOf(upper);
    // A row outside the table is ignored, so an index of -1 simply leaves no row bold. Callers
    // strip the arch's labels first, so at most one row stands out.
    if (row < 0 || row >= int(labels.size())) return;
    for (QLabel* l : labels[size_t(row)]) emphasizeLabel(l);
}

// Drops the pointers only; the widgets belong to the page. The lists are filled by push_back, so
// without this a second connectUI would append the same buttons again and indices would no longer
// match toothOrder.
void CmdBrackets::clearWidgetLists()
{
    m_toothTrashButtons.clear();
    m_bracketUseButtons.clear();
    m_analysisUseButtons.clear();
    m_editBracketButtons.clear();
    m_upperSchemeTabs.clear();
    m_lowerSchemeTabs.clear();
    m_upperTableLabels.clear();
    m_lowerTableLabels.clear();
}

void CmdBrackets::setNavigationLocked(bool locked)
{
    // The lock and unlock calls are made on a change of state only. Opening another bracket while
    // one is being edited, or closing twice, therefore does not unbalance them.
    if (locked == m_navigationLocked) return;
    m_navigationLocked = locked;
    if (locked)
        lockNavigation();
    else
        unlockNavigation();
}

// ---- page ----

void CmdBrackets::connectUI()
{
    // Connecting twice would make one click run its slot twice, so an earlier set is dropped
    // first. disconnecUI clears started, which is why it is set again just after.
    if (!m_connections.isEmpty()) disconnecUI();
    started = true;
    setCommandTitle(tr("Brackets"));
    const bool tray = wizard->isBracketTray();
    const bool bonding = wizard->isIndirectBonding();
    ui->frIBGenericExporter->setVisible(tray);
    ui->frBrackets->setVisible(true);
    ui->frBrackets->setCurrentIndex(Ui_PageBrackets::BracketsDefinitionPage);
    ui->frEditTooth->hide();
    ui->frTeethSegmenter->hide();

    clearWidgetLists();
    for (const QString& t : ts::toothOrder()) {
        // The page's widget arrays run quadrant by quadrant with eight places each: quadrant 2,
        // position 4 gives (2 - 1) * 8 + 4 - 1 = 11. The lists below follow toothOrder instead, so
        // later code indexes them by list position and not by this number.
        const int i = (ts::quadrantOf(t) - 1) * 8 + ts::positionOf(t) - 1;
        m_toothTrashButtons.push_back(ui->tbTooth[i]);
        m_bracketUseButtons.push_back(ui->tbToothA[i]);
        m_analysisUseButtons.push_back(ui->tbToothB[i]);
        m_editBracketButtons.push_back(ui->pbTooth[i]);
    }
    for (int r = 0; r < Ui_PageBrackets::HeightRows; ++r) {
        m_upperSchemeTabs.push_back(ui->tbTabU[r]);
        m_lowerSchemeTabs.push_back(ui->tbTabL[r]);
        // A table row is a fixed array of labels; copying its pointers into a vector lets
        // emphasizeRow and stripArchLabels treat both arches alike.
        m_upperTableLabels.emplace_back(std::begin(ui->lbU[r]), std::end(ui->lbU[r]));
        m_lowerTableLabels.emplace_back(std::begin(ui->lbL[r]), std::end(ui->lbL[r]));
    }

    m_upperArchObject = scene->getObjectByName(QStringLiteral("upperArch"));
    m_lowerArchObject = scene->getObjectByName(QStringLiteral("lowerArch"));
    m_hasUpperArch = m_upperArchObject != nullptr;
    m_hasLowerArch = m_lowerArchObject != nullptr;
    BondingForm* form = scene->getBondingForm();
    // The height table of an arch is shown when the arch exists and the scheme is not a tray one.
    const bool upperTable = m_hasUpperArch && !tray, lowerTable = m_hasLowerArch && !tray;
    ui->frUpperTeeth->setVisible(upperTable);
    ui->frLowerTeeth->setVisible(lowerTable);
    if (form) {
        form->setTableVisibile(true, upperTable);
        form->setTableVisibile(false, lowerTable);
    }
    ui->line_tables->setVisible(m_hasUpperArch && m_hasLowerArch && !tray);
    // The arch tabs are the segmentation step's too: an arch that is not there
    // cannot be chosen, and the page opens on one that is.
    ui->pbEditUpperArch->setEnabled(m_hasUpperArch);
    ui->pbEditLowerArch->setEnabled(m_hasLowerArch);
    if (m_hasUpperArch)
        ui->pbEditUpperArch->setChecked(true);
    else if (m_hasLowerArch)
        ui->pbEditLowerArch->setChecked(true);

    // Tooth 17 and its counterparts lose their usage marker whenever the page opens. This has to
    // come before the loop below, which reads the markers to decide whether bracket and jig are
    // visible.
    for (const char* t : {"17", "27", "37", "47"})
        scene->removeMarker(scene->getMarkerByName(QStringLiteral("bracketUsed_") + QLatin1String(t)));

    for (size_t i = 0; i < m_toothTrashButtons.size(); ++i) {
        m_toothTrashButtons[i]->hide();
        m_bracketUseButtons[i]->setToolTip(tr("Enable or disable\nbracket usage"));
        m_bracketUseButtons[i]->show();
        m_analysisUseButtons[i]->setToolTip(tr("Use this tooth for the\nbrackets position analysis"));
        m_analysisUseButtons[i]->show();
        m_editBracketButtons[i]->setToolTip(tr("Edit bracket position"));
    }

    if (treeView) {
        treeView->setOpacity(UPPER_ARCH, m_hasUpperArch ? 100 : 0, true);
        treeView->setOpacity(LOWER_ARCH, m_hasLowerArch ? 100 : 0, true);
    }

    for (size_t i = 0; i < m_bracketUseButtons.size(); ++i) {
        const QString t = ts::toothOrder()[int(i)];
        // A tooth without a margin line has not been outlined, and all three of its buttons stay
        // off further down. The line itself is hidden on this page.
        Curve3D* line = scene->getCurveByName(QStringLiteral("marginLine_") + t);
        if (line) line->setVisible(false);
        if (Axis3D* axis = scene->getAxisByName(QStringLiteral("az_") + t)) axis->setVisible(false);
        if (Object3D* tooth = scene->getObjectByName(QStringLiteral("tooth_") + t)) {
            tooth->setCrossingWCSPlane(0, 0, Qt::black, tooth->getOpacity());
            tooth->setCrossingWCSPlane(1, 1, Qt::red, tooth->getOpacity());
            tooth->enableCrossingPlane(0, true);
            tooth->enableCrossingPlane(1, true);
            tooth->crossing = true;
            tooth->setUniformColor(Qt::white);
            tooth->setVisible(true);
        }
        if (Object3D* cut = scene->getObjectByName(QStringLiteral("cut_") + t)) cut->setVisible(false);
        // The marker decides visibility, not the presence of the bracket: a switched-off bracket
        // keeps its object in the scene and is just hidden.
        const bool used = scene->getMarkerByName(QStringLiteral("bracketUsed_") + t) != nullptr;
        if (Object3D* bracket = scene->getObjectByName(QStringLiteral("bracket_") + t)) {
            bracket->setObjectMetallic(1.0f);
            bracket->setVisible(used);
        }
        if (Object3D* jig = scene->getObjectByName(QStringLiteral("jig_") + t)) jig->setVisible(used);
        // The saved choices are loaded with signals blocked and before the slots are connected, so
        // restoring them does not ask the user to confirm each one.
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
                 m_bracketUseButtons[i], m_analysisUseButtons[i], m_editBracketButtons[i]})
            b->blockSignals(true);
        // Usage needs a margin line and the tooth's arch, editing needs the line and a bracket in
        // use, and analysis needs just the line. A tooth with a line but no usage marker can thus
        // be switched on but not edited yet.
        m_bracketUseButtons[i]->setEnabled(line && hasArchOf(t));
        m_bracketUseButtons[i]->setChecked(used);
        m_editBracketButtons[i]->setEnabled(line && used);
        m_editBracketButtons[i]->setChecked(false);
        m_analysisUseButtons[i]->setEnabled(line != nullptr);
        m_analysisUseButtons[i]->setChecked(scene->getMarkerByName(QStringLiteral("toothUsed_") + t) != nullptr);
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
                 m_bracketUseButtons[i], m_analysisUseButtons[i], m_editBracketButtons[i]})
            b->blockSignals(false);
    }
    const QStringList order = ts::toothOrder();
    // Teeth at positions 7 and 8 take no bracket here; those at 7 may still serve the analysis,
    // those at 8 may not. This must follow the loop above, which would switch them on again. The
    // ids have to be in toothOrder, because a missing one would give index -1.
    for (const char* t : {"17", "27", "37", "47", "18", "28", "38", "48"}) {
        const int i = int(order.indexOf(QLatin1String(t)));
        m_bracketUseButtons[size_t(i)]->setEnabled(false);
        m_editBracketButtons[size_t(i)]->setEnabled(false);
        if (QLatin1String(t).back() == '8') m_analysisUseButtons[size_t(i)]->setEnabled(false);
    }

    ui->cbAdaptToSuface->setChecked(true);
    // Adapting to the surface and turning by torque or rotation exclude each other. The checkbox
    // is not connected yet at this point, so the state that onToggleAdaptToTooth would set is set
    // by hand.
    for (QPushButton* b : {ui->pbTorqueMinus, ui->pbTorquePlus, ui->pbRotationMinus, ui->pbRotationPlus})
        b->setEnabled(false);
    ui->pbAdjustBracketsHeigh->setVisible(bonding);
    // Stays off until onBracketChanged reports a height change worth passing on to the other
    // brackets.
    ui->pbAdjustBracketsHeigh->setEnabled(false);
    ui->cbBracketPosition->setChecked(true);

    // Each connection made for the page is remembered, so disconnecUI can drop exactly these and
    // leave connections made elsewhere alone.
    auto keep = [this](QMetaObject::Connection c) { m_connections << c; };
    for (size_t i = 0; i < m_bracketUseButtons.size(); ++i) {
        keep(connect(m_bracketUseButtons[i], &QToolButton::toggled, this, &CmdBrackets::onToggleBracket));
        keep(connect(m_analysisUseButtons[i], &QToolButton::toggled, this, &CmdBrackets::onUseToothForAnalysis));
        keep(connect(m_editBracketButtons[i], &QPushButton::clicked, this, &CmdBrackets::onEditBracket));
    }
    for (QToolButton* tab : m_upperSchemeTabs)
        keep(connect(tab, &QToolButton::toggled, this, &CmdBrackets::onToggleUpperScheme));
    for (QToolButton* tab : m_lowerSchemeTabs)
        keep(connect(tab, &QToolButton::toggled, this, &CmdBrackets::onToggleLowerScheme));
    for (QPushButton* b : {ui->pbDistal, ui->pbIncisal, ui->pbMarginal, ui->pbMesial, ui->pbTipMinus, ui->pbTipPlus,
                           ui->pbTorqueMinus, ui->pbTorquePlus, ui->pbRotationMinus, ui->pbRotationPlus})
        keep(connect(b, &QPushButton::clicked, this, &CmdBrackets::onMoveBracket));
    keep(connect(ui->pbUndoPosition, &QPushButton::clicked, this, &CmdBrackets::onUndoMovements));
    keep(connect(ui->pbResetPosition, &QPushButton::clicked, this, &CmdBrackets::onResetBracket));
    keep(connect(ui->pbCloseEditor, &QPushButton::clicked, this, &CmdBrackets::onCloseEditor));
    keep(connect(ui->cbBracketPosition, &QCheckBox::toggled, this, &CmdBrackets::onToggleBracketDistances));
    keep(connect(ui->cbAdaptToSuface, &QCheckBox::toggled, this, &CmdBrackets::onToggleAdaptToTooth));
    keep(connect(ui->pbAdjustBracketsHeigh, &QPushButton::clicked, this, &CmdBrackets::onChangeBracketsHeight));
    keep(connect(ui->pbEditUpperArch, &QPushButton::clicked, this, &CmdBrackets::onChangeArch));
    keep(connect(ui->pbEditLowerArch, &QPushButton::clicked, this, &CmdBrackets::onChangeArch));

    // The family is kept as the value of a marker. A value outside Step to Roth022 is replaced by
    // the scheme's default, which is written back so that later readings agree with
    // m_currentFamily. The marker's colour is fully transparent.
    const int stored = bracketmarkers::value(scene, QStringLiteral("bracketScheme"));
    if (stored >= scBracketPositioner::Step && stored <= scBracketPositioner::Roth022) {
        m_currentFamily = stored;
    } else {
        m_currentFamily = ts::defaultBracketFamily(tray, wizard->isDigitalDistalizer());
        scene->removeMarker(scene->getMarkerByName(QStringLiteral("bracketScheme")));
        bracketmarkers::place(scene, QStringLiteral("bracketScheme"), float(m_currentFamily), QColor(0, 0, 0, 0));
    }
    // The buttons are set before their clicked signals are connected, so showing the stored family
    // cannot start a change of family.
    syncBracketSystemButtons();
    ui->frBracketSystem->setVisible(bonding);
    ui->frBTBracketSystem->setVisible(tray);
    for (QPushButton* b : {ui->pbStep, ui->pbRoth, ui->pbMBT018, ui->pbMBT022, ui->pbRoth018, ui->pbRoth022})
        keep(connect(b, &QPushButton::clicked, this, &CmdBrackets::onChangeBracketSystem));
    // The export button is connected for tray schemes only, matching the frame that is visible
    // only for them.
    if (tray) keep(connect(ui->pbIBGenericExport, &QPushButton::clicked, this, &CmdBrackets::onExportBracketTray));
    keep(connect(ui->pbDirectSaveChanges, &QPushButton::clicked, this, &CmdBrackets::onDirectSave));
    keep(connect(ui->pbBack, &QPushButton::clicked, this, &CmdBrackets::onDirectBack));

    updateArchTable(true);
    updateArchTable(false);

    if (treeView) {
        treeView->setOpacity(UPPER_BRACKETS, 100, true);
        treeView->setOpacity(LOWER_BRACKETS, 100, true);
        treeView->setOpacity(UPPER_JIGS, 0, true);
        treeView->setOpacity(LOWER_JIGS, 0, true);
    }
    // The tree has just set both jig layers to opacity 0. Colliding jigs are then brought back at
    // 0.4 so the user sees the collision; running this before the tree settings would hide them
    // again.
    for (const QString& t : ts::toothOrder()) {
        Object3D* jig = scene->getObjectByName(QStringLiteral("jig_") + t);
        if (isRed(jig)) {
            jig->setOpacity(0.4f);
            jig->setVisible(true);
        }
    }
    // setChecked does not emit clicked, so onChangeArch has not run for the tab chosen above and
    // the matching page is selected here.
    ui->stackedWidgetArches->setCurrentIndex(ui->pbEditUpperArch->isChecked() ? 0 : 1);
    ui->pageTeethSegmenter->setEnabled(wizard->editingEnabled());
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageTeethSegmenter::PageTeethSegmenterIndex);
    // Pending events are handled before returning, so slots may already run here. That is why it
    // stands last, when lists, markers and connections are complete.
    QApplication::processEvents();
}

void CmdBrackets::disconnecUI()
{
    // Only the connections recorded by connectUI are cut; the editor's own one is held in
    // m_editorConnection and ends with the editor.
    for (const QMetaObject::Connection& c : m_connections) disconnect(c);
    m_connections.clear();
    // The tool tips are reached through the lists, so they have to be cleared before
    // clearWidgetLists empties them.
    for (auto* list : {&m_bracketUseButtons, &m_analysisUseButtons})
        for (QToolButton* b : *list) b->setToolTip(QString());
    for (QPushButton* b : m_editBracketButtons) b->setToolTip(QString());
    clearWidgetLists();
    // Lets initialize open the page again; while this is true it returns at once.
    started = false;
}

void CmdBrackets::syncBracketSystemButtons()
{
    const bool tray = wizard && wizard->isBracketTray();
    // The numbers are family values as stored in the marker. No button stands for 2, so with that
    // family none of them would be checked.
    const std::pair<QPushButton*, int> buttons[] = {{ui->pbStep, 0},    {ui->pbRoth, 1},     {ui->pbMBT018, 3},
                                                    {ui->pbMBT022, 4},  {ui->pbRoth018, 5},  {ui->pbRoth022, 6}};
    for (const auto& [button, family] : buttons) {
        // Families from 3 up belong to tray schemes, the lower ones to the others. Buttons of the
        // set not in use are left untouched.
        const bool trayButton = family >= 3;
        if (trayButton != tray) continue;
        const QSignalBlocker block(button);
        // Auto-exclusive buttons uncheck only when another one is checked.
        const bool exclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        button->setChecked(m_currentFamily == family);
        button->setAutoExclusive(exclusive);
    }
}

void CmdBrackets::setCurrentFamily(scBracketPositioner::BracketFamily family)
{
    // Member and marker change together: the slots use the member, while connectUI restores the
    // family from the marker. The old marker goes first, so one bracketScheme marker remains.
    m_currentFamily = family;
    scene->removeMarker(scene->getMarkerByName(QStringLiteral("bracketScheme")));
    bracketmarkers::place(scene, QStringLiteral("bracketScheme"), float(family), QColor(0, 0, 0, 0));
}

void CmdBrackets::updateTables(bool upper, bool lower)
{
    if (upper) updateArchTable(true);
    if (lower) updateArchTable(false);
}

void CmdBrackets::updateArchTable(bool upper)
{
    // The marker, not the tabs, says which row is chosen. Reading it back here lets a refused
    // change be undone by calling this method again.
    const int index = bracketmarkers::value(scene, upper ? QStringLiteral("upperTable") : QStringLiteral("lowerTable"));
    for (QToolButton* tab : tabsOf(upper)) {
        // Without the block, checking a tab would emit toggled and enter onToggleScheme, which
        // itself calls this method.
        const QSignalBlocker block(tab);
        tab->setChecked(false);
    }
    stripArchLabels(upper);
    // An index outside the table leaves the tabs unchecked and the labels plain, which is how an
    // arch without a chosen row looks. The bonding form is passed the index either way.
    if (index >= 0 && index < int(tabsOf(upper).size())) {
        QToolButton* tab = tabsOf(upper)[size_t(index)];
        const QSignalBlocker block(tab);
        tab->setChecked(true);
        emphasizeRow(upper, index);
    }
    if (BondingForm* form = scene->getBondingForm()) form->highlight(upper, index);
}

void CmdBrackets::onChangeArch()
{
    ui->stackedWidgetArches->setCurrentIndex(ui->pbEditUpperArch->isChecked() ? 0 : 1);
}

// ---- bracket use ----

void CmdBrackets::onToggleBracket(bool on)
{
    auto* button = qobject_cast<QToolButton*>(sender());
    const int i = indexOfSender(m_bracketUseButtons);
    if (!button || i < 0) return;
    const QString t = toothOfSender();
    if (!confirmAction(tr("Change usage of this bracket?"),
                       tr("Are you sure?\nAll elements built later using this element will be deleted."))) {
        // The button has already changed when the question appears, so a refusal has to put it
        // back. Signals are blocked because setChecked would emit toggled and ask again.
        const QSignalBlocker block(button);
        button->setChecked(!on);
        return;
    }
    // Bracket and jig are hidden, not deleted, so switching the tooth on again brings back the
    // same position.
    if (Object3D* bracket = scene->getObjectByName(QStringLiteral("bracket_") + t)) bracket->setVisible(on);
    if (Object3D* jig = scene->getObjectByName(QStringLiteral("jig_") + t)) jig->setVisible(on);
    scene->removeMarker(scene->getMarkerByName(QStringLiteral("bracketUsed_") + t));
    if (on) makeFlagMarker(QStringLiteral("bracketUsed_") + t);
    // Just brackets in use can be edited, so the edit button follows the choice at once without
    // reloading the page.
    m_editBracketButtons[size_t(i)]->setEnabled(on);
    documentChanged();
    scene->update();
}

// ---- re-placement ----

void CmdBrackets::placementPass(Pass pass, const std::vector<QString>& teeth,
                                const std::vector<meshkernel::Mesh*>& brackets,
                                const std::vector<meshkernel::Mesh*>& jigs, const std::vector<meshkernel::Mesh*>& cuts,
                                const std::vector<bool>& collisions)
{
    // The lists run in parallel, entry k of each belonging to tooth k. A list that is too short or
    // a null entry means that part is not made; an empty tooth list changes nothing in the scene.
    for (size_t k = 0; k < teeth.size(); ++k) {
        const QString t = teeth[k];
        const bool upper = scBracketPositioner::isUpperTooth(t);
        const bool used = scene->getMarkerByName(QStringLiteral("bracketUsed_") + t) != nullptr;
        float opacity = 0.0f;
        // A change of family keeps the opacity of each tooth's own jig, so it must be read before
        // the old jig is removed. The other passes take it from the tree, where 40 becomes 0.4;
        // without a tree it stays 0.
        if (pass == Pass::BracketSystem) {
            if (Object3D* old = scene->getObjectByName(QStringLiteral("jig_") + t)) opacity = old->getOpacity();
        } else if (treeView) {
            opacity = treeView->getElementOpacity(upper ? UPPER_JIGS : LOWER_JIGS) / 100.0f;
        }
        // The old parts go whether or not new ones follow, so a tooth listed without a new mesh
        // ends up without that part.
        for (const char* part : {"bracket_", "jig_", "cut_"})
            scene->removeObject(scene->getObjectByName(QLatin1String(part) + t));
        if (k < brackets.size() && brackets[k]) {
            if (Object3D* b = scene->setObject(brackets[k], QStringLiteral("bracket_") + t, false, false)) {
                b->setObjectMetallic(1.0f);
                // A new bracket is made even for a tooth that is switched off and then hidden, so
                // it is in the right place when the user switches it on.
                b->setVisible(used);
            }
        }
        if (!jigs.empty() && k < jigs.size() && jigs[k]) {
            // A missing collision entry counts as no collision.
            const bool colliding = k < collisions.size() && collisions[k];
            if (Object3D* j = scene->setObject(jigs[k], QStringLiteral("jig_") + t, false, false)) {
                j->setUniformColor(colliding ? kRed : kBlue);
                // A colliding jig that would be invisible is raised to 0.4, while one at 0.7 keeps
                // 0.7. Jigs that do not collide may stay at 0.
                j->setOpacity(colliding && opacity <= 0.0f ? 0.4f : opacity);
                // Visibility by usage is applied to jigs in the table pass alone; the other passes
                // leave it as setObject made it.
                if (pass == Pass::TableTab) j->setVisible(used);
            }
        }
        if (k < cuts.size() && cuts[k]) scene->setObject(cuts[k], QStringLiteral("cut_") + t, false, true);
    }
}

void CmdBrackets::onUseToothForAnalysis(bool on)
{
    auto* button = qobject_cast<QToolButton*>(sender());
    if (!button) return;
    const QString t = toothOfSender();
    if (!confirmAction(tr("Change usage of this tooth for the analysis?"),
                       tr("Are you sure?\nAll bracket positions will be redefined."))) {
        // As with the usage buttons, refusing puts the button back silently, before any marker has
        // been touched.
        const QSignalBlocker block(button);
        button->setChecked(!on);
        return;
    }
    // The flag is updated before the positioner is created, because the positioner gets the scene
    // and is not told which tooth changed.
    scene->removeMarker(scene->getMarkerByName(QStringLiteral("toothUsed_") + t));
    if (on) makeFlagMarker(QStringLiteral("toothUsed_") + t);
    scBracketPositioner positioner(scene, scBracketPositioner::BracketFamily(m_currentFamily), 0, 0.0f);
    if (wizard->isBracketTray()) positioner.enableJigs(false);
    const bool upper = scBracketPositioner::isUpperTooth(t);
    // The old row is cleared first, since the new analysis may end with another row or with none.
    for (QToolButton* tab : tabsOf(upper)) {
        const QSignalBlocker block(tab);
        tab->setChecked(false);
    }
    stripArchLabels(upper);
    const QString markerName = upper ? QStringLiteral("upperTable") : QStringLiteral("lowerTable");

    std::vector<QString> teeth;
    std::vector<meshkernel::Mesh*> brackets, jigs, cuts;
    std::vector<bool> collisions;
    // Mid-tooth families have no height rows, so table 0 is passed and no tab is marked. For the
    // others the best matching row is searched; a negative answer leaves the lists empty, and
    // placementPass then keeps the present brackets.
    if (positioner.usesMidToothPositioning()) {
        positioner.getBracketsPositioned(upper, 0, teeth, brackets, jigs, cuts, collisions);
    } else {
        const int index = positioner.getBestTableMatch(upper);
        if (index >= 0) {
            // Rows are named by letter, so index 2 is shown as C.
            scene->showMessage((upper ? tr("Upper arch brackets positioning ") : tr("Lower arch brackets positioning ")) +
                                   QChar('A' + index),
                               false, false, false);
            // The segmentation step normally leaves the marker; an older
            // document may lack it.
            bracketmarkers::place(scene, markerName, float(index),
                                  upper ? QColor(Qt::green) : QColor(Qt::yellow));
            positioner.getBracketsPositioned(upper, index, teeth, brackets, jigs, cuts, collisions);
            // Checking the tab emits toggled, and onToggleScheme runs before setChecked returns.
            // The flag makes it skip its question, as the user has already agreed above; it must
            // be cleared afterwards or later clicks would go unasked.
            m_silentSchemeChange = true;
            tabsOf(upper)[size_t(index)]->setChecked(true);
            emphasizeRow(upper, index);
            m_silentSchemeChange = false;
        }
    }
    placementPass(Pass::Analysis, teeth, brackets, jigs, cuts, collisions);
    documentChanged();
    scene->update();
}

void CmdBrackets::onToggleUpperScheme(bool) { onToggleScheme(true); }
void CmdBrackets::onToggleLowerScheme(bool) { onToggleScheme(false); }

void CmdBrackets::onToggleScheme(bool upper)
{
    const int index = indexOfSender(tabsOf(upper));
    // Covers calls whose sender is not one of this arch's tabs, including those made while the
    // lists are empty.
    if (index < 0) return;
    if (!m_silentSchemeChange &&
        !confirmAction(upper ? tr("Change upper arch brackets heights") : tr("Change lower arch brackets heights"),
                       tr("Are you sure? To apply the change, all previous changes to the position of the brackets "
                          "will be reset."))) {
        // The marker still holds the old row at this point, so redrawing from it undoes the click.
        updateArchTable(upper);
        return;
    }
    // Must come before updateArchTable, which reads the chosen row from this marker. Upper and
    // lower rows differ in name and colour.
    bracketmarkers::place(scene, upper ? QStringLiteral("upperTable") : QStringLiteral("lowerTable"), float(index),
                          upper ? QColor(Qt::green) : QColor(Qt::yellow));
    updateArchTable(upper);
    scBracketPositioner positioner(scene, scBracketPositioner::BracketFamily(m_currentFamily), 0, 0.0f);
    if (wizard->isBracketTray()) positioner.enableJigs(false);
    std::vector<QString> teeth;
    std::vector<meshkernel::Mesh*> brackets, jigs, cuts;
    std::vector<bool> collisions;
    positioner.getBracketsPositioned(upper, index, teeth, brackets, jigs, cuts, collisions);
    placementPass(Pass::TableTab, teeth, brackets, jigs, cuts, collisions);
    documentChanged();
}

void CmdBrackets::onChangeBracketSlot(bool on) { onChangeBracketSystem(on); }

void CmdBrackets::onChangeBracketSystem(bool)
{
    // The family is read from the checked buttons, not from the signal's argument. If no tray
    // button is checked, the present family stays and the method ends at the comparison below.
    int family = m_currentFamily;
    if (wizard->isBracketTray()) {
        if (ui->pbRoth022->isChecked())
            family = 6;
        else if (ui->pbRoth018->isChecked())
            family = 5;
        else if (ui->pbMBT022->isChecked())
            family = 4;
        else if (ui->pbMBT018->isChecked())
            family = 3;
    } else {
        family = ui->pbStep->isChecked() ? 0 : 1;
    }
    // Clicking the button of the family already in use must not reset positions the user has
    // adjusted.
    if (family == m_currentFamily) return;
    if (!confirmAction(tr("Change brackets type"), tr("Are you sure? To apply the change, all previous changes to "
                                                      "the position of the brackets will be reset."))) {
        // m_currentFamily has not changed yet, so syncing from it brings back the old button.
        syncBracketSystemButtons();
        return;
    }
    setCurrentFamily(scBracketPositioner::BracketFamily(family));
    scBracketPositioner positioner(scene, scBracketPositioner::BracketFamily(family), 0, 0.0f);
    if (wizard->isBracketTray()) positioner.enableJigs(false);
    const bool mid = positioner.usesMidToothPositioning();
    // Mid-tooth families use table 0 for both arches. Otherwise the stored rows are kept across
    // the change of family, and an arch whose value is negative is left out.
    const int upperTable = mid ? 0 : bracketmarkers::value(scene, QStringLiteral("upperTable"));
    const int lowerTable = mid ? 0 : bracketmarkers::value(scene, QStringLiteral("lowerTable"));
    std::vector<QString> teeth;
    std::vector<meshkernel::Mesh*> brackets, jigs, cuts;
    std::vector<bool> collisions;
    // Both calls receive the same lists, and placementPass then goes once over what they hold.
    if (upperTable >= 0) positioner.getBracketsPositioned(true, upperTable, teeth, brackets, jigs, cuts, collisions);
    if (lowerTable >= 0) positioner.getBracketsPositioned(false, lowerTable, teeth, brackets, jigs, cuts, collisions);
    placementPass(Pass::BracketSystem, teeth, brackets, jigs, cuts, collisions);
    documentChanged();
}

// ---- bracket editor ----

void CmdBrackets::onEditBracket(bool on)
{
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button) return;
    const QString t = toothOfSender();
    const bool upper = scBracketPositioner::isUpperTooth(t);
    // The question comes up only if the transfer bite of this tooth's arch exists, because that
    // bite would no longer fit the moved bracket.
    if (scene->getObjectByName(QStringLiteral("transfer_bite_") + archWord(upper)) &&
        !confirmAction(tr("Change bracket orientation?"),
                       tr("Are you sure?\nAll elements built later using this element will be deleted."))) {
        const QSignalBlocker block(button);
        button->setChecked(!on);
        return;
    }
    // One bracket is edited at a time. An auto-exclusive button cannot be unchecked by itself, so
    // the property is switched off for the moment and then restored.
    for (QPushButton* other : m_editBracketButtons) {
        if (other == button) continue;
        const QSignalBlocker block(other);
        const bool exclusive = other->autoExclusive();
        other->setAutoExclusive(false);
        other->setChecked(false);
        other->setAutoExclusive(exclusive);
    }
    ui->frBrackets->setCurrentIndex(on ? Ui_PageBrackets::BracketEditorPage : Ui_PageBrackets::BracketsDefinitionPage);
    // In direct mode saving and going back stay off while the editor is open, so the page is not
    // left with an edit in progress.
    if (m_directMode) {
        ui->pbDirectSaveChanges->setEnabled(!on);
        ui->pbBack->setEnabled(!on);
    }
    // An editor still open for another tooth is removed before the edited objects change. The tree
    // panel is left alone here, because both branches below set it themselves.
    deleteEditor(false);
    m_editedBracket = scene->getObjectByName(QStringLiteral("bracket_") + t);
    m_editedTooth = scene->getObjectByName(QStringLiteral("tooth_") + t);
    if (on) {
        int table = 0;
        const auto& tabs = tabsOf(upper);
        while (table < int(tabs.size()) && !tabs[size_t(table)]->isChecked()) ++table;
        const bool tray = wizard->isBracketTray();
        // The tray families have no jigs of their own; their templates are variant 0.
        m_bracketEditor = new scBracketEditor(m_editedBracket, m_editedTooth,
                                              scBracketPositioner::BracketFamily(m_currentFamily), table, scene, 0,
                                              0.0f);
        // Tray schemes place brackets without jigs, so there is nothing to test for collisions.
        m_bracketEditor->enableJigCollisionDetection(!tray);
        // The two checkboxes may have been switched while no editor was open, so a new editor
        // takes its settings from them.
        m_bracketEditor->setAdaptiveMode(ui->cbAdaptToSuface->isChecked());
        m_bracketEditor->setDistancesVisible(ui->cbBracketPosition->isChecked());
        if (treeView)
            treeView->enabledElements(upper, !upper, false, false, false, false, false, upper, upper, !upper, !upper,
                                      !m_directMode, false, false, false, true);
        // Colliding jigs of the opposite arch would stand in the way of the edited one. Names go
        // by quadrant, jig_3 and jig_4 being lower teeth; deleteEditor shows the red ones again.
        const QStringList other = upper ? QStringList{QStringLiteral("jig_3"), QStringLiteral("jig_4")}
                                        : QStringList{QStringLiteral("jig_1"), QStringLiteral("jig_2")};
        for (const QString& prefix : other)
            for (Object3D* jig : scene->getAllObjectStartingWithName(prefix))
                if (isRed(jig)) jig->setVisible(false);
        // Kept apart from the page's connections because it lives as long as the editor and not as
        // long as the page.
        m_editorConnection =
            connect(m_bracketEditor, &scBracketEditor::heightChanged, this, &CmdBrackets::onBracketChanged);
        ui->pbAdjustBracketsHeigh->setEnabled(false);
        setNavigationLocked(true);
    } else {
        // The editor was already deleted above, so this second call just restores the tree panel
        // and then returns at the null check.
        deleteEditor(true);
        setNavigationLocked(false);
    }
}

void CmdBrackets::deleteEditor(bool restorePanel)
{
    // Stands before the null check on purpose for its callers: the panel is restored even if the
    // editor is already gone.
    if (restorePanel && treeView) {
        treeView->enabledElements(true, true, false, false, false, false, false, true, true, true, true, false, false,
                                  false, false, !m_directMode);
        // In direct mode the bracket opacities are left as they are.
        if (!m_directMode) {
            treeView->setOpacity(UPPER_BRACKETS, 100, true);
            treeView->setOpacity(LOWER_BRACKETS, 100, true);
        }
    }
    if (!m_bracketEditor) return;
    // The signal is cut before the editor is deleted, and the pointer is cleared because the other
    // slots use it to tell whether an editor is open.
    disconnect(m_editorConnection);
    delete m_bracketEditor;
    m_bracketEditor = nullptr;
    // Shows the red jigs that were hidden while the editor was open, on both arches.
    for (Object3D* jig : scene->getAllObjectStartingWithName(QStringLiteral("jig_")))
        if (isRed(jig)) jig->setVisible(true);
}

void CmdBrackets::onCloseEditor()
{
    for (QPushButton* b : m_editBracketButtons) {
        const QSignalBlocker block(b);
        // Lifted for a moment, since a checked button in an exclusive group would refuse to be
        // unchecked.
        const bool exclusive = b->autoExclusive();
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(exclusive);
    }
    ui->frBrackets->setCurrentIndex(Ui_PageBrackets::BracketsDefinitionPage);
    // Gives back the two buttons that onEditBracket switched off when the editor opened.
    if (m_directMode) {
        ui->pbDirectSaveChanges->setEnabled(true);
        ui->pbBack->setEnabled(true);
    }
    deleteEditor(true);
    setNavigationLocked(false);
    documentChanged();
}

void CmdBrackets::onMoveBracket()
{
    if (!m_bracketEditor) return;
    const float linear = float(ui->dsbLinearStep->value());
    // The step is entered in degrees but passed on in radians: 5 degrees become about 0.0873.
    const float angular = float(ui->dsbAngularStep->value() * M_PI / 180.0);
    // The order of the codes matters: 0 to 3 are shifts and take the linear step, 4 to 9 are turns
    // and take the angular one. A new shift numbered above 3 would be given an angle.
    const std::pair<QPushButton*, int> codes[] = {
        {ui->pbDistal, 0},      {ui->pbMesial, 1},       {ui->pbIncisal, 2},       {ui->pbMarginal, 3},
        {ui->pbTipMinus, 4},    {ui->pbTipPlus, 5},      {ui->pbTorqueMinus, 6},   {ui->pbTorquePlus, 7},
        {ui->pbRotationMinus, 8}, {ui->pbRotationPlus, 9}};
    for (const auto& [button, code] : codes)
        if (button == sender()) m_bracketEditor->moveBracket(code, code < 4 ? linear : angular);
}

void CmdBrackets::onUndoMovements()
{
    if (!m_bracketEditor) return;
    if (confirmAction(tr("Undo bracket editing"), tr("Are you sure you want to undo the changes applied aposition and "
                                                     "orientation of the bracket?")))
        m_bracketEditor->resetPosition(false);
}

void CmdBrackets::onResetBracket()
{
    if (!m_bracketEditor) return;
    if (confirmAction(tr("Reset bracket positioning"),
                      tr("Are you sure you want to reset the bracket position and orientation as in the definition "
                         "table?")))
        m_bracketEditor->resetPosition(true);
}

void CmdBrackets::onToggleAdaptToTooth(bool on)
{
    // Works without an editor too: the buttons follow the checkbox, and the next editor reads the
    // checkbox when it is created.
    if (m_bracketEditor) m_bracketEditor->setAdaptiveMode(on);
    for (QPushButton* b : {ui->pbTorqueMinus, ui->pbTorquePlus, ui->pbRotationMinus, ui->pbRotationPlus})
        b->setEnabled(!on);
}

void CmdBrackets::onToggleBracketDistances(bool on)
{
    if (m_bracketEditor) m_bracketEditor->setDistancesVisible(on);
}

void CmdBrackets::onBracketChanged(float height, float change)
{
    // Height, change and tooth are copied because onChangeBracketsHeight needs them after the
    // editor has been deleted.
    m_editedHeight = height;
    m_editedHeightChange = change;
    if (m_bracketEditor) m_editedToothId = m_bracketEditor->getToothNumber();
    // Tiny changes are ignored: 0.005 leaves the button off, while -0.5 enables it because the
    // size and not the direction counts. An empty tip text replaces the hint when the bracket is
    // back near its old height.
    const bool changed = std::abs(change) > 0.01f;
    ui->pbAdjustBracketsHeigh->setEnabled(changed);
    scene->showCommandTip(changed ? tr("Usage tip: Use \"Adjust brackets height\" to update the height of all "
                                       "brackets.")
                                  : QString());
    documentChanged();
}

void CmdBrackets::onChangeBracketsHeight()
{
    if (!confirmAction(tr("Bracket height variation"), tr("The height of the modified bracket has been changed.\nDo "
                                                          "you want to adjust the height of all other brackets?")))
        return;
    // The editor is closed before the brackets are moved, so it does not keep working on objects
    // that are about to change. The values it reported remain in the members.
    onCloseEditor();
    scBracketPositioner positioner(scene, scBracketPositioner::BracketFamily(m_currentFamily), 0, 0.0f);
    if (wizard->isBracketTray()) positioner.enableJigs(false);
    const bool upper = scBracketPositioner::isUpperTooth(m_editedToothId);
    const QString markerName = upper ? QStringLiteral("upperTable") : QStringLiteral("lowerTable");
    // The row is updated only if the arch has one already and the new height matches a row;
    // otherwise the marked row stays. The other brackets are moved in either case.
    if (scene->getMarkerByName(markerName)) {
        const int index = positioner.getBestTableToothMatch(m_editedToothId, m_editedHeight);
        if (index >= 0) {
            bracketmarkers::place(scene, markerName, float(index), upper ? QColor(Qt::green) : QColor(Qt::yellow));
            updateArchTable(upper);
        }
    }
    positioner.updateBracketsPositions(upper, m_editedHeightChange, m_editedToothId);
    // The change has been applied, so it is forgotten; together with the disabled button this
    // keeps it from being added a second time.
    m_editedHeight = 0.0f;
    m_editedHeightChange = 0.0f;
    m_editedToothId.clear();
    ui->pbAdjustBracketsHeigh->setEnabled(false);
}

// ---- tray export ----

void CmdBrackets::onExportBracketTray()
{
    // A pending export holds this pointer, so further clicks are ignored until it has been
    // collected.
    if (m_trayExport) return;
    // The teeth that carry no bracket get no seat in their tray: said first.
    QStringList leftOut;
    // Looks at the arches present in the scene only. The cut_ object is what tells that a tooth
    // gets a seat, so a tooth without one is listed, whatever its usage marker says.
    for (bool upper : {true, false})
        if (scene->getObjectByName(upper ? "upperArch" : "lowerArch"))
            for (const QString& t : toothsegmentation::bracketTeeth(upper))
                if (!scene->getObjectByName("cut_" + t)) leftOut << t;
    if (!leftOut.isEmpty() &&
        !confirmAction(tr("The trays leave out %1.").arg(toothsegmentation::toothNames(leftOut)),
                       tr("These teeth carry no bracket (not segmented, or no bracket placed), so their tray has no "
                          "seat there. Export the trays anyway?")))
        return;
    const QFileInfo document(mainWindow ? mainWindow->getDocumentName() : QString());
    // The suggested name lies beside the document; baseName stops at the first dot, so
    // "case.v2.doc" proposes "case".
    const QString proposal = document.path() + '/' + document.baseName();
    const QString path = OS_application::getSaveFileName(nullptr, tr("Export models"), proposal,
                                                         QStringLiteral("STL files (*.stl);;PLY Files (*.ply)"));
    if (path.isEmpty()) return;
    if (mainWindow) mainWindow->showWaiter(true, tr("Export models"), true, false);
    // The record passes from here to the worker and back to exportBracketTrayCompleted, which
    // deletes it; the destructor's handler covers the case where the step goes first.
    auto* record = new WorkerExporter;
    record->outputPath = path;
    record->scene = scene;
    m_trayExport = new QFutureWatcher<WorkerExporter*>();
    // Connected before the future is set, so even a very quick job cannot finish unnoticed.
    connect(m_trayExport, &QFutureWatcher<WorkerExporter*>::finished, this, &CmdBrackets::exportBracketTrayCompleted);
    // The trays are written as every appliance is: judged as printable solids,
    // mended or left unwritten with the reason.
    m_trayExport->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [record] {
        // Runs on a pool thread and therefore captures the record alone, not the step or its
        // widgets. Writing the files is left to the completion slot.
        checkExportedSolids(workerBracketTray(record));
        return record;
    }));
    scene->update();
}

void CmdBrackets::exportBracketTrayCompleted()
{
    if (!m_trayExport) return;
    // The result may be null, so the record is tested before each use below; the busy page is
    // still taken down and the signal still emitted.
    WorkerExporter* record = takeJob(m_trayExport, this);
    // Failed writes and trays that could not be built are told, not swallowed.
    QStringList written, mended;
    if (record) {
        // Remembers how many problems the worker had reported. If there was 1 before writing and 3
        // after, entries 1 and 2 come from the writing and are the ones compared with the file
        // names.
        const int before = int(record->problems.size());
        writeExporterResults(record);
        // The trays whose file names no problem.
        for (const auto& [mesh, path] : {std::pair{record->workingArch, record->workingArchPath},
                                         std::pair{record->opposingArchMesh, record->opposingArchPath}}) {
            // A tray that was not built has no mesh and is left out of the list of written files.
            if (!mesh) continue;
            bool failed = false;
            const QString file = QFileInfo(path).fileName();
            // A file counts as written unless one of the new problems contains its name, so the
            // problem texts must keep naming the file.
            for (int i = before; i < int(record->problems.size()); ++i) failed |= record->problems[i].contains(file);
            if (!failed) written << QDir::toNativeSeparators(path);
        }
        // A tray that could not be written was not mended into a file.
        for (const QString& line : record->mended)
            if (std::none_of(record->problems.begin(), record->problems.end(), [&line](const QString& p) {
                    // The text before the first colon names the tray: a line "upper: holes closed"
                    // is dropped if a problem mentions "upper".
                    return p.contains(line.section(QLatin1Char(':'), 0, 0));
                }))
                mended << line;
        // The meshes are freed after the writing that needs them, and the record itself at the
        // end, since its problems are still to be shown.
        delete record->workingArch;
        delete record->opposingArchMesh;
    }
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    if (!written.isEmpty()) {
        QString message = tr("Models exported:\n%1").arg(written.join('\n'));
        tellMended(mended, &message);
        scene->showMessage(message);
    } else {
        tellMended(mended);
    }
    // Appears in addition to the message above when one tray was written and the other was not,
    // with a title that tells partial from complete failure.
    if (record && !record->problems.isEmpty())
        warningMessage(written.isEmpty() ? tr("No tray model was exported.") : tr("Some tray models were not exported."),
                       record->problems.join('\n'));
    delete record;
    // Sent after a failed export too, so receivers must not take it as proof that files exist.
    emit bracketTrayExported();
}

// ---- direct mode ----

void CmdBrackets::direct_execution()
{
    // The page may still be open as the wizard's normal step; it is closed first so its lists and
    // connections are rebuilt for direct mode.
    if (started) disconnecUI();
    // Set before the page is connected; the editor slots read it to decide about the save and back
    // buttons and the tree panel.
    m_directMode = true;
    started = true;
    qDebug("Start Direct Brackets");
    showArchesFromFront();
    if (treeView) {
        treeView->setTeethEnabled(true);
        treeView->setCollidingJigsAwaysVisible(true);
        treeView->setAnnotationsEnabled(false);
        treeView->enabledHelp(false, QString());
        treeView->updateTree(wizard->schemeHaveTADS(), false);
        treeView->setElementVisibile(EXPANDER, false);
        treeView->setElementVisibile(SUPPORTS, false);
        treeView->setElementVisibile(FRAMEWORK, false);
        // Compared with initialize, the jig entries are enabled here whatever the scheme.
        treeView->enabledElements(true, true, false, false, false, false, false, true, true, true, true, false, false,
                                  false, false, true);
    }
    scene->setBondingFormVisible(wizard->isIndirectBonding(), true);
    ui->pbDirectSaveChanges->show();
    ui->pbBack->show();
    ui->pbDirectSaveChanges->setEnabled(true);
    ui->pbBack->setEnabled(true);
    // Comes last and refills the page from the scene, just as it does for the normal step.
    connectUI();
}

void CmdBrackets::onDirectSave()
{
    if (mainWindow) mainWindow->saveBondingDocument();
}

void CmdBrackets::onDirectBack()
{
    scene->hideCommandTip();
    // The editor goes while its page is still connected. The tree panel is not restored, since the
    // step that opens next sets it up.
    deleteEditor(false);
    setNavigationLocked(false);
    // Has to happen before the current step is initialized: if that step is this same object,
    // initialize would otherwise see started still set and return without rebuilding the page.
    disconnecUI();
    m_directMode = false;
    if (treeView) treeView->setTeethEnabled(false);
    scene->setBondingFormVisible(false, false);
    ui->pbDirectSaveChanges->hide();
    ui->pbBack->hide();
    // Hands the page back to the step the wizard stands on; with no wizard or no current step
    // nothing is opened.
    if (Command* current = wizard ? wizard->getCurrentStepCommandTool() : nullptr) current->initialize();
}
