// The local changes command: its life as a wizard step and as the main window's
// structure edit, the page, the arch switch, the display options, the tube
// editors, stroke undo and redo, Apply, Cancel and the export of the models.
#include "cmdlocalchanges.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QThreadPool>
#include <QToolTip>
#include <QtConcurrent>
#include <memory>

#include "AppMeshFiles.h"
#include "KDtree.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "buildcomponents.h"
#include "customopenglscene.h"
#include "jobteardown.h"
#include "mainwindow.h"
#include "modelfilesjob.h"
#include "objecttransformer.h"
#include "os_application.h"
#include "preferences.h"
#include "subdiv.h"
#include "ui_mainwindow.h"
#include "undoredoLocalChanges.h"
#include "undoredoObject3D.h"
#include "utils.h"
#include "wizard.h"

namespace {

const char* const kAddIcon = ":/svg/Resources/svg/Add.svg";
const char* const kAddPressedIcon = ":/svg/Resources/svg/Add_pressed.svg";
const char* const kSubIcon = ":/svg/Resources/svg/Sub.svg";
const char* const kSubPressedIcon = ":/svg/Resources/svg/Sub_pressed.svg";

// Formats a length for labels and tool tips with a fixed number of decimals: 0.1 with two decimals
// gives "0.10mm". The decimal sign is a point in any locale, since the place marker does not ask
// for the local form.
QString mmText(float value, int decimals)
{
    return QStringLiteral("%1mm").arg(double(value), 0, 'f', decimals);
}

}  // namespace

CmdLocalChanges::CmdLocalChanges(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                                 int selectionFilter, MainWindow* mainWindow, int mode)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow), m_mode(mode)
{
    // The brush starts with no radius and no strength. The working values come from connectUI, so
    // a stroke before the page is connected would have nothing to work with.
    m_sculpt.minHeight = m_minHeight;
    m_sculpt.radius2 = 0.0f;
    m_sculpt.smoothFactor = 0.0f;
    m_sculpt.displacement = 0.0f;
    // The two icons are hidden by the smoothing tool and shown by the add/remove tool. Keeping
    // their space while hidden stops the page from shifting when the tool changes.
    if (ui) {
        setRetainSizeWhenHidden(ui->lbAddMaterial);
        setRetainSizeWhenHidden(ui->lbRemoveMaterial);
    }
}

CmdLocalChanges::~CmdLocalChanges()
{
    dropJob(m_exportWatcher, this);
    delete m_tubeTransformer;
    delete m_localUndo;
}

// ---------------------------------------------------------------- hooks

bool CmdLocalChanges::isCompleted()
{
    // Other modes edit meshes that already exist, so they count as complete from the start. Mode 2
    // needs the "melvo" object in the scene, which is also what cleanResults removes in that mode.
    if (m_mode != 2) return true;
    return scene && scene->getObjectByName(QStringLiteral("melvo"));
}

bool CmdLocalChanges::isDefined() { return isCompleted(); }

void CmdLocalChanges::cleanResults()
{
    if (m_mode != 2 || !scene) return;
    if (Object3D* melvo = scene->getObjectByName(QStringLiteral("melvo"))) scene->removeObject(melvo);
}

void CmdLocalChanges::runCommand() {}

void CmdLocalChanges::updatePreferenceChanges()
{
    if (!ui || !prefs) return;
    // Shows the preset as a whole number followed by a percent sign: the last % of the pattern is
    // plain text, so 30 reads "30%".
    ui->pbPrefRadius1_LocalChanges->setText(
        QStringLiteral("%1%").arg(double(prefs->getSelectionRadiusPref1()), 0, 'f', 0));
    ui->pbPrefRadius2_LocalChanges->setText(
        QStringLiteral("%1%").arg(double(prefs->getSelectionRadiusPref2()), 0, 'f', 0));
}

// Starts the command as a wizard step, on the upper arch. The order counts: updateUIForArchChange
// chooses m_workObject, prepareLocalData loads the brush from its mesh, and connectUI then creates
// the undo stack for that object and makes it the mesh that is picked.
void CmdLocalChanges::initialize()
{
    started = true;
    m_directExecution = false;
    m_upperArch = true;
    m_lowerArch = false;
    if (scene) {
        scene->showObjects(false, QStringList());
        scene->showCurves(false, QStringList());
        scene->showMarkers(false, QStringList());
    }
    if (treeView && wizard) {
        treeView->setAnnotationsEnabled(false);
        treeView->enabledHelp(false, QString());
        treeView->setUpperName(QStringLiteral("upper_internal"));
        treeView->setLowerName(QStringLiteral("lower_internal"));
        treeView->resetStructureName();
        treeView->resetSupportsName();
        treeView->setElementVisibile(SUPPORTS, false);
        treeView->updateTree(wizard->schemeHaveTADS(), false);
        treeView->setElementVisibile(EXPANDER, false);
    }
    // The box is cleared before updateUIForArchChange, which reads it to choose between preview
    // and editing. The blocker keeps the change from starting that switch by itself.
    if (ui) {
        const QSignalBlocker blocker(ui->cbShowMelvoPreviewMode);
        ui->cbShowMelvoPreviewMode->setChecked(false);
    }
    updateUIForArchChange();
    prepareLocalData();
    m_minHeight = -10000.0f;
    m_sculpt.minHeight = m_minHeight;
    connectUI();
}

void CmdLocalChanges::leave()
{
    if (!started) return;
    if (scene) {
        // onShowArchesModels paints both arches green; they get their light grey back here,
        // whether or not they were shown.
        for (const char* name : {"upperArch", "lowerArch"})
            if (Object3D* arch = scene->getObjectByName(QString::fromLatin1(name)))
                arch->setUniformColor(QColor(230, 230, 230));
        scene->hideCommandTip();
    }
    disconnecUI();
}

// ---------------------------------------------------------------- the edited object

void CmdLocalChanges::updateUIForArchChange()
{
    if (!scene) return;
    // Mode 1 edits one internal arch at a time: the chosen one becomes the work object and the
    // tree shows the other at opacity 0. The other branch edits "melvo" between both arches, so
    // there the choice of arch has no effect on the work object.
    if (m_mode == 1) {
        m_workObject = scene->getObjectByName(m_upperArch ? QStringLiteral("upper_internal")
                                                          : QStringLiteral("lower_internal"));
        if (m_workObject) {
            m_workObject->setOpacity(1.0f);
            m_workObject->setVisible(true);
        }
        if (treeView) {
            treeView->enabledElements(m_upperArch, m_lowerArch, false, false, false, false, false, false, false,
                                      false, false, false, false, false, false, true);
            treeView->setOpacity(UPPER_ARCH, m_upperArch ? 100 : 0, true);
            treeView->setOpacity(LOWER_ARCH, m_lowerArch ? 100 : 0, true);
        }
        if (tools) tools->workingView(m_upperArch);
    } else {
        m_workObject = scene->getObjectByName(QStringLiteral("melvo"));
        const bool preview = ui && ui->cbShowMelvoPreviewMode->isChecked();
        if (treeView) {
            // Preview shows the arches at 100 and the melvo, put in the tree's framework place, at
            // 50. Editing turns this round: the arches drop to 50 and the melvo is solid, so the
            // surface under the brush is clear to see.
            if (preview) {
                treeView->setStructureNamePreview(QStringLiteral("melvo"));
                treeView->enabledElements(true, true, false, true, false, false, false, false, false, false, false,
                                          false, false, false, false, true);
                treeView->setOpacityOnOffMode(UPPER_ARCH, true);
                treeView->setOpacityOnOffMode(LOWER_ARCH, true);
                treeView->setOpacityOnOffMode(FRAMEWORK, false);
                treeView->setOpacity(UPPER_ARCH, 100, true);
                treeView->setOpacity(LOWER_ARCH, 100, true);
                treeView->setOpacity(FRAMEWORK, 50, true);
            } else {
                treeView->enabledElements(true, true, false, false, false, false, false, false, false, false, false,
                                          false, false, false, false, true);
                treeView->setOpacityOnOffMode(UPPER_ARCH, false);
                treeView->setOpacityOnOffMode(LOWER_ARCH, false);
                treeView->setOpacity(UPPER_ARCH, 50, true);
                treeView->setOpacity(LOWER_ARCH, 50, true);
            }
        }
        if (m_workObject) {
            // In preview the opacity just set through the tree's framework entry is left alone;
            // setting 1 here would make the melvo solid again.
            if (!preview) m_workObject->setOpacity(1.0f);
            m_workObject->setVisible(true);
        }
        if (tools) tools->frontView();
        scene->fitAllView();
    }
}

// Loads the brush from the mesh of m_workObject and must run after each change of that object. If
// there is no mesh, or the preparation fails, the mesh and tree pointers stay null, and the brush
// methods then return without doing anything.
void CmdLocalChanges::prepareLocalData()
{
    m_sculpt.release();
    m_workMesh = nullptr;
    m_kdTree = nullptr;
    if (!m_workObject || !m_workObject->getMesh()) return;
    m_workMesh = m_workObject->getMesh();
    m_kdTree = m_workObject->getKdTree();
    // A structure edit brings its reference (checked against the copy when the
    // run started); the wizard steps sculpt against the mesh itself.
    if (!m_sculpt.prepare(m_workMesh, m_refPositions, m_refNormals)) {
        m_workMesh = nullptr;
        m_kdTree = nullptr;
    }
    // The reference serves one preparation. Swapping with an empty vector gives the memory back,
    // which clear() would not promise, and a later call, such as after a change of arch, cannot
    // meet the reference of another mesh.
    std::vector<meshkernel::point>().swap(m_refPositions);
    std::vector<meshkernel::point>().swap(m_refNormals);
}

void CmdLocalChanges::cleanLocalData() { m_sculpt.release(); }

// ---------------------------------------------------------------- page

QString CmdLocalChanges::toolTip(bool addRemove) const
{
    const bool three = prefs && prefs->use3ButtonsMouse();
    if (addRemove)
        return three ? tr("Usage tip: Left mouse button and Shift or Control keys to sculpt. Change brush size and "
                          "intensity with the sliders.")
                     : tr("Usage tip: Double left mouse button to start the sculpt. Shift key for remove material. "
                          "Change brush size and intensity with the sliders.");
    return three ? tr("Usage tip: Left mouse button and the Shift key to start the smoothing. Change brush size and "
                      "intensity with the sliders.")
                 : tr("Usage tip: Double left mouse button click to start the smoothing. Change brush size and "
                      "intensity with the sliders.");
}

// Connects the page for the object that is already chosen and prepared. Sliders get their start
// values with signals blocked and are connected afterwards, so the brush parameters, labels and
// tool tips are set here by hand. What is created here (marker, undo stack, shortcuts,
// connections) is taken down by disconnecUI.
void CmdLocalChanges::connectUI()
{
    if (!ui || !scene) return;
    setCommandTitle(tr("Local Changes"));
    if (m_directExecution) lockNavigation();
    scene->showCommandTip(toolTip(false));

    ui->frLocalTubes->setVisible(m_directExecution);
    ui->frLocalChanges->setVisible(m_directExecution);
    ui->frArchSelector->setVisible(m_mode == 1);
    ui->pbExportInternalModels->setVisible(!m_directExecution);
    ui->cbShowMelvoPreviewMode->setVisible(m_mode == 2);
    {
        const QSignalBlocker blocker(ui->cbShowArchesModels);
        ui->cbShowArchesModels->setChecked(false);
    }

    if (m_directExecution) {
        // The framework command's tubes option, when that page has one.
        const QCheckBox* tubes = mainWindow ? mainWindow->findChild<QCheckBox*>(QStringLiteral("m_cbEnableTubes"))
                                            : nullptr;
        // The tube buttons follow the framework page's option: without that check box, or with it
        // off, they stay hidden. A visible button is still disabled when its tube is not in the
        // scene.
        const bool showTubes = tubes && tubes->isChecked();
        ui->pbTubeLeft_LocalChanges->setVisible(showTubes);
        ui->pbTubeRight_LocalChanges->setVisible(showTubes);
        ui->pbTubeLeft_LocalChanges->setEnabled(scene->getObjectByName(QStringLiteral("tube_left")) != nullptr);
        ui->pbTubeRight_LocalChanges->setEnabled(scene->getObjectByName(QStringLiteral("tube_right")) != nullptr);
    }
    updatePreferenceChanges();

    const float origin[3] = {0.0f, 0.0f, 0.0f};
    m_brushMarker = scene->setMarker(origin, 1.0f, QColor(Qt::green), scene->uniqueMarkerName("LocalSmoothSphere"),
                                     QString(), QString(), 0.2f);
    if (m_brushMarker) {
        m_brushMarker->setVisible(false);
        m_brushMarker->setAutoSize(false);
    }

    m_connections << connect(ui->pbApplyChanges, &QPushButton::clicked, this, &CmdLocalChanges::onApply)
                  << connect(ui->pbCancelChanges, &QPushButton::clicked, this, &CmdLocalChanges::onCancel)
                  << connect(scene, &CustomOpenGLScene::pickContinuoslyEnd, this,
                             &CmdLocalChanges::onPointContinuoslyEnd);

    // The stack records changes of the current work object. onChangeArch moves it to the other
    // arch with changeObject, so the stack and its connections last as long as the page.
    m_localUndo = new UndoRedoLocalDataStack(m_workObject);
    ui->pbUndoLocalChange->setEnabled(false);
    ui->pbRedoLocalChange->setEnabled(false);
    // The shortcuts belong to the main window and act while any of its widgets has the focus.
    // disconnecUI deletes them, so the undo and redo keys are free again once the page is closed.
    m_undoShortcut = new QShortcut(QKeySequence::Undo, mainWindow);
    m_undoShortcut->setContext(Qt::WindowShortcut);
    m_redoShortcut = new QShortcut(QKeySequence::Redo, mainWindow);
    m_redoShortcut->setContext(Qt::WindowShortcut);
    m_connections
        << connect(m_localUndo, &UndoRedoLocalDataStack::canUndoSignal, this, &CmdLocalChanges::onUndoEnabled)
        << connect(m_localUndo, &UndoRedoLocalDataStack::canRedoSignal, this, &CmdLocalChanges::onRedoEnabled)
        << connect(ui->pbUndoLocalChange, &QPushButton::clicked, this, &CmdLocalChanges::onUndo)
        << connect(ui->pbRedoLocalChange, &QPushButton::clicked, this, &CmdLocalChanges::onRedo)
        << connect(m_undoShortcut, &QShortcut::activated, this, &CmdLocalChanges::onUndo)
        << connect(m_redoShortcut, &QShortcut::activated, this, &CmdLocalChanges::onRedo)
        << connect(ui->pbDefaultRadius_LocalChanges, &QPushButton::clicked, this, &CmdLocalChanges::onRadiusDefault)
        << connect(ui->pbPrefRadius1_LocalChanges, &QPushButton::clicked, this, &CmdLocalChanges::onRadiusPref1)
        << connect(ui->pbPrefRadius2_LocalChanges, &QPushButton::clicked, this, &CmdLocalChanges::onRadiusPref2);

    // The radius in effect is the one the slider shows: the slider starts at the
    // default preset.
    {
        const QSignalBlocker blocker(ui->hsLocalSmoothRadius);
        ui->hsLocalSmoothRadius->setValue(
            sculptbrush::sliderFromPreference(prefs ? float(prefs->getSelectionRadiusDefault()) : 0.0f));
    }
    // Taken from the slider and not from the preference, so that the limits and whole steps of the
    // slider also hold for the brush.
    setRadius(sculptbrush::radiusFromSlider(ui->hsLocalSmoothRadius->value()));
    if (m_brushMarker) m_brushMarker->setVisible(false);
    repaint();
    m_connections << connect(ui->hsLocalSmoothRadius, &QSlider::valueChanged, this,
                             &CmdLocalChanges::onLocalRadiusChanged)
                  << connect(ui->hsLocalSmoothRadius, &QSlider::sliderPressed, this,
                             &CmdLocalChanges::onLocalRadiusEditing)
                  << connect(ui->hsLocalSmoothRadius, &QSlider::sliderReleased, this,
                             &CmdLocalChanges::onLocalRadiusFinished);

    m_sculpt.smoothPasses = 5;
    m_sculpt.smoothFactor = 0.045f;
    {
        // The blocked slider sends no signal, so onSmoothingChanged does not run. The factor, the
        // slider, the tool tip and the label are therefore four separate settings that have to be
        // changed together; the same goes for the displacement below.
        const QSignalBlocker blocker(ui->hsLocalSmoothStrength);
        ui->hsLocalSmoothStrength->setValue(45);
    }
    ui->hsLocalSmoothStrength->setToolTip(QStringLiteral("45"));
    ui->lbStrenghValue->setText(QStringLiteral("45"));
    m_connections << connect(ui->hsLocalSmoothStrength, &QSlider::valueChanged, this,
                             &CmdLocalChanges::onSmoothingChanged);

    m_sculpt.displacement = 0.1f;
    {
        const QSignalBlocker blocker(ui->hsLocalAddRemoveStrength);
        ui->hsLocalAddRemoveStrength->setValue(45);
    }
    ui->hsLocalAddRemoveStrength->setToolTip(mmText(0.1f, 2));
    ui->lbDisplacementValue->setText(mmText(0.1f, 2));
    m_connections << connect(ui->hsLocalAddRemoveStrength, &QSlider::valueChanged, this,
                             &CmdLocalChanges::onDisplacementChanged);

    m_connections << connect(ui->pbSmoothTool, &QPushButton::clicked, this, &CmdLocalChanges::onLocalSmooth)
                  << connect(ui->pbAddRemoveTool, &QPushButton::clicked, this, &CmdLocalChanges::onLocalAddRemove);
    // Smoothing is the tool at the start. The call also makes the pick connection, without which a
    // click on the mesh would do nothing.
    onLocalSmooth();
    // 0 means that neither side is in use. The first add or remove touch gives 1 or -1, which
    // differs from 0, so localAddRemove sets the icons then.
    m_sculpt.direction = 0.0f;

    // These controls belong to the wizard steps. A structure edit works on one given object and
    // has no arch to choose and no internal models to export.
    if (!m_directExecution) {
        {
            const QSignalBlocker upper(ui->pbUpperActiveArch);
            ui->pbUpperActiveArch->setChecked(true);
        }
        m_connections << connect(ui->pbUpperActiveArch, &QPushButton::clicked, this, &CmdLocalChanges::onChangeArch)
                      << connect(ui->pbLowerActiveArch, &QPushButton::clicked, this, &CmdLocalChanges::onChangeArch)
                      << connect(ui->pbExportInternalModels, &QPushButton::clicked, this,
                                 &CmdLocalChanges::onExportModels)
                      << connect(ui->cbShowMelvoPreviewMode, &QCheckBox::toggled, this,
                                 &CmdLocalChanges::onChangeViewMode)
                      << connect(ui->cbShowArchesModels, &QCheckBox::toggled, this,
                                 &CmdLocalChanges::onShowArchesModels);
    }

    // Picking is aimed at the work object, and the continuous mode lets one drag give a row of
    // picks that ends with pickContinuoslyEnd. disconnecUI turns both off again.
    scene->setActiveMesh(m_workObject ? m_workObject->getName() : QString());
    scene->setPickContinuosly(true);
    m_connections << connect(ui->pbTubeLeft_LocalChanges, &QPushButton::clicked, this, &CmdLocalChanges::onEditTube)
                  << connect(ui->pbTubeRight_LocalChanges, &QPushButton::clicked, this,
                             &CmdLocalChanges::onEditTube);
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageLocalChanges::PageLocalChangesIndex);
    QCoreApplication::processEvents();
}

// Takes the page down for leaving. The connections are cut before the undo stack and the shortcuts
// are deleted, and an open tube editor is ended so that the tube keeps its new place. Pointers are
// set to null, so a late call of a slot meets its own checks and not freed objects.
void CmdLocalChanges::disconnecUI()
{
    m_sculpt.release();
    if (scene && m_brushMarker) scene->removeMarker(m_brushMarker, false);
    m_brushMarker = nullptr;
    for (const QMetaObject::Connection& c : m_connections) disconnect(c);
    m_connections.clear();
    // The pick connection is kept apart from m_connections because setPickTarget replaces it
    // whenever the tool changes.
    disconnect(m_pickConnection);
    delete m_undoShortcut;
    m_undoShortcut = nullptr;
    delete m_redoShortcut;
    m_redoShortcut = nullptr;
    endTubeEditor();
    if (scene) {
        scene->setActiveMesh(QString());
        scene->setPickContinuosly(false);
    }
    delete m_localUndo;
    m_localUndo = nullptr;
    m_strokePending = false;
    if (m_directExecution) restoreMainWindow();
    m_workMesh = nullptr;
    m_kdTree = nullptr;
    started = false;
}

// ---------------------------------------------------------------- tools

void CmdLocalChanges::setPickTarget(bool addRemove)
{
    // One pick slot at a time, however often a tool button is pressed.
    disconnect(m_pickConnection);
    if (!scene) return;
    m_pickConnection = addRemove ? connect(scene, &CustomOpenGLScene::pointPicked, this,
                                           &CmdLocalChanges::onPointPickedAddRemove)
                                 : connect(scene, &CustomOpenGLScene::pointPicked, this,
                                           &CmdLocalChanges::onPointPickedSmooth);
}

// Shows which side a stroke is working on. Both false, as at the end of a stroke, gives the two
// plain icons.
void CmdLocalChanges::setMaterialIcons(bool adding, bool removing)
{
    if (!ui) return;
    ui->lbAddMaterial->setPixmap(QPixmap(QString::fromLatin1(adding ? kAddPressedIcon : kAddIcon)));
    ui->lbRemoveMaterial->setPixmap(QPixmap(QString::fromLatin1(removing ? kSubPressedIcon : kSubIcon)));
}

void CmdLocalChanges::onLocalSmooth()
{
    if (!ui) return;
    {
        // The buttons are set by hand because connectUI also calls this without a click. Whichever
        // way it was reached, one tool is checked and its slider is the one on show.
        const QSignalBlocker a(ui->pbSmoothTool), b(ui->pbAddRemoveTool);
        ui->pbSmoothTool->setChecked(true);
        ui->pbAddRemoveTool->setChecked(false);
    }
    ui->hsLocalSmoothStrength->show();
    ui->lbStrenghValue->show();
    ui->lbSmoothing->show();
    ui->lbDisplacement->hide();
    ui->hsLocalAddRemoveStrength->hide();
    ui->lbDisplacementValue->hide();
    ui->lbAddMaterial->hide();
    ui->lbRemoveMaterial->hide();
    if (m_brushMarker) m_brushMarker->setUniformColor(QColor(Qt::green));
    setPickTarget(false);
    if (scene) scene->showCommandTip(toolTip(false));
}

void CmdLocalChanges::onLocalAddRemove()
{
    if (!ui) return;
    {
        const QSignalBlocker a(ui->pbSmoothTool), b(ui->pbAddRemoveTool);
        ui->pbSmoothTool->setChecked(false);
        ui->pbAddRemoveTool->setChecked(true);
    }
    ui->hsLocalSmoothStrength->hide();
    ui->lbStrenghValue->hide();
    ui->lbSmoothing->hide();
    ui->lbDisplacement->show();
    ui->hsLocalAddRemoveStrength->show();
    ui->lbDisplacementValue->show();
    ui->lbAddMaterial->show();
    ui->lbRemoveMaterial->show();
    // Red is the colour of adding. During a stroke localAddRemove changes it to green while
    // material is removed.
    if (m_brushMarker) m_brushMarker->setUniformColor(QColor(Qt::red));
    setPickTarget(true);
    if (scene) scene->showCommandTip(toolTip(true));
}

// ---------------------------------------------------------------- parameters

void CmdLocalChanges::setRadius(float r)
{
    // The brush keeps the square of the radius, and placeMarkerAtPreview takes the root again for
    // the marker. A radius of 2.5 is stored as 6.25 and shown as "2.5mm".
    m_sculpt.radius2 = r * r;
    if (m_brushMarker) m_brushMarker->setSize(r);
    if (!ui) return;
    const QString text = mmText(r, 1);
    ui->hsLocalSmoothRadius->setToolTip(text);
    ui->lbRadiusValue->setText(text);
}

void CmdLocalChanges::placeMarkerAtPreview()
{
    if (!m_brushMarker || !m_workMesh || !scene) return;
    // The bounding sphere is brought up to date first, because its centre and radius are what the
    // scene uses to find a point near the view. The marker shows the brush size there while the
    // slider moves, without a pick on the mesh.
    m_workMesh->need_bsphere(false);
    const meshkernel::point p = scene->getNearPointView(m_workMesh->bsphere.center, m_workMesh->bsphere.r);
    m_brushMarker->setPosAndSize(&p[0], std::sqrt(m_sculpt.radius2));
    m_brushMarker->setVisible(true);
    repaint();
}

void CmdLocalChanges::onLocalRadiusChanged(int value)
{
    // setRadius comes first because the tool tip below takes its text from the label that it
    // writes.
    setRadius(sculptbrush::radiusFromSlider(value));
    if (ui && ui->hsLocalSmoothRadius->isVisible())
        QToolTip::showText(QCursor::pos(), ui->lbRadiusValue->text(), ui->hsLocalSmoothRadius);
    placeMarkerAtPreview();
}

void CmdLocalChanges::onLocalRadiusEditing() { placeMarkerAtPreview(); }

void CmdLocalChanges::onLocalRadiusFinished()
{
    if (m_brushMarker) m_brushMarker->setVisible(false);
    repaint();
}

void CmdLocalChanges::onSmoothingChanged(int value)
{
    m_sculpt.smoothFactor = sculptbrush::smoothFactorFromSlider(value);
    if (!ui) return;
    const QString text = QString::number(value);
    ui->hsLocalSmoothStrength->setToolTip(text);
    ui->lbStrenghValue->setText(text);
    // The tool tip appears only when the slider is on show, so a change made while the other tool
    // hides it does not leave a text floating on the page.
    if (ui->hsLocalSmoothStrength->isVisible()) QToolTip::showText(QCursor::pos(), text, ui->hsLocalSmoothStrength);
}

void CmdLocalChanges::onDisplacementChanged(int value)
{
    m_sculpt.displacement = sculptbrush::displacementFromSlider(value);
    if (!ui) return;
    // The label shows the resulting length in millimetres and not the slider's own number, unlike
    // the smoothing strength above.
    const QString text = mmText(m_sculpt.displacement, 2);
    ui->hsLocalAddRemoveStrength->setToolTip(text);
    ui->lbDisplacementValue->setText(text);
    if (ui->hsLocalAddRemoveStrength->isVisible())
        QToolTip::showText(QCursor::pos(), text, ui->hsLocalAddRemoveStrength);
}

void CmdLocalChanges::onRadiusDefault()
{
    if (prefs && ui)
        ui->hsLocalSmoothRadius->setValue(sculptbrush::sliderFromPreference(float(prefs->getSelectionRadiusDefault())));
    // Moving the slider runs onLocalRadiusChanged, which shows the preview marker. A preset has no
    // slider release that would hide it, so it is hidden here. When the slider already stands at
    // the preset, no signal comes and the radius is right as it is.
    if (m_brushMarker) m_brushMarker->setVisible(false);
    repaint();
}

void CmdLocalChanges::onRadiusPref1()
{
    if (prefs && ui)
        ui->hsLocalSmoothRadius->setValue(sculptbrush::sliderFromPreference(float(prefs->getSelectionRadiusPref1())));
    if (m_brushMarker) m_brushMarker->setVisible(false);
    repaint();
}

void CmdLocalChanges::onRadiusPref2()
{
    if (prefs && ui)
        ui->hsLocalSmoothRadius->setValue(sculptbrush::sliderFromPreference(float(prefs->getSelectionRadiusPref2())));
    if (m_brushMarker) m_brushMarker->setVisible(false);
    repaint();
}

// ---------------------------------------------------------------- brushes

bool CmdLocalChanges::beginPick(const meshkernel::point& p)
{
    // Marks a stroke as open, so that onPointContinuoslyEnd has something to close. A refused
    // question takes the mark back, and the end signal of that drag is then ignored.
    m_strokePending = true;
    // In mode 1 the edited internal arch is what an existing melvo rests on, so the user is asked
    // before it changes. The question depends on the object being in the scene, not on a flag. The
    // melvo is not removed here: definitionChanged tells the listeners that the definition has
    // changed.
    if (m_mode == 1 && scene && scene->getObjectByName(QStringLiteral("melvo"))) {
        if (!confirmAction(tr("Redefine the Melvo internal shape?"),
                           tr("Are you sure to redefine this internal shape?\nAll elements built later using this "
                              "element will be deleted."))) {
            m_strokePending = false;
            QCoreApplication::processEvents();
            return false;
        }
        emit definitionChanged();
        if (mainWindow) mainWindow->updateDocumentState(QString(), false);
    }
    if (m_brushMarker) {
        m_brushMarker->setPos(&p[0]);
        m_brushMarker->setVisible(true);
    }
    return true;
}

void CmdLocalChanges::onPointPickedSmooth(meshkernel::point p)
{
    if (beginPick(p)) localSmooth(p);
}

void CmdLocalChanges::onPointPickedAddRemove(meshkernel::point p)
{
    if (beginPick(p)) localAddRemove(p);
}

void CmdLocalChanges::pickAddRemove(meshkernel::point p, bool remove)
{
    // The caller names the side here, while onPointPickedAddRemove leaves it to the keyboard. Both
    // take the same way through beginPick.
    if (beginPick(p)) localAddRemove(p, remove);
}

void CmdLocalChanges::writeRegion()
{
    // Sends just the vertices of this touch to the shown geometry. During a stroke the brush's
    // positions are ahead of the mesh's own vertices, which follow in onPointContinuoslyEnd, so a
    // long drag does not rebuild the whole mesh at each pick.
    if (!m_region.empty() && m_workObject)
        m_workObject->updatePartialGeomMeshBySelection(m_region, m_sculpt.positions, m_sculpt.normals);
    repaint();
}

void CmdLocalChanges::localSmooth(meshkernel::point p)
{
    // Not ready means prepareLocalData found no usable mesh. The tree was built from the mesh as
    // it was before the stroke and is renewed when the stroke ends.
    if (!m_sculpt.ready() || !m_kdTree) return;
    m_sculpt.smooth(*m_kdTree, p, m_region);
    if (!m_region.empty()) writeRegion();
}

void CmdLocalChanges::localAddRemove(meshkernel::point p)
{
    // With a three-button mouse the Control key removes material; otherwise it is Shift. The usage
    // tips in toolTip describe the same keys, so a change here needs one there too.
    const Qt::KeyboardModifier modifier =
        prefs && prefs->use3ButtonsMouse() ? Qt::ControlModifier : Qt::ShiftModifier;
    localAddRemove(p, QApplication::keyboardModifiers().testFlag(modifier));
}

void CmdLocalChanges::localAddRemove(meshkernel::point p, bool remove)
{
    if (!m_sculpt.ready() || !m_kdTree) return;
    // Without a vertex for this point the touch ends here, before direction, icons or marker
    // colour change.
    if (m_sculpt.seed(*m_kdTree, p) < 0) return;
    const float direction = remove ? -1.0f : 1.0f;
    // The icons are reloaded only when the side changes, not at each pick of a drag. Pressing the
    // key in the middle of a stroke goes from 1 to -1 and swaps them. Comparing floats is exact
    // here, as the value is set to 0, 1 or -1.
    if (direction != m_sculpt.direction) {
        m_sculpt.direction = direction;
        setMaterialIcons(!remove, remove);
    }
    if (m_brushMarker) m_brushMarker->setUniformColor(remove ? QColor(Qt::green) : QColor(Qt::red));
    m_sculpt.addRemove(*m_kdTree, p, m_region);
    writeRegion();
}

void CmdLocalChanges::localSmoothTaubin(meshkernel::point p)
{
    // Has the same checks and the same write-back as localSmooth; the brush call is the one
    // difference.
    if (!m_sculpt.ready() || !m_kdTree) return;
    m_sculpt.smoothTaubin(*m_kdTree, p, m_region);
    if (!m_region.empty()) writeRegion();
}

// Closes a stroke: the touched vertices go to the undo stack as one change, then into the mesh,
// and the brush gets ready for the next stroke. An end signal without an open stroke, such as
// after a refused question, is ignored.
void CmdLocalChanges::onPointContinuoslyEnd()
{
    if (!m_strokePending) return;
    m_strokePending = false;
    std::vector<int> indices;
    std::vector<meshkernel::point> positions, normals;
    if (m_sculpt.ready() && m_sculpt.takeTouched(indices, positions, normals) > 0 && m_workObject) {
        // Recorded before the loop below, while the mesh still holds the positions from before the
        // stroke. One drag is one undo step, however many picks it had.
        if (m_localUndo) m_localUndo->insertChange(indices, positions, normals);
        // The mesh takes the stroke (what the GPU buffer shows); its normals,
        // bounds, search trees and buffers follow once. The normals are computed
        // again rather than taken from the buffer, where the moved vertices still
        // carry their normals from before the stroke: so a stroke and its undo
        // leave the normals exactly as the positions give them.
        meshkernel::Mesh* mesh = m_workObject->getMesh();
        for (const int v : indices) mesh->vertices[size_t(v)] = m_sculpt.positions[size_t(v)];
        m_workObject->forceMeshUpdate(true, nullptr, false);
    }
    // The mesh update renews the search tree, so the pointer kept from before may no longer be
    // valid and is fetched again.
    m_kdTree = m_workObject ? m_workObject->getKdTree() : nullptr;
    if (m_brushMarker) m_brushMarker->setVisible(false);
    repaint();
    m_sculpt.direction = 0.0f;
    setMaterialIcons(false, false);
}

// ---------------------------------------------------------------- undo and redo

void CmdLocalChanges::onUndo()
{
    // The stack changes the mesh, not the brush's working copies. They are read again from the
    // mesh, or the next stroke would start from the undone shape and bring it back. With nothing
    // to undo, the method ends before any of this.
    if (!m_localUndo || !m_localUndo->undoLastChange() || !m_workObject || !m_workMesh) return;
    m_sculpt.positions = m_workMesh->vertices;
    m_sculpt.normals = m_workMesh->normals;
    m_kdTree = m_workObject->getKdTree();
    repaint();
}

void CmdLocalChanges::onRedo()
{
    if (!m_localUndo || !m_localUndo->redoLastChange() || !m_workObject || !m_workMesh) return;
    m_sculpt.positions = m_workMesh->vertices;
    m_sculpt.normals = m_workMesh->normals;
    m_kdTree = m_workObject->getKdTree();
    repaint();
}

void CmdLocalChanges::onUndoEnabled(bool enabled)
{
    if (ui) ui->pbUndoLocalChange->setEnabled(enabled);
}

void CmdLocalChanges::onRedoEnabled(bool enabled)
{
    if (ui) ui->pbRedoLocalChange->setEnabled(enabled);
}

// ---------------------------------------------------------------- wizard-step options

void CmdLocalChanges::onChangeViewMode(bool) { updateUIForArchChange(); }

void CmdLocalChanges::onChangeArch(bool)
{
    if (!ui || !scene) return;
    const bool upper = ui->pbUpperActiveArch->isChecked();
    // Both arch buttons lead here, so a click on the arch already in use must not throw away its
    // undo history.
    if (upper == m_upperArch) return;
    // The temporary data is cleaned while m_workObject is still the old arch. After that
    // updateUIForArchChange sets the new object, prepareLocalData loads it, and the undo stack and
    // the picking follow; each of these relies on the one before.
    if (m_workObject) m_workObject->cleanTemporaryData();
    m_sculpt.release();
    m_upperArch = upper;
    m_lowerArch = !upper;
    updateUIForArchChange();
    prepareLocalData();
    // The changes of the other arch cannot be undone on this one, so both buttons go off until the
    // stack reports a new change.
    ui->pbUndoLocalChange->setEnabled(false);
    ui->pbRedoLocalChange->setEnabled(false);
    if (m_localUndo) m_localUndo->changeObject(m_workObject);
    scene->setActiveMesh(m_workObject ? m_workObject->getName() : QString());
}

void CmdLocalChanges::onShowArchesModels(bool show)
{
    if (!scene) return;
    Object3D* upper = scene->getObjectByName(QStringLiteral("upperArch"));
    Object3D* lower = scene->getObjectByName(QStringLiteral("lowerArch"));
    Object3D* chosen = m_upperArch ? upper : lower;
    Object3D* other = m_upperArch ? lower : upper;
    // Both arches are painted, but at most one is visible. With the upper arch active and the box
    // checked, upperArch shows and lowerArch is hidden; with the box off both are hidden. leave
    // gives the colour back.
    for (Object3D* arch : {chosen, other}) {
        if (!arch) continue;
        arch->setOpacity(1.0f);
        arch->setUniformColor(QColor(Qt::green));
        arch->setVisible(arch == chosen && show);
    }
    repaint();
}

void CmdLocalChanges::onExportModels()
{
    // One export at a time: while the watcher is set, another click does nothing.
    if (!scene || !mainWindow || m_exportWatcher) return;
    const QFileInfo document(mainWindow->getDocumentName());
    // Proposes the document's name up to its first dot: "case.v2.abc" gives "case.stl" in the same
    // folder.
    const QString proposed =
        document.absolutePath() + QLatin1Char('/') + document.fileName().section(QLatin1Char('.'), 0, 0) + ".stl";
    const QString file = OS_application::getSaveFileName(mainWindow, tr("Export models"), proposed,
                                                         tr("STL files (*.stl);;PLY Files (*.ply)"));
    if (file.isEmpty()) return;
    QList<QPair<QString, QString>> models = {{QStringLiteral("upper_internal"), QStringLiteral("_upper")},
                                             {QStringLiteral("lower_internal"), QStringLiteral("_lower")}};
    if (m_mode == 2) models.append({QStringLiteral("melvo"), QStringLiteral("_melvo")});
    QStringList suffixes;
    for (const auto& model : models) suffixes << model.second;
    auto* w = new WorkerModelFiles;
    for (const auto& [name, suffix] : models) {
        Object3D* object = scene->getObjectByName(name);
        // A model that is not in the scene, or has no mesh, is passed over and the others are
        // still exported.
        if (!object || !object->getMesh()) continue;
        // The file is written from a copy: the view stays free meanwhile.
        w->files.emplace_back(modelFilePath(file, suffix, suffixes),
                              std::make_unique<meshkernel::Mesh>(object->getMesh(), false, false));
    }
    writeModelFiles(m_exportWatcher, w, tr("Export models"), tr("Export models"),
                    [this](bool allWritten) { emit exportFinished(allWritten); });
}

// ---------------------------------------------------------------- tubes

void CmdLocalChanges::endTubeEditor()
{
    if (!m_tubeTransformer) return;
    // The move is written back to the tube's mesh before the transformer is deleted, since the
    // transformer is what knows the tube. Without this step the placement made in the editor would
    // not be in the mesh.
    if (Object3D* tube = m_tubeTransformer->getObject()) tube->restoreMeshFormGeometry(false);
    delete m_tubeTransformer;
    m_tubeTransformer = nullptr;
    if (!ui) return;
    const QSignalBlocker a(ui->pbTubeLeft_LocalChanges), b(ui->pbTubeRight_LocalChanges);
    ui->pbTubeLeft_LocalChanges->setChecked(false);
    ui->pbTubeRight_LocalChanges->setChecked(false);
}

void CmdLocalChanges::onEditTube(bool checked)
{
    if (!ui || !scene) return;
    auto* sender = qobject_cast<QPushButton*>(QObject::sender());
    // Without a button as sender, as in a direct call, the checked button decides: the left one if
    // it is checked, otherwise the right one.
    if (!sender) sender = ui->pbTubeLeft_LocalChanges->isChecked() ? ui->pbTubeLeft_LocalChanges
                                                                   : ui->pbTubeRight_LocalChanges;
    // Sculpting and its undo are disabled while a tube is being moved and enabled again when the
    // button is released.
    ui->frLocalCommands->setEnabled(!checked);
    ui->frLocalChangesParams->setEnabled(!checked);
    ui->frLocalUndoRedo->setEnabled(!checked);
    ui->frLocalChanges->setEnabled(!checked);
    const bool left = sender == ui->pbTubeLeft_LocalChanges;
    Object3D* tube = scene->getObjectByName(left ? QStringLiteral("tube_left") : QStringLiteral("tube_right"));
    QPushButton* other = left ? ui->pbTubeRight_LocalChanges : ui->pbTubeLeft_LocalChanges;
    {
        const QSignalBlocker blocker(other);
        other->setChecked(false);
    }
    // The editor stays only when its own tube is asked for again. With the left tube open, a click
    // on the right button writes the left tube's move into its mesh, deletes that editor and opens
    // one for the right tube below. A second click on the left button closes it and opens nothing,
    // as checked is false.
    if (m_tubeTransformer && !(checked && m_tubeTransformer->getObject() == tube)) {
        if (Object3D* moved = m_tubeTransformer->getObject()) moved->restoreMeshFormGeometry(false);
        delete m_tubeTransformer;
        m_tubeTransformer = nullptr;
    }
    if (checked && tube && !m_tubeTransformer) {
        m_tubeTransformer = new ObjectTransformer(tube, nullptr, scene, false);
        m_tubeTransformer->attachHandlers();
    }
    repaint();
}

void CmdLocalChanges::repaint()
{
    if (scene) scene->update();
}
