/*
 * Measures distances and angles between points the user picks on the models, and draws each result
 * in the scene. Both entries, direct_execution() and initialize(), end in connectUI(), which wires
 * the page and turns picking on; leave() undoes this. A pick arrives in onPointPickedOnMesh(),
 * which collects points until the checked mode has enough and then draws the result. The scene
 * objects made here are tracked in member lists: resetCurrentPick() drops the unfinished pick,
 * while clearMeasurement() also removes the finished results. Both leave picking off, so
 * startPicking() or the pick handler has to turn it on again.
 */
#include "cmdmeasures.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <cmath>

#include "Axis3D.h"
#include "Marker3D.h"
#include "Measure3D.h"
#include "Object3D.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"
#include "wizard.h"

using meshkernel::point;

CmdMeasures::CmdMeasures(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                         int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
    // The angle mode is built but not offered.
    if (ui) ui->rbAngle3Points->hide();
}

// ---------------------------------------------------------------- entering and leaving

void CmdMeasures::direct_execution(bool on)
{
    // Unlike initialize(), this entry leaves the tree panel's rows and opacities alone. Switching
    // off goes through leave(), which does nothing when the tool was not started.
    if (!ui) return;
    if (on) {
        ui->gbViewerInfo->setVisible(false);
        // The button serves both schemes, but the table below is shown for indirect bonding alone.
        ui->pbEditBonding->setVisible(wizard && (wizard->isIndirectBonding() || wizard->isBracketTray()));
        // The bracket positions table, expanded, in the indirect-bonding scheme.
        if (scene) scene->setBondingFormVisible(wizard && wizard->isIndirectBonding(), true);
        connectUI();
    } else {
        ui->pbEditBonding->setVisible(false);
        if (scene) scene->setBondingFormVisible(false, false);
        leave();
    }
}

// Prepares the tree panel and the view before the common start in connectUI(). A second call while
// the tool runs returns at once, so opacities changed in the meantime are not reset.
void CmdMeasures::initialize()
{
    if (started || !scene || !ui) return;
    showBuiltAppliance();
    if (treeView && wizard) {
        const bool tads = wizard->schemeHaveTADS();
        const bool manual = wizard->haveManualTADS();
        const bool upper = wizard->isUpperWorkingArch();
        treeView->enabledHelp(false, QString());
        treeView->resetStructureName();
        treeView->resetSupportsName();
        treeView->setOpacityOnOffMode(UPPER_ARCH, false);
        treeView->setOpacityOnOffMode(LOWER_ARCH, false);
        treeView->setOpacityOnOffMode(FRAMEWORK, true);
        treeView->setOpacityOnOffMode(TADS, true);
        treeView->updateTree(tads, false);
        treeView->setElementVisibile(EXPANDER, wizard->schemeHaveExpander());
        treeView->setElementVisibile(TADS, true);
        // The flags are positional: the sixth and seventh depend on the scheme here and in
        // showElements() below, so the two calls have to be changed together.
        treeView->enabledElements(true, true, true, true, true, tads && !manual, tads, false, false, false, false,
                                  false, false, false, false, true);
        treeView->showElements(true, true, true, true, true, tads && !manual, tads, false, false, false, false, false,
                               false, false, false);
        // The working arch is shown in full and the other one hidden: with an upper working arch,
        // 100 for the upper and 0 for the lower.
        treeView->setOpacity(UPPER_ARCH, upper ? 100 : 0, true);
        treeView->setOpacity(LOWER_ARCH, upper ? 0 : 100, true);
        treeView->setOpacity(TADS, 0, true);
        if (tads) {
            treeView->setOpacity(SUPPORTS, 100, true);
            treeView->setOpacity(FASTENERS, manual ? 0 : 100, true);
        }
    }
    if (tools && wizard) tools->workingView(wizard->isUpperWorkingArch());
    scene->update();
    connectUI();
}

// Can run again while the tool is already started, since direct_execution() does not test for
// that; the page then goes back to the distance mode with nothing measured.
void CmdMeasures::connectUI()
{
    if (!ui || !scene) return;
    // Set before the events are processed below, so that an initialize() arriving during them
    // returns at once.
    started = true;
    setCommandTitle(tr("Measures"));
    scene->showCommandTip(tr("Usage tip: pick points on the models to measure."));
    // Without this guard a repeated entry would connect the slots twice, and one click would then
    // count as two picks.
    if (!m_connected) {
        m_connected = true;
        connect(scene, &CustomOpenGLScene::pointPickedOnObject, this, &CmdMeasures::onPointPickedOnMesh);
        // A click that hits nothing is answered only while picking is on.
        connect(scene, &CustomOpenGLScene::pickMissed, this, [this] {
            if (scene && scene->getActiveMeshPicking()) refusePick(missedPickReason());
        });
        connect(ui->pbCloseMeasures, &QPushButton::clicked, this, &CmdMeasures::onCloseMeasures);
        connect(ui->pbResetPick, &QPushButton::clicked, this, &CmdMeasures::onResetPick);
        for (QRadioButton* radio : {ui->rbDistance, ui->rbOrthoDistance, ui->rbOcclusalDistance, ui->rbAngle3Points})
            connect(radio, &QRadioButton::toggled, this, &CmdMeasures::onModeChanged);
    }
    {
        // Every entry starts in the distance mode.
        const QSignalBlocker block(ui->rbDistance);
        // The blocker keeps this radio from running onModeChanged(), as the clearing and the start
        // of picking follow below. A radio that turns off in exchange still signals, but
        // onModeChanged() ignores it.
        ui->rbDistance->setChecked(true);
    }
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageMeasures::PageMeasuresIndex);
    QApplication::processEvents();
    // Clearing turns picking off, so it has to come before startPicking().
    clearMeasurement();
    startPicking();
}

// Removes the drawn results and then disconnects. The order matters for the flag: disconnecUI()
// resets started, which this method tests first.
void CmdMeasures::leave()
{
    if (!started) return;
    clearMeasurement();
    if (scene) {
        scene->hideMessage();
        scene->hideCommandTip();
    }
    disconnecUI();
}

// Ends picking without clearing: drawn results stay, still tracked in the lists, until the next
// connectUI() clears them.
void CmdMeasures::onApply() { disconnecUI(); }

void CmdMeasures::disconnecUI()
{
    if (scene) {
        scene->setActiveMeshPicking(false);
        disconnect(scene, &CustomOpenGLScene::pointPickedOnObject, this, &CmdMeasures::onPointPickedOnMesh);
        // The handler of this signal is a lambda, which cannot be named here; the null slot drops
        // all connections of the signal to this object.
        disconnect(scene, &CustomOpenGLScene::pickMissed, this, nullptr);
    }
    if (ui && m_connected) {
        disconnect(ui->pbCloseMeasures, nullptr, this, nullptr);
        disconnect(ui->pbResetPick, nullptr, this, nullptr);
        for (QRadioButton* radio : {ui->rbDistance, ui->rbOrthoDistance, ui->rbOcclusalDistance, ui->rbAngle3Points})
            disconnect(radio, nullptr, this, nullptr);
    }
    m_connected = false;
    started = false;
}

void CmdMeasures::onCloseMeasures()
{
    // Leaving goes through the tree panel's Measures toggle, so that the panel
    // leaves its measuring mode too; it then closes the page through the main window.
    if (treeView)
        treeView->onMeasures(false);
    else if (mainWindow)
        mainWindow->toggleMeasuresPage(false);
}

// ---------------------------------------------------------------- modes and resets

CmdMeasures::MeasureMode CmdMeasures::currentMode() const
{
    // Distance is the fallback, both without a page and when none of the three other radios is
    // checked.
    if (!ui) return MeasureDistance;
    if (ui->rbOrthoDistance->isChecked()) return MeasureOrthogonal;
    if (ui->rbOcclusalDistance->isChecked()) return MeasureOcclusal;
    if (ui->rbAngle3Points->isChecked()) return MeasureAngle;
    return MeasureDistance;
}

QColor CmdMeasures::labelColorForMode(MeasureMode mode) const
{
    switch (mode) {
    case MeasureOrthogonal: return QColor(122, 162, 122, 200);
    case MeasureOcclusal: return QColor(182, 140, 89, 200);
    case MeasureAngle: return QColor(146, 122, 162, 200);
    case MeasureDistance:
    default: return QColor(118, 148, 172, 200);
    }
}

QString CmdMeasures::workingArchName() const
{
    // Without a wizard the upper arch counts as the working one; startPicking() and the occlusal
    // ray direction follow the same rule.
    return wizard && !wizard->isUpperWorkingArch() ? QStringLiteral("lowerArch") : QStringLiteral("upperArch");
}

// Can be null, so the callers test the result before measuring against it.
Object3D* CmdMeasures::workingArch() const { return scene ? scene->getObjectByName(workingArchName()) : nullptr; }

// Fits the page and the tip to the checked mode and turns picking on. It does not drop points
// already collected, so its callers reset first.
void CmdMeasures::startPicking()
{
    if (!ui || !scene) return;
    const MeasureMode mode = currentMode();
    ui->gbDistance->setVisible(mode != MeasureAngle);
    ui->gbAngle->setVisible(mode == MeasureAngle);
    const QString arch = wizard && !wizard->isUpperWorkingArch() ? tr("lower") : tr("upper");
    switch (mode) {
    case MeasureDistance:
        scene->showCommandTip(tr("Usage tip: Pick 2 points to measure the distance between them."));
        break;
    case MeasureOrthogonal:
        scene->showCommandTip(
            tr("Usage tip: Pick a point to measure its orthogonal distance to the %1 arch model.").arg(arch));
        break;
    case MeasureOcclusal:
        scene->showCommandTip(tr("Usage tip: Pick a point on another mesh to measure its distance to the %1 arch "
                                 "model along the occlusal direction.")
                                  .arg(arch));
        break;
    case MeasureAngle:
        scene->showCommandTip(tr("Usage tip: Pick 3 points to measure the angle they form."));
        break;
    }
    scene->setActiveMeshPicking(true);
}

// Drops the collected points, their markers and the shown values, but keeps finished measures and
// angle drawings in the scene. Picking is off afterwards, and the caller has to turn it on again.
void CmdMeasures::resetCurrentPick()
{
    if (!scene) return;
    scene->setActiveMeshPicking(false);
    for (Marker3D* marker : m_pickMarkers) scene->removeMarker(marker, true);
    m_pickMarkers.clear();
    m_points.clear();
    m_measureDone = false;
    if (ui) {
        ui->lbDistance->setText(QStringLiteral("-"));
        ui->lbAngle->setText(QStringLiteral("-"));
    }
    scene->hideMessage();
    scene->update();
}

// Removes everything the tool has drawn. The lists are emptied right after the removal, so that no
// later call reaches an object already removed.
void CmdMeasures::clearMeasurement()
{
    if (!scene) return;
    resetCurrentPick();
    for (Marker3D* marker : m_angleMarkers) scene->removeMarker(marker, true);
    for (Axis3D* axis : m_angleAxes) scene->removeAxis(axis, true);
    for (Marker3D* label : m_angleLabels) scene->removeMarker(label, true);
    for (Measure3D* measure : m_measures) scene->removeMeasure(measure, true);
    m_angleMarkers.clear();
    m_angleAxes.clear();
    m_angleLabels.clear();
    m_measures.clear();
    scene->update();
}

// Starts the new mode with no points, so that a first distance pick is not taken for an orthogonal
// one. Results of the earlier mode stay visible.
void CmdMeasures::onModeChanged()
{
    auto* radio = qobject_cast<QRadioButton*>(sender());
    // A radio that turns off is not a new choice.
    if (radio && !radio->isChecked()) return;
    resetCurrentPick();
    startPicking();
}

// Goes further than a mode change: the finished measures and angles are removed too, not just the
// current pick.
void CmdMeasures::onResetPick()
{
    clearMeasurement();
    startPicking();
}

// ---------------------------------------------------------------- picks

Marker3D* CmdMeasures::pointMarker(point const& p, QColor const& color, QString const& base)
{
    // The scene must exist, which the callers check. The name is made unique because several
    // markers can share a base name.
    Marker3D* marker = scene->setMarker(&p[0], 0.5f, color, scene->uniqueMarkerName(base), QString(), QString(), 1.0f);
    if (marker) {
        marker->setPointSmall(true);
        // Keeps the marker itself from taking a later click meant for the model under it.
        marker->setPickable(false);
    }
    return marker;
}

// The measure must not be null. Once in m_measures it outlives later picks and goes with
// clearMeasurement(). A length of 12.3 is shown as "12.30 mm".
void CmdMeasures::keepMeasure(Measure3D* measure, QColor const& color)
{
    measure->setLabelColor(color);
    m_measures.append(measure);
    if (ui) ui->lbDistance->setText(tr("%1 mm").arg(double(measure->getMeasure()), 0, 'f', 2));
}

// Runs once per pick. In distance mode the first point gets a yellow marker, the second draws the
// measure, and a third begins a new pair.
void CmdMeasures::onPointPickedOnMesh(point p, int face, QString const& name)
{
    Q_UNUSED(face);
    if (!scene || name.isEmpty()) return;
    const MeasureMode mode = currentMode();
    // Refused before the point is stored, so a wrong click leaves the previous result and its
    // values in place.
    if (mode == MeasureOcclusal && name == workingArchName()) {
        refusePick(tr("That point is on the working arch: pick a point outside it"));
        scene->setActiveMeshPicking(true);
        return;
    }
    // The last result stays readable until this next pick; now its points are dropped, while its
    // measure remains in the scene.
    if (m_measureDone) resetCurrentPick();
    m_points.append(p);

    // Two points for a distance, three for an angle, and one for the orthogonal and occlusal
    // modes, where the working arch supplies the other end.
    const int needed = mode == MeasureDistance ? 2 : (mode == MeasureAngle ? 3 : 1);
    if (m_points.size() < needed) {
        if (Marker3D* marker = pointMarker(p, QColor(Qt::yellow), QStringLiteral("measureToolPick")))
            m_pickMarkers.append(marker);
    } else {
        for (Marker3D* marker : m_pickMarkers) scene->removeMarker(marker, true);
        m_pickMarkers.clear();
        const QColor color = labelColorForMode(mode);
        const QString measureName = scene->uniqueMeasureName(QStringLiteral("measureTool"));
        const QString suffix = tr("mm");
        // A failure's message stays on the view; any other is hidden.
        bool failed = false;
        switch (mode) {
        case MeasureDistance:
            keepMeasure(scene->setMeasure(m_points[0], m_points[1], measureName, QString(), suffix), color);
            break;
        case MeasureOrthogonal: {
            Object3D* arch = workingArch();
            if (!arch) {
                scene->showMessage(tr("No arch model found"), false, false, false);
                failed = true;
                break;
            }
            Measure3D* measure = scene->setMeasure(m_points[0], arch, measureName, QString(), suffix);
            // An invalid measure is removed here because it never enters m_measures, the list
            // clearMeasurement() works from.
            if (measure && measure->valid()) {
                keepMeasure(measure, color);
            } else {
                scene->removeMeasure(measure, true);
                if (ui) ui->lbDistance->setText(tr("N/A"));
                scene->showMessage(tr("No valid projection found"), false, false, false);
                failed = true;
            }
            break;
        }
        case MeasureOcclusal: {
            Object3D* arch = workingArch();
            // The ray runs along +y for an upper working arch and along -y for a lower one. From a
            // point at y = -5, a hit at y = 1 on the upper arch gives 6.
            const point direction = wizard && !wizard->isUpperWorkingArch() ? point(0, -1, 0) : point(0, 1, 0);
            const point from = m_points[0];
            point hit;
            if (arch && arch->IntersectWithRay(&from[0], &direction[0], &hit[0])) {
                keepMeasure(scene->setMeasure(from, hit, measureName, QString(), suffix), color);
            } else {
                // The red marker shows where the ray started. It joins m_pickMarkers, so the next
                // pick removes it.
                if (Marker3D* marker = pointMarker(from, QColor(Qt::red), QStringLiteral("measureToolPt")))
                    m_pickMarkers.append(marker);
                if (ui) ui->lbDistance->setText(tr("n/a"));
            }
            break;
        }
        case MeasureAngle:
            computeAngle(color);
            break;
        }
        // Set after a failure as well. Otherwise the next pick would be appended behind the old
        // point, and m_points[0] would be measured again.
        m_measureDone = true;
        if (!failed) scene->hideMessage();
        scene->showCommandTip(tr("Usage tip: Pick a new point to start a new measurement."));
    }
    // Needed after each pick, as resetCurrentPick() above may have turned picking off.
    scene->setActiveMeshPicking(true);
    scene->update();
}

// Measures the angle at the second point, B. Its drawings go into lists of their own, which
// resetCurrentPick() does not touch, so they survive the next pick.
void CmdMeasures::computeAngle(QColor const& color)
{
    if (!scene || m_points.size() < 3) return;
    const point A = m_points[0], B = m_points[1], C = m_points[2];
    for (const point& p : {A, B, C})
        if (Marker3D* marker = pointMarker(p, QColor(Qt::red), QStringLiteral("measureToolPt")))
            m_angleMarkers.append(marker);

    const point u = A - B, v = C - B;
    // The arctangent of cross length and dot product gives 0 to 180 degrees and stays accurate
    // near both ends, where an arccosine does not. Legs (1,0,0) and (0,1,0) give atan2(1, 0),
    // shown as 90.00°.
    const double angle = std::atan2(double(meshkernel::len(meshkernel::cross(u, v))), double(meshkernel::dot(u, v)));

    for (const point& end : {A, C}) {
        Axis3D* leg = scene->setAxis(&B[0], &end[0], QColor(Qt::gray), 2,
                                     scene->uniqueAxisName(QStringLiteral("measureToolAngle")));
        if (!leg) continue;
        leg->persistent = false;
        m_angleAxes.append(leg);
    }

    // Both legs are brought to length 1 first, so that the longer one does not pull the label to
    // its side. For legs along x and y, the label lands about (1.41, 1.41, 0) from B, at a
    // distance of 2.
    const point bisector = meshkernel::normalized(meshkernel::normalized(u) + meshkernel::normalized(v));
    const point at = B + 2.0f * bisector;
    const QString text = tr("%1°").arg(angle * 180.0 / 3.1415927, 0, 'f', 2);
    Marker3D* label = scene->setMarker(&at[0], 0.0f, color, scene->uniqueMarkerName(QStringLiteral("measureToolAngle")),
                                       text, QString(), 1.0f);
    if (label) m_angleLabels.append(label);
    if (ui) ui->lbAngle->setText(text);
}
