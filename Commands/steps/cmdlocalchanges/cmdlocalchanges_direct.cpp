// Sculpting a built structure: the framework or the distalizer bands are edited
// through a once-subdivided copy, against the built surface as reference, with
// the areas near the band selections, the connectors and the TAD rings frozen.
// Apply keeps the copy; Cancel puts the scene back as it was before the run.
#include <QStackedWidget>
#include <memory>

#include "KDtree.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "MeshTransforms.h"
#include "Frames.h"
#include "Object3D.h"
#include "QuarnelTadsConstructor.h"
#include "TreeViewFrame.h"
#include "cmdlocalchanges.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "subdiv.h"
#include "ui_mainwindow.h"
#include "undoredoObject3D.h"
#include "wizard.h"

namespace {

// Both numbers are positions in stackedWidgetCommandUI, so they hold only as long as the pages
// keep their order there. restoreMainWindow uses them to return to the page that fits the kind of
// run.
constexpr int kPageOrthoFramework = 9;
constexpr int kPageDDTransferBite = 23;

// What a distalizer-band edit hides, and what it shows while it runs.
const char* const kDDHidden[] = {"dd_arm_1", "dd_arm_2", "bracket_13", "bracket_14", "bracket_23",
                                 "bracket_24", "jig_13",   "jig_14",     "jig_16",     "jig_23",
                                 "jig_24",    "jig_26",   "connector_16", "connector_26"};
// These brackets go into the same saved list as the hidden parts, so one loop in restoreMainWindow
// puts back both groups.
const char* const kDDShown[] = {"bracket_16", "bracket_26"};

// The objects whose names contain the text, appended into one mesh (null when
// there are none or they have no vertices).
meshkernel::Mesh* unionOf(CustomOpenGLScene* scene, const QString& text)
{
    auto* u = new meshkernel::Mesh();
    // Each scene mesh is copied before it is appended, so the merge works on a duplicate and not
    // on the mesh the object holds. The caller owns the returned union.
    for (Object3D* object : scene->getAllObjectStartingWithName(text))
        if (object && object->getMesh()) meshkernel::catMeshes(u, new meshkernel::Mesh(*object->getMesh()), true);
    // Null rather than an empty mesh lets markFrozenAreas skip the pass, and for the rings it
    // selects the fallback to reference rings.
    if (u->vertices.empty()) {
        delete u;
        return nullptr;
    }
    return u;
}

}  // namespace

// Every check that can fail comes before the first change to the scene or the members, so a false
// return leaves both as they were. After that the method hides the built structure, finds or makes
// the copy, arranges the view and prepares the brushes. The value d is the offset used later for
// freezing.
bool CmdLocalChanges::direct_execution(float d, bool dd)
{
    if (!scene || !ui) return false;
    if (started) return false;  // one run at a time
    const QString referenceName = dd ? QStringLiteral("DDBands") : QStringLiteral("frameWork");
    const QString workingName = dd ? QStringLiteral("DDBands_refined") : QStringLiteral("frameWork_refined");

    // The run needs the structure for the copy and for the reference surface, and
    // an existing copy must still be the subdivided structure vertex for vertex.
    Object3D* reference = scene->getObjectByName(referenceName);
    if (!reference || !reference->getMesh() || reference->getMesh()->vertices.empty()) {
        scene->showMessage(tr("The structure to refine was not found"));
        return false;
    }
    Object3D* copy = scene->getObjectByName(workingName);
    // The subdivision is made even when a copy exists: its vertices and normals become the
    // reference surface, and its vertex count tells whether the old copy still fits. It runs on a
    // duplicate, so the built mesh keeps its own resolution.
    std::unique_ptr<meshkernel::Mesh> subdivided(new meshkernel::Mesh(reference->getMesh(), false, false));
    if (!meshkernel::subdiv(subdivided.get(), 0)) {
        scene->showMessage(tr("The structure to refine was not found"));
        return false;
    }
    subdivided->need_normals(true);
    // The height test pairs vertex v of the copy with entry v of the reference, so a different
    // count would compare unrelated points.
    if (copy && (!copy->getMesh() || copy->getMesh()->vertices.size() != subdivided->vertices.size())) {
        scene->showMessage(tr("The refined structure does not match the built one any more: rebuild it first"));
        return false;
    }

    started = true;
    m_directExecution = true;
    m_ddBands = dd;
    m_frozenOffset = d;
    // A vertex may sink slightly under the built surface along its reference normal: a height of
    // -0.005 passes, -0.02 is refused.
    m_minHeight = -0.01f;
    m_sculpt.minHeight = m_minHeight;
    m_referenceName = referenceName;
    m_workingName = workingName;
    reference->setVisible(false);

    m_workObject = copy;
    // onCancel reads this to choose between undoing the edits of an older copy and removing a copy
    // made by this run.
    m_refinedExisted = copy != nullptr;
    // The reference arrays are taken here because release() below gives the mesh away and leaves
    // the pointer null.
    m_refPositions = subdivided->vertices;
    m_refNormals = subdivided->normals;
    if (copy) {
        // The state is recorded before the first stroke; onCancel undoes exactly this entry to
        // bring the earlier sculpting back.
        if (undoRedo) undoRedo->addObjectBeforeChange(copy, QStringLiteral("Local Changes"));
        copy->setVisible(true);
    } else {
        m_workObject = scene->setObject(subdivided.release(), m_workingName, false, false);
        if (m_workObject) m_workObject->setUniformColor(QColor(202, 53, 83));
    }

    m_savedVisibility.clear();
    if (dd) {
        for (const char* name : kDDHidden)
            if (Object3D* object = scene->getObjectByName(QString::fromLatin1(name))) {
                // The visibility is read before it is changed, otherwise the restore would write
                // back the value set by the run.
                m_savedVisibility.append({object->getName(), object->isVisible()});
                object->setVisible(false);
            }
        for (const char* name : kDDShown)
            if (Object3D* object = scene->getObjectByName(QString::fromLatin1(name))) {
                m_savedVisibility.append({object->getName(), object->isVisible()});
                object->setVisible(true);
            }
    } else if (treeView && wizard) {
        const bool tads = wizard->schemeHaveTADS();
        treeView->setAnnotationsEnabled(false);
        treeView->enabledHelp(false, QString());
        treeView->resetStructureName();
        treeView->resetSupportsName();
        treeView->updateTree(tads, false);
        treeView->setElementVisibile(EXPANDER, wizard->schemeHaveExpander());
        // The switches are positional. restoreMainWindow passes the same list except for the
        // fourth, false here and true there, and the sixth, which there also requires that the
        // TADs are not manual.
        treeView->enabledElements(true, true, true, false, tads, tads, false, false, false, false, false, false,
                                  false, false, false, true);
        treeView->setOpacity(FRAMEWORK, 100, true);
    }

    // markFrozenAreas needs the sculpting data ready and returns at once without it, so the
    // preparation comes first. The controls are connected last, when the frozen marks are already
    // in place.
    prepareLocalData();
    markFrozenAreas();
    connectUI();
    return true;
}

// Runs up to three passes that only add marks. Each vertex is judged on its own against each
// surface, so the result is the union of the three areas whatever their order.
void CmdLocalChanges::markFrozenAreas()
{
    if (!scene || !m_sculpt.ready()) return;
    const float d = m_frozenOffset;
    // The tree is built from the vertices of the same mesh that is passed on, as freezeNear needs
    // matching indexes. The search distance is squared, the threshold is a plain length.
    const auto pass = [this](meshkernel::Mesh* u, float searchDist2, float threshold) {
        if (!u || u->vertices.empty()) return;
        const meshkernel::KDtree tree(u->vertices);
        sculptbrush::freezeNear(m_sculpt.positions, u, tree, searchDist2, threshold, m_sculpt.frozen);
    };

    // 1. The band-area selections.
    std::unique_ptr<meshkernel::Mesh> selections(unionOf(scene, QStringLiteral("selection_")));
    pass(selections.get(), d * d, d);

    // 2. The expander connectors.
    if (Object3D* connectors = getConnector(ExpanderSingle); connectors && connectors->getMesh()) {
        // freezeNear builds normals and face tables in the mesh it gets, so it receives a copy and
        // the connector's own mesh stays as it is.
        meshkernel::Mesh copy(*connectors->getMesh());
        // These limits do not depend on d: the search reaches 2 (squared, 4) and the height limit
        // is 0.16. A vertex 1.5 away but 0.2 above the connector stays free.
        pass(&copy, 4.0f, 0.16f);
    }

    // 3. The TAD rings: the custom rings, or a reference ring per screw.
    if (wizard && wizard->schemeHaveTADS()) {
        std::unique_ptr<meshkernel::Mesh> rings(unionOf(scene, QStringLiteral("custom_ring_")));
        if (rings) {
            // The search starts from the nearest ring vertex, not the nearest face, so the ring is
            // refined to bring its vertices closer together.
            for (int k = 0; k < 3; ++k) meshkernel::subdiv(rings.get(), 0);
        } else {
            rings = std::make_unique<meshkernel::Mesh>();
            for (Object3D* screw : scene->getAllObjectStartingWithName(QStringLiteral("screw_"))) {
                if (!screw || !screw->getMesh()) continue;
                meshkernel::Mesh* ring =
                    QuarnelTadsConstructor::RingReference(1.125f, wizard->getRingExternalRadius(), 60);
                if (!ring) continue;
                // The thickness is applied while the ring still lies in its own axes; after the
                // placement the same scaling would act along the scene's z.
                meshkernel::scale(ring, 1.0f, 1.0f, wizard->getRingThickness());
                const meshkernel::Mesh* s = screw->getMesh();
                const meshkernel::xform xf =
                    meshkernel::WCStoWCS(meshkernel::point(0, 0, 0), meshkernel::point(1, 0, 0),
                                         meshkernel::point(0, 0, 1), s->getXrefO(), s->getXrefX(), s->getXrefY());
                meshkernel::apply_xform(ring, xf);
                meshkernel::catMeshes(rings.get(), ring, true);
            }
        }
        // The rings get a margin of 0.05 over the other selections: d = 0.5 gives t = 0.55 and a
        // squared search distance of 0.3025.
        const float t = d + 0.05f;
        pass(rings.get(), t * t, t);
    }
}

// No geometry is written here: the copy simply stays in the scene, and the built structure hidden
// at the start is not shown again by this method.
void CmdLocalChanges::onApply()
{
    if (!started || !m_directExecution) return;
    if (m_workObject) m_workObject->cleanTemporaryData();
    emit definitionChanged();
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
    disconnecUI();
}

void CmdLocalChanges::onCancel()
{
    if (!started || !m_directExecution) return;
    // The pointer is kept before disconnecUI, so the removal below does not depend on what that
    // call leaves in the member.
    Object3D* copy = m_workObject;
    disconnecUI();
    if (!scene) return;
    if (m_refinedExisted) {
        if (undoRedo) {
            undoRedo->undoLastChange(true);
            undoRedo->forgetLastChange(false);
        }
        // The object is looked up by name again, because after an undo the earlier pointer need
        // not be the object in the scene.
        if (Object3D* restored = scene->getObjectByName(m_workingName)) restored->cleanTemporaryData();
    } else {
        // Membership is checked first, so a pointer to an object that has already left the scene
        // is not used.
        if (copy && scene->getAllObject().contains(copy)) scene->removeObject(copy, true);
        if (Object3D* reference = scene->getObjectByName(m_referenceName)) reference->setVisible(true);
    }
    m_workObject = nullptr;
}

void CmdLocalChanges::restoreMainWindow()
{
    unlockNavigation();
    if (!ui || !scene) return;
    // A distalizer run changed only visibilities, so it returns here and leaves the tree, label
    // and supports alone.
    if (m_ddBands) {
        ui->stackedWidgetCommandUI->setCurrentIndex(kPageDDTransferBite);
        // What the run hid or showed gets the visibility it had before.
        for (const auto& [name, visible] : m_savedVisibility)
            if (Object3D* object = scene->getObjectByName(name)) object->setVisible(visible);
        m_savedVisibility.clear();
        return;
    }
    ui->stackedWidgetCommandUI->setCurrentIndex(kPageOrthoFramework);
    scene->showCommandTip(
        tr("Usage tip: Export the framework or edit the definition parameters and rebuild the framework."));
    if (treeView && wizard) {
        const bool tads = wizard->schemeHaveTADS();
        const bool manual = wizard->haveManualTADS();
        treeView->updateTree(tads, false);
        treeView->setAnnotationsEnabled(true);
        treeView->enabledElements(true, true, true, true, tads, tads && !manual, false, false, false, false, false,
                                  false, false, false, false, true);
        // The working arch is shown in full and the other one is made fully transparent.
        treeView->setOpacity(UPPER_ARCH, wizard->isUpperWorkingArch() ? 100 : 0, true);
        treeView->setOpacity(LOWER_ARCH, wizard->isLowerWorkingArch() ? 100 : 0, true);
        treeView->setOpacity(EXPANDER, 100, true);
        treeView->setOpacity(FRAMEWORK, 100, true);
        if (tads) {
            treeView->setOpacity(TADS, 100, true);
            treeView->setOpacity(FASTENERS, manual ? 0 : 50, true);
        }
    }
    if (Object3D* label = scene->getFirstObjectStartingWithName(QStringLiteral("label_"))) label->setVisible(true);
    if (Object3D* supports = scene->getObjectByName(QStringLiteral("supports"))) {
        supports->setVisible(true);
        supports->setOpacity(1.0f);
    }
    if (Object3D* tag = scene->getObjectByName(QStringLiteral("model_tag"))) tag->setVisible(true);
}
