// The model editor's smoothing brush: every pick of a stroke smooths the patch of
// surface connected to the brush centre inside the brush sphere. During a stroke
// only the working positions and the GPU buffer change; the mesh, its normals and
// its search structures follow once per stroke. Strokes are undone one by one
// while the tool runs; the whole run is one entry of the editor's undo.
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QToolTip>

#include "KDtree.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "cmdeditor.h"
#include "customopenglscene.h"
#include "ui_mainwindow.h"
#include "undoredoLocalChanges.h"
#include "undoredoObject3D.h"

// Prepares the brush: whole-object undo entry, working copies, default settings, stroke undo, then
// the connections and pick mode that let strokes begin.
void CmdEditor::onToolLocalSmooth()
{
    if (!m_workObject || m_tool != ToolNone) return;
    m_tool = ToolLocalSmooth;
    // Pushed before anything is smoothed, since this is the state that Cancel returns to.
    pushUndo(QStringLiteral("Local Smooth"));

    m_workMesh = m_workObject->getMesh();
    m_workMesh->need_neighbors(true);
    // The normals must be ready before m_normals copies them below.
    m_workMesh->need_normals(false);
    m_kdTree = m_workObject->getKdTree();
    const size_t nv = m_workMesh->vertices.size();
    m_workMesh->flags.resize(nv, 0u);
    m_touched.assign(nv, false);
    // Picks change these copies while the mesh keeps the state from before the stroke, which the
    // end of the stroke needs for its undo entry.
    m_positions = m_workMesh->vertices;
    m_normals = m_workMesh->normals;

    m_radius = 2.0f;
    // The square of the radius, 2 * 2, kept beside it because the brush searches compare squared
    // distances. The two must change together.
    m_radius2 = 4.0f;
    const QString radiusText = QStringLiteral("%1mm").arg(double(m_radius), 0, 'f', 1);
    {
        // Blocks valueChanged while the slider is set to 200, its position for 2.0 mm.
        const QSignalBlocker blocker(ui->hsEditorLSmoothRadius);
        ui->hsEditorLSmoothRadius->setValue(200);
    }
    ui->hsEditorLSmoothRadius->setToolTip(radiusText);
    ui->lbEditorLSmoothRadius->setText(radiusText);

    createBrushMarker();

    // Matches slider position 45 on the scale of onLocalSmoothStrengthChanged: 45 * 0.001 = 0.045.
    m_smoothFactor = 0.045f;
    {
        const QSignalBlocker blocker(ui->hsEditorLSmoothStrength);
        ui->hsEditorLSmoothStrength->setValue(45);
    }
    ui->hsEditorLSmoothStrength->setToolTip(QStringLiteral("45"));
    ui->lbEditorLSmoothStrenght->setText(QStringLiteral("45"));

    m_localUndo = new UndoRedoLocalDataStack(m_workObject);
    ui->pbEditorLSmoothUndo->setEnabled(false);
    ui->pbEditorLSmoothRedo->setEnabled(false);
    m_toolConnections
        << connect(m_localUndo, &UndoRedoLocalDataStack::canUndoSignal, this, &CmdEditor::onLocalUndoEnabled)
        << connect(m_localUndo, &UndoRedoLocalDataStack::canRedoSignal, this, &CmdEditor::onLocalRedoEnabled)
        << connect(ui->pbEditorLSmoothUndo, &QPushButton::clicked, this, &CmdEditor::onLocalUndo)
        << connect(ui->pbEditorLSmoothRedo, &QPushButton::clicked, this, &CmdEditor::onLocalRedo);

    // The Undo and Redo keys act on strokes while the tool runs.
    if (m_undoShortcut) {
        // With both slots connected, one key press would undo a stroke and also the editor's
        // whole-object step beneath the running tool. onEndLocalSmooth restores the connection.
        disconnect(m_undoShortcut, &QShortcut::activated, this, &CmdEditor::onUndo);
        m_toolConnections << connect(m_undoShortcut, &QShortcut::activated, this, &CmdEditor::onLocalUndo);
    }
    if (m_redoShortcut) {
        disconnect(m_redoShortcut, &QShortcut::activated, this, &CmdEditor::onRedo);
        m_toolConnections << connect(m_redoShortcut, &QShortcut::activated, this, &CmdEditor::onLocalRedo);
    }

    m_toolConnections
        << connect(ui->hsEditorLSmoothRadius, &QSlider::valueChanged, this, &CmdEditor::onLocalSmoothRadiusChanged)
        << connect(ui->hsEditorLSmoothRadius, &QSlider::sliderPressed, this, &CmdEditor::onLocalSmoothRadiusEditing)
        << connect(ui->hsEditorLSmoothRadius, &QSlider::sliderReleased, this,
                   &CmdEditor::onLocalSmoothRadiusFinished)
        << connect(ui->pbDefaultRadius_Edit_LocalSmooth, &QPushButton::clicked, this,
                   &CmdEditor::onRadiusDefaultSmooth)
        << connect(ui->pbPrefRadius1_Edit_LocalSmooth, &QPushButton::clicked, this, &CmdEditor::onRadiusPref1Smooth)
        << connect(ui->pbPrefRadius2_Edit_LocalSmooth, &QPushButton::clicked, this, &CmdEditor::onRadiusPref2Smooth)
        << connect(ui->hsEditorLSmoothStrength, &QSlider::valueChanged, this,
                   &CmdEditor::onLocalSmoothStrengthChanged)
        << connect(scene, &CustomOpenGLScene::pointPicked, this, &CmdEditor::onPointSmoothStart)
        << connect(scene, &CustomOpenGLScene::pickContinuoslyEnd, this, &CmdEditor::onPointSmoothContinuoslyEnd)
        << connect(ui->pbEditorLSmooth, &QPushButton::clicked, this, &CmdEditor::onEndLocalSmooth)
        << connect(ui->pbEditorLSmoothCancel, &QPushButton::clicked, this, &CmdEditor::onLocalSmoothCancel);

    m_brushActive = false;
    scene->setActiveMesh(m_workObject->getName());
    scene->setPickContinuosly(true);
    showToolPage(Ui_PageEditor::EditorLocalSmoothPage, brushTip());
}

// Runs for each pick of a stroke, not just the first; onPointSmoothContinuoslyEnd closes the
// stroke.
void CmdEditor::onPointSmoothStart(meshkernel::point p)
{
    if (m_tool != ToolLocalSmooth) return;
    m_brushActive = true;
    if (m_brushMarker) {
        m_brushMarker->setPos(&p[0]);
        m_brushMarker->setVisible(true);
    }
    repaint();
    localSmooth(p);
}

void CmdEditor::localSmooth(meshkernel::point p)
{
    if (m_tool != ToolLocalSmooth || !m_workMesh || !m_kdTree || !m_workObject) return;
    // The tree belongs to the mesh, which does not move during a stroke, so the seed is found
    // among the positions from before it, while the region is gathered from the current
    // m_positions. A negative seed means no vertex within the radius, and the pick does nothing.
    const int seed = m_kdTree->closest_to_pt_idx(p, m_radius2);
    if (seed < 0) return;
    editorbrush::regionInSphere(*m_workMesh, m_positions, seed, p, m_radius2, m_scratch, m_region);
    if (m_region.empty()) return;
    editorbrush::smoothRegion(*m_workMesh, m_positions, m_region, m_smoothFactor, m_smoothPasses, m_scratch);
    // Marks add up over the stroke, so a vertex smoothed by many picks still gives one undo
    // record.
    for (const int v : m_region) m_touched[size_t(v)] = true;
    m_workObject->updatePartialGeomMeshBySelection(m_region, m_positions, m_normals);
    repaint();
}

// Closes a stroke: the touched vertices' old values go to the stroke undo, then their new ones
// into the mesh. A stroke that touched nothing adds no entry.
void CmdEditor::onPointSmoothContinuoslyEnd()
{
    if (m_tool != ToolLocalSmooth) return;
    m_brushActive = false;
    std::vector<int> indices;
    // Gives each touched vertex once, in ascending order: marks on 1 and 3 become the list 1, 3.
    for (size_t v = 0; v < m_touched.size(); ++v)
        if (m_touched[v]) indices.push_back(int(v));
    if (!indices.empty() && m_workMesh && m_localUndo) {
        std::vector<meshkernel::point> positions, normals;
        positions.reserve(indices.size());
        normals.reserve(indices.size());
        const bool haveNormals = m_workMesh->normals.size() == m_workMesh->vertices.size();
        for (const int v : indices) {
            positions.push_back(m_workMesh->vertices[size_t(v)]);
            normals.push_back(haveNormals ? m_workMesh->normals[size_t(v)] : m_normals[size_t(v)]);
        }
        // Without this reset, the next stroke's entry would include these vertices again. The size
        // stays one mark per vertex.
        m_touched.assign(m_touched.size(), false);
        // Must come before the loop below, which overwrites the mesh values being saved.
        m_localUndo->insertChange(indices, positions, normals);
        // The mesh takes the stroke's result; the moved vertices keep the normals
        // they were drawn with. Then the bounds and search structures follow.
        for (const int v : indices) {
            m_workMesh->vertices[size_t(v)] = m_positions[size_t(v)];
            if (haveNormals) m_workMesh->normals[size_t(v)] = m_normals[size_t(v)];
        }
        m_workMesh->need_bsphere(true);
        m_workObject->forceMeshUpdate(false, nullptr, false);
    }
    // Fetched again after the update, so that the next stroke looks for its seed among the moved
    // vertices.
    m_kdTree = m_workObject ? m_workObject->getKdTree() : nullptr;
    if (m_brushMarker) m_brushMarker->setVisible(false);
    repaint();
}

// Takes back one stroke in the mesh, then reloads the working copies. Without the reload, the next
// pick would smooth from the undone positions and its stroke would write them back into the mesh.
void CmdEditor::onLocalUndo()
{
    if (!m_localUndo || !m_localUndo->undoLastChange()) return;
    m_positions = m_workMesh->vertices;
    m_normals = m_workMesh->normals;
    m_kdTree = m_workObject->getKdTree();
    repaint();
}

// Mirrors onLocalUndo: redo changes the mesh too, so the copies and the tree pointer are
// refreshed. Nothing happens when there is no stroke to redo.
void CmdEditor::onLocalRedo()
{
    if (!m_localUndo || !m_localUndo->redoLastChange()) return;
    m_positions = m_workMesh->vertices;
    m_normals = m_workMesh->normals;
    m_kdTree = m_workObject->getKdTree();
    repaint();
}

// The button's state also serves as a record of whether strokes remain: onLocalSmoothApply reads
// it.
void CmdEditor::onLocalUndoEnabled(bool enabled) { ui->pbEditorLSmoothUndo->setEnabled(enabled); }
void CmdEditor::onLocalRedoEnabled(bool enabled) { ui->pbEditorLSmoothRedo->setEnabled(enabled); }

void CmdEditor::onLocalSmoothRadiusChanged(int value) { setRadiusFromSlider(value, true); }
// Pressing the radius slider shows the marker as a preview, and releasing it hides the marker
// again.
void CmdEditor::onLocalSmoothRadiusEditing() { placeMarkerAtPreview(); }

void CmdEditor::onLocalSmoothRadiusFinished()
{
    if (m_brushMarker) m_brushMarker->setVisible(false);
    repaint();
}

void CmdEditor::onLocalSmoothStrengthChanged(int value)
{
    // Maps slider steps to thousandths, so 100 gives 0.1. The new factor applies from the next
    // pick.
    m_smoothFactor = float(value) * 0.001f;
    const QString text = QString::number(value);
    ui->hsEditorLSmoothStrength->setToolTip(text);
    ui->lbEditorLSmoothStrenght->setText(text);
    if (ui->hsEditorLSmoothStrength->isVisible()) QToolTip::showText(QCursor::pos(), text, ui->hsEditorLSmoothStrength);
}

// The common exit of the tool, also used by Cancel once it has restored the object. Strokes are
// already in the mesh by now, so nothing is written to it here.
void CmdEditor::onEndLocalSmooth()
{
    if (m_tool != ToolLocalSmooth) return;
    removeBrushMarker();
    if (scene) {
        scene->setActiveMesh(QString());
        scene->setPickContinuosly(false);
    }
    // Every connection of the tool goes, the stroke shortcuts with them; the keys
    // return to the editor's Undo and Redo. The stroke entries end here, the
    // tool's whole-object entry stays.
    disconnectTool();
    // Stored with the editor's connections, not the tool's, so that the key keeps working after
    // this tool has ended.
    if (m_undoShortcut)
        m_editorConnections << connect(m_undoShortcut, &QShortcut::activated, this, &CmdEditor::onUndo);
    if (m_redoShortcut)
        m_editorConnections << connect(m_redoShortcut, &QShortcut::activated, this, &CmdEditor::onRedo);
    delete m_localUndo;
    m_localUndo = nullptr;
    if (m_workObject) m_workObject->cleanTemporaryData();
    m_positions.clear();
    m_normals.clear();
    m_touched.clear();
    m_brushActive = false;
    // The tree was obtained from the object, so the pointer is dropped and not deleted.
    m_kdTree = nullptr;
    backToTools();
}

// Reverts all strokes in one step through the entry pushed when the tool started, whatever the
// stroke undo holds.
void CmdEditor::onLocalSmoothCancel()
{
    if (m_tool != ToolLocalSmooth) return;
    if (undoRedo) {
        undoRedo->undoLastChange(true);
        // After the undo, the entry is waiting for redo; forgetting it keeps the cancelled strokes
        // from being brought back.
        undoRedo->forgetLastChange(false);
    }
    onEndLocalSmooth();
}

void CmdEditor::onLocalSmoothApply()
{
    if (m_tool != ToolLocalSmooth) return;
    // A disabled button means no stroke is left, either because none was made or because all were
    // undone. The tool's entry would then be an empty undo step, so it is taken back as in Cancel.
    if (!ui->pbEditorLSmoothUndo->isEnabled() && undoRedo) {
        undoRedo->undoLastChange(true);
        undoRedo->forgetLastChange(false);
    }
    onEndLocalSmooth();
}
