// The model editor's face deletion brush: a spherical brush paints a selection
// (the faces connected to the brush centre, or all faces within the brush), which
// is deleted in one undoable step.
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolTip>

#include "KDtree.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "MeshRemove.h"
#include "Object3D.h"
#include "cleaner.h"
#include "cmdeditor.h"
#include "customopenglscene.h"
#include "preferences.h"
#include "ui_mainwindow.h"

// Paints a selection on the mesh with a spherical brush and deletes the selected faces. Starting
// the tool prepares the mesh data, borrows the object's k-d tree and connects the page. Each scene
// pick passes through onPointSelectionStart to paintAt, which changes vertex bits first and then
// refreshes the faces around them; onPointContinuoslyEnd closes the stroke. The radius and its
// square are shared by the picks and the slider slots and must change together. Apply and Cancel
// both end in onEndDeleteFaces, which drops the selection, the marker and the tree pointer.
void CmdEditor::onToolDeleteFaces()
{
    if (!m_workObject || m_tool != ToolNone) return;
    m_tool = ToolDeleteFaces;
    m_workMesh = m_workObject->getMesh();
    m_workMesh->need_neighbors(true);
    m_workMesh->need_adjacentfaces(true);
    m_workMesh->need_SelectionFlags();
    m_kdTree = m_workObject->getKdTree();
    // The radius is shared with the smoothing brush: the face brush paints with
    // the radius its own slider shows, not with whatever the other brush left.
    m_radius = float(ui->hsSelectionRadius->value()) * 0.01f;
    // The square is kept beside the radius because some searches compare squared distances: a
    // slider value of 150 gives 1.5 and 2.25.
    m_radius2 = m_radius * m_radius;

    createBrushMarker();

    m_toolConnections
        << connect(ui->hsSelectionRadius, &QSlider::valueChanged, this, &CmdEditor::onSelectionRadiusChanged)
        << connect(ui->hsSelectionRadius, &QSlider::sliderPressed, this, &CmdEditor::onSelectionRadiusEditing)
        << connect(ui->hsSelectionRadius, &QSlider::sliderReleased, this, &CmdEditor::onSelectionRadiusFinished)
        << connect(ui->pbDefaultRadius_Edit_DelFaces, &QPushButton::clicked, this, &CmdEditor::onRadiusDefaultDel)
        << connect(ui->pbPrefRadius1_Edit_DelFaces, &QPushButton::clicked, this, &CmdEditor::onRadiusPref1Del)
        << connect(ui->pbPrefRadius2_Edit_DelFaces, &QPushButton::clicked, this, &CmdEditor::onRadiusPref2Del)
        << connect(scene, &CustomOpenGLScene::pointPicked, this, &CmdEditor::onPointSelectionStart)
        << connect(scene, &CustomOpenGLScene::pickContinuoslyEnd, this, &CmdEditor::onPointContinuoslyEnd)
        << connect(ui->pbSelectionClean, &QPushButton::clicked, this, &CmdEditor::onToolDeleteFacesDeselectAll)
        << connect(ui->pbSelectionInvert, &QPushButton::clicked, this, &CmdEditor::onToolDeleteFacesInvert)
        << connect(ui->pbDeleteSelectedFaces, &QPushButton::clicked, this, &CmdEditor::onToolDeleteFacesApply)
        << connect(ui->pbDeleteSelectedFacesCancel, &QPushButton::clicked, this, &CmdEditor::onEndDeleteFaces);

    ui->pbDeleteSelectedFaces->setEnabled(anyFaceSelected());
    m_brushActive = false;
    // -1 matches no vertex, so the first pick of a stroke is never skipped as a repeat.
    m_lastSeedVertex = -1;
    scene->setActiveMesh(m_workObject->getName());
    scene->setPickContinuosly(true);
    showToolPage(Ui_PageEditor::EditorDeleteFacesPage, brushTip());
}

// Scans the face bits until one is set, in the worst case the whole mesh. It is therefore called
// when the tool starts and when a stroke ends, not on each pick.
bool CmdEditor::anyFaceSelected() const
{
    if (!m_workMesh) return false;
    for (bool b : m_workMesh->selectionFaces)
        if (b) return true;
    return false;
}

void CmdEditor::refreshSelectionDrawing()
{
    // Only the selection overlay changes: the vertex and triangle buffers stay.
    if (m_workObject) m_workObject->updateMeshSelection(false, false);
}

void CmdEditor::onPointSelectionStart(meshkernel::point p)
{
    // Control deselects when the three-button mouse preference is on; otherwise, or without
    // preferences, Shift does. The key is read at every pick, so it may change during a stroke.
    const Qt::Key modifierKey = prefs && prefs->use3ButtonsMouse() ? Qt::Key_Control : Qt::Key_Shift;
    const Qt::KeyboardModifier modifier =
        modifierKey == Qt::Key_Control ? Qt::ControlModifier : Qt::ShiftModifier;
    paintAt(p, QApplication::keyboardModifiers().testFlag(modifier));
}

void CmdEditor::paintAt(meshkernel::point p, bool deselect)
{
    // This method is public, so it checks for itself that the face brush is running and has its
    // mesh and tree.
    if (m_tool != ToolDeleteFaces || !m_workMesh || !m_kdTree) return;
    m_brushActive = true;
    if (m_brushMarker) {
        m_brushMarker->setPos(&p[0]);
        m_brushMarker->setVisible(true);
        m_brushMarker->setUniformColor(deselect ? QColor(Qt::green) : QColor(Qt::blue));
    }
    const bool select = !deselect;
    m_changed.clear();
    if (ui->rbSelectionNears->isChecked()) {
        std::vector<const float*> found;
        // This search takes the plain radius, while the nearest vertex search in the other branch
        // takes the square.
        m_kdTree->find_n_closest_to_pt(found, p, m_radius);
        if (found.empty()) return;
        m_region.clear();
        m_region.reserve(found.size());
        // The tree returns pointers to coordinates; painting needs vertex indices, so each one is
        // converted.
        for (const float* q : found) m_region.push_back(m_kdTree->getIndex(q));
        editorbrush::paintVertices(*m_workMesh, m_region, select, m_changed);
    } else {
        // The connected mode grows from the vertex nearest to the pick; a negative index means
        // none lies within the brush.
        const int s = m_kdTree->closest_to_pt_idx(p, m_radius2);
        if (s < 0) return;
        // While the brush stays nearest to the same vertex the region is not grown again, which
        // saves work on small movements.
        if (s != m_lastSeedVertex) {
            m_lastSeedVertex = s;
            editorbrush::regionInSphere(*m_workMesh, m_workMesh->vertices, s, p, m_radius2, m_scratch, m_region);
            editorbrush::paintVertices(*m_workMesh, m_region, select, m_changed);
        }
    }
    if (!m_changed.empty()) {
        // Only faces around vertices whose bit really changed are updated, so the cost follows the
        // stroke and not the mesh size.
        editorbrush::refreshFacesAround(*m_workMesh, m_changed);
        refreshSelectionDrawing();
    }
    // Needed even when no bit changed, because the marker may have moved.
    repaint();
}

void CmdEditor::onPointContinuoslyEnd()
{
    if (m_tool != ToolDeleteFaces) return;
    m_brushActive = false;
    // Without this reset, a new stroke starting at the same vertex, perhaps now deselecting, would
    // be skipped as a repeat.
    m_lastSeedVertex = -1;
    if (m_brushMarker) m_brushMarker->setVisible(false);
    ui->pbDeleteSelectedFaces->setEnabled(anyFaceSelected());
    repaint();
}

// Serves both brushes; smoothing only chooses whose slider and label are updated. Slider steps are
// hundredths of a millimetre, so 150 sets a radius of 1.5, a square of 2.25 and the text 1.5mm.
void CmdEditor::setRadiusFromSlider(int value, bool smoothing)
{
    m_radius = float(value) * 0.01f;
    m_radius2 = m_radius * m_radius;
    if (m_brushMarker) m_brushMarker->setSize(m_radius);
    const QString text = QStringLiteral("%1mm").arg(double(m_radius), 0, 'f', 1);
    QSlider* slider = smoothing ? ui->hsEditorLSmoothRadius : ui->hsSelectionRadius;
    QLabel* label = smoothing ? ui->lbEditorLSmoothRadius : ui->lbSelectionRadius;
    slider->setToolTip(text);
    label->setText(text);
    // The value can also change while the slider is hidden, and then no tooltip should pop up at
    // the cursor.
    if (slider->isVisible()) QToolTip::showText(QCursor::pos(), text, slider);
    placeMarkerAtPreview();
}

void CmdEditor::onSelectionRadiusChanged(int value) { setRadiusFromSlider(value, false); }

void CmdEditor::onSelectionRadiusEditing() { placeMarkerAtPreview(); }

void CmdEditor::onSelectionRadiusFinished()
{
    // The marker served as a size preview during the drag; the next pick in paintAt shows it
    // again.
    if (m_brushMarker) m_brushMarker->setVisible(false);
    repaint();
}

void CmdEditor::onToolDeleteFacesDeselectAll()
{
    if (!m_workMesh) return;
    m_workMesh->cleanFacesSelection();
    // Vertex bits are cleared along with the face bits, since painting works from vertices and
    // leftover ones would carry into the next stroke.
    m_workMesh->cleanVerticesSelection();
    ui->pbDeleteSelectedFaces->setEnabled(false);
    refreshSelectionDrawing();
    repaint();
}

void CmdEditor::onToolDeleteFacesInvert()
{
    if (!m_workMesh) return;
    // Both arrays must exist before they are flipped, since flipping an empty one selects nothing.
    // With 40 of 1000 faces selected, 960 are selected afterwards.
    m_workMesh->need_SelectionFlags();
    m_workMesh->selectionVertices.flip();
    m_workMesh->selectionFaces.flip();
    refreshSelectionDrawing();
    repaint();
}

void CmdEditor::onToolDeleteFacesApply()
{
    if (!m_workObject || !m_workMesh) return;
    // Pushed before the removal so that undo brings back the deleted faces.
    pushUndo(QStringLiteral("FacesCleaner"));
    const int before = int(m_workMesh->faces.size());
    m_workMesh->need_selectionFaces();
    meshkernel::remove_faces(m_workMesh, m_workMesh->selectionFaces);
    meshkernel::remove_unused_vertices(m_workMesh);
    // The flags are indexed by the old mesh, so they go before the singular vertex cleaning works
    // on the new one.
    m_workMesh->removeSelectionFlags();
    meshkernel::cleanAllSingularVertices(m_workMesh);
    m_workObject->forceMeshUpdate(true, nullptr, true);
    m_workObject->cleanTemporaryData();
    repaint();
    // Counted after the cleaning, so the number is the net change in faces and can differ from the
    // number selected.
    if (scene) scene->showMessage(tr("Deleted %1 faces").arg(before - int(m_workMesh->faces.size())));
    onEndDeleteFaces();
}

void CmdEditor::onEndDeleteFaces()
{
    disconnectTool();
    if (m_workObject && m_workObject->getMesh()) {
        m_workObject->getMesh()->removeSelectionFlags();
        m_workObject->updateMeshSelection(false, false);
    }
    removeBrushMarker();
    if (scene) {
        scene->setActiveMesh(QString());
        scene->setPickContinuosly(false);
    }
    m_brushActive = false;
    m_lastSeedVertex = -1;
    // The tree was obtained from the object and is only forgotten here, not deleted; paintAt does
    // nothing without it.
    m_kdTree = nullptr;
    backToTools();
}
