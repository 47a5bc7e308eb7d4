// The expander step: entering, leaving and cleaning, the page set-up with the
// first automatic placement, completion, the handles and movement fields, the
// model change with its vertical correction, redefinition and the switch
// between the expanders of a scheme, Apply and Cancel, and the arm parameters,
// safety checks and reference plane of the page.
#include "cmdrpepositioner.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <algorithm>

#include "Curve3D.h"
#include "Frames.h"
#include "Handler3D.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "Plane3D.h"
#include "PlaneData.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "armnames.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "rt/basicraytracing.h"
#include "ui_mainwindow.h"
#include "utils.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

using cmdkit::kDegreesPerRadian;
using cmdkit::kRadiansPerDegree;

// True for the three rotation handles. The page uses it to choose between millimetres and degrees,
// because translations and rotations share the middle box.
bool isAngleKind(int kind) { return kind == ROTXY || kind == ROTYZ || kind == ROTZX; }

// showRefPlane creates the plane under this name and removeRefPlane finds it by the same name, so
// a single plane is replaced instead of several piling up.
const char* const kRefPlane = "RPE_RefPlane";
// Name of the joined mesh of arch and screws. connectUI looks up an earlier object of this name
// before it adds a new one.
const char* const kCollisionObject = "collision_object";

}  // namespace

// The movement boxes get a wide signed range because a QDoubleSpinBox runs from 0 to 99.99 by
// default and would clamp a negative reading. They keep their size when hidden, so the page does
// not jump when a rotation hides two of them.
CmdRPEPositioner::CmdRPEPositioner(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                                   int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
    if (!ui) return;
    for (QDoubleSpinBox* box : movementBoxes()) {
        setRetainSizeWhenHidden(box);
        box->setRange(-1000000.0, 1000000.0);
        box->setSuffix(tr("mm"));
    }
}

CmdRPEPositioner::~CmdRPEPositioner() = default;

// The order is fixed: 0 transversal, 1 longitudinal or the current angle, 2 sagittal. boxHandle,
// updateUI and the values kept in shownPerBody rely on these indices.
std::array<QDoubleSpinBox*, 3> CmdRPEPositioner::movementBoxes() const
{
    return {ui->dsbTransf0_RPE, ui->dsbTransf1_RPE, ui->dsbTransf2_RPE};
}

void CmdRPEPositioner::markModified()
{
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
}

void CmdRPEPositioner::showUsageTip()
{
    if (scene) scene->showCommandTip(tr("Usage tip: Change the expander position with the handlers."));
}

// Checks the cached pointer before handing it out and clears the member when it no longer holds.
// The pointer is compared with the scene's list before its name is read, so an object already
// deleted is not dereferenced. The prefix test is case-sensitive: an applied body named
// "exp-a_..." does not pass as the working one.
Object3D* CmdRPEPositioner::liveExpander()
{
    // The assignment inside the return clears the member too, so later callers also see that no
    // body is in work.
    if (!expanderObject || !scene) return expanderObject = nullptr;
    // Listed under the working name: an object made later at the same address
    // is not taken for it.
    if (!scene->getAllObject(false).contains(expanderObject) ||
        !expanderObject->getName().startsWith(QLatin1String("Expander")))
        expanderObject = nullptr;
    return expanderObject;
}

// ---------------------------------------------------------------- completion

bool CmdRPEPositioner::isCompleted()
{
    if (!scene || !wizard) return false;
    // One expander is complete when present and out of collision (or checks off).
    auto applied = [this](ExpanderConfig config, bool& collides) {
        // The red body colour is the record of a collision; isDefined reads it the same way.
        Object3D* body = getExpander(config);
        collides = body && body->getUniformColor() == QColor(Qt::red);
        return body != nullptr;
    };
    // Every listed body has to exist, and the first one missing ends the test. A collision of any
    // of them counts against the whole group: with two bodies, one green and one red, the result
    // is false while the checks are on and true once they are disabled.
    auto groupDone = [&](std::initializer_list<ExpanderConfig> configs) {
        bool anyCollision = false;
        for (ExpanderConfig c : configs) {
            bool collides = false;
            if (!applied(c, collides)) return false;
            anyCollision = anyCollision || collides;
        }
        return anyCollision ? wizard->disabledSecurityChecks() : true;
    };
    // A scheme that answers to none of the three tests below stays incomplete.
    bool result = false;
    if (wizard->schemeHaveOneExpander()) result = groupDone({getSingleRPEExpanderConfig()});
    if (wizard->schemeHaveTwoExpanders())
        result = wizard->isDistalizer() ? groupDone({ExpanderLeft, ExpanderRight})
                                        : groupDone({ExpanderAnterior, ExpanderPosterior});
    if (wizard->schemeHaveThreeExpanders())
        result = groupDone({ExpanderThreeAnterior, ExpanderThreeLeft, ExpanderThreeRight});
    return result;
}

bool CmdRPEPositioner::isDefined()
{
    // Looser than isCompleted: the body still in work counts as one of those needed. In a
    // two-expander scheme with one body applied and the other under the working name, n is 1 + 1 =
    // 2 and the step is defined, though it is not yet completed.
    if (!scene || !wizard) return false;
    int n = 0;
    bool collision = false;
    if (Object3D* working = scene->getObjectByName(QStringLiteral("Expander"))) {
        n = 1;
        collision = working->getUniformColor() == QColor(Qt::red);
    }
    auto count = [&](ExpanderConfig config) {
        if (Object3D* body = getExpander(config)) {
            ++n;
            collision = collision || body->getUniformColor() == QColor(Qt::red);
        }
    };
    // Number of bodies the scheme calls for. Only the bodies that belong to the scheme are
    // counted, so a left body does not help an anterior and posterior scheme.
    int needed = 0;
    if (wizard->schemeHaveOneExpander()) {
        count(getSingleRPEExpanderConfig());
        needed = 1;
    } else if (wizard->schemeHaveTwoExpanders()) {
        if (wizard->isDistalizer()) {
            count(ExpanderLeft);
            count(ExpanderRight);
        } else {
            count(ExpanderAnterior);
            count(ExpanderPosterior);
        }
        needed = 2;
    } else if (wizard->schemeHaveThreeExpanders()) {
        count(ExpanderThreeAnterior);
        count(ExpanderThreeLeft);
        count(ExpanderThreeRight);
        needed = 3;
    } else {
        return false;
    }
    // Missing bodies are tested before collisions, so disabling the checks cannot make up for an
    // expander that is not there.
    if (n < needed) return false;
    return collision ? wizard->disabledSecurityChecks() : true;
}

// ---------------------------------------------------------------- entering and leaving

void CmdRPEPositioner::initialize()
{
    // A second entry does nothing until disconnecUI has cleared the flag; otherwise the display
    // and the automatic placement would be run again over the current state.
    if (started) return;
    started = true;
    if (!scene || !wizard || !ui) return;

    scene->showObjects(false, {wizard->getWorkingArchName(), QStringLiteral("screw_0"), QStringLiteral("screw_1"),
                               QStringLiteral("screw_2"), QStringLiteral("screw_3")});
    scene->showCurves(false, {});
    scene->showMarkers(false, {});
    // Applied bodies have names beginning with lower-case "exp". The comparison is case-sensitive,
    // so a working body named "Expander" is not touched here.
    for (Object3D* part : scene->getAllObject(false))
        if (part->getName().startsWith(QLatin1String("exp"))) part->setVisible(true);

    if (treeView) {
        const bool tads = wizard->schemeHaveTADS();
        treeView->setAnnotationsEnabled(false);
        treeView->enabledHelp(false, QString());
        treeView->updateTree(tads, false);
        treeView->setElementVisibile(SUPPORTS, false);
        treeView->enabledElements(true, true, false, false, tads, false, false, false, false, false, false, false,
                                  false, false, false, true);
        // The arch being worked on is shown opaque and the opposite one at opacity 0, so that only
        // the relevant arch is seen behind the expander.
        const bool upper = wizard->isUpperWorkingArch();
        treeView->setOpacity(UPPER_ARCH, upper ? 100 : 0, true);
        treeView->setOpacity(LOWER_ARCH, upper ? 0 : 100, true);
        treeView->setOpacity(EXPANDER, 100, true);
        if (tads) treeView->setOpacity(TADS, 100, true);
    }
    // Comes after the display is arranged, because in an unfinished step it also creates and
    // places the first bodies.
    connectUI();
}

void CmdRPEPositioner::runCommand()
{
    // Sets the page up only when initialize has not done so. Once started is set, further calls
    // have no effect until the page is disconnected.
    if (!started) {
        started = true;
        connectUI();
    }
}

// Fills the page from the wizard, builds the collision partner, then either shows the finished
// state or places the scheme's bodies automatically. The signals are connected after that, so on
// entry the values set along the way do not come back through the slots as user input.
void CmdRPEPositioner::connectUI()
{
    if (!ui || !scene || !wizard) return;
    started = true;
    setCommandTitle(tr("RPE Positioner"));

    // Arm parameters and the safety switch.
    {
        // Blocked because changing a limit can clamp the value and emit a change as well. The
        // limits go in before the value, which would otherwise be clamped to the old range.
        const QSignalBlocker b1(ui->dsbArmsDiameter_RPE), b2(ui->dsbMinDistance_RPE), b3(ui->dsbTArmsWidth_RPE),
            b4(ui->cbDisableSecurityChecks);
        ui->dsbArmsDiameter_RPE->setMinimum(wizard->getMinArmDiameter());
        ui->dsbArmsDiameter_RPE->setMaximum(wizard->getMaxArmDiameter());
        ui->dsbArmsDiameter_RPE->setValue(wizard->getArmsDiameter());
        ui->dsbArmsDiameter_RPE->setEnabled(true);
        ui->dsbMinDistance_RPE->setValue(wizard->getArmDistanceFromRef());
        // Written to the wizard before the box reads it on the next line. The isCompleted test
        // keeps a width already used by a finished step from being overwritten with 3.2.
        if (wizard->isDistoExpander() && !isCompleted()) wizard->setTadsArmsWidth(3.2f);
        ui->dsbTArmsWidth_RPE->setValue(wizard->getTadsArmsWidth());
        if (wizard->disabledSecurityChecks()) ui->cbDisableSecurityChecks->setChecked(true);
    }

    // Expander buttons.
    const bool one = wizard->schemeHaveOneExpander(), two = wizard->schemeHaveTwoExpanders(),
               three = wizard->schemeHaveThreeExpanders(), distalizer = wizard->isDistalizer();
    ui->frRPESelector->setVisible(!one);
    // Two expanders give anterior and posterior, or left and right for a distalizer. Three
    // expanders give anterior, left and right, and the posterior button stays hidden.
    ui->pbAnteriorRPE->setVisible(three || (two && !distalizer));
    ui->pbPosteriorRPE->setVisible(two && !distalizer);
    ui->pbLeftRPE->setVisible((distalizer || three) && !one);
    ui->pbRightRPE->setVisible((distalizer || three) && !one);
    for (QPushButton* b : {ui->pbAnteriorRPE, ui->pbPosteriorRPE, ui->pbLeftRPE, ui->pbRightRPE}) {
        const QSignalBlocker block(b);
        b->setChecked(false);
    }

    // The page's title names the arch the expander sits on.
    ui->l0_RPE->setText(wizard->isLowerWorkingArch() ? tr("Lower expander model definition")
                                                     : tr("Palatal expander model definition"));
    // The scheme's lists, default and first expander.
    ui->l3_RPE->setText(tr("Parameters"));
    modelNames.clear();
    sideModelNames.clear();
    currentConfig = ExpanderSingle;
    const int scheme = wizard->getWizardScheme();
    modelNames = catalogueEntries(scheme, false);
    sideModelNames = catalogueEntries(scheme, true);
    // Supplies the model first offered and the configuration to start from. The placement branches
    // for two and three expanders replace that configuration with their own.
    const SchemeSetup setup = schemeSetup(scheme);
    defaultModelIndex = setup.defaultIndex;
    currentConfig = setup.startConfig;
    if (scheme == 11 || scheme == 12) ui->l3_RPE->setText(tr("Parameters for Plenk"));
    updateExpanderSelector(ExpanderOfScheme);

    // The working arch and, with TADs, the collision partner made of arch and screws.
    workingArch = scene->getObjectByName(wizard->getWorkingArchName());
    // Stays null when the scheme has no TADs or the arch has no mesh, so users of this member have
    // to allow for null.
    collisionObject = nullptr;
    if (wizard->schemeHaveTADS() && workingArch && workingArch->getMesh()) {
        // The arch's vertices and faces are copied into a new mesh, since the screws are appended
        // to it and the arch itself must stay as it is.
        auto* joined = new Mesh;
        joined->vertices = workingArch->getMesh()->vertices;
        joined->faces = workingArch->getMesh()->faces;
        // Up to four screws, screw_0 to screw_3. Numbers that are absent or have no mesh are
        // skipped, so a scheme with two screws needs no separate handling.
        for (int i = 0; i < 4; ++i)
            if (Object3D* screw = scene->getObjectByName(QStringLiteral("screw_%1").arg(i)); screw && screw->getMesh()) {
                auto* copy = new Mesh;
                copy->vertices = screw->getMesh()->vertices;
                copy->faces = screw->getMesh()->faces;
                meshkernel::catMeshes(joined, copy, true);
            }
        // The object left by an earlier entry goes first, so that the fixed name belongs to the
        // new mesh.
        scene->removeObject(scene->getObjectByName(QLatin1String(kCollisionObject)), false);
        collisionObject = scene->setObject(joined, QLatin1String(kCollisionObject), false, true);
        // Rebuilt from arch and screws on entry and removed by disconnecUI, so it has no place in
        // the saved document.
        if (collisionObject) collisionObject->setSavedInDocument(false);
    }

    // A finished step is only shown: the selected model is derived from the name of the applied
    // body, the fields are disabled, and no body is placed or changed.
    if (isCompleted()) {
        const QSignalBlocker block(ui->cbExpanderSelector);
        ui->cbExpanderSelector->setCurrentIndex(
            getExpanderModelFromName(modelEntryName(getExpanderName(currentConfig))));
        setUIforStep(0);
        askVerticalCorrection = false;
    } else {
        // An unfinished step starts over with the default model for the scheme's bodies.
        const int d = defaultModelIndex;
        setUIforStep(1);
        setMovementUI(2);
        {
            const QSignalBlocker block(ui->cbExpanderSelector);
            ui->cbExpanderSelector->setCurrentIndex(d);
        }
        if (one) {
            prePositioning(d, true);
        } else if (two) {
            // There is one working body at a time, so the partner is placed and applied first and
            // the body to be edited comes last. With isParlo that means posterior, then anterior;
            // otherwise right, then left.
            const bool parlo = wizard->isParlo();
            currentConfig = parlo ? ExpanderPosterior : ExpanderRight;
            prePositioning(d, false);
            // The configuration is a member, not an argument, so currentConfig has to stay on the
            // partner until this call is done and is switched only afterwards.
            applyRPE();
            setSelectorButtonsChecked(parlo ? ExpanderAnterior : ExpanderLeft);
            currentConfig = parlo ? ExpanderAnterior : ExpanderLeft;
            prePositioning(d, true);
        } else if (three) {
            // The same scheme with three bodies: left and right are placed and applied in turn,
            // and the anterior one stays open for editing.
            currentConfig = ExpanderThreeLeft;
            prePositioning(d, false);
            applyRPE();
            currentConfig = ExpanderThreeRight;
            prePositioning(d, false);
            applyRPE();
            setSelectorButtonsChecked(ExpanderThreeAnterior);
            currentConfig = ExpanderThreeAnterior;
            prePositioning(d, true);
        }
        // From here on a change of model offers the vertical correction. It is set after the
        // placement, which is automatic and is not the user's own change of model.
        askVerticalCorrection = true;
        showUsageTip();
        emit definitionAdded();
        markModified();
    }

    if (tools) tools->workingView(wizard->isUpperWorkingArch());
    const bool tads = wizard->schemeHaveTADS(), fourTads = wizard->schemeHaveFourTADS();
    // Visibility follows the scheme, while setUIforStep decides whether the same fields are
    // enabled. The two are independent, so a visible field may still be disabled.
    ui->l3_RPE->setVisible(tads);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->l4_RPE, ui->dsbArmsDiameter_RPE, ui->l5_RPE,
                                                      ui->dsbMinDistance_RPE})
        w->setVisible(!fourTads);
    // The width applies to schemes with TADs, except for distalizers; the label and its box have
    // to follow the same condition.
    ui->l6_RPE->setVisible(tads && !distalizer);
    ui->dsbTArmsWidth_RPE->setVisible(tads && !distalizer);

    // These connections are not unique ones, so making them twice would run the slots twice for
    // one signal. The flag prevents that and is cleared by disconnecUI.
    if (!connected) {
        connected = true;
        connect(scene, &CustomOpenGLScene::handlerSelected, this, &CmdRPEPositioner::handlerSelected);
        connect(scene, &CustomOpenGLScene::handlerTranslation, this, &CmdRPEPositioner::handlerTranslation);
        connect(scene, &CustomOpenGLScene::handlerRotation, this, &CmdRPEPositioner::handlerRotation);
        connect(scene, &CustomOpenGLScene::handlerMovementCompleted, this,
                &CmdRPEPositioner::handlerMovementCompleted);
        connect(scene, &CustomOpenGLScene::handlerMovement, this, &CmdRPEPositioner::handlerMovement);
        connect(ui->pbRedefineExpander, &QPushButton::clicked, this, &CmdRPEPositioner::redefineExpander);
        connect(ui->cbExpanderSelector, &QComboBox::currentIndexChanged, this, &CmdRPEPositioner::onExpanderChanged);
        connect(ui->pbResetExpanderPosition, &QPushButton::clicked, this,
                &CmdRPEPositioner::onResetExpanderPosition);
        for (QPushButton* b : {ui->pbAnteriorRPE, ui->pbPosteriorRPE, ui->pbLeftRPE, ui->pbRightRPE})
            connect(b, &QPushButton::clicked, this, &CmdRPEPositioner::onChangeExpander);
        for (QDoubleSpinBox* box : movementBoxes())
            connect(box, &QDoubleSpinBox::valueChanged, this, &CmdRPEPositioner::onMovementChange);
        for (QDoubleSpinBox* box : {ui->dsbArmsDiameter_RPE, ui->dsbMinDistance_RPE, ui->dsbTArmsWidth_RPE})
            connect(box, &QDoubleSpinBox::valueChanged, this, &CmdRPEPositioner::onChangeArmParams);
        connect(ui->cbDisableSecurityChecks, &QCheckBox::toggled, this, &CmdRPEPositioner::onToggleSecurityChecks);
        connect(ui->pbSavePrefs_RPE, &QPushButton::clicked, this, &CmdRPEPositioner::onSavePrefs);
        connect(ui->pbResetPrefs_RPE, &QPushButton::clicked, this, &CmdRPEPositioner::onResetPrefs);
    }
    // Unchecked before their slots are connected: nothing is shown or removed.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{ui->cbRefGrid, ui->pbRefOcclusal,
                                                                      ui->pbRefSagittal, ui->pbRefCoronal}) {
        const QSignalBlocker block(b);
        b->setChecked(false);
    }
    // The plane buttons wait for the grid box; onRefGrid enables them.
    for (QPushButton* b : {ui->pbRefOcclusal, ui->pbRefSagittal, ui->pbRefCoronal}) b->setEnabled(false);
    // clicked is emitted for user action and not by setChecked, so clearing the box in code does
    // not reach onRefGrid. The plane buttons use toggled, which setChecked does emit, and that is
    // why the code changing them blocks their signals.
    connect(ui->cbRefGrid, &QCheckBox::clicked, this, &CmdRPEPositioner::onRefGrid, Qt::UniqueConnection);
    for (QPushButton* b : {ui->pbRefOcclusal, ui->pbRefSagittal, ui->pbRefCoronal})
        connect(b, &QPushButton::toggled, this, &CmdRPEPositioner::onRefPlaneChange, Qt::UniqueConnection);

    ui->pageRPEPositioner->setEnabled(wizard->editingEnabled());
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageRPEPositioner::PageRPEPositionerIndex);
    // Lets the page appear at once. Pending events may run slots here, so it comes last, when the
    // members and connections are in place.
    QApplication::processEvents();
}

// Undoes connectUI: connections, handles, collision partners and the joined collision mesh. The
// working body itself stays in the scene, and onCancel is the one to remove it.
void CmdRPEPositioner::disconnecUI()
{
    if (scene) disconnect(scene, nullptr, this, nullptr);
    if (ui) {
        // This list has to name each widget that connectUI connects. One left out would keep its
        // old connection and, with the flag cleared below, get a second one on the next entry.
        for (QObject* sender : std::initializer_list<QObject*>{
                 ui->pbRedefineExpander, ui->cbExpanderSelector, ui->pbResetExpanderPosition, ui->pbAnteriorRPE,
                 ui->pbPosteriorRPE, ui->pbLeftRPE, ui->pbRightRPE, ui->dsbTransf0_RPE, ui->dsbTransf1_RPE,
                 ui->dsbTransf2_RPE, ui->dsbArmsDiameter_RPE, ui->dsbMinDistance_RPE, ui->dsbTArmsWidth_RPE,
                 ui->cbDisableSecurityChecks, ui->pbSavePrefs_RPE, ui->pbResetPrefs_RPE, ui->cbRefGrid,
                 ui->pbRefOcclusal, ui->pbRefSagittal, ui->pbRefCoronal})
            disconnect(sender, nullptr, this, nullptr);
    }
    connected = false;
    // liveExpander returns null without a scene, so the scene needs no further test inside this
    // block.
    if (Object3D* working = liveExpander()) {
        scene->removeObjectHandler(working);
        // Its partners go with the page: the collision object is about to be
        // deleted. The collision state it reached stays.
        working->cleanCollisionWithObjects();
    }
    // The handles were removed with the body's handlers. Clearing the pointers makes a later typed
    // value find no handle instead of a deleted one.
    handleTransversal = handleLongitudinal = handleSagittal = nullptr;
    handleTransversalAngle = handleLongitudinalAngle = handleSagittalAngle = handleMove = nullptr;
    if (collisionObject && scene) scene->removeObject(collisionObject, false);
    collisionObject = nullptr;
    // Allows initialize or runCommand to set the page up again, and tells leave that nothing is
    // left to do.
    started = false;
}

void CmdRPEPositioner::leave()
{
    // After Apply or Cancel the flag is already cleared, so leaving does not apply the body a
    // second time or bring back one that was cancelled.
    if (!started) return;
    if (scene) scene->hideCommandTip();
    // A body still in work is applied on the way out instead of being left under its working name.
    if (!isCompleted()) applyRPE();
    removeRefPlane();
    disconnecUI();
}

void CmdRPEPositioner::cleanResults()
{
    if (!scene || !wizard) return;
    // The expanders stand on the oriented working arch; without its refined
    // model (the orientation was redone) they are gone too.
    const QString refined =
        wizard->isUpperWorkingArch() ? QStringLiteral("upper_refined") : QStringLiteral("lower_refined");
    if (!scene->getObjectByName(refined)) removeAllExpanders();
}

void CmdRPEPositioner::updatePreferenceChanges()
{
    if (!ui || !wizard) return;
    // Without the block the new value would reach onChangeArmParams, which writes to the wizard
    // and makes the expander again, although the value has just come from the wizard.
    const QSignalBlocker block(ui->dsbArmsDiameter_RPE);
    ui->dsbArmsDiameter_RPE->setMaximum(wizard->getMaxArmDiameter());
    ui->dsbArmsDiameter_RPE->setMinimum(wizard->getMinArmDiameter());
    ui->dsbArmsDiameter_RPE->setValue(wizard->getArmsDiameter());
}

// Gives the working body its three translation, three rotation and one free-move handles and keeps
// the pointers, so that typed values can drive the same handles. It has to run again whenever the
// body object is replaced.
void CmdRPEPositioner::attachHandlers()
{
    // Cleared before the test for a body, so that without one no pointer to an earlier handle
    // remains.
    handleTransversal = handleLongitudinal = handleSagittal = nullptr;
    handleTransversalAngle = handleLongitudinalAngle = handleSagittalAngle = handleMove = nullptr;
    Object3D* working = liveExpander();
    if (!working) return;
    auto make = [&](HANDLERTYPE kind) {
        Handler3D* h = scene->setObjectHandler(working, kind, true);
        if (h) h->setAlwaysVisible(true);
        return h;
    };
    handleTransversal = make(TRNX);
    handleLongitudinal = make(TRNY);
    handleSagittal = make(TRNZ);
    // The pairing of plane and name has to agree with getHidString and onMovementChange: ROTXY is
    // the sagittal angle, ROTYZ the transversal and ROTZX the longitudinal one.
    handleSagittalAngle = make(ROTXY);
    handleTransversalAngle = make(ROTYZ);
    handleLongitudinalAngle = make(ROTZX);
    handleMove = make(VIEWPAN);
}

// ---------------------------------------------------------------- editing state of the page

void CmdRPEPositioner::setUIforStep(int step)
{
    if (!ui) return;
    // Step 1 is editing; any other value shows the page read-only.
    const bool editing = step == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->l1_RPE, ui->lbPreactivation_RPE, ui->lbPreactivationL_RPE, ui->cbExpanderSelector,
             ui->lbTransf0_RPE, ui->lbTransf1_RPE, ui->lbTransf2_RPE, ui->dsbTransf0_RPE, ui->dsbTransf1_RPE,
             ui->dsbTransf2_RPE, ui->pbResetExpanderPosition, ui->l2_RPE, ui->l3_RPE, ui->l4_RPE, ui->l5_RPE,
             ui->l6_RPE, ui->dsbArmsDiameter_RPE, ui->dsbMinDistance_RPE, ui->dsbTArmsWidth_RPE,
             ui->cbDisableSecurityChecks, ui->pbSavePrefs_RPE, ui->pbResetPrefs_RPE})
        w->setEnabled(editing);
    ui->lbPreactivation_RPE->setText(getPreactivationDescription(currentConfig));
    ui->pbRedefineExpander->setEnabled(!editing);
    // The redefine button serves schemes with a single expander. With two or three, an applied
    // body is reopened through its selector button in onChangeExpander.
    const bool one = wizard && !wizard->schemeHaveTwoExpanders() && !wizard->schemeHaveThreeExpanders();
    ui->pbRedefineExpander->setVisible(!editing && one);
}

// ---------------------------------------------------------------- handles and movement fields

CmdRPEPositioner::BoxHandle CmdRPEPositioner::boxHandle(int box)
{
    // Returned unchanged when there is no body. onMovementChange then finds a negative kind and
    // falls back to the box's own handle type.
    BoxHandle b;
    Object3D* working = liveExpander();
    if (!working || !working->getMesh()) return b;
    // Box 0 stands for the arch's X direction and box 2 for its Z direction. The middle box is not
    // looked up here.
    const point dir = box == 0 ? point(1, 0, 0) : point(0, 0, 1);
    // How far the body's own X and Z axes point along the box's direction. For a body turned 90
    // degrees about the vertical, ax for box 0 is about 0 and az about 1 in size, so the
    // transversal box drives the TRNZ handle. A tie goes to the X handle.
    const float ax = meshkernel::dot(working->getMesh()->getXrefX(), dir);
    const float az = meshkernel::dot(working->getMesh()->getXrefZ(), dir);
    if (std::fabs(ax) >= std::fabs(az))
        b = {handleTransversal, TRNX, ax};
    else
        b = {handleSagittal, TRNZ, az};
    return b;
}

// The inverse of boxHandle: finds the box in which a handle's moves are shown, trying box 0 before
// box 2. share may be null when only the box is wanted; its sign tells whether the handle runs
// along or against the box's direction.
int CmdRPEPositioner::boxOfHandle(int kind, float* share)
{
    for (int box : {0, 2}) {
        const BoxHandle b = boxHandle(box);
        if (b.kind == kind) {
            if (share) *share = b.share;
            return box;
        }
    }
    // No body: the boxes of the handles' own names.
    if (share) *share = kind == TRNZ ? -1.0f : 1.0f;
    // Also reached with a body present when neither box picks this handle. TRNZ then belongs to
    // box 2 with its sign reversed.
    return kind == TRNZ ? 2 : 0;
}

// Names the handle kinds for the on-screen message. An unknown kind gives an empty string.
// handlerTranslation does not use it for TRNX and TRNZ, since their name depends on how the body
// is turned.
QString CmdRPEPositioner::getHidString(int kind)
{
    switch (kind) {
    case VIEWPAN: return tr("Movement");
    case ROTXY: return tr("Sagittal angle");
    case ROTYZ: return tr("Transversal angle");
    case ROTZX: return tr("Longitudinal angle");
    case TRNX: return tr("Transversal");
    case TRNY: return tr("Longitudinal");
    case TRNZ: return tr("Sagittal");
    default: return QString();
    }
}

// Mode 2 shows the three boxes in millimetres, mode 1 only the middle one in degrees, and any
// other value hides them and forgets the shown values.
void CmdRPEPositioner::setMovementUI(int mode)
{
    movementMode = mode;
    if (!ui) return;
    QLabel* labels[] = {ui->lbTransf0_RPE, ui->lbTransf1_RPE, ui->lbTransf2_RPE};
    const auto boxes = movementBoxes();
    if (mode == 2) {
        for (int i = 0; i < 3; ++i) {
            labels[i]->show();
            boxes[size_t(i)]->show();
        }
        // The middle label is reset because updateUI may have left the name of an angle in it. In
        // mode 1 it is updateUI that writes the label.
        ui->lbTransf1_RPE->setText(tr("Longitudinal"));
        ui->dsbTransf1_RPE->setSuffix(tr("mm"));
    } else if (mode == 1) {
        for (int i : {0, 2}) {
            labels[i]->hide();
            boxes[size_t(i)]->hide();
        }
        ui->lbTransf1_RPE->show();
        ui->dsbTransf1_RPE->show();
        ui->dsbTransf1_RPE->setSuffix(QStringLiteral("°"));
    } else {
        for (int i = 0; i < 3; ++i) {
            labels[i]->hide();
            boxes[size_t(i)]->hide();
        }
        shownTransversal = shownLongitudinal = shownSagittal = 0.0f;
    }
}

// Writes a handle's reading into the boxes. The free move uses a, b and c for the three boxes; a
// single translation or angle arrives in b alone.
void CmdRPEPositioner::updateUI(int kind, float a, float b, float c)
{
    if (!ui) return;
    const auto boxes = movementBoxes();
    bool previous[3];
    // Blocked so that a reading does not return through onMovementChange and move the body a
    // second time. The former state is kept and restored at the end, so a block already set by a
    // caller survives.
    for (int i = 0; i < 3; ++i) previous[i] = boxes[size_t(i)]->blockSignals(true);
    auto zero = [&] {
        for (QDoubleSpinBox* box : boxes) box->setValue(0.0);
        shownTransversal = shownLongitudinal = shownSagittal = 0.0f;
    };
    // Going to or from an angle clears the boxes, because the middle one changes its unit. From
    // TRNX to TRNY the values stay; from ROTXY to TRNY they are set to zero. One angle after
    // another also starts at zero.
    if (kind != lastHandleId) {
        const int before = lastHandleId;
        lastHandleId = kind;
        if (isAngleKind(kind)) {
            ui->lbTransf1_RPE->setText(kind == ROTZX ? tr("Longitudinal angle")
                                                     : (kind == ROTYZ ? tr("Transversal angle") : tr("Sagittal angle")));
            zero();
        } else if (isAngleKind(before)) {
            zero();
        }
    }
    // Each shown value is what its field shows after rounding.
    switch (kind) {
    // onMovementChange computes its step from these values, so they must match the display. With
    // two decimals, a reading of 1.234 is kept as 1.23, and typing 1.50 then moves the body by
    // 0.27.
    case VIEWPAN:
        boxes[0]->setValue(a);
        boxes[1]->setValue(b);
        boxes[2]->setValue(c);
        shownTransversal = float(boxes[0]->value());
        shownLongitudinal = float(boxes[1]->value());
        shownSagittal = float(boxes[2]->value());
        break;
    // The angles and the longitudinal move share the middle box; setMovementUI has already set the
    // matching suffix.
    case ROTXY:
    case ROTYZ:
    case ROTZX:
    case TRNY:
        boxes[1]->setValue(b);
        shownLongitudinal = float(boxes[1]->value());
        break;
    case TRNX:
    case TRNZ: {
        // Shown along the box's direction, in the arch's terms.
        float share = 1.0f;
        const int box = boxOfHandle(kind, &share);
        // Only the sign of the share is used, not its size: with a share of -0.9 and a reading of
        // 2.0 the box shows -2.0.
        boxes[size_t(box)]->setValue(double(b * (share < 0.0f ? -1.0f : 1.0f)));
        (box == 0 ? shownTransversal : shownSagittal) = float(boxes[size_t(box)]->value());
        break;
    }
    default:
        break;
    }
    for (int i = 0; i < 3; ++i) boxes[size_t(i)]->blockSignals(previous[i]);
}

void CmdRPEPositioner::handlerSelected(int kind)
{
    // Picking the same handle again keeps its reading. A different handle starts its own box at
    // zero.
    if (kind == lastHandleId) return;
    setMovementUI(isAngleKind(kind) ? 1 : 2);
    updateUI(kind, 0.0f, 0.0f, 0.0f);
}

// Shows the handle's reading in its box, with the move and any collisions in the message.
// definitionAdded is emitted here, while definitionChanged waits for handlerMovementCompleted.
void CmdRPEPositioner::handlerTranslation(int kind, float value)
{
    setMovementUI(2);
    updateUI(kind, 0.0f, value, 0.0f);
    // A translation handle is named by the box its moves show in.
    const QString name = kind == TRNX || kind == TRNZ
                             ? (boxOfHandle(kind, nullptr) == 0 ? tr("Transversal") : tr("Sagittal"))
                             : getHidString(kind);
    showCollisionState(QStringLiteral("%1 %2 mm").arg(name, QString::number(value, 'f', 2)), false);
    emit definitionAdded();
    markModified();
}

void CmdRPEPositioner::handlerRotation(int kind, float angle)
{
    setMovementUI(1);
    // The handle reports radians and the page shows degrees: 0.5236 becomes 30.00.
    // onMovementChange converts back for a typed angle.
    const double degrees = double(angle) * kDegreesPerRadian;
    updateUI(kind, 0.0f, float(degrees), 0.0f);
    showCollisionState(QStringLiteral("%1 %2 deg").arg(getHidString(kind), QString::number(degrees, 'f', 2)), false);
    emit definitionAdded();
    markModified();
}

// The free move changes three components at once, so the boxes are filled together and the message
// gives them as one triple.
void CmdRPEPositioner::handlerMovement(int kind, float x, float y, float z)
{
    setMovementUI(2);
    updateUI(kind, x, y, z);
    showCollisionState(QStringLiteral("%1 (%2,%3,%4)mm")
                           .arg(getHidString(kind), QString::number(x, 'f', 2), QString::number(y, 'f', 2),
                                QString::number(z, 'f', 2)),
                       false);
    emit definitionAdded();
    markModified();
}

void CmdRPEPositioner::handlerMovementCompleted(int)
{
    // The move text is dropped at the end of a move. The message stays only if there are
    // collisions to report.
    showCollisionState(QString(), true);
    emit definitionChanged();
    markModified();
}

QStringList CmdRPEPositioner::collisionLines()
{
    Object3D* working = liveExpander();
    if (!working || !wizard) return {};
    const QStringList names = working->getCollisionNames();
    if (names.isEmpty()) return {};
    // The body's own connector is reported among the collision names when it lies inside the arch.
    // It has to be recognised before the prefix tests, which would otherwise take it for something
    // else.
    const QString connector = getConnectorName(currentConfig);
    bool arch = false, connectorInside = false;
    QStringList others;
    for (const QString& name : names) {
        if (name == connector) {
            connectorInside = true;
            continue;
        }
        QString other;
        // The specific prefixes come before the plain "exp", which they also begin with; the other
        // way round every neighbour would be called just another expander.
        if (name.startsWith(QLatin1String("exp-a_"))) other = tr("The body of the expander touches the anterior expander.");
        else if (name.startsWith(QLatin1String("exp-p_")))
            other = tr("The body of the expander touches the posterior expander.");
        else if (name.startsWith(QLatin1String("exp-l_"))) other = tr("The body of the expander touches the left expander.");
        else if (name.startsWith(QLatin1String("exp-r_")))
            other = tr("The body of the expander touches the right expander.");
        else if (name.startsWith(QLatin1String("exp")))
            other = tr("The body of the expander touches another expander.");
        // A name without an expander prefix is counted as arch or TAD. Several parts of one
        // neighbour produce a single line: two names beginning with "exp-l_" give the left
        // expander's message once.
        if (other.isEmpty()) arch = true;
        else if (!others.contains(other)) others << other;
    }
    // Fixed order of the report: arch first, then the connector, then the neighbouring expanders.
    // An empty list means there is nothing to report.
    QStringList lines;
    if (arch)
        lines << (wizard->schemeHaveTADS() ? tr("The body of the expander touches the arch model or a TAD.")
                                           : tr("The body of the expander touches the arch model."));
    if (connectorInside) lines << tr("The connector of the expander lies inside the arch model.");
    lines << others;
    return lines;
}

// Joins the move text and the collision lines into one message. A typed move passes an empty text,
// so only collisions can appear then.
void CmdRPEPositioner::showCollisionState(const QString& moveText, bool moveEnded)
{
    if (!scene) return;
    const QStringList lines = collisionLines();
    QStringList shown;
    if (!moveEnded && !moveText.isEmpty()) shown << moveText;
    shown << lines;
    if (!shown.isEmpty()) scene->updateMessage(shown.join(QLatin1Char('\n')));
    else if (collisionShown || moveEnded) scene->hideMessage();
    // Remembers that the message on screen reports a collision. When a later call has nothing to
    // show, the message is hidden only in that case or at the end of a move, so other messages are
    // left alone.
    collisionShown = !lines.isEmpty();
}

// Turns a typed value into a relative move: the difference from the value last shown is sent to
// the handle, as if it had been dragged. The box is recognised by sender(), so the method only
// works as a slot.
void CmdRPEPositioner::onMovementChange(double value)
{
    if (!ui || !scene) return;
    QObject* from = sender();
    Handler3D* handle = nullptr;
    double delta = 0.0;
    if (from == ui->dsbTransf0_RPE || from == ui->dsbTransf2_RPE) {
        // Along the box's direction, whichever handle of the body moves so.
        const bool transversal = from == ui->dsbTransf0_RPE;
        // A reference to the member, so that the assignment below updates the value of the right
        // box.
        float& shown = transversal ? shownTransversal : shownSagittal;
        const BoxHandle b = boxHandle(transversal ? 0 : 2);
        // The typed value counts along the arch's direction and the handle may run against it.
        // From a shown 2 to a typed 5 with a share of -0.9, the handle is moved by -3.
        delta = (value - double(shown)) * (b.share < 0.0f ? -1.0 : 1.0);
        // The box becomes the last handle used, so that a following drag of the same handle
        // continues from its value instead of starting at zero.
        lastHandleId = b.kind >= 0 ? b.kind : (transversal ? TRNX : TRNZ);
        handle = b.handle;
        shown = float(value);
    } else if (from == ui->dsbTransf1_RPE) {
        delta = value - double(shownLongitudinal);
        // The middle box holds degrees when the last handle was a rotation. Going from 10 to 40
        // gives 30 degrees, which is sent as 0.5236 radians.
        if (isAngleKind(lastHandleId)) {
            delta *= kRadiansPerDegree;
            handle = lastHandleId == ROTXY ? handleSagittalAngle
                                           : (lastHandleId == ROTYZ ? handleTransversalAngle : handleLongitudinalAngle);
        } else {
            lastHandleId = TRNY;
            handle = handleLongitudinal;
        }
        shownLongitudinal = float(value);
    }
    // Without a handle or a difference the body stays where it is, but the value is still recorded
    // above and the change still announced below.
    if (handle && delta != 0.0) {
        scene->moveCurrentObject(handle, false, float(delta));
        keepExpanderInView();
        showCollisionState(QString(), false);
    }
    emit definitionAdded();
    markModified();
}

void CmdRPEPositioner::keepExpanderInView()
{
    Object3D* expander = liveExpander();
    if (!scene || !expander || !expander->getMesh() || !(scene->getViewportWidth() > 0.0f)) return;
    // Where the expander is drawn (a move by the handles may still be held in
    // its drawing transform).
    expander->getMesh()->need_bsphere(false);
    // An inverted box that updateBBox widens to the body. If it is still inverted afterwards, no
    // extent was found and there is nothing to test against the view.
    point lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    expander->updateBBox(lo, hi);
    if (!(lo[0] <= hi[0])) return;
    // The projection below needs the current matrices, so they are brought up to date first.
    scene->updateViewMatrices();
    const float w = scene->getViewportWidth(), h = scene->getViewportHeight();
    bool inside = true;
    for (int corner = 0; corner < 8 && inside; ++corner) {
        // The three bits of corner choose the high or low bound on each axis: corner 5, binary
        // 101, is high x, low y, high z.
        const point c((corner & 1 ? hi : lo)[0], (corner & 2 ? hi : lo)[1], (corner & 4 ? hi : lo)[2]);
        const point p = scene->getVPPoint(c);
        // Only the screen position counts, not the depth. The loop stops at the first corner that
        // falls outside.
        inside = p[0] >= 0.0f && p[0] <= w && p[1] >= 0.0f && p[1] <= h;
    }
    // A typed value that took the expander off the view brings the view along
    // (the zoom stays).
    if (!inside) scene->fitViewObject(expander, true);
}

// Places the selected model again as on first entry. The old body's collision partners and handles
// are released before prePositioning makes the new state.
void CmdRPEPositioner::onResetExpanderPosition()
{
    Object3D* working = liveExpander();
    if (!working || !ui) return;
    working->cleanCollisionWithObjects();
    scene->removeObjectHandler(working);
    prePositioning(ui->cbExpanderSelector->currentIndex(), true);
    for (QDoubleSpinBox* box : movementBoxes()) {
        // Unblocked, setting a box to zero would be taken as a typed move and push the newly
        // placed body away by the old reading.
        const QSignalBlocker block(box);
        box->setValue(0.0);
    }
    shownTransversal = shownLongitudinal = shownSagittal = 0.0f;
    setMovementUI(2);
}

// ---------------------------------------------------------------- model change and redefinition

void CmdRPEPositioner::onExpanderChangedInternal(int index)
{
    // Replaces the working body by another model at the same place: load the model, line its frame
    // up with the old body's, optionally correct the height, swap the scene objects, then rebuild
    // collisions and handles. An unknown model leaves the old body untouched.
    if (!scene || !wizard || !ui) return;
    Mesh* body = getExpanderModelByID(index);
    if (!body) return;
    ui->lbPreactivation_RPE->setText(getExpanderModelPreactivationByID(index));
    std::vector<CollisionSubBox> boxes = getExpanderModelBoxesByID(index);
    // Reversing Y and Z together is a half turn of the frame about X, so it stays right-handed.
    // Only the frame changes here, not the vertices. redefineRPE reverses the old body's frame in
    // the same way, because the two are lined up below.
    body->setXref(body->getXrefO(), body->getXrefCenterOfRotation(), body->getXrefX(), -body->getXrefY(),
                  -body->getXrefZ());

    Object3D* old = liveExpander();
    if (old && old->getMesh()) {
        // The old mesh is read before its object is removed further down. The collision boxes are
        // moved together with the body, so that they still enclose it.
        const Mesh* m = old->getMesh();
        moveWithBoxes(body, boxes,
                      meshkernel::WCStoWCS(body->getXrefO(), body->getXrefX(), body->getXrefY(), m->getXrefO(),
                                           m->getXrefX(), m->getXrefY()));
    }
    // The question appears only while the flag is set. Agreeing clears the flag; declining leaves
    // it set, so a later change can ask again.
    if (askVerticalCorrection &&
        confirmAction(tr("Reset expander vertical position?"),
                      tr("Do you want to automatically correct the vertical position of the expander?"))) {
        askVerticalCorrection = false;
        // One step of 0.5 towards the arch: upwards for the upper arch, downwards for the lower.
        // approachArch gets this direction, and clearOfArch the opposite one to back away from the
        // arch.
        const float s = wizard->isLowerWorkingArch() ? -0.5f : 0.5f;
        approachArch(body, boxes, point(0.0f, s, 0.0f));
        clearOfArch(body, boxes, index, point(0.0f, -s, 0.0f));
    }

    QStringList colliding;
    if (old) {
        // Read before the clean-up and handed to the new object below, so the reported state
        // carries over until setupCollisions has looked at the new body.
        colliding = old->getCollisionNames();
        old->cleanCollisionWithObjects();
        scene->removeObjectHandler(old);
        // Removed before the new object is named, which leaves the name "Expander" free; isDefined
        // looks for exactly that name.
        scene->removeObject(old, false);
        expanderObject = nullptr;
    }
    body->need_bsphere(true);
    Object3D* working = scene->setObject(body, scene->uniqueObjectName(QStringLiteral("Expander")), false, false);
    expanderObject = working;
    if (!working) return;
    working->setSavedInDocument(false);
    // Green is the starting colour; red is what isCompleted and isDefined read as a collision.
    working->setUniformColor(QColor(Qt::green));
    working->cleanCollisionWithObjects();
    working->setCollisionNames(colliding);
    setupCollisions(working, index, boxes);
    // The handles belong to an object, so the new one needs its own set. The pointers used by
    // onMovementChange are renewed here.
    attachHandlers();
    showCollisionState(QString(), false);
    emit definitionAdded();
    markModified();
}

void CmdRPEPositioner::onExpanderChanged(int index)
{
    if (!wizard || !liveExpander()) return;
    // Gives both bodies of a pair the same model: change and apply the current one, reopen the
    // partner, change and apply it, then reopen the first. At the end the user is editing the same
    // body as before.
    auto both = [&](ExpanderConfig partner) {
        const ExpanderConfig saved = currentConfig;
        onExpanderChangedInternal(index);
        applyRPE();
        currentConfig = partner;
        // With false the list is not set to the partner's old model, so it keeps showing the newly
        // chosen one.
        redefineRPE(false);
        // A partner not placed yet has nothing to take the model.
        if (liveExpander()) {
            askVerticalCorrection = true;
            onExpanderChangedInternal(index);
            applyRPE();
        }
        currentConfig = saved;
        redefineRPE(false);
    };
    if (wizard->schemeHaveOneExpander()) {
        askVerticalCorrection = true;
        onExpanderChangedInternal(index);
    } else if (wizard->schemeHaveTwoExpanders()) {
        ExpanderConfig partner;
        // The partner is the other side of the pair: left with right for a distalizer, otherwise
        // anterior with posterior.
        if (wizard->isDistalizer()) partner = currentConfig == ExpanderLeft ? ExpanderRight : ExpanderLeft;
        else partner = currentConfig == ExpanderAnterior ? ExpanderPosterior : ExpanderAnterior;
        both(partner);
    } else if (wizard->schemeHaveThreeExpanders()) {
        if (currentConfig == ExpanderThreeAnterior) {
            // The anterior screw has its own model: the body tested is the one applied.
            askVerticalCorrection = true;
            onExpanderChangedInternal(index);
        } else {
            both(currentConfig == ExpanderThreeLeft ? ExpanderThreeRight : ExpanderThreeLeft);
        }
    }
}

// Turns an applied body back into the working one: it gets the working name again, loses its
// connector and handles, and is rebuilt with the same model in the same place. Without an applied
// body for currentConfig nothing changes.
void CmdRPEPositioner::redefineRPE(bool selectInCombo)
{
    if (!scene || !ui) return;
    Object3D* body = getExpander(currentConfig);
    if (!body) return;
    expanderObject = body;
    emit definitionChanged();
    markModified();
    // The model is known only from the body's name, so it is read before the body is renamed
    // below.
    const int index = getExpanderModelFromName(modelEntryName(body->getName()));
    if (selectInCombo) {
        const QSignalBlocker block(ui->cbExpanderSelector);
        ui->cbExpanderSelector->setCurrentIndex(index);
    }
    // liveExpander accepts the body only under this name. onExpanderChangedInternal asks it for
    // the old body, and without the rename the new one would not take over its position.
    body->setName(QStringLiteral("Expander"));
    // The same reversal of Y and Z that a freshly loaded model gets. Without it the two frames
    // would differ by a half turn about X and the rebuilt body would come out turned over.
    if (Mesh* m = body->getMesh()) m->setXref(m->getXrefO(), m->getXrefCenterOfRotation(), m->getXrefX(), -m->getXrefY(), -m->getXrefZ());
    removeConnector(currentConfig);
    removeHandlers(currentConfig);
    setUIforStep(1);
    onExpanderChangedInternal(index);
    setMovementUI(2);
    // Set after the rebuild, so that the next change of model by the user offers the correction
    // again.
    askVerticalCorrection = true;
    showUsageTip();
    emit definitionAdded();
    markModified();
}

void CmdRPEPositioner::redefineExpander()
{
    if (!confirmAction(tr("Redefine Expander?"),
                       tr("Are you sure to redefine the expander model or position?\nAll elements built later using "
                          "this element will be deleted.")))
        return;
    // Must come before redefineRPE, which removes the handles whose points tell which arms belong
    // to this expander.
    removeArmsOfExpander(currentConfig);
    redefineRPE(true);
}

// Deletes the arms that start on this expander's handles and leaves those of other expanders. It
// needs the handles still in the scene; without them it does nothing.
void CmdRPEPositioner::removeArmsOfExpander(ExpanderConfig config)
{
    if (!scene || !wizard) return;
    Object3D* handles = getHandlers(config);
    if (!handles || !handles->getMesh() || handles->getMesh()->vertices.empty()) return;
    const std::vector<point>& starts = handles->getMesh()->vertices;
    const int scheme = wizard->getWizardScheme();
    bool removed = false;
    // Six arm slots are checked and unused ones skipped. The name of a definition depends on the
    // scheme, that of a curve on the slot alone.
    for (int k = 0; k < 6; ++k) {
        Object3D* definition = scene->getObjectByName(armnames::armDefinitionName(k, scheme));
        if (!definition || !definition->getMesh() || definition->getMesh()->vertices.empty()) continue;
        // An arm drawn from a handle starts on the handle's point.
        const point first = definition->getMesh()->vertices.front();
        // A near match with any handle point is enough; the coordinates need not be identical.
        const bool fromHandle = std::any_of(starts.begin(), starts.end(),
                                            [&first](const point& h) { return meshkernel::dist2(h, first) < 0.04f; });
        if (!fromHandle) continue;
        // The curve may be missing while the definition exists, so the two are removed separately.
        if (Curve3D* curve = scene->getCurveByName(armnames::armCurveName(k))) scene->removeCurve(curve);
        scene->removeObject(definition, false);
        removed = true;
    }
    if (removed) markModified();
}

// The same button means a different configuration in each scheme: left is ExpanderLeft with two
// expanders and ExpanderThreeLeft otherwise. The callers make sure that ui exists.
Command::ExpanderConfig CmdRPEPositioner::configOfButton(QObject* button) const
{
    const bool two = wizard && wizard->schemeHaveTwoExpanders();
    if (button == ui->pbAnteriorRPE) return two ? ExpanderAnterior : ExpanderThreeAnterior;
    if (button == ui->pbPosteriorRPE) return ExpanderPosterior;
    if (button == ui->pbLeftRPE) return two ? ExpanderLeft : ExpanderThreeLeft;
    if (button == ui->pbRightRPE) return two ? ExpanderRight : ExpanderThreeRight;
    return ExpanderSingle;
}

// Checks the button of the given configuration and clears the others, with signals blocked. A
// configuration without a button, such as ExpanderSingle, clears all four.
void CmdRPEPositioner::setSelectorButtonsChecked(ExpanderConfig config)
{
    if (!ui) return;
    for (QPushButton* b : {ui->pbAnteriorRPE, ui->pbPosteriorRPE, ui->pbLeftRPE, ui->pbRightRPE}) {
        const QSignalBlocker block(b);
        b->setChecked(configOfButton(b) == config);
    }
}

void CmdRPEPositioner::onChangeExpander()
{
    if (!wizard || !ui || !(wizard->schemeHaveTwoExpanders() || wizard->schemeHaveThreeExpanders())) return;
    // Taken from the clicked button. currentConfig keeps the body being left until that one has
    // been applied.
    const ExpanderConfig target = configOfButton(sender());
    setSelectorButtonsChecked(target);
    if (wizard->isNextStepCompleted()) {
        if (!confirmAction(tr("Redefine the expander?"),
                           tr("Are you sure you want to edit the expander?\nAll elements built later using this "
                              "element will be deleted."))) {
            // The clicked button was already highlighted, so a refusal has to put the highlight
            // back on the body still being edited.
            setSelectorButtonsChecked(currentConfig);
            return;
        }
        // Done while the target's handles still exist; redefineRPE further down removes them.
        if (getExpander(target)) removeArmsOfExpander(target);
        emit definitionChanged();
    }
    // The boxes keep each body's own values.
    shownPerBody[int(currentConfig)] = {shownTransversal, shownLongitudinal, shownSagittal};
    // Brings back the readings kept for the target, or zeros if there are none. The boxes are
    // blocked so that the body does not move, and the shown values are read back after rounding,
    // as in updateUI.
    const auto showOwnValues = [this, target] {
        const auto kept = shownPerBody.find(int(target));
        const std::array<float, 3> values = kept != shownPerBody.end() ? kept->second : std::array<float, 3>{};
        const auto boxes = movementBoxes();
        for (int i = 0; i < 3; ++i) {
            const QSignalBlocker block(boxes[size_t(i)]);
            boxes[size_t(i)]->setValue(double(values[size_t(i)]));
        }
        shownTransversal = float(boxes[0]->value());
        shownLongitudinal = float(boxes[1]->value());
        shownSagittal = float(boxes[2]->value());
    };
    // Has to run before currentConfig is switched, so that the outgoing body is applied under its
    // own configuration.
    applyRPE();
    // Relies on the order of the enum, with the three-expander configurations from
    // ExpanderThreeAnterior upwards. The list is refreshed before an index is selected in it,
    // since the anterior body has its own models.
    if (int(target) >= int(ExpanderThreeAnterior)) updateExpanderSelector(target);
    currentConfig = target;
    if (getExpander(target)) {
        // Reopening a placed body must not ask about its height; redefineRPE sets the flag again
        // for later changes.
        askVerticalCorrection = false;
        redefineRPE(true);
        setMovementUI(2);
        showOwnValues();
        return;
    }
    setUIforStep(1);
    setMovementUI(2);
    // A body that is about to be placed anew has no moves yet, so values left from an earlier one
    // are dropped and the boxes start at zero.
    shownPerBody.erase(int(target));
    showOwnValues();
    {
        const QSignalBlocker block(ui->cbExpanderSelector);
        ui->cbExpanderSelector->setCurrentIndex(defaultModelIndex);
    }
    prePositioning(defaultModelIndex, true);
    askVerticalCorrection = true;
    showUsageTip();
    emit definitionAdded();
    markModified();
}

// ---------------------------------------------------------------- run, apply, cancel

void CmdRPEPositioner::onApply()
{
    // Applies the working body and closes the page. disconnecUI clears started, so a following
    // leave does nothing more.
    if (!ui) return;
    for (QDoubleSpinBox* box : movementBoxes())
        if (box->hasFocus()) {
            // Losing the focus commits a typed value; applying waits for the next Apply.
            box->clearFocus();
            return;
        }
    applyRPE();
    disconnecUI();
}

void CmdRPEPositioner::onCancel()
{
    // Clears started as well, so leave will not apply what was cancelled. Bodies applied earlier
    // stay; only the one in work is removed below.
    disconnecUI();
    if (Object3D* working = liveExpander()) {
        working->cleanCollisionWithObjects();
        scene->removeObjectHandler(working);
        scene->removeObject(working, false);
        expanderObject = nullptr;
    }
}

// ---------------------------------------------------------------- arm parameters, safety checks, plane

void CmdRPEPositioner::onChangeArmParams(double value)
{
    if (!wizard || !ui) return;
    QObject* from = sender();
    if (from == ui->dsbArmsDiameter_RPE) wizard->setArmsDiameter(float(value));
    else if (from == ui->dsbMinDistance_RPE) wizard->setArmDistanceFromRef(float(value));
    else if (from == ui->dsbTArmsWidth_RPE) wizard->setTadsArmsWidth(float(value));
    // The arms radius grows the collision boxes: the expander is made again.
    if (liveExpander()) {
        // The rebuild keeps the position and should not ask about the height because an arm value
        // changed. The flag is set again afterwards for real changes of model.
        askVerticalCorrection = false;
        onExpanderChangedInternal(ui->cbExpanderSelector->currentIndex());
        askVerticalCorrection = true;
    }
    emit definitionChanged();
    markModified();
}

void CmdRPEPositioner::onSavePrefs()
{
    if (wizard &&
        confirmAction(tr("Save preferences values?"), tr("Are you sure you want to save the values in the preferences?")))
        wizard->storePrefs();
}

void CmdRPEPositioner::onResetPrefs()
{
    if (!wizard || !ui || !scene) return;
    // With a framework already built, the question also warns that later elements depending on
    // these values will be lost.
    const bool built = scene->getObjectByName(QStringLiteral("frameWork")) != nullptr;
    const bool ok = built ? confirmAction(tr("Reset preferences values?"),
                                          tr("These values are used by elements already defined.\nAre you sure to "
                                             "reset the parameters?\nAll elements built later using the parameters "
                                             "will be deleted."))
                          : confirmAction(tr("Reset preferences values?"),
                                          tr("Are you sure you want to reset the preference values?"));
    if (!ok) return;
    // This answer only chooses the kind of reset. Declining it does not cancel, since the reset
    // was confirmed above.
    const bool factory =
        confirmAction(tr("Reset to factory defaults?"), tr("Do you want to reset the parameters to factory defaults?"));
    wizard->resetPrefs(factory);
    {
        // Blocked so that the three values do not run onChangeArmParams one after another, writing
        // them back to the wizard and rebuilding the expander each time.
        const QSignalBlocker b1(ui->dsbArmsDiameter_RPE), b2(ui->dsbMinDistance_RPE), b3(ui->dsbTArmsWidth_RPE);
        ui->dsbArmsDiameter_RPE->setValue(wizard->getArmsDiameter());
        ui->dsbMinDistance_RPE->setValue(wizard->getArmDistanceFromRef());
        ui->dsbTArmsWidth_RPE->setValue(wizard->getTadsArmsWidth());
    }
    emit definitionChanged();
    markModified();
}

void CmdRPEPositioner::onToggleSecurityChecks(bool disable)
{
    if (!wizard || !ui || !scene) return;
    // Only switching the checks off asks for confirmation; switching them on again goes straight
    // through.
    if (disable && !confirmAction(tr("Disable security checks?"),
                                  tr("Are you sure you want to disable security checks?\n\nBy disabling the controls, "
                                     "VistradaDesigner will not prevent you\nfrom creating potentially incorrect "
                                     "structures."))) {
        // Unchecking the box unblocked would emit toggled and run this slot again.
        const QSignalBlocker block(ui->cbDisableSecurityChecks);
        ui->cbDisableSecurityChecks->setChecked(false);
        return;
    }
    wizard->disableSecurityChecks(disable);
    // Objects with a name beginning with "label" are removed in both directions of the switch, and
    // the view is redrawn only if there were some.
    const QList<Object3D*> labels = scene->getAllObjectStartingWithName(QStringLiteral("label"));
    for (Object3D* label : labels) scene->removeObject(label, false);
    if (!labels.isEmpty()) scene->update();
    emit definitionAdded();
    markModified();
}

void CmdRPEPositioner::removeRefPlane()
{
    if (!scene) return;
    if (Plane3D* plane = scene->getPlaneByName(QLatin1String(kRefPlane))) scene->removePlane(plane, true);
}

void CmdRPEPositioner::onRefGrid(bool on)
{
    if (!ui) return;
    for (QPushButton* b : {ui->pbRefOcclusal, ui->pbRefSagittal, ui->pbRefCoronal}) b->setEnabled(on);
    if (on) {
        {
            // The occlusal plane is the default when the grid is switched on. The button is
            // blocked because showRefPlane is called directly below, and its signal would create
            // the plane a second time.
            const QSignalBlocker block(ui->pbRefOcclusal);
            ui->pbRefOcclusal->setChecked(true);
        }
        showRefPlane(0);
        return;
    }
    // Blocked because onRefPlaneChange checks the sending button and shows its plane whichever way
    // it was toggled, which would bring the plane back.
    for (QPushButton* b : {ui->pbRefOcclusal, ui->pbRefSagittal, ui->pbRefCoronal}) {
        const QSignalBlocker block(b);
        b->setChecked(false);
    }
    removeRefPlane();
}

// Makes the three buttons act as one choice. The new state is ignored: clicking the active button
// would uncheck it, but it is checked again here because it is the sender.
void CmdRPEPositioner::onRefPlaneChange(bool)
{
    if (!ui) return;
    QObject* from = sender();
    int kind = 0;
    for (auto [button, k] : {std::pair{ui->pbRefOcclusal, 0}, {ui->pbRefSagittal, 1}, {ui->pbRefCoronal, 2}}) {
        // Changing the buttons unblocked would call this slot again from within itself.
        const QSignalBlocker block(button);
        button->setChecked(button == from);
        if (button == from) kind = k;
    }
    showRefPlane(kind);
}

void CmdRPEPositioner::showRefPlane(int kind)
{
    if (!scene) return;
    // The old plane goes first, so at most one is shown. If the marker is missing, the method ends
    // without a plane.
    removeRefPlane();
    Marker3D* marker = scene->getMarkerByName(QStringLiteral("expRefPts"));
    if (!marker) return;
    PlaneData data;
    data.origin = marker->getMarkerPoint();
    // Kind 1, sagittal, has its normal along X; kind 2, coronal, along Z; the others, including 0
    // for occlusal, along Y. The two axes lie in the plane, at right angles to the normal.
    switch (kind) {
    case 1:
        data.normal = point(1, 0, 0);
        data.xAxis = point(0, 0, 1);
        data.yAxis = point(0, 1, 0);
        break;
    case 2:
        data.normal = point(0, 0, 1);
        data.xAxis = point(1, 0, 0);
        data.yAxis = point(0, 1, 0);
        break;
    default:
        data.normal = point(0, 1, 0);
        data.xAxis = point(1, 0, 0);
        data.yAxis = point(0, 0, 1);
        break;
    }
    data.size = 30.0f;
    data.opacity = 0.05f;
    data.visible = true;
    data.locked = false;
    data.name = QLatin1String(kRefPlane);
    Plane3D* plane = scene->setPlane(&data);
    if (!plane) return;
    plane->enableGrid(true, 1.0f);
    plane->setUniformColor(QColor(Qt::white));
    plane->setGridUniformColor(QColor(50, 50, 50));
    plane->setAlwaysVisible(true);
    // The plane is only an aid to the eye while the page is open, so it is kept out of the saved
    // document.
    plane->savedInDocument = false;
    scene->update();
}
