// The framework step: life cycle, page, view, build results and the two TAD
// options of the page (ring type, common insertion direction).
#include "cmdmakeorthoframe.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

#include "Axis3D.h"
#include "Curve3D.h"
#include "Frames.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "QuarnelTadsConstructor.h"
#include "TreeViewFrame.h"
#include "customopenglscene.h"
#include "frameworkbuilders.h"
#include "jobteardown.h"
#include "mainwindow.h"
#include "objecttransformer.h"
#include "preferences.h"
#include "Tools3D.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "exporter/workerexporter.h"
#include "workerrecords.h"
#include "commandkit.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

using cmdkit::kFrameworkColour;
const QColor kSupportsColour(100, 100, 100);
const QColor kFastenerColour(0, 79, 159);
constexpr float kCreaseAngle = 0.5235f;

void showFramework(Object3D* o)
{
    o->setUniformColor(kFrameworkColour);
    o->setCreaseShaded(true, kCreaseAngle);
    o->setVisible(true);
}

void showSupports(Object3D* o)
{
    o->setUniformColor(kSupportsColour);
    o->setCreaseShaded(true, kCreaseAngle);
    o->setVisible(true);
}

// Fixed notation with two decimals and no space before the unit: 0.5 becomes "0.50mm".
QString fixed2mm(float v) { return QStringLiteral("%1mm").arg(double(v), 0, 'f', 2); }

}  // namespace

CmdMakeOrthoFrame::CmdMakeOrthoFrame(QAction* action, QWidget* button, bool checkable,
                                     ModelTreeEntityType entityType, int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
}

CmdMakeOrthoFrame::~CmdMakeOrthoFrame()
{
    delete m_tubeTransformer;
    if (m_tabWidget) delete m_tabWidget.data();
}

// The scene is the only record of completion: the step counts as done while an object named
// frameWork exists, whatever the state of a refined copy.
bool CmdMakeOrthoFrame::isCompleted() { return scene && scene->getObjectByName(QStringLiteral("frameWork")); }

bool CmdMakeOrthoFrame::isDefined() { return isCompleted(); }

// The sculpted copy takes precedence. The plain name is returned even when neither object exists,
// so the caller still has to check the lookup, as connectUI does.
QString CmdMakeOrthoFrame::frameworkName() const
{
    return scene->getObjectByName(QStringLiteral("frameWork_refined")) ? QStringLiteral("frameWork_refined")
                                                                       : QStringLiteral("frameWork");
}

void CmdMakeOrthoFrame::markModified()
{
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
}

void CmdMakeOrthoFrame::initialize()
{
    // The flag stays set until disconnecUI clears it, so entering the step twice does no work the
    // second time.
    if (started) return;
    started = true;
    scene->showObjects(false, {wizard->getWorkingArchName()});

    // The removable appliance's step leaves its framework under its own names.
    Object3D* tolvane = scene->getObjectByName(QStringLiteral("tolvane"));
    Object3D* tolvaneSupport = scene->getObjectByName(QStringLiteral("tolvane_support"));
    // The hand-over happens only when both the framework and its supports are there. Renaming them
    // also makes the lookups fail next time, so it is done once.
    if (tolvane && tolvaneSupport) {
        // The old object leaves before its name is given away, so that two objects do not answer
        // to frameWork.
        scene->removeObject(scene->getObjectByName(QStringLiteral("frameWork")));
        tolvane->setName(QStringLiteral("frameWork"));
        showFramework(tolvane);
        if (Object3D* refined = scene->getObjectByName(QStringLiteral("tolvane_refined"))) {
            scene->removeObject(scene->getObjectByName(QStringLiteral("frameWork_refined")));
            refined->setName(QStringLiteral("frameWork_refined"));
            showFramework(refined);
            // With a refined version present the plain one is hidden, the same rule updateView
            // applies.
            tolvane->setVisible(false);
        }
        tolvaneSupport->setName(QStringLiteral("supports"));
        showSupports(tolvaneSupport);
        emit definitionChanged();
        markModified();
    }
    if (Object3D* s = scene->getObjectByName(QStringLiteral("supports"))) s->setOpacity(1.0f);
    if (wizard->schemeHaveTADS() && !wizard->haveManualTADS()) {
        createFasteners();
        if (treeView) treeView->useAlternativeTADS(QString(), QString());
    }
    // The view is set up before connectUI, because connectUI ends by starting a build when there
    // is no framework yet.
    updateView();
    if (tools) tools->workingView(wizard->isUpperWorkingArch());
    connectUI();
}

// Places one half-transparent fastener on each existing screw numbered 0 to 5. Numbers without a
// screw or without a mesh are skipped, so gaps in the numbering do no harm.
void CmdMakeOrthoFrame::createFasteners()
{
    for (int i = 0; i <= 5; ++i) {
        Object3D* screw = scene->getObjectByName(QStringLiteral("screw_%1").arg(i));
        if (!screw || !screw->getMesh()) continue;
        const Mesh* m = screw->getMesh();
        // The transform takes the fastener's origin, x point and y point to the screw's three
        // reference points, so the fastener follows the screw's position and orientation.
        const meshkernel::xform T = meshkernel::WCStoWCS(point(0, 0, 0), point(1, 0, 0), point(0, 1, 0),
                                                         m->getXrefO(), m->getXrefX(), m->getXrefY());
        Mesh* fastener = QuarnelTadsConstructor::Fastener();
        if (!fastener) continue;
        meshkernel::apply_xform(fastener, T, true, true);
        const QString name = QStringLiteral("fastener_%1").arg(i);
        // An earlier fastener of the same number is removed first, so entering the step again
        // leaves one per screw.
        scene->removeObject(scene->getObjectByName(name));
        if (Object3D* o = scene->setObject(fastener, name, false, false)) {
            o->setUniformColor(kFastenerColour);
            o->setOpacity(0.5f);
            // Fasteners can be made again from the screws whenever the step is entered, so they
            // are kept out of the document.
            o->setSavedInDocument(false);
        }
    }
}

// Sets what is visible from what the scene contains. The refined framework wins over the plain
// one, and the parts it is built from appear only while neither exists. It is called on entry,
// after a clean-up and after a build, so it must give the right view from any of these states.
void CmdMakeOrthoFrame::updateView()
{
    Object3D* refined = scene->getObjectByName(QStringLiteral("frameWork_refined"));
    Object3D* frame = scene->getObjectByName(QStringLiteral("frameWork"));
    if (refined) {
        refined->setOpacity(1.0f);
        refined->setVisible(true);
        if (frame) frame->setVisible(false);
    } else if (frame) {
        frame->setOpacity(1.0f);
        frame->setVisible(true);
    }
    // This one value drives connectors, bands, curves, tubeg_ objects and rhole_ markers. Screws,
    // expanders and tube_ objects stay visible in both cases.
    const bool noFramework = !refined && !frame;
    if (Object3D* s = scene->getObjectByName(QStringLiteral("supports"))) {
        s->setOpacity(1.0f);
        s->setVisible(true);
    }
    if (Object3D* arch = scene->getObjectByName(wizard->getWorkingArchName())) {
        arch->setOpacity(1.0f);
        arch->setVisible(true);
    }
    setConnectorsVisible(noFramework);
    for (Object3D* o : scene->getAllObjectStartingWithName(QStringLiteral("screw_"))) o->setVisible(true);
    setExpandersVisible(true);
    setExpanderOpacity(1.0f);
    for (Object3D* o : scene->getAllObjectStartingWithName(QStringLiteral("band_"))) {
        o->setOpacity(1.0f);
        o->setVisible(noFramework);
    }
    for (Object3D* o : scene->getAllObjectStartingWithName(QStringLiteral("tube_"))) {
        o->setOpacity(1.0f);
        o->setVisible(true);
    }
    // The underscore keeps the two groups apart: a name such as tubeg_1 does not match the prefix
    // tube_ used above.
    for (Object3D* o : scene->getAllObjectStartingWithName(QStringLiteral("tubeg_"))) o->setVisible(noFramework);
    for (const char* prefix : {"arm_", "hook_", "bar_", "armAdd_", "retsupp_"})
        for (Curve3D* c : scene->getAllCurvesStartingWithName(QLatin1String(prefix))) c->setVisible(noFramework);
    for (Marker3D* m : scene->getAllMarkerStartingWithName(QStringLiteral("rhole_"))) m->setVisible(noFramework);
    restoreTreeAfterWork();
    scene->update();
}

void CmdMakeOrthoFrame::restoreTreeAfterWork()
{
    if (!treeView) return;
    const bool tads = wizard->schemeHaveTADS();
    const bool manual = wizard->haveManualTADS();
    treeView->resetStructureName();
    treeView->resetSupportsName();
    treeView->setAnnotationsEnabled(true);
    treeView->enabledHelp(false, QString());
    treeView->updateTree(tads, false);
    treeView->setElementVisibile(EXPANDER, wizard->schemeHaveExpander());
    treeView->setElementVisibile(TADS, true);
    treeView->enabledElements(true, true, true, true, tads, tads && !manual, true, false, false, false, false, false,
                              false, false, false, true);
    // The arch named here is the one not being worked on; it is made fully transparent.
    treeView->setOpacity(wizard->isUpperWorkingArch() ? LOWER_ARCH : UPPER_ARCH, 0, true);
    if (tads) {
        treeView->setOpacity(SUPPORTS, 100, true);
        // Manual TADs get no visible fasteners, in line with initialize, which creates them only
        // for the other schemes.
        treeView->setOpacity(FASTENERS, manual ? 0 : 50, true);
    }
}

// Fills the summary of the page from the scheme number and the wizard's settings. The captions are
// first set to their general wording and visibility and then adjusted by the kind of appliance, so
// later blocks override earlier ones.
void CmdMakeOrthoFrame::setOverviewTexts()
{
    QString type = tr("FrameWork");
    QString model = tr("Not defined");
    const int s = wizard->getWizardScheme();
    // Both ends are included, and the ranges below do not overlap. Scheme 37 reads the left
    // expander, while 35 and 54 match no range and fall through to the single expander.
    auto in = [s](int a, int b) { return s >= a && s <= b; };
    if (s == 10 || s == 14)
        model = QStringLiteral("Tolvane");
    else if (s == 21 || s == 22 || in(29, 31))
        model = QStringLiteral("Loomset");
    else if (s == 23)
        model = QStringLiteral("Melvo");
    else if (in(32, 34))
        model = getExpanderModel(ExpanderAnterior);
    else if (in(36, 38) || in(51, 53) || in(55, 58))
        model = getExpanderModel(ExpanderLeft);
    else if (in(39, 41))
        model = getExpanderModel(ExpanderThreeAnterior) + QLatin1Char('\n') + getExpanderModel(ExpanderThreeLeft);
    else if (in(59, 61))
        model = getExpanderModel(ExpanderRight);
    else {
        model = getExpanderModel(ExpanderSingle);
        type = tr("Expander");
    }
    QString preactivation = tr("None");
    // A model name ending in p is the preactivated kind: one ending in 282p gives "5 activations =
    // 1mm" and is shown as 282 (p). Names with neither 282 nor 349 keep "None".
    if (model.endsWith(QLatin1Char('p'))) {
        if (model.contains(QStringLiteral("282"))) preactivation = tr("5 activations = 1mm");
        if (model.contains(QStringLiteral("349"))) preactivation = tr("4 activations = 1mm");
        model.replace(QLatin1Char('p'), QStringLiteral(" (p)"));
    }
    ui->lbPreactivation->setText(preactivation);
    ui->lbProjectType->setText(type);
    ui->lbModel->setText(model);

    ui->lbBandsThickness->setText(fixed2mm(wizard->getBandExternalOffset()));
    ui->lbBandsInternalOffset->setText(fixed2mm(wizard->getBandInternalOffset()));
    ui->lbExtensionsThickness->setText(fixed2mm(wizard->getExtensionExternalOffset()));
    ui->lbExtensionsInternalOffset->setText(fixed2mm(wizard->getExtensionInternalOffset()));
    ui->lbArmsDiameter->setText(fixed2mm(wizard->getArmsDiameter()));
    ui->lbSupportDiameter->setText(fixed2mm(wizard->getBarDiameter()));
    // Ring type 0 shows a fixed diameter; the other types show twice the external radius, so 2.25
    // gives 4.50mm.
    ui->lbRingsDiameter->setText(wizard->processPrefs().TRingType != 0 ? fixed2mm(2.0f * wizard->getRingExternalRadius())
                                                                       : QStringLiteral("4.00mm"));

    QLabel* captions[7] = {ui->l1_FrameWork, ui->l2_FrameWork, ui->l3_FrameWork, ui->l4_FrameWork,
                           ui->l5_FrameWork, ui->l6_FrameWork, ui->l7_FrameWork};
    QLabel* values[7] = {ui->lbBandsThickness,   ui->lbBandsInternalOffset, ui->lbExtensionsThickness,
                         ui->lbExtensionsInternalOffset, ui->lbArmsDiameter, ui->lbSupportDiameter,
                         ui->lbRingsDiameter};
    // All rows are made visible again first, because an earlier call for another scheme may have
    // hidden some of them.
    for (int i = 0; i < 7; ++i) {
        captions[i]->setVisible(true);
        values[i]->setVisible(true);
    }
    ui->l1_FrameWork->setText(tr("Band thickness"));
    ui->l2_FrameWork->setText(tr("Band internal offset"));
    ui->l3_FrameWork->setText(tr("Extension thickness"));
    ui->l4_FrameWork->setText(tr("Extension internal offset"));
    ui->l5_FrameWork->setText(tr("Arm diameter"));
    ui->l6_FrameWork->setText(tr("Support diameter"));
    ui->l7_FrameWork->setText(tr("TAD's rings diameter"));
    ui->l7_FrameWork->setVisible(false);
    ui->lbRingsDiameter->setVisible(false);
    ui->pbExportVSP->setVisible(false);
    if (wizard->isRetainer()) {
        ui->l1_FrameWork->setText(tr("Thickness"));
        ui->l2_FrameWork->setText(tr("Internal offset"));
        ui->pbExportVSP->setVisible(true);
    }
    if (wizard->isFrameWork()) {
        ui->l1_FrameWork->setText(tr("Shape thickness"));
        ui->l2_FrameWork->setText(tr("Shape internal offset"));
        ui->l3_FrameWork->setText(tr("Additional shape thickness"));
        ui->l4_FrameWork->setText(tr("Additional shape internal offset"));
        // Rows 4 and 5 are the arm and support diameters, which are not shown for this kind of
        // appliance.
        for (int i : {4, 5}) {
            captions[i]->setVisible(false);
            values[i]->setVisible(false);
        }
    }
    // The first six rows are hidden here, while the ring row is decided separately just below. The
    // block has to follow the reset above, which would otherwise show them again.
    if (wizard->schemeHaveFourTADS())
        for (int i = 0; i < 6; ++i) {
            captions[i]->setVisible(false);
            values[i]->setVisible(false);
        }
    if (wizard->schemeHaveTADS()) {
        ui->l7_FrameWork->setVisible(true);
        ui->lbRingsDiameter->setVisible(true);
    }
}

void CmdMakeOrthoFrame::runCommand() { connectUI(); }

// Fills the page from the scene and the preferences, connects its controls and shows it. It may
// run again while connected, since m_connected keeps the connections single. With no framework in
// the scene it ends by starting a build.
void CmdMakeOrthoFrame::connectUI()
{
    scene->showCommandTip(
        tr("Usage tip: Export the framework or edit the definition parameters and rebuild the framework."));
    m_pickIdle = true;
    appendTabWidget();
    setOverviewTexts();
    if (m_dsbAnalogHoleOffset && prefs) {
        // Signals are blocked while stored values are put into the controls, so that filling the
        // page is not taken for an edit by the user. The same is done for the other fields below.
        const QSignalBlocker block(m_dsbAnalogHoleOffset);
        m_dsbAnalogHoleOffset->setValue(double(prefs->getAnalogHoleCompensation()));
    }

    // The frame label and the model label are kept in the scene only.
    QString label;
    if (m_leLabel) {
        const QSignalBlocker block(m_leLabel);
        m_leLabel->clear();
        if (Object3D* o = scene->getFirstObjectStartingWithName(QStringLiteral("label_"))) {
            // The text is the object's name without its prefix: label_ has six characters, so
            // label_AB12 gives AB12. It has to be read before cleanLabel runs.
            label = o->getName().mid(6);
            o->setVisible(true);
        }
        m_leLabel->setText(label);
        // The button is also enabled for an empty label when a label must be forced.
        m_pbRemoveLabel->setEnabled(!label.isEmpty() || mustLabelBeForced());
    }
    cleanLabel();
    buildLabel(label);

    QString tag;
    // Without preferences the tag is switched on. When it is off the text stays empty, and
    // buildModelTag is still called with it.
    const bool addTag = prefs ? prefs->addModelTag() : true;
    if (wizard->schemeHaveOneExpander()) {
        if (addTag)
            if (Object3D* e = getExpander(ExpanderSingle)) tag = e->getName();
    } else if (wizard->schemeHaveTwoExpanders()) {
        // With two expanders only one names the tag: the left one for a distalizer, the anterior
        // one otherwise.
        if (addTag) tag = getExpanderName(wizard->isDistalizer() ? ExpanderLeft : ExpanderAnterior);
    } else if (wizard->schemeHaveThreeExpanders()) {
        if (addTag)
            tag = getExpanderName(ExpanderThreeAnterior) + QLatin1Char(' ') + getExpanderName(ExpanderThreeLeft);
    }
    buildModelTag(tag);

    if (m_leModelLabel) {
        QString modelLabel;
        if (Marker3D* m = scene->getFirstMarkerStartingWithName(QStringLiteral("name_"))) modelLabel = m->getName().mid(5);
        // The model label is stored as the name of a marker, after the five characters of name_.
        const QSignalBlocker block(m_leModelLabel);
        m_leModelLabel->setText(modelLabel);
        m_pbRemoveModelLabel->setEnabled(!modelLabel.isEmpty());
    }

    if (m_cbEnableTubes && !wizard->schemeHaveFourTADS() && !wizard->isRetainer() &&
        scene->getAllObjectStartingWithName(QStringLiteral("tubeg_")).isEmpty()) {
        const bool tubes = !scene->getAllObjectStartingWithName(QStringLiteral("tube_")).isEmpty();
        {
            const QSignalBlocker block(m_cbEnableTubes);
            m_cbEnableTubes->setChecked(tubes);
        }
        // The box was set with its signals blocked, so the handler is called by hand to bring the
        // scene in line with it.
        onToggleTubes(tubes);
    }
    if (m_tabWidget) {
        m_tabWidget->setCurrentIndex(0);
        m_tabWidget->updateGeometry();
    }
    QCoreApplication::processEvents();

    if (m_cbRetentions) {
        // This marker stores settings rather than a place: its existence means retentions are on,
        // its first coordinate is the diameter and its second the depth. Without it the fields
        // show 0.8 and 0.2 and are disabled.
        Marker3D* marker = scene->getMarkerByName(QStringLiteral("use_retention"));
        const QSignalBlocker b1(m_cbRetentions), b2(m_dsbRetentionDiameter), b3(m_dsbRetentionDepth);
        m_cbRetentions->setChecked(marker != nullptr);
        m_dsbRetentionDiameter->setValue(marker ? double(marker->getMarkerPoint()[0]) : 0.8);
        m_dsbRetentionDepth->setValue(marker ? double(marker->getMarkerPoint()[1]) : 0.2);
        m_dsbRetentionDiameter->setEnabled(marker != nullptr);
        m_dsbRetentionDepth->setEnabled(marker != nullptr);
        m_pbRebuildRetentions->setEnabled(marker != nullptr);
    }

    const bool completed = isCompleted();
    ui->pbExportFrameWork->setEnabled(completed);
    if (m_pbAddSculpture) m_pbAddSculpture->setEnabled(completed);
    ui->pbRebuildFrameWork->setVisible(false);
    // Without this guard a second call would connect each button again, and one click would then
    // run its slot twice.
    if (!m_connected) {
        m_connected = true;
        connect(ui->pbRebuildFrameWork, &QPushButton::clicked, this, &CmdMakeOrthoFrame::onPreview);
        connect(ui->pbExportFrameWork, &QPushButton::clicked, this, &CmdMakeOrthoFrame::onExportFramework);
        connect(ui->pbExportVSP, &QPushButton::clicked, this, &CmdMakeOrthoFrame::onExportTolvaneVSX);
        connect(scene, &CustomOpenGLScene::pointPickedOnObject, this, &CmdMakeOrthoFrame::onPointPickedOnMesh);
        // A missed pick goes through the same handler as a hit, with index -1 and an empty object
        // name to tell it apart.
        connect(scene, &CustomOpenGLScene::pickMissed, this,
                [this] { onPointPickedOnMesh(meshkernel::point(0, 0, 0), -1, QString()); });
        if (wizard->schemeHaveTADS() && !wizard->haveManualTADS())
            for (QCheckBox* box :
                 {ui->cbRingStandard_FrameWorks, ui->cbRingTolerant_FrameWorks, ui->cbRingOvalized_FrameWorks})
                connect(box, &QCheckBox::clicked, this, &CmdMakeOrthoFrame::onChangeRing);
        connect(ui->cbUseSingleTadsDirection, &QCheckBox::clicked, this,
                &CmdMakeOrthoFrame::onEnableCommonTadsDirection);
        connect(ui->cbExportArches, &QCheckBox::toggled, this, &CmdMakeOrthoFrame::onToggleExportArches);
        connect(ui->cbExportArchesSupports, &QCheckBox::toggled, this,
                &CmdMakeOrthoFrame::onToggleExportArchesSupports);
        connect(ui->cbExportCompacted, &QCheckBox::toggled, this, &CmdMakeOrthoFrame::onToggleExportCompacted);
    }

    // The ring type can be chosen only for TADs that were not placed manually, the same condition
    // under which the boxes were connected above.
    const bool ringChoice = wizard->schemeHaveTADS() && !wizard->haveManualTADS();
    ui->frRingChoice_FrameWork->setVisible(ringChoice);
    if (ringChoice) {
        const int type = wizard->processPrefs().TRingType;
        // The standard ring is offered only while it is the stored type. After a change to another
        // type its box is hidden the next time the page is filled.
        ui->cbRingStandard_FrameWorks->setVisible(type == 0);
        QCheckBox* boxes[3] = {ui->cbRingStandard_FrameWorks, ui->cbRingTolerant_FrameWorks,
                               ui->cbRingOvalized_FrameWorks};
        // The stored type is the index in this array: 0 standard, 1 tolerant, 2 ovalized. Exactly
        // one box is checked for these values.
        for (int i = 0; i < 3; ++i) {
            const QSignalBlocker block(boxes[i]);
            boxes[i]->setChecked(type == i);
        }
    }

    {
        QCheckBox* common = ui->cbUseSingleTadsDirection;
        const QSignalBlocker block(common);
        common->setChecked(false);
        common->setEnabled(false);
        common->setVisible(wizard->schemeHaveTADS());
        // A common direction needs an axis to follow, so the box stays disabled unless tads_axis
        // or model_axis exists.
        if (wizard->schemeHaveTADS() && (scene->getAxisByName(QStringLiteral("tads_axis")) ||
                                         scene->getAxisByName(QStringLiteral("model_axis")))) {
            common->setEnabled(true);
            // The choice is read back from the scene: one green tad_axis is enough to count as a
            // common direction in use.
            for (int i = 0; i <= 5; ++i)
                if (Axis3D* a = scene->getAxisByName(QStringLiteral("tad_axis_%1").arg(i)))
                    if (a->getUniformColor() == QColor(Qt::green)) common->setChecked(true);
            if (common->isChecked()) {
                for (const char* n : {"tads_axis", "model_axis"})
                    if (Axis3D* a = scene->getAxisByName(QLatin1String(n))) a->setVisible(true);
                for (int i = 0; i <= 5; ++i)
                    if (Axis3D* a = scene->getAxisByName(QStringLiteral("tad_axis_%1").arg(i))) a->setVisible(true);
            }
        }
    }

    // This is the sculpted copy if there is one. Null means that neither version exists, which
    // starts the build at the end.
    Object3D* f = scene->getObjectByName(frameworkName());
    {
        QCheckBox* compact = ui->cbExportCompacted;
        const QSignalBlocker block(compact);
        const bool visible = wizard->isFrameWork() &&
                             !scene->getAllCurvesStartingWithName(QStringLiteral("bar_")).isEmpty() &&
                             isStructureCollapsible();
        compact->setVisible(visible);
        compact->setChecked(false);
        if (visible) {
            Curve3D* bar1 = scene->getCurveByName(QStringLiteral("bar_1"));
            // Tells whether the bar is missing from the framework: the middle point of bar_1 is
            // tested for a framework vertex within 4 (passed squared, 16). With 9 points the
            // tested id is 4. No vertex found means the box is checked.
            if (f && bar1 && bar1->getPointsCount() > 0)
                compact->setChecked(f->getNearestPointID(bar1->getPointById(bar1->getPointsCount() / 2),
                                                         4.0f * 4.0f) < 0);
        }
        compact->setEnabled(completed);
    }
    {
        const QSignalBlocker b1(ui->cbExportArches), b2(ui->cbExportArchesSupports);
        // The same condition selects the button text for analog models and shows the option for
        // their supports.
        const bool analogs = wizard->schemeHaveTADS() && !wizard->haveManualTADS();
        ui->cbExportArches->setChecked(false);
        ui->cbExportArches->setEnabled(completed);
        ui->cbExportArches->setText(analogs ? tr("Export model for\nAnalog 508-5556-55") : tr("Export models"));
        ui->cbExportArchesSupports->setChecked(false);
        ui->cbExportArchesSupports->setVisible(analogs);
    }
    ui->pageOrthoFramework->setEnabled(wizard->editingEnabled());
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageOrthoFramework::PageOrthoFrameworkIndex);
    QCoreApplication::processEvents();
    // The build starts only once the page is shown and its pending events are handled.
    if (!f) buildFrameWork();
}

void CmdMakeOrthoFrame::disconnecUI()
{
    if (m_connected) {
        m_connected = false;
        // Without a signal or slot given, this drops every connection from the button to this
        // command at once.
        disconnect(ui->pbRebuildFrameWork, nullptr, this, nullptr);
        disconnect(ui->pbExportFrameWork, nullptr, this, nullptr);
        disconnect(ui->pbExportVSP, nullptr, this, nullptr);
        disconnect(scene, &CustomOpenGLScene::pointPickedOnObject, this, &CmdMakeOrthoFrame::onPointPickedOnMesh);
        // The miss handler is a lambda and cannot be named, so the slot is left open.
        disconnect(scene, &CustomOpenGLScene::pickMissed, this, nullptr);
        currentPickRequest.clear();
        for (QCheckBox* box : {ui->cbRingStandard_FrameWorks, ui->cbRingTolerant_FrameWorks,
                               ui->cbRingOvalized_FrameWorks, ui->cbUseSingleTadsDirection, ui->cbExportArches,
                               ui->cbExportArchesSupports, ui->cbExportCompacted})
            disconnect(box, nullptr, this, nullptr);
    }
    // This part lies outside the guard, so the tab page is removed and the step can be entered
    // again even when nothing was connected.
    removeTabWidget();
    started = false;
}

// The user is asked only when a framework would be lost; a sculpted copy gets a stronger warning,
// as the manual work goes with it. A refusal leaves everything as it is.
void CmdMakeOrthoFrame::onPreview()
{
    if (scene->getObjectByName(QStringLiteral("frameWork"))) {
        const QString info =
            scene->getObjectByName(QStringLiteral("frameWork_refined"))
                ? tr("The framework has been sculptured!\n\nAre you sure you want to rebuild it?\n\nAny changes "
                     "previously made to the framework will be deleted.")
                : tr("The framework is already updated!\n\nAre you sure you want to rebuild it?");
        if (!confirmAction(tr("Rebuild framework"), info)) return;
    }
    cleanPreview();
    buildFrameWork();
}

// Once the results are gone, updateView finds no framework and shows the source parts again. The
// reference rings are made before that refresh.
void CmdMakeOrthoFrame::cleanPreview()
{
    for (const char* n : {"frameWork", "frameWork_refined", "supports"})
        scene->removeObject(scene->getObjectByName(QLatin1String(n)));
    createReferenceRings();
    updateView();
}

// Takes over the result of the background build. The old objects are removed only when a new
// framework has arrived, so a failed build leaves the previous one in place. A missing record
// still goes through the clean-up below, which ends the busy state.
void CmdMakeOrthoFrame::processCompleted()
{
    // Without a watcher there is no job to collect, so a late call does nothing.
    if (!m_buildWatcher) return;
    WorkerMakeFramework* record = takeJob(m_buildWatcher, this);
    QStringList problems;
    if (record) {
        problems = record->problems;
        if (record->frameWork) {
            for (const char* n : {"frameWork", "frameWork_refined", "supports"})
                scene->removeObject(scene->getObjectByName(QLatin1String(n)));
            if (Object3D* f = scene->setObject(record->frameWork, QStringLiteral("frameWork"), false, false))
                showFramework(f);
            // The mesh was handed to the scene, so the record gives up its pointer before it is
            // deleted.
            record->frameWork = nullptr;
            if (record->supports) {
                if (Object3D* s = scene->setObject(record->supports, QStringLiteral("supports"), true, false))
                    showSupports(s);
                record->supports = nullptr;
            }
        } else {
            problems.prepend(tr("The builder made no framework."));
            // Supports without a framework are not shown, and since they were not handed to the
            // scene they are freed here.
            delete record->supports;
            record->supports = nullptr;
        }
        delete record;
    }
    scene->update();
    if (wizard->schemeHaveTADS()) removeReferenceRings();
    // The state is read from the scene rather than from this result, so the export controls stay
    // enabled when a failed rebuild left an older framework.
    const bool completed = isCompleted();
    if (m_pbAddSculpture) m_pbAddSculpture->setEnabled(completed);
    ui->pbExportFrameWork->setEnabled(completed);
    ui->cbExportArches->setEnabled(completed);
    ui->cbExportArchesSupports->setEnabled(completed);
    ui->cbExportCompacted->setEnabled(completed);
    emit definitionChanged();
    markModified();
    // The waiter is taken down and the view enabled before any message about problems opens at the
    // end.
    setBusy(false, QString());
    if (treeView) treeView->updateTree(wizard->schemeHaveTADS(), false);
    wizard->updateBar();
    updateView();
    m_lastProblems = problems;
    if (!problems.isEmpty()) showProblems(tr("FrameWork creation"), problems);
}

// Freezes the tree when work starts but does not undo that here; processCompleted calls updateView
// afterwards, which sets the tree's elements again.
void CmdMakeOrthoFrame::setBusy(bool busy, const QString& text)
{
    if (mainWindow) mainWindow->showWaiter(busy, text, true, false);
    if (busy && treeView) treeView->freeze();
    if (ui && ui->OGLWidget) ui->OGLWidget->setEnabled(!busy);
}

void CmdMakeOrthoFrame::showProblems(const QString& title, const QStringList& problems)
{
    if (problems.isEmpty()) return;
    warningMessage(title, problems.join(QLatin1Char('\n')));
}

// Makes three check boxes behave like one choice. The clicked box gives the new type, and the
// boxes are set again from a type on every path, since the click itself has already changed one of
// them.
void CmdMakeOrthoFrame::onChangeRing()
{
    QObject* from = sender();
    const int type = from == ui->cbRingTolerant_FrameWorks ? 1 : from == ui->cbRingOvalized_FrameWorks ? 2 : 0;
    const int stored = wizard->processPrefs().TRingType;
    auto restore = [this](int t) {
        QCheckBox* boxes[3] = {ui->cbRingStandard_FrameWorks, ui->cbRingTolerant_FrameWorks,
                               ui->cbRingOvalized_FrameWorks};
        for (int i = 0; i < 3; ++i) {
            const QSignalBlocker block(boxes[i]);
            boxes[i]->setChecked(t == i);
        }
    };
    // Clicking the current type would leave it unchecked, so the boxes are put back and nothing is
    // rebuilt.
    if (type == stored) {
        restore(stored);
        return;
    }
    if (!confirmAction(tr("Ring type change"), tr("Are you sure you want to change the TADs rings types?\n\nAny "
                                                  "changes previously made to the framework will be deleted."))) {
        restore(stored);
        return;
    }
    cleanPreview();
    wizard->processPrefs().TRingType = type;
    restore(type);
    buildFrameWork();
}

void CmdMakeOrthoFrame::onEnableCommonTadsDirection()
{
    // The click has already switched the box, so this is the new state. A refusal therefore sets
    // the opposite value, with signals blocked.
    const bool state = ui->cbUseSingleTadsDirection->isChecked();
    if (!confirmAction(tr("Common TADs axis direction change"),
                       tr("Are you sure you want to change common TADs axis direction?\n\nAny changes previously "
                          "made to the framework will be deleted."))) {
        const QSignalBlocker block(ui->cbUseSingleTadsDirection);
        ui->cbUseSingleTadsDirection->setChecked(!state);
        return;
    }
    cleanPreview();
    // The axes are visible only while the common direction is on, and missing numbers are skipped.
    for (int i = 0; i <= 5; ++i)
        if (Axis3D* a = scene->getAxisByName(QStringLiteral("tad_axis_%1").arg(i))) a->setVisible(state);
    for (const char* n : {"tads_axis", "model_axis"})
        if (Axis3D* a = scene->getAxisByName(QLatin1String(n))) a->setVisible(state);
    buildFrameWork();
}

void CmdMakeOrthoFrame::cleanResults()
{
    for (const char* n : {"frameWork", "frameWork_refined", "supports", "loose_pieces"})
        scene->removeObject(scene->getObjectByName(QLatin1String(n)));
    // The removals come first, so this reads the state after them and the export controls follow
    // it.
    const bool completed = isCompleted();
    ui->pbExportFrameWork->setEnabled(completed);
    ui->cbExportArches->setEnabled(completed);
    ui->cbExportArchesSupports->setEnabled(completed);
    ui->cbExportCompacted->setEnabled(completed);
    // The sculpting button and the label fields belong to the tab page, so they are touched only
    // while it exists.
    if (m_tabWidget) {
        m_pbAddSculpture->setEnabled(completed);
        if (m_leLabel) {
            const QSignalBlocker block(m_leLabel);
            m_leLabel->clear();
            m_leLabel->setEnabled(completed);
            m_pbRemoveLabel->setEnabled(completed);
        }
    }
}

// Leaves the step with its results kept: only the working aids go, namely reference rings, an open
// tube edit and loose pieces. They are cleared before disconnecUI, which removes the tab page and
// resets started.
void CmdMakeOrthoFrame::leave()
{
    if (!started) return;
    if (wizard->schemeHaveTADS()) {
        removeReferenceRings();
        if (treeView) treeView->useAlternativeTADS(QString(), QString());
    }
    endTubeEdit();
    scene->removeObject(scene->getObjectByName(QStringLiteral("loose_pieces")));
    scene->hideCommandTip();
    disconnecUI();
}

// The framework is already in the scene, so applying only closes the page and reports the change.
void CmdMakeOrthoFrame::onApply()
{
    disconnecUI();
    emit definitionChanged();
    markModified();
}

// Unlike leave, cancelling deletes the framework, its sculpted copy and the supports.
void CmdMakeOrthoFrame::onCancel()
{
    disconnecUI();
    cleanResults();
}

void CmdMakeOrthoFrame::updatePreferenceChanges()
{
    // The tag stays empty when the preference is off, when there is no single expander or with
    // four TADs. buildModelTag is called in all cases, so a change of the preference reaches it
    // either way.
    QString tag;
    if (Object3D* e = getExpander(ExpanderSingle))
        if ((prefs ? prefs->addModelTag() : true) && !wizard->schemeHaveFourTADS()) tag = e->getName();
    buildModelTag(tag);
    scene->update();
}
