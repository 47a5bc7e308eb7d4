// The framework build: the record of everything the earlier steps left in the
// scene, the builder of the scheme, and the launch on the thread pool.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent>

#include "Axis3D.h"
#include "Curve3D.h"
#include "Frames.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "TreeViewFrame.h"
#include "cmdmakeorthoframe.h"
#include "customopenglscene.h"
#include "frameworkbuilders.h"
#include "frameworkrecordfill.h"
#include "mainwindow.h"
#include "preferences.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "workerrecords.h"

using meshkernel::point;

namespace {

// The integer written after the first `skip` characters of a name, 0 when none.
int numberAfter(const QString& name, int skip)
{
    // Digits are collected from `skip` up to the first character that is not a digit, so
    // "arm_12_x" with skip 4 gives 12. A name with no digit there leaves the string empty and
    // toInt turns that into 0, which callers cannot tell from a real number 0.
    QString digits;
    for (int i = skip; i < name.size() && name[i].isDigit(); ++i) digits += name[i];
    return digits.toInt();
}

// Always hands back three numbers: a ring without a mesh, or one whose mesh holds fewer than three
// values, is padded with zeros. The ring itself must not be null.
std::array<float, 3> ringValues(const Object3D* ring)
{
    std::array<float, 3> v{0.0f, 0.0f, 0.0f};
    const auto* m = ring->getMesh();
    if (m)
        for (size_t k = 0; k < 3 && k < m->values.size(); ++k) v[k] = m->values[k];
    return v;
}

}  // namespace

// The result is the case number that buildFrameWork switches on to choose the worker function.
// Schemes not listed give 0, which falls to the default there, workerFrameWorkFull; scheme 30, for
// example, gives 2 and so workerFrameWorkBandsAddArmsTads.
int CmdMakeOrthoFrame::builderForScheme(int scheme)
{
    if (scheme == 10 || scheme == 14) return 3;
    if (scheme == 21 || scheme == 22) return 1;
    if (scheme >= 29 && scheme <= 31) return 2;
    return 0;
}

// All three conditions must hold, and makeFrameworkRecord leaves the bars out when they do. The
// cast is there only so that isStructureCollapsible can be called from a const method.
bool CmdMakeOrthoFrame::isCompactedExportRequested() const
{
    return wizard->isFrameWork() && const_cast<CmdMakeOrthoFrame*>(this)->isStructureCollapsible() &&
           ui->cbExportCompacted->isChecked();
}

// Gathers by object name everything the worker needs, so that the worker gets one filled record.
// The caller takes over the returned record; null means that the base model is missing, in which
// case m_lastProblems holds the text to show and the record is already deleted.
WorkerMakeFramework* CmdMakeOrthoFrame::makeFrameworkRecord()
{
    auto* r = new WorkerMakeFramework;
    QString missing;
    if (!fillFrameworkDesign(r, wizard, prefs, scene, &missing)) {
        m_lastProblems = {tr("The model \"%1\" the framework is built on is missing.").arg(missing)};
        delete r;
        return nullptr;
    }
    r->splitResults = true;
    r->retentions = m_cbRetentions && m_cbRetentions->isChecked();
    // The page asks for a diameter and the record wants a radius, so 0.8 becomes 0.4. When
    // retentions are off, or their tab widgets do not exist, fixed values are stored instead and
    // the spin boxes are not read.
    r->retentionRadius = r->retentions ? float(m_dsbRetentionDiameter->value()) * 0.5f : 0.5f;
    r->retentionDepth = r->retentions ? float(m_dsbRetentionDepth->value()) : 0.2f;
    // Replaces the cell size only for retentions; otherwise the record keeps the one it already
    // had.
    if (r->retentions) r->cellSize = 0.149;
    const bool upper = r->upperWorkingArch;

    // Tube slots: each "tubeg_" object's frame turned so that the slot runs
    // along the arch; left tubes have side -1.
    const QList<Object3D*> tubeSlots = scene->getAllObjectStartingWithName(QStringLiteral("tubeg_"));
    // Tube measures are read from the wizard only when there is at least one slot. The hole takes
    // its length from the same value as the tube.
    if (!tubeSlots.isEmpty()) {
        r->tubeFilletRadius = wizard->getTubeFilletRadius();
        r->tubeWidth = wizard->getTubeWidth();
        r->tubeHeight = wizard->getTubeHeight();
        r->tubeLength = wizard->getTubeLenght();
        r->tubeHoleWidth = wizard->getTubeHoleWidth();
        r->tubeHoleHeight = wizard->getTubeHoleHeight();
        r->tubeHoleLength = wizard->getTubeLenght();
        for (Object3D* slot : tubeSlots) {
            const auto* m = slot->getMesh();
            if (!m) continue;
            const bool left = slot->getName().contains(QStringLiteral("_left"));
            point d;
            // The direction comes from a different axis of the slot for each arch and side: upper
            // left uses -Y, upper right X, lower left -X and lower right Y.
            if (upper)
                d = left ? -m->getXrefY() : m->getXrefX();
            else
                d = left ? -m->getXrefX() : m->getXrefY();
            // The transform carries the origin, X and Z of the standard frame onto the slot's
            // origin, the direction just chosen and the slot's own Z. A frame and its side are
            // pushed together, and a slot without a mesh is skipped before both, so the two lists
            // keep matching indexes.
            r->tubeFrames.push_back(meshkernel::WCStoWCS(point(0, 0, 0), point(1, 0, 0), point(0, 0, 1),
                                                         m->getXrefO(), d, m->getXrefZ()));
            r->tubeSides.push_back(left ? -1.0f : 1.0f);
        }
    }

    // TAD axes: origin, then the common direction for the green axes.
    r->tadAxes.clear();
    point common(0, 0, 0);
    // The TADs' own axis wins over the model's axis; with neither in the scene the common
    // direction stays zero.
    if (Axis3D* a = scene->getAxisByName(QStringLiteral("tads_axis")))
        common = a->getDir();
    else if (Axis3D* b = scene->getAxisByName(QStringLiteral("model_axis")))
        common = b->getDir();
    for (int i = 0; i <= 5; ++i) {
        Axis3D* axis = scene->getAxisByName(QStringLiteral("tad_axis_%1").arg(i));
        Object3D* screw = scene->getObjectByName(QStringLiteral("screw_%1").arg(i));
        // A TAD counts only when it has both its axis and a screw with a mesh. Skipped numbers
        // leave no gap: if only TADs 1 and 3 are present, the list holds four points, and the
        // first pair belongs to TAD 1.
        if (!axis || !screw || !screw->getMesh()) continue;
        r->tadAxes.push_back(screw->getMesh()->getXrefO());
        // Each TAD adds exactly two points, so the second one must be pushed even when the common
        // direction does not apply; it is then the zero vector.
        const bool useCommon =
            ui->cbUseSingleTadsDirection->isChecked() && axis->getUniformColor() == QColor(Qt::green);
        r->tadAxes.push_back(useCommon ? common : point(0, 0, 0));
    }

    // Arms by kind.
    for (Curve3D* c : scene->getAllCurvesStartingWithName(QStringLiteral("arm_"))) {
        const int n = numberAfter(c->getName(), 4);
        // The arm's number decides its list. The first two kinds are built from a definition mesh
        // whose name joins arm number and scheme, such as "arm_def2_12" for arm 2 in scheme 12,
        // and an arm without that object is left out. Other arms are passed on as curves.
        if (isTadArm(n)) {
            Object3D* def = scene->getObjectByName(QStringLiteral("arm_def%1_%2").arg(n).arg(r->scheme));
            if (!def) continue;
            r->tadArmMeshes.push_back(def->getMesh());
            if (Object3D* ring = scene->getObjectByName(QStringLiteral("custom_ring_%1").arg(n)))
                r->ringData.push_back(ringValues(ring));
        } else if (isRoundedTadArm(n)) {
            Object3D* def = scene->getObjectByName(QStringLiteral("arm_def%1_%2").arg(n).arg(r->scheme));
            if (!def) continue;
            // Mesh and curve of a rounded arm are pushed together, so the same index in both lists
            // means the same arm.
            r->roundedTadArmMeshes.push_back(def->getMesh());
            r->roundedTadArmCurves.push_back(c);
        } else {
            r->armCurves.push_back(c);
        }
    }
    // With four TADs in a framework the screw meshes themselves join the TAD arm meshes, and their
    // rings are looked up by the number after "screw_".
    if (wizard->isFrameWork() && wizard->schemeHaveFourTADS())
        for (Object3D* screw : scene->getAllObjectStartingWithName(QStringLiteral("screw_"))) {
            r->tadArmMeshes.push_back(screw->getMesh());
            const int n = numberAfter(screw->getName(), 6);
            if (Object3D* ring = scene->getObjectByName(QStringLiteral("custom_ring_%1").arg(n)))
                r->ringData.push_back(ringValues(ring));
        }

    // Bars, unless the structure is exported compacted (the exporter joins
    // the halves with its own bar).
    const QList<Curve3D*> bars = scene->getAllCurvesStartingWithName(QStringLiteral("bar_"));
    if (!bars.isEmpty() && !isCompactedExportRequested())
        for (Curve3D* c : bars) {
            const int n = numberAfter(c->getName(), 4);
            bool tadBar = false;
            // In a framework every bar is an ordinary one. Otherwise bar 4 is a TAD bar, Parlo
            // makes all of them TAD bars, and a scheme with one expander and TADs does so for all
            // bars when there are four TADs, but only for bar 0 when there are not.
            if (!wizard->isFrameWork())
                tadBar = n == 4 ||
                         (wizard->schemeHaveOneExpander() && wizard->schemeHaveTADS() &&
                          (wizard->schemeHaveFourTADS() || n == 0)) ||
                         wizard->isParlo();
            (tadBar ? r->tadBarCurves : r->barCurves).push_back(c);
        }

    for (Marker3D* m : scene->getAllMarkerStartingWithName(QStringLiteral("rhole_"))) r->holeMarkers.push_back(m);

    for (Curve3D* c : scene->getAllCurvesStartingWithName(QStringLiteral("retsupp_"))) {
        const int n = numberAfter(c->getName(), 8);
        Object3D* def = scene->getObjectByName(QStringLiteral("retsupp_def_%1").arg(n));
        // The anchor below reads vertices 2 and 3, so a definition needs at least four; a support
        // without a usable definition is skipped altogether.
        if (!def || !def->getMesh() || def->getMesh()->vertices.size() < 4) continue;
        const auto& v = def->getMesh()->vertices;
        // The anchor is the midpoint of the two vertices: (1,0,0) and (3,0,0) give (2,0,0). The
        // support's curve then joins the ordinary bars, even when the compacted export has kept
        // the "bar_" curves out.
        r->loopAnchors.push_back(0.5f * (v[2] + v[3]));
        r->barCurves.push_back(c);
    }

    appendAdditionalArms(r, scene);
    for (Curve3D* c : scene->getAllCurvesStartingWithName(QStringLiteral("hook"))) {
        // Hooks are treated as additional arms of fixed radius. Curve and radius go in together to
        // keep the two lists in step.
        r->addArmCurves.push_back(c);
        r->addArmRadii.push_back(0.65f);
    }

    // Expanders by configuration.
    auto addExpanderParts = [this, r](ExpanderConfig config) {
        // Connector and handlers are added only if they exist, whereas the scheme and the box flag
        // get one entry on every call. Those two lists therefore follow the order of the calls
        // further down.
        if (Object3D* c = getConnector(config)) r->connectors.push_back(c);
        if (Object3D* h = getHandlers(config)) r->handleMeshes.push_back(h->getMesh());
        int kind = r->scheme;
        // A single expander keeps the scheme number as its kind. With two, both get 27 for a
        // distalizer and 0 otherwise; with three, the anterior one gets 0 and the lateral ones 27.
        if (wizard->schemeHaveTwoExpanders())
            kind = wizard->isDistalizer() ? 27 : 0;
        else if (wizard->schemeHaveThreeExpanders())
            kind = config == ExpanderThreeAnterior ? 0 : 27;
        r->expanderSchemes.push_back(kind);
        const int s = r->scheme;
        // This expander model switches the flag off in these four schemes; scheme 12, for
        // instance, would otherwise get true. The entry is pushed before returning so that the
        // flags stay as many as the kinds.
        if ((s == 12 || s == 24 || s == 25 || s == 26) &&
            getExpanderModel(ExpanderSingle).contains(QStringLiteral("K5739-06D"))) {
            r->expanderBoxFlags.push_back(false);
            return;
        }
        const bool flag = s == 11 || s == 12 || s == 13 || s == 15 || s == 27 || s == 28 || wizard->isDistalizer() ||
                          (wizard->schemeHaveThreeExpanders() && config != ExpanderThreeAnterior);
        r->expanderBoxFlags.push_back(flag);
    };
    if (wizard->schemeHaveOneExpander()) {
        // The calls fix the order of the expanders in the record. Mind that a distalizer adds
        // right before left, while three expanders go anterior, left, right.
        addExpanderParts(ExpanderSingle);
    } else if (wizard->schemeHaveTwoExpanders()) {
        if (wizard->isParlo()) {
            addExpanderParts(ExpanderAnterior);
            addExpanderParts(ExpanderPosterior);
        } else if (wizard->isDistalizer()) {
            addExpanderParts(ExpanderRight);
            addExpanderParts(ExpanderLeft);
        }
    } else if (wizard->schemeHaveThreeExpanders()) {
        addExpanderParts(ExpanderThreeAnterior);
        addExpanderParts(ExpanderThreeLeft);
        addExpanderParts(ExpanderThreeRight);
    }
    return r;
}

// Only starts the build: true means that the job is running, not that a framework exists. The
// result arrives later in processCompleted, on the finished signal.
bool CmdMakeOrthoFrame::buildFrameWork()
{
    // One job at a time: exportImplementation tests the same two watchers, so a build and an
    // export cannot overlap.
    if (m_buildWatcher || m_exportWatcher) return false;
    WorkerMakeFramework* r = makeFrameworkRecord();
    if (!r) {
        // Nothing to build on: the step stays without a framework and says why.
        showProblems(tr("FrameWork creation"), m_lastProblems);
        return false;
    }
    setBusy(true, tr("FrameWork creation"));
    r->splitResults = true;
    WorkerMakeFramework* (*builder)(WorkerMakeFramework*) = workerFrameWorkFull;
    switch (builderForScheme(r->scheme)) {
    case 1: builder = workerFrameWorkBandsAddArms; break;
    case 2: builder = workerFrameWorkBandsAddArmsTads; break;
    case 3: builder = workerRetainerFull; break;
    default: break;
    }
    m_buildWatcher = new QFutureWatcher<WorkerMakeFramework*>();
    // Connected before the future is set, so that a job which ends at once still reaches
    // processCompleted.
    connect(m_buildWatcher, &QFutureWatcher<WorkerMakeFramework*>::finished, this,
            &CmdMakeOrthoFrame::processCompleted);
    m_buildWatcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), builder, r));
    scene->update();
    return true;
}
