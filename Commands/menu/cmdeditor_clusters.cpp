// The model editor's cluster tool: the connected pieces of the edited mesh, every
// piece but the largest preselected, deleted in one undoable step.
#include <QLabel>
#include <QPushButton>

#include "Mesh.h"
#include "MeshComponents.h"
#include "MeshRemove.h"
#include "Object3D.h"
#include "cmdeditor.h"
#include "customopenglscene.h"
#include "ui_mainwindow.h"

// Finds the connected pieces of the edited mesh and lets the user choose which to delete, with
// buttons or by picking a face. Starting the tool stores a piece number per face in m_faceCluster
// and one flag per piece in m_clusterSelected. The selection slots change those flags and then
// call refreshClusters, which turns them into face bits on the mesh. Apply deletes by the face
// bits, so a flag counts only after refreshClusters has run. Apply and Cancel both finish in
// onEndDeleteClusters, which empties the shared vectors.
void CmdEditor::onToolDeleteClusters()
{
    if (!startManifoldTool(ToolClusters)) return;
    m_faceCluster.clear();
    m_clusterSizes.clear();
    m_clusterSelected.clear();

    meshkernel::find_comps(m_workMesh, m_faceCluster, m_clusterSizes, false);
    if (m_clusterSizes.size() <= 1) {
        if (scene) scene->showMessage(tr("The model is a single cluster"));
        m_faceCluster.clear();
        m_clusterSizes.clear();
        // Nothing is connected or shown yet, so resetting the tool is enough here; left set, it
        // would make the next tool refuse to start.
        m_tool = ToolNone;
        return;
    }

    m_clusterSelected.assign(m_clusterSizes.size(), 0);
    // refreshClusters writes selectionFaces by index, so the array must exist before the
    // preselection at the end of this method.
    m_workMesh->need_selectionFaces();

    m_toolConnections << connect(ui->pbClustersSmallers, &QPushButton::clicked, this,
                                 &CmdEditor::onToolDeleteClusterSelect)
                      << connect(ui->pbClustersNone, &QPushButton::clicked, this,
                                 &CmdEditor::onToolDeleteClusterSelectNone)
                      << connect(ui->pbClusterLess, &QPushButton::clicked, this,
                                 &CmdEditor::onToolDeleteClusterSelectLess)
                      << connect(ui->pbDeleteSelectedClusters, &QPushButton::clicked, this,
                                 &CmdEditor::onToolDeleteClusterApply)
                      << connect(ui->pbDeleteSelectedClustersCancel, &QPushButton::clicked, this,
                                 &CmdEditor::onEndDeleteClusters)
                      << connect(scene, &CustomOpenGLScene::facePicked, this, &CmdEditor::onToggleClusterWithFace);
    scene->setActiveMesh(m_workObject->getName());
    scene->setPickMode(true);

    showToolPage(Ui_PageEditor::EditorClustersPage, tr("Usage tip: Select clusters by size or double-click the left "
                                                       "mouse button."));
    ui->lbClusters->setText(tr("Clusters: %1").arg(m_clusterSizes.size()));
    onToolDeleteClusterSelect();
}

int CmdEditor::selectedClusterCount() const
{
    int n = 0;
    for (int s : m_clusterSelected) n += s != 0 ? 1 : 0;
    return n;
}

// A face is selected when the flag of its cluster is set: with flags 0, 0, 1 only faces numbered 2
// get their bit. Faces with a cluster number out of range stay unselected.
void CmdEditor::refreshClusters(const QString& label)
{
    if (!m_workMesh) return;
    m_workMesh->cleanFacesSelection();
    const size_t nf = std::min(m_workMesh->faces.size(), m_faceCluster.size());
    for (size_t f = 0; f < nf; ++f) {
        const int c = m_faceCluster[f];
        m_workMesh->selectionFaces[f] = c >= 0 && size_t(c) < m_clusterSelected.size() && m_clusterSelected[size_t(c)];
    }
    ui->lbSelectedClusters->setText(label);
    if (m_workObject) m_workObject->updateMeshSelection(false, false);
    repaint();
}

// Keeps cluster 0 and selects the rest, so it relies on find_comps numbering the largest piece
// first. The tool runs only with two or more clusters, so at least one is selected and the button
// can be enabled unconditionally.
void CmdEditor::onToolDeleteClusterSelect()
{
    if (m_clusterSelected.empty()) return;
    for (size_t c = 0; c < m_clusterSelected.size(); ++c) m_clusterSelected[c] = c == 0 ? 0 : 1;
    ui->pbDeleteSelectedClusters->setEnabled(true);
    refreshClusters(tr("Selected clusters: %1").arg(m_clusterSelected.size() - 1));
}

void CmdEditor::onToolDeleteClusterSelectNone()
{
    if (m_clusterSelected.empty()) return;
    std::fill(m_clusterSelected.begin(), m_clusterSelected.end(), 0);
    ui->pbDeleteSelectedClusters->setEnabled(false);
    refreshClusters(QStringLiteral("Selected clusters: 0"));
}

// Drops the selected cluster with the lowest number, one per click. Four clusters start as 0, 1,
// 1, 1; one click gives 0, 0, 1, 1 and the label shows 2.
void CmdEditor::onToolDeleteClusterSelectLess()
{
    if (m_clusterSelected.empty()) return;
    size_t first = m_clusterSelected.size();
    for (size_t c = 0; c < m_clusterSelected.size(); ++c)
        if (m_clusterSelected[c]) {
            first = c;
            break;
        }
    if (first == m_clusterSelected.size()) {
        ui->pbDeleteSelectedClusters->setEnabled(false);
        return;
    }
    m_clusterSelected[first] = 0;
    const int left = selectedClusterCount();
    ui->pbDeleteSelectedClusters->setEnabled(left > 0);
    refreshClusters(tr("Selected clusters: %1").arg(left));
}

// Flips the whole cluster that owns the picked face. Selecting every cluster is allowed on screen,
// but the delete button is then disabled until one is released.
void CmdEditor::onToggleClusterWithFace(int face)
{
    if (face < 0 || size_t(face) >= m_faceCluster.size()) return;
    const int c = m_faceCluster[size_t(face)];
    if (c < 0 || size_t(c) >= m_clusterSelected.size()) return;
    m_clusterSelected[size_t(c)] = m_clusterSelected[size_t(c)] ? 0 : 1;
    const int selected = selectedClusterCount();
    if (selected == int(m_clusterSelected.size())) {
        if (scene) scene->showMessage(tr("You cannot delete\nall clusters!"));
        ui->pbDeleteSelectedClusters->setEnabled(false);
    } else {
        ui->pbDeleteSelectedClusters->setEnabled(true);
    }
    refreshClusters(tr("Selected clusters: %1").arg(selected));
}

void CmdEditor::onToolDeleteClusterApply()
{
    if (!m_workObject || !m_workMesh) return;
    // Deleting every cluster would leave no model.
    if (selectedClusterCount() == int(m_clusterSelected.size())) return;
    // The undo entry has to hold the mesh with its faces still present, so it is pushed before any
    // removal.
    pushUndo(QStringLiteral("ClusterCleaner"));
    const int before = int(m_workMesh->faces.size());
    m_workMesh->need_selectionFaces();
    meshkernel::remove_faces(m_workMesh, m_workMesh->selectionFaces);
    meshkernel::remove_unused_vertices(m_workMesh);
    // The selection arrays were sized for the old faces and vertices and no longer match the
    // reduced mesh.
    m_workMesh->removeFacesSelection();
    m_workMesh->removeVerticesSelection();
    const int after = int(m_workMesh->faces.size());
    m_workObject->forceMeshUpdate(true, nullptr, true);
    m_workObject->cleanTemporaryData();
    repaint();
    if (scene) scene->showMessage(tr("Deleted %1 faces").arg(before - after));
    // The face to cluster numbers describe the mesh before deletion, so the tool ends rather than
    // continuing with them.
    onEndDeleteClusters();
}

void CmdEditor::onEndDeleteClusters()
{
    // Disconnecting first keeps clicks and picks from reaching the slots while their state is
    // taken down.
    disconnectTool();
    if (m_workObject) {
        m_workObject->updateMeshSelection(true, true);
        m_workObject->cleanTemporaryData();
        if (m_workObject->getMesh()) m_workObject->getMesh()->removeSelectionFlags();
    }
    if (scene) {
        scene->setActiveMesh(QString());
        scene->setPickMode(false);
    }
    // Once these are empty, the selection slots return at their first checks.
    m_faceCluster.clear();
    m_clusterSizes.clear();
    m_clusterSelected.clear();
    backToTools();
}
