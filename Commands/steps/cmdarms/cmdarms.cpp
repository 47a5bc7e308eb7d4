// The arms step: lifecycle, page set-up and completion.
#include "cmdarms.h"

#include <QApplication>
#include <algorithm>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

#include "Curve3D.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "armnames.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "objecttransformer.h"
#include "preferences.h"
#include "tools/sceditablecurve.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::point;

namespace {

using cmdkit::latin;

// Page layout by scheme: which arm frames (bit i: frArm<i>) and which
// parameter widgets show.
struct PageRow {
    // Both ends belong to the range, so a row for a single scheme repeats its number, as in {20,
    // 20}.
    int lo, hi;
    unsigned frames;
    bool diameter, distance, width, label;
};

// The ranges do not overlap, so the order of the rows is free. In the masks 0x0F shows frArm0 to
// frArm3, 0x0C shows frArm2 and frArm3, 0x0A shows frArm1 and frArm3, and 0x0A >> 1 = 0x05 shows
// frArm0 and frArm2. No row sets bits 6 and 7; connectUI adds them when they are needed.
const PageRow kPageRows[] = {
    {0, 1, 0x0F, true, true, false, false},      {11, 12, 0x0F, true, true, false, false},
    {20, 20, 0x0F, true, true, false, false},    {49, 50, 0x0F, true, true, false, false},
    {55, 55, 0x0F, true, true, false, false},    {62, 62, 0x0F, true, true, false, false},
    {2, 5, 0x0F, true, true, true, true},        {43, 45, 0x0F, true, true, true, true},
    {6, 9, 0x0F, false, false, true, true},      {46, 48, 0x0F, false, false, true, true},
    {13, 13, 0x03, true, true, false, false},    {15, 15, 0x03, true, true, false, false},
    {27, 28, 0x03, true, true, false, false},    {16, 18, 0x0F, true, true, false, true},
    {24, 26, 0x0F, true, true, false, true},     {36, 38, 0x0F, true, true, false, true},
    {51, 53, 0x0F, true, true, false, true},     {19, 19, 0x0C, true, true, false, false},
    {63, 63, 0x0C, true, true, false, false},    {32, 34, 0x3F, false, false, true, true},
    {39, 41, 0x3F, true, true, true, true},      {56, 58, 0x0A, true, true, false, true},
    {59, 61, 0x0A >> 1, true, true, false, true}, {10, 10, 0, false, false, false, false},
    {14, 14, 0, false, false, false, false},     {21, 22, 0, false, false, false, false},
    {29, 31, 0, false, false, false, false},
};

const PageRow* pageRow(int scheme)
{
    for (const PageRow& r : kPageRows)
        if (scheme >= r.lo && scheme <= r.hi) return &r;
    // Reached for numbers between the ranges, such as 23. connectUI then shows no arm frames,
    // keeps diameter and distance visible and hides width and label.
    return nullptr;
}

}  // namespace

CmdArms::CmdArms(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                 int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
}

CmdArms::~CmdArms()
{
    // QObject drops its connections only in its own destructor, which runs after the members of
    // this class are gone. Cutting them first keeps a late signal from reaching a half-destroyed
    // step.
    for (const QMetaObject::Connection& c : connections) disconnect(c);
    // The step owns the editor and the transformer; either may be null, which delete accepts.
    delete editor;
    delete hookTransformer;
}

void CmdArms::markModified()
{
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
}

void CmdArms::setWorkingArchOpacity(int percent)
{
    if (!treeView || !wizard) return;
    // The tree takes opacity as a percentage, while setOpacity on an Object3D, as used in leave(),
    // takes 1.0 for opaque.
    treeView->setOpacity(wizard->isUpperWorkingArch() ? UPPER_ARCH : LOWER_ARCH, percent, true);
}

QPushButton* CmdArms::armButton(int arm) const
{
    QPushButton* buttons[8] = {ui->pbArm0, ui->pbArm1, ui->pbArm2, ui->pbArm3,
                               ui->pbArm4, ui->pbArm5, ui->pbArm6, ui->pbArm7};
    // An index outside 0 to 7 gives null. The loop in connectUI stays inside that range and so
    // connects the result unchecked.
    return arm >= 0 && arm < 8 ? buttons[arm] : nullptr;
}

float CmdArms::tadSectionWidth() const { return std::clamp(wizard->getTadsArmsWidth(), 2.2f, 3.2f); }

// ---------------------------------------------------------------- completion

bool CmdArms::isCompleted()
{
    if (!wizard || !scene) return false;
    // Frameworks and retainers need no arms to be complete, so the list of required arms is not
    // consulted for them.
    if (wizard->isFrameWork() || wizard->isRetainer()) return true;
    const int scheme = wizard->getWizardScheme();
    for (const QString& name : armnames::requiredArms(scheme)) {
        Curve3D* curve = scene->getCurveByName(name);
        if (!curve) return false;
        // The colour of the curve carries state here: an arm in pure red counts as unfinished
        // unless the security checks are disabled. Using that red for another purpose would block
        // the step.
        if (!wizard->disabledSecurityChecks() && curve->getUniformColor() == QColor(Qt::red))
            return false;
    }
    return true;
}

bool CmdArms::isDefined() { return isCompleted(); }

// ---------------------------------------------------------------- lifecycle

void CmdArms::initialize()
{
    if (started) return;
    // Set before the null test below, so a repeated call does nothing even when the first one
    // stopped there for want of a scene or wizard.
    started = true;
    if (!scene || !wizard) return;
    const QString archName = wizard->getWorkingArchName();
    QStringList shells = {archName};
    for (int i = 0; i < 4; ++i) shells << QStringLiteral("band_%1").arg(i) << QStringLiteral("screw_%1").arg(i);
    scene->showObjects(false, shells);
    QStringList curves;
    for (int i = 0; i <= 6; ++i) curves << armnames::armCurveName(i);
    curves << latin("hook_left") << latin("hook_right");
    scene->showCurves(false, curves);
    // Additional arms have open-ended names and are not in the list above, so they are made
    // visible one by one. The same goes for the manual TAD rings below.
    for (Curve3D* c : scene->getAllCurvesStartingWithName(latin("armAdd_"))) c->setVisible(true);
    for (Marker3D* m : scene->getAllMarkers()) m->setVisible(false);
    if (wizard->haveManualTADS())
        for (Object3D* ring : scene->getAllObjectStartingWithName(latin("ring_"))) ring->setVisible(true);
    setExpandersVisible(true);
    setConnectorsVisible(true);
    if (tools) tools->workingView(wizard->isUpperWorkingArch());

    // Kept in a member because disconnecUI() drops the adjacency requested here and leave()
    // restores the opacity of the same object.
    arch = scene->getObjectByName(archName);
    if (arch && arch->getMesh()) arch->getMesh()->need_adjacentfaces(false);

    if (treeView) {
        const bool tads = wizard->schemeHaveTADS();
        const bool upper = wizard->isUpperWorkingArch();
        treeView->setAnnotationsEnabled(true);
        treeView->enabledHelp(false, QString());
        treeView->updateTree(tads, false);
        treeView->setStructureNamePreview(latin("frameWork_preview"));
        treeView->setSupportsNamePreview(latin("supports_preview"));
        treeView->setElementVisibile(EXPANDER, wizard->schemeHaveExpander());
        // The arms start or end on the TADs: they are shown, with their row.
        treeView->setElementVisibile(TADS, tads);
        // The flags are positional. The fifth follows the same condition as the visibility of the
        // TADS row, so the two must change together.
        treeView->enabledElements(true, true, true, true, tads, false, false, false, false, false, false, false,
                                  false, false, false, true);
        // The working arch is half transparent and the opposite one fully transparent: an upper
        // working arch gives 50 and 0, a lower one 0 and 50.
        treeView->setOpacity(UPPER_ARCH, upper ? 50 : 0, true);
        treeView->setOpacity(LOWER_ARCH, upper ? 0 : 50, true);
        treeView->setOpacity(EXPANDER, 20, true);
        if (tads) {
            treeView->setOpacity(SUPPORTS, 100, true);
            treeView->setOpacity(TADS, 100, true);
        }
    }
    connectUI();
}

void CmdArms::runCommand()
{
    // After disconnecUI() has cleared the flag, this rebuilds the page and its connections without
    // repeating the scene and tree set-up of initialize(). While the step is started it does
    // nothing, which keeps the signals from being connected twice.
    if (!started) connectUI();
}

// Picks the current expander and its model name from the kind of scheme, then prepares the handle
// mesh of each expander in that scheme. The branches are tried in order, and the last expander
// with a valid handle mesh is the one left in the member handles. For Parlo and three-expander
// schemes the order of the calls therefore matters.
void CmdArms::setHandleDirections()
{
    const int scheme = wizard->getWizardScheme();
    const auto directions = [&](ExpanderConfig e) {
        Object3D* h = getHandlers(e);
        if (!h || !h->getMesh()) return;
        handles = h;
        meshkernel::Mesh* m = h->getMesh();
        bool swap = false;
        if (armnames::swapsHandlePoints(scheme) && m->vertices.size() >= 2) {
            // The points are exchanged once per placed expander: the mark keeps
            // the order the exchange gave, also in the saved project.
            const QString markName = QStringLiteral("handles_order_%1").arg(int(e));
            Object3D* mark = scene->getObjectByName(markName);
            const meshkernel::Mesh* mm = mark ? mark->getMesh() : nullptr;
            // With handle points A, B and no mark, the mark stores B, A and the swap is requested.
            // On the next call a mesh reading B, A equals the mark, so nothing is swapped back. A
            // newly placed expander has other points, fails the exact comparison, and gets a new
            // mark and one swap.
            const bool done = mm && mm->vertices.size() >= 2 && mm->vertices[0] == m->vertices[0] &&
                              mm->vertices[1] == m->vertices[1];
            if (!done) {
                swap = true;
                // The old mark goes first, so that a single object carries this name when the next
                // call looks it up.
                if (mark) scene->removeObject(mark, false);
                auto* order = new meshkernel::Mesh;
                order->vertices = {m->vertices[1], m->vertices[0]};
                scene->setObject(order, markName, false, true);
            }
        }
        armnames::setHandleDirections(m, scheme, int(e), swap);
    };
    if (!wizard->schemeHaveExpander()) {
        if (mainWindow) mainWindow->setExpanderModel(QString());
    } else if (wizard->schemeHaveOneExpander()) {
        currentExpander = getSingleRPEExpanderConfig();
        QString code;
        // Left and right expanders have fixed codes. For the others the code comes from the
        // object's name: the first nine characters are cut off and underscores become hyphens, so
        // a remainder of A_1 reads A-1. Renaming those objects changes the code shown.
        if (currentExpander == ExpanderLeft)
            code = latin("DIST_K5537D_L");
        else if (currentExpander == ExpanderRight)
            code = latin("DIST_K5537D_R");
        else if (Object3D* body = getExpander(currentExpander))
            code = body->getName().mid(9).replace(QLatin1Char('_'), QLatin1Char('-'));
        if (mainWindow) mainWindow->setExpanderModel(code);
        directions(currentExpander);
    } else if (wizard->schemeHaveTwoExpanders() && wizard->isDistalizer()) {
        currentExpander = ExpanderLeft;
        if (mainWindow)
            mainWindow->setExpanderModel(wizard->isMiniPlenkDistalizer() ? latin("DISTALIZER K5537D")
                                                                         : latin("DISTALIZER K4465D"));
        directions(ExpanderLeft);
        directions(ExpanderRight);
    } else if (wizard->schemeHaveTwoExpanders() && wizard->isParlo()) {
        currentExpander = ExpanderAnterior;
        if (mainWindow) mainWindow->setExpanderModel(latin("PARLO K3282"));
        directions(ExpanderPosterior);
        directions(ExpanderAnterior);
    } else if (wizard->schemeHaveThreeExpanders()) {
        currentExpander = ExpanderThreeAnterior;
        if (mainWindow) mainWindow->setExpanderModel(latin("K3282D K4465D"));
        directions(ExpanderThreeAnterior);
        directions(ExpanderThreeLeft);
        directions(ExpanderThreeRight);
    }
}

// Resets the state of the step, fills the page, chooses the visible widgets and only then connects
// the signals. It needs the scene, the wizard and the page to exist. It must not run twice without
// disconnecUI() in between, since it would add every connection again.
void CmdArms::connectUI()
{
    started = true;
    referenceRingRadius = 2.0f;
    currentArm = -1;
    // A starting value only; setHandleDirections() replaces it for schemes with two or three
    // expanders.
    currentExpander = getSingleRPEExpanderConfig();
    currentAdditionalArm = -1;
    shortArm = conformedArm = false;
    // The pointer is dropped, not deleted. This relies on disconnecUI() having deleted the editor
    // of the previous run.
    editor = nullptr;
    const int scheme = wizard->getWizardScheme();

    // The range is set before the value, because a spin box clamps a new value to the range it has
    // at that moment.
    ui->dsbArmsDiameter_Arms->setMinimum(wizard->getMinArmDiameter());
    ui->dsbArmsDiameter_Arms->setMaximum(wizard->getMaxArmDiameter());
    ui->dsbArmsDiameter_Arms->setValue(wizard->getArmsDiameter());
    ui->dsbMinDistance_Arms->setValue(wizard->getArmDistanceFromRef());
    ui->dsbTArmsWidth_Arms->setValue(wizard->getTadsArmsWidth());

    scene->setActiveMeshPicking(false);
    scene->setPickMode(false);
    if (wizard->schemeHaveTADS()) {
        createReferenceRings();
        referenceRingRadius = Command::getReferenceRingRadius(false);
    }
    scene->showCommandTip(tr("Usage tip: Define or edit each arm by selecting the correspondent button. Use the "
                             "handlers for edit the arms paths."));
    ui->lb0_Arms->setText(tr("Parameters"));
    // These are exactly the schemes whose row has mask 0x03. With just two arms there is no
    // anterior pair to tell apart, so the labels name the side alone.
    const bool sides = scheme == 13 || scheme == 15 || scheme == 27 || scheme == 28;
    ui->lbArm0->setText(sides ? tr("Right") : tr("Anterior right"));
    ui->lbArm1->setText(sides ? tr("Left") : tr("Anterior left"));

    setHandleDirections();

    for (QString& report : armReports) report.clear();
    shownCollisionReport.clear();
    for (QFrame* f : {ui->frArm0, ui->frArm1, ui->frArm2, ui->frArm3, ui->frArm4, ui->frArm5, ui->frArm6, ui->frArm7})
        f->setEnabled(true);
    check_arms();
    updateUI();
    // updateAdditionalUI() below clears the list widget, which deletes its items, so the
    // remembered item is forgotten first.
    currentAdditionalItem = nullptr;
    pickingAdditionalArm = false;
    updateAdditionalUI(true);
    check_additionals_arms(true);
    // The preference holds a radius and the box shows a diameter: 0.75 appears as 1.5. Both boxes
    // are filled before their signals are connected further down, so this does not count as an
    // edit by the user.
    if (prefs) ui->dsbCurrentArmDiameter->setValue(2.0 * prefs->getAdditionalArmRadius());
    ui->dsbMinAddArmDistance->setValue(0.0);

    // Page by scheme.
    const bool N = !wizard->isFrameWork() && !wizard->isRetainer();
    // True for an ordinary appliance, neither framework nor retainer. Without it the arm frames
    // and all parameters are hidden below, whatever the table says.
    const PageRow* row = pageRow(scheme);
    unsigned frames = row ? row->frames : 0u;
    bool diameter = row ? row->diameter : true, distance = row ? row->distance : true;
    bool width = row && row->width, label = row && row->label;
    // Bits 6 and 7 add frArm6 and frArm7. They depend on the TADs present and not on the scheme
    // number alone, which is why the table cannot hold them.
    if (N && wizard->schemeHaveFourTADS() && wizard->schemeHaveOneExpander() &&
        (existTAD(4) || existTAD(5)))
        frames |= 0xC0;
    if (!N) diameter = distance = width = label = false, frames = 0;
    QFrame* armFrames[8] = {ui->frArm0, ui->frArm1, ui->frArm2, ui->frArm3,
                            ui->frArm4, ui->frArm5, ui->frArm6, ui->frArm7};
    // Bit k decides frame k: with 0x0F | 0xC0 = 0xCF, frames 0 to 3, 6 and 7 show and 4 and 5 stay
    // hidden.
    for (int k = 0; k < 8; ++k) armFrames[k]->setVisible((frames >> k) & 1u);
    ui->lb1_Arms->setVisible(diameter);
    ui->dsbArmsDiameter_Arms->setVisible(diameter);
    ui->lb3_Arms->setVisible(distance);
    ui->dsbMinDistance_Arms->setVisible(distance);
    ui->lb4_Arms->setVisible(width);
    ui->dsbTArmsWidth_Arms->setVisible(width);
    ui->lb0_Arms->setVisible(label);
    ui->frArms->setVisible(N);
    ui->frArmsParams->setVisible(N);
    ui->line_AdditionalArms_0->setVisible(N);
    ui->line_AdditionalArms_1->setVisible(!N);

    updateHooksUI(true);

    const auto dbl = qOverload<double>(&QDoubleSpinBox::valueChanged);
    // Each handle goes into the list so that disconnecUI() can undo exactly these connections. A
    // connection made outside the list would survive it and fire twice after the next set-up.
    connections << connect(scene, &CustomOpenGLScene::pointPickedOnObject, this, &CmdArms::onPointPickedOnMesh)
                << connect(scene, &CustomOpenGLScene::objectPicked, this, &CmdArms::onObjectPicked)
                << connect(scene, &CustomOpenGLScene::pointPickedOnCurve, this, &CmdArms::onPickCurvePoint)
                << connect(scene, &CustomOpenGLScene::handlerPicked, this, &CmdArms::onPickHandlerPoint);
    for (int k = 0; k < 8; ++k)
        connections << connect(armButton(k), &QPushButton::clicked, this, &CmdArms::onEditArm);
    connections << connect(ui->lwAdditionalsArms, &QListWidget::itemClicked, this, &CmdArms::onChangeAdditionalArm)
                << connect(ui->pbAddArm, &QPushButton::clicked, this, &CmdArms::onAddArm)
                << connect(ui->pbAddConformedArm, &QPushButton::clicked, this, &CmdArms::onAddConformedArm)
                << connect(ui->pbAddShortArm, &QPushButton::clicked, this, &CmdArms::onAddShortArm)
                << connect(ui->pbRemoveArm, &QPushButton::clicked, this, &CmdArms::onRemoveArm)
                << connect(ui->dsbCurrentArmDiameter, dbl, this, &CmdArms::onAdditionalArmRadiusChange)
                << connect(ui->dsbMinAddArmDistance, dbl, this, &CmdArms::onAdditionalArmDistanceChange)
                << connect(ui->pbFlexibilityAdd, &QPushButton::clicked, this, &CmdArms::onAddSegment)
                << connect(ui->pbFlexibilitySub, &QPushButton::clicked, this, &CmdArms::onSubSegment)
                << connect(ui->pbPickHookPosition, &QPushButton::clicked, this, &CmdArms::onPickHookPosition)
                << connect(ui->pbEditLeftHook, &QPushButton::clicked, this, &CmdArms::onEditHook)
                << connect(ui->pbEditRightHook, &QPushButton::clicked, this, &CmdArms::onEditHook)
                << connect(ui->pbFlipLeftHook, &QPushButton::clicked, this, &CmdArms::onFlipHook)
                << connect(ui->pbFlipRightHook, &QPushButton::clicked, this, &CmdArms::onFlipHook)
                << connect(ui->pbConvertLeftHook, &QPushButton::clicked, this, &CmdArms::onConvertHook)
                << connect(ui->pbConvertRightHook, &QPushButton::clicked, this, &CmdArms::onConvertHook)
                << connect(ui->pbRemoveLeftHook, &QPushButton::clicked, this, &CmdArms::onRemoveHook)
                << connect(ui->pbRemoveRightHook, &QPushButton::clicked, this, &CmdArms::onRemoveHook)
                << connect(ui->pbPreview_Arms, &QPushButton::clicked, this, &CmdArms::onPreview);
    ui->pageArms->setEnabled(wizard->editingEnabled());
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageArms::PageArmsIndex);
    // An arm carried over from before that still collides is told at once.
    reportCollisions();
    // Pending events run here, and with them possibly slots of this step. It stays last so that
    // they find the page and its state fully set up.
    QApplication::processEvents();
}

// Undoes connectUI(): deletes the editing tools, cuts the signals, ends picking and releases the
// adjacency of the arch mesh. Curves and objects of the scene stay, so it serves for applying as
// well as for leaving.
void CmdArms::disconnecUI()
{
    deleteEditor();
    deleteTransformer();
    for (const QMetaObject::Connection& c : connections) disconnect(c);
    connections.clear();
    if (scene) {
        scene->setActiveMeshPicking(false);
        scene->setPickMode(false);
    }
    if (arch && arch->getMesh()) {
        // The array is emptied and also marked invalid, so that the mesh does not take the empty
        // table for a current one.
        arch->getMesh()->adjacentfaces.clear();
        arch->getMesh()->invalidate(meshkernel::Mesh::LT_ADJACENTFACES);
    }
    // Lets initialize() or runCommand() set the step up again.
    started = false;
}

void CmdArms::onApply() { disconnecUI(); }

void CmdArms::leave()
{
    // disconnecUI() at the end clears the flag, so a second call returns here and does not create
    // the TAD supports again.
    if (!started) return;
    if (treeView) {
        // Takes back the preview names that initialize() gave to the structure and supports rows.
        treeView->resetStructureName();
        treeView->resetSupportsName();
    }
    if (scene) scene->hideCommandTip();
    deleteEditor();
    deleteTransformer();
    setExpanderOpacity(1.0f);
    if (scene) {
        if (Object3D* s = scene->getObjectByName(latin("supports_preview"))) scene->removeObject(s, false);
        if (Object3D* preview = scene->getObjectByName(latin("frameWork_preview"))) {
            // The preview becomes the final framework only in framework mode and when none exists
            // yet. It is then renamed, made opaque and marked for saving. In any other case it is
            // removed, so an existing framework is never replaced here.
            if (wizard->isFrameWork() && !scene->getObjectByName(latin("frameWork"))) {
                preview->setName(latin("frameWork"));
                preview->setOpacity(1.0f);
                preview->setSavedInDocument(true);
            } else {
                scene->removeObject(preview, false);
            }
        }
    }
    if (arch) arch->setOpacity(1.0f);
    if (wizard->schemeHaveTADS()) removeReferenceRings();
    // Supports are made on the way out, after the reference rings have been removed, and only
    // while no framework stage has been reached.
    if (wizard->schemeHaveFourTADS() && !wizard->isFrameWork()) createTadsSupports();
    if (scene) scene->hideMessage();
    disconnecUI();
}

void CmdArms::cleanResults()
{
    if (!scene) return;
    for (int k = 0; k <= 6; ++k)
        if (Curve3D* c = scene->getCurveByName(armnames::armCurveName(k))) scene->removeCurve(c);
    // The members must not keep pointing at removed curves: updateUI() tests them to choose
    // between "Edit" and "Define".
    for (int k = 0; k < 6; ++k) armCurves[k] = nullptr;
}

void CmdArms::updatePreferenceChanges()
{
    if (!ui || !wizard) return;
    // The limits come before the value here too, so that a diameter allowed only by the new
    // preferences is not clamped to the old range.
    ui->dsbArmsDiameter_Arms->setMaximum(wizard->getMaxArmDiameter());
    ui->dsbArmsDiameter_Arms->setMinimum(wizard->getMinArmDiameter());
    ui->dsbArmsDiameter_Arms->setValue(wizard->getArmsDiameter());
}

void CmdArms::createTadsSupports()
{
    if (wizard->isParlo()) {
        addParloSupport(0);
        addParloSupport(1);
        return;
    }
    addTADsSupport(0, arch, false);
    // The second support goes to TAD 4 where it exists and otherwise to TAD 2; the first one is on
    // TAD 0 either way.
    addTADsSupport(existTAD(4) ? 4 : 2, arch, false);
}

// ---------------------------------------------------------------- page updates

void CmdArms::updateUI()
{
    if (!ui || !wizard) return;
    const auto text = [this](int k) { return armCurves[k] ? tr("Edit") : tr("Define"); };
    const bool lower = wizard->isLowerWorkingArch();
    // The first two buttons are crossed on a lower working arch: pbArm0 then reports on curve 1
    // and pbArm1 on curve 0. The slots behind the buttons have to agree with this mapping.
    ui->pbArm0->setText(text(lower ? 1 : 0));
    ui->pbArm1->setText(text(lower ? 0 : 1));
    ui->pbArm2->setText(text(2));
    ui->pbArm3->setText(text(3));
    ui->pbArm4->setText(text(4));
    // Buttons 6 and 7 have no curves of their own in this display; they repeat the state of curves
    // 4 and 5.
    ui->pbArm6->setText(text(4));
    ui->pbArm5->setText(text(5));
    ui->pbArm7->setText(text(5));
}

void CmdArms::updateAddArmsUI(bool previewToo)
{
    const bool s = !ui->lwAdditionalsArms->selectedItems().isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->dsbCurrentArmDiameter, ui->dsbMinAddArmDistance,
                                                      ui->lbAdditionalArmDiameter, ui->lbAdditionalArmDistances,
                                                      ui->pbFlexibilityAdd, ui->pbFlexibilitySub, ui->pbRemoveArm})
        w->setEnabled(s);
    // The preview button works the other way round from the editing widgets: it is available while
    // no additional arm is selected. With previewToo false its state is left alone.
    if (previewToo) ui->pbPreview_Arms->setEnabled(!s);
}

void CmdArms::updateAdditionalUI(bool listEnabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui->dsbCurrentArmDiameter, ui->dsbMinAddArmDistance,
                                                      ui->lbAdditionalArmDiameter, ui->lbAdditionalArmDistances,
                                                      ui->pbFlexibilityAdd, ui->pbFlexibilitySub})
        w->setEnabled(false);
    // Emptying the list would otherwise report a changed selection to connected slots while the
    // page is being reset.
    const QSignalBlocker block(ui->lwAdditionalsArms);
    // This deletes the items, so a pointer to an item kept from before is invalid afterwards.
    ui->lwAdditionalsArms->clear();
    ui->lwAdditionalsArms->clearSelection();
    ui->lwAdditionalsArms->setEnabled(listEnabled);
    // The list has just been emptied, so this disables the button until an arm is selected again.
    ui->pbRemoveArm->setEnabled(!ui->lwAdditionalsArms->selectedItems().isEmpty());
}

void CmdArms::deleteTransformer()
{
    // Runs even when there is no transformer, so callers can rely on the button texts being
    // refreshed.
    updateUI();
    if (!hookTransformer) return;
    // The object is reached through the transformer, so its geometry has to be restored before the
    // transformer is deleted.
    if (Object3D* o = hookTransformer->getObject()) o->restoreMeshFormGeometry(false);
    delete hookTransformer;
    hookTransformer = nullptr;
    // The edit buttons are released by code, not by the user; blocking keeps setChecked() from
    // emitting toggled().
    const QSignalBlocker b1(ui->pbEditRightHook), b2(ui->pbEditLeftHook);
    ui->pbEditRightHook->setChecked(false);
    ui->pbEditLeftHook->setChecked(false);
}
