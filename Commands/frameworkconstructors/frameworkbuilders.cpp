// The banded framework builders: bands, TAD guide, bands with arms, bands with
// additional arms and bars (with and without TAD bar rings), and the full
// framework with its mesh post-processing.
#include <QCoreApplication>
#include <functional>
#include <memory>

#include "Curve3D.h"
#include "KDtree.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "Object3D.h"
#include "archsolid.h"
#include "SDF/sdf_entities.h"
#include "TimeMeasure.h"
#include "biharmonicdeformer.h"
#include "cleaner.h"
#include "buildcomponents.h"
#include "frameworkbuilders.h"

using meshkernel::KDtree;
using meshkernel::Mesh;
using meshkernel::point;

namespace {

// Hands a freshly made node to the collector and returns it with its own type, so a node can be
// created and used within one expression. Parent nodes are given their children by reference, so
// the collector must live until the tree has been meshed.
template <class T>
T* reg(SDFGarbageCollector& gc, T* n)
{
    gc.append(n);
    return n;
}

// Takes the mesh of band idx out of the list (the caller deletes it).
Mesh* takeBand(std::vector<BandMesh>& bands, int idx)
{
    // Only the first band with this index is taken. Its entry stays in the list with a null mesh,
    // so bandSurfaces skips it and the mesh is not freed a second time by freeBands. Returns null
    // when no band has the index.
    for (BandMesh& b : bands)
        if (b.mesh && selectionIndexOfName(b.name) == idx) {
            Mesh* m = b.mesh;
            b.mesh = nullptr;
            return m;
        }
    return nullptr;
}

bool archReady(const WorkerMakeFramework* w) { return w->workingArch && w->workingArchTree; }

void startBuild(const WorkerMakeFramework* w)
{
    // The adjacency of the arch is built here, before runTogether shares the arch between tasks,
    // so that they find it ready instead of building it at the same time.
    if (w->workingArch) w->workingArch->need_adjacentfaces(false);
}

// Surface distances of every band mesh at the offset (one KD-tree per band).
SDF_union* bandSurfaces(SDFGarbageCollector& gc, const std::vector<BandMesh>& bands, float offset,
                        std::vector<std::unique_ptr<KDtree>>& trees)
{
    auto* L = reg(gc, new SDF_union());
    for (const BandMesh& b : bands) {
        if (!b.mesh || b.mesh->vertices.empty()) continue;
        // The node keeps a raw pointer to the tree. The trees sit behind unique_ptr, so they stay
        // where they are when the vector grows. The trees and the band meshes must both outlive
        // every evaluation of the returned union, which is why the builders free them only after
        // meshing. The union may come back empty; minus then ignores it.
        trees.push_back(std::make_unique<KDtree>(b.mesh->vertices));
        L->addSDF(*reg(gc, new SDF_SurfDist(b.mesh, trees.back().get(), offset)));
    }
    return L;
}

// a minus b, or a alone when b holds nothing.
SDF_Base* minus(SDFGarbageCollector& gc, SDF_Base* a, SDF_union* b)
{
    // A null a stays null, so calls can be chained without tests. With an empty b no difference
    // node is made and the caller gets a itself back, not a copy.
    if (!a) return nullptr;
    if (!b || !b->isValid()) return a;
    return reg(gc, new SDF_difference(*a, *b));
}

// Only a union can exist and still hold nothing, so any other non-null node counts as valid.
// Meshing and subtraction are guarded by this test.
bool valid(SDF_Base* n)
{
    auto* u = dynamic_cast<SDF_union*>(n);
    return n && (!u || u->isValid());
}

void addArmTube(SDF_union& u, SDFGarbageCollector& gc, const Curve3D* c, const WorkerMakeFramework* w, float radius,
                bool clip, bool tadRings = false)
{
    // The order matters: the line is first rerouted out of a TAD ring, then cut back at the bands,
    // and only the points left are swept. When they give no tube, nothing is added to the union.
    std::vector<point> pts = curvePolyline(c, true);
    if (tadRings)
        pts = armLeavingTadRings(std::move(pts), w->tadArmMeshes, w->ringData, w->ringType, w->ringExternalRadius,
                                 radius);
    if (clip) pts = clipCurveOutsideBands(pts, w->bandSelections, w->bandInternalOffset, radius);
    if (SDF_Base* t = tubeNode(gc, pts, radius)) u.addSDF(*t);
}

// The additional arms; with TAD rings (of bars or of TAD arms), an arm from a
// ring leaves it through its rim (see armLeavingTadRings).
void addAdditionalArms(SDF_union& u, SDFGarbageCollector& gc, const WorkerMakeFramework* w, bool tadRings = false)
{
    for (size_t i = 0; i < w->addArmCurves.size(); ++i) {
        // The list of radii may be shorter than the list of curves. With three curves and two
        // radii, the third arm gets the common arm radius.
        const float r = i < w->addArmRadii.size() ? w->addArmRadii[i] : w->armsRadius;
        addArmTube(u, gc, w->addArmCurves[i], w, r, true, tadRings);
    }
}

// A bar's line as it is swept: its joints with the bands leave them from the
// bands' outer side (so that the keep-out of the arch leaves the bar's whole
// section there), and no point lies on a band.
std::vector<point> barLine(const Curve3D* c, const WorkerMakeFramework* w, const SDF_Base* keepOut)
{
    // The joints are moved before the clipping, so that the points this step puts in are also
    // tested against the bands. keepOut is null when addArmsBuilder works without bands.
    const std::vector<point> pts = barLeavingBands(curvePolyline(c, false), w->bandSelections, keepOut, w->barRadius);
    return clipBarOutsideBands(pts, w->bandSelections, w->bandInternalOffset);
}

void addBars(SDF_union& u, SDFGarbageCollector& gc, const WorkerMakeFramework* w, const SDF_Base* keepOut)
{
    for (const Curve3D* c : w->barCurves)
        if (SDF_Base* t = tubeNode(gc, barLine(c, w, keepOut), w->barRadius)) u.addSDF(*t);
}

// The node's mesh without the mesher's specks (null when the node holds nothing).
Mesh* meshIfValid(SDF_Base* n, double cell)
{
    // Callers pass the result straight into the record, so an empty tree leaves a null mesh there,
    // not an empty one. Later steps test for that null.
    if (!valid(n)) return nullptr;
    Mesh* m = meshNode(*n, cell);
    removeMesherSpecks(m, cell);
    return m;
}

// A result that is not a closed, manifold surface (it could not be printed). A
// closed oriented manifold answers at once; any other mesh is judged by the
// tables of its neighbours and adjacent faces, which the check builds.
bool unsoundSolid(Mesh* m)
{
    // A missing or empty mesh is not called unsound here; noteUnsoundResults reports a missing
    // framework on its own, so one build does not get both messages about its framework.
    if (!m || m->faces.empty()) return false;
    if (meshkernel::isClosedOrientedManifold(m)) return false;
    return !meshkernel::isManifold(m) || !m->isClosed();
}

// The builder's own verdict on what it returns, in the record's problems (the
// steps show them): band areas that gave no framework, or a framework or
// supports that are not closed, manifold solids. The two are checked at once, and
// alongside (when given) runs with the check of the supports.
void noteUnsoundResults(WorkerMakeFramework* w, const std::function<void()>& alongside = nullptr)
{
    // The missing framework is reported only when band areas were given, because without them an
    // empty result can be legitimate. The arch is looked at first since no band can be extracted
    // without it, which makes it the more useful message.
    if (!w->bandSelections.empty() && (!w->frameWork || w->frameWork->faces.empty())) {
        if (!archReady(w))
            w->problems << QStringLiteral(
                QT_TRANSLATE_NOOP("FrameworkBuilders", "The working arch is missing: the bands could not be made"));
        else
            w->problems << QStringLiteral(
                QT_TRANSLATE_NOOP("FrameworkBuilders", "No framework could be made from the band areas"));
    }
    // Each task writes only its own flag, and the flags are read after runTogether has returned.
    // The problems list is therefore appended to by this thread alone and needs no lock.
    bool frameworkUnsound = false, supportsUnsound = false;
    runTogether([&] { frameworkUnsound = unsoundSolid(w->frameWork); },
                [&] {
                    supportsUnsound = unsoundSolid(w->supports);
                    if (alongside) alongside();
                });
    if (frameworkUnsound)
        w->problems << QStringLiteral(QT_TRANSLATE_NOOP("FrameworkBuilders", "The framework is not a closed solid"));
    if (supportsUnsound)
        w->problems << QStringLiteral(QT_TRANSLATE_NOOP("FrameworkBuilders", "The supports are not a closed solid"));
}

// The bands and the arch keep-out solids (archKeepOut), and with seatBoxes the
// connectors' seat boxes (connectorSeatBoxes), at once: the bands are extracted
// while the models are made ready for the keep-out and its distance structures and
// ray tracer are built (the models are only read), and the band offsets
// (makeBandOffsets, when offsets is given) are made as soon as the bands are there.
void fixBandsAndKeepOut(const WorkerMakeFramework* w, std::vector<BandMesh>& bands, ArchKeepOutSolids& keepOut,
                        std::unique_ptr<Mesh>* seatBoxes = nullptr, BandOffsets* offsets = nullptr)
{
    // The tasks write to separate outputs: bands and offsets, seat boxes, and keep-out. The
    // offsets share a task with the extraction because they are computed from its bands. Callers
    // test archReady first, since the arch is used here without a check.
    runTogether(
        [&] {
            runTogether(
                [&] {
                    bands = fixBands(w->bandSelections, w->workingArch, w->refinedArch);
                    if (offsets) *offsets = makeBandOffsets(bands, w);
                },
                [&] {
                    if (seatBoxes) seatBoxes->reset(connectorSeatBoxes(w));
                });
        },
        [&] { keepOut = makeArchKeepOutSolids(archKeepOutSurfaces(w, w->bandInternalOffset)); });
}

// Builds the left and right side separately, each with its own tree, and joins the two meshes into
// one framework. As a guide it leaves the extensions out and notes no verdict in the problems.
WorkerMakeFramework* bandsOrGuide(WorkerMakeFramework* w, bool guide, const char* timing)
{
    TimeMeasure tm;
    startBuild(w);
    w->frameWork = new Mesh;
    std::vector<BandMesh> bands;
    // One keep-out for both sides, made while the bands are extracted.
    ArchKeepOutSolids keepOutSolids;
    if (archReady(w)) fixBandsAndKeepOut(w, bands, keepOutSolids);
    // Without bands the result is an empty mesh, not null, unlike in the other builders. The
    // verdict is still noted, so the user learns why nothing was made.
    if (bands.empty()) {
        meshkernel::keepLargerClusters(w->frameWork, 200);
        if (!guide) noteUnsoundResults(w);
        return w;
    }
    for (int side = 0; side < 2; ++side) {
        // One collector per side, so the first side's nodes are gone before the second tree is
        // built. The keep-out solids are declared outside the loop because both sides use them.
        SDFGarbageCollector gc;
        auto* U = reg(gc, new SDF_union_rounded(1.0f));
        // Indices 0 and 1 are the bands of the two sides, and 2 and 3 their extensions: side 1
        // takes band 1 and extension 3.
        if (Mesh* band = takeBand(bands, side)) {
            U->addSDF(*reg(gc, new SDF_OffsetCustom(band, w->bandExternalOffset, w->bandInternalOffset)));
            // The mesh is deleted before the tree is meshed, so this relies on the node having
            // taken all it needs from the mesh in its constructor.
            delete band;
        }
        if (!guide)
            if (Mesh* ext = takeBand(bands, side + 2)) {
                U->addSDF(*reg(gc, new SDF_OffsetCustom(ext, w->extensionExternalOffset,
                                                        w->extensionInternalOffset)));
                delete ext;
            }
        // A side without band or extension is skipped, since the shell and the mesher below take
        // the node without testing it.
        if (!U->isValid()) continue;
        Mesh* part = meshNode(*outsideArch(gc, bandShell(*U, gc, w), sharedArchKeepOut(gc, keepOutSolids)), w->cellSize);
        removeMesherSpecks(part, w->cellSize);
        meshkernel::catMeshes(w->frameWork, part, true);
    }
    // Frees what no side took: for the guide these are the extensions, and otherwise bands with
    // another or a repeated index.
    freeBands(bands);
    meshkernel::keepLargerClusters(w->frameWork, 200);
    if (!guide) noteUnsoundResults(w);
    tm.notify(timing, true);
    return w;
}

// Builds two trees, one for the framework (shell, tube boxes, additional arms) and one for the
// bars, and meshes them apart into frameWork and supports. Without bands or a ready arch it still
// makes the additional arms and bars alone. With tads the bar rings are added to the framework and
// their openings cut from it.
WorkerMakeFramework* addArmsBuilder(WorkerMakeFramework* w, bool tads, const char* timing)
{
    TimeMeasure tm;
    startBuild(w);
    w->frameWork = nullptr;
    w->supports = nullptr;
    const double cell = cellSizeFor(w);
    // Asking for rings is not enough: without TAD arm meshes there is no ring for an arm to leave,
    // and the arms are swept as usual.
    const bool tadRings = tads && !w->tadArmMeshes.empty();
    {
        SDFGarbageCollector gc;
        std::vector<BandMesh> bands;
        std::vector<std::unique_ptr<KDtree>> trees;
        ArchKeepOutSolids keepOutSolids;
        SDF_Base* frameNode = nullptr;
        SDF_Base* barNode = nullptr;
        SDF_Base* keepOut = nullptr;
        const bool withBands = !w->bandSelections.empty() && archReady(w);
        if (!withBands) {
            auto* A = reg(gc, new SDF_union_rounded(0.5f));
            addAdditionalArms(*A, gc, w, tadRings);
            auto* B = reg(gc, new SDF_union());
            addBars(*B, gc, w, nullptr);
            frameNode = A;
            barNode = B;
        } else {
            BandOffsets offsets;
            fixBandsAndKeepOut(w, bands, keepOutSolids, nullptr, &offsets);
            // The keep-out must exist before the bars are added, because barLeavingBands uses it
            // to place their joints. The solids are moved into it, so each path through this
            // method makes it just once.
            keepOut = archKeepOut(gc, std::move(keepOutSolids), w);
            auto* U = reg(gc, new SDF_union_rounded(1.0f));
            addBandOffsets(*U, gc, std::move(offsets));
            addTubeBoxes(*U, gc, w);
            // The cut lies 0.25 beyond the inner offset: with an inner offset of 0.05 it is made
            // at 0.30 from the band surface. Arms and bars are cut by it before they meet the
            // shell, while the shell itself is not.
            SDF_union* W = bandSurfaces(gc, bands, w->bandInternalOffset + 0.25f, trees);
            auto* G = reg(gc, new SDF_union());
            addBars(*G, gc, w, keepOut);
            SDF_Base* D = U->isValid() ? bandShell(*U, gc, w) : nullptr;
            auto* A = reg(gc, new SDF_union_rounded(0.5f));
            addAdditionalArms(*A, gc, w, tadRings);
            // The shell goes in whole and only the arms have W taken away. The rounded union then
            // blends the two with a radius of 0.5.
            auto* F = reg(gc, new SDF_union_rounded(0.5f));
            if (D) F->addSDF(*D);
            if (A->isValid()) F->addSDF(*minus(gc, A, W));
            frameNode = F;
            barNode = valid(G) ? minus(gc, G, W) : nullptr;
        }
        if (tads && !w->tadArmMeshes.empty() && valid(frameNode)) {
            // makeTadBarRings gets two unions: R, which already holds the framework so that new
            // material blends into it, and M, which collects what has to be cut away. M is
            // subtracted after R is complete, so no ring material fills an opening again.
            auto* R = reg(gc, new SDF_union_rounded(0.5f));
            R->addSDF(*frameNode);
            auto* M = reg(gc, new SDF_union());
            makeTadBarRings(gc, *R, *M, w->ringType, w->tadArmMeshes, w->ringData, w->ringExternalRadius, w->tadAxes);
            // The two branches have unrelated pointer types, so one is cast to the common base to
            // let the conditional compile.
            frameNode = M->isValid() ? reg(gc, new SDF_difference_rounded(*R, *M, 0.15f)) : static_cast<SDF_Base*>(R);
        }
        // Without bands the solids were never filled and the bars were made with a null keep-out,
        // so it can wait until here.
        if (!withBands) keepOut = archKeepOut(gc, std::move(keepOutSolids), w);
        w->frameWork = meshIfValid(outsideArch(gc, frameNode, keepOut), cell);
        w->supports = meshIfValid(outsideArch(gc, barNode, keepOut), cell);
        if (w->supports) meshkernel::keepLargerClusters(w->supports, 200);
        // The band surfaces in the trees read these meshes and KD-trees, so they may go only after
        // both results have been meshed.
        freeBands(bands);
        trees.clear();
        if (withBands) cutTubeHoles(w);
    }
    if (w->frameWork) meshkernel::keepLargerClusters(w->frameWork, 100);
    tm.notify(timing, true);
    return w;
}

}  // namespace

WorkerMakeFramework* workerFrameWorkBands(WorkerMakeFramework* w)
{
    return bandsOrGuide(w, false, "-> workerFrameWorkBands build time");
}

WorkerMakeFramework* workerTADSGuide(WorkerMakeFramework* w)
{
    return bandsOrGuide(w, true, "-> workerTADSGuide build time");
}

// Makes the shell from bands, ordinary arms and rounded TAD arms, adds additional and TAD arms to
// it, then cuts the TAD openings and the expander's room, and joins the connectors to the mesh.
// Ordinary and rounded arms are made only when there are bands and a ready arch.
WorkerMakeFramework* workerFrameWorkBandsArms(WorkerMakeFramework* w)
{
    TimeMeasure tm;
    startBuild(w);
    w->frameWork = nullptr;
    // Declared outside the block because the connectors are joined after the tree has been freed.
    std::unique_ptr<Mesh> seatBoxes;
    {
        SDFGarbageCollector gc;
        std::vector<BandMesh> bands;
        std::vector<std::unique_ptr<KDtree>> trees;
        const bool withBands = !w->bandSelections.empty() && archReady(w);
        ArchKeepOutSolids keepOutSolids;
        BandOffsets offsets;
        if (withBands) fixBandsAndKeepOut(w, bands, keepOutSolids, &seatBoxes, &offsets);
        auto* U = reg(gc, new SDF_union_rounded(1.0f));
        SDF_Base* R = nullptr;
        const bool rounded = !w->roundedTadArmMeshes.empty() && !w->roundedTadArmCurves.empty();
        if (withBands) {
            addBandOffsets(*U, gc, std::move(offsets));
            for (const Curve3D* c : w->armCurves) addArmTube(*U, gc, c, w, w->armsRadius, true);
            if (rounded) {
                // Without TAD arms the rounded arms are made with their rings, and R remembers
                // them so that they can be added again after the cut. With TAD arms present only
                // plain tubes are swept along their curves, and these are not clipped at the
                // bands.
                if (w->tadArmMeshes.empty()) {
                    SDF_union* r = makeRoundedTadArms(gc, w->roundedTadArmMeshes, w->roundedTadArmCurves, w->ringData,
                                                      w->ringType, w->armsRadius, w->ringExternalRadius,
                                                      w->ringThickness);
                    if (r->isValid()) {
                        U->addSDF(*r);
                        R = r;
                    }
                } else {
                    for (const Curve3D* c : w->roundedTadArmCurves) addArmTube(*U, gc, c, w, w->armsRadius, false);
                }
            }
        }
        SDF_Base* D = U->isValid() ? bandShell(*U, gc, w) : nullptr;
        auto* A = reg(gc, new SDF_union_rounded(0.5f));
        // The shell is put into A so that the additional and TAD arms blend into it with a radius
        // of 0.5, instead of meeting it in a sharp edge.
        if (D) A->addSDF(*D);
        addAdditionalArms(*A, gc, w, !w->tadArmMeshes.empty());
        if (!w->tadArmMeshes.empty()) {
            SDF_union* t = makeTadArms(gc, w->tadArmMeshes, w->ringData, w->ringType, w->scheme, w->tadArmsWidth,
                                       w->ringExternalRadius, w->ringThickness);
            if (t->isValid()) A->addSDF(*t);
        }
        SDF_union* L = bandSurfaces(gc, bands, w->bandInternalOffset, trees);
        auto* Q = reg(gc, new SDF_union());
        // Taking the band surfaces from A cuts the arms but also the shell inside A. The untouched
        // shell D and the rounded arms R are therefore added again, so that only the other arms
        // lose material there.
        if (A->isValid()) Q->addSDF(*minus(gc, A, L));
        if (D) Q->addSDF(*D);
        if (R) Q->addSDF(*R);
        auto* C = reg(gc, new SDF_union());
        if (!w->tadArmMeshes.empty()) {
            SDF_union* c = makeTadCuts(gc, w->tadArmMeshes, w->ringData, w->tadAxes, w->ringType,
                                       w->ringExternalRadius, w->ringThickness);
            if (c->isValid()) C->addSDF(*c);
        }
        if (rounded) {
            SDF_union* c = makeTadCuts(gc, w->roundedTadArmMeshes, w->ringData, w->tadAxes, w->ringType,
                                       w->ringExternalRadius, w->ringThickness);
            if (c->isValid()) C->addSDF(*c);
        }
        // The TAD cuts come after every addition, so that no arm or shell can fill an opening
        // again.
        SDF_Base* T = Q->isValid() ? minus(gc, Q, C) : nullptr;
        if (T && !w->tadArmMeshes.empty() && !w->connectors.empty())
            T = isK3349Scheme(w->scheme) ? expanderCutK3349(w, *T, gc) : expanderCut(w, *T, gc);
        if (withBands) T = outsideArch(gc, T, archKeepOut(gc, std::move(keepOutSolids), w));
        w->frameWork = meshIfValid(T, cellSizeFor(w));
        freeBands(bands);
        trees.clear();
    }
    if (w->frameWork) w->frameWork = joinConnectors(w->frameWork, w, true, seatBoxes.get());
    tm.notify("-> workerFrameWorkBandsArms build time", true);
    return w;
}

WorkerMakeFramework* workerFrameWorkBandsAddArms(WorkerMakeFramework* w)
{
    return addArmsBuilder(w, false, "-> workerFrameWorkBandsAddArms build time");
}

WorkerMakeFramework* workerFrameWorkBandsAddArmsTads(WorkerMakeFramework* w)
{
    return addArmsBuilder(w, true, "-> workerFrameWorkBandsAddArmsTads build time");
}

// Makes the whole appliance in one pass: the framework tree ends in T and the support bars gather
// in B. Both are cut by the same band surfaces and keep-out, then meshed, and the framework is
// joined to its connectors. The steps depend on their order: keep-out before bars, additions
// before cuts, meshing before the bands are freed.
WorkerMakeFramework* workerFrameWorkFull(WorkerMakeFramework* w)
{
    TimeMeasure tm;
    startBuild(w);
    w->frameWork = nullptr;
    w->supports = nullptr;
    const double cell = cellSizeFor(w);
    {
        SDFGarbageCollector gc;
        std::vector<std::unique_ptr<KDtree>> trees;
        auto* B = reg(gc, new SDF_union());
        std::vector<BandMesh> bands;
        ArchKeepOutSolids keepOutSolids;
        std::unique_ptr<Mesh> seatBoxes;
        BandOffsets offsets;
        // Runs whenever the arch is ready, even without band areas, because bars and additional
        // arms also have to be kept out of the arch.
        if (archReady(w)) fixBandsAndKeepOut(w, bands, keepOutSolids, &seatBoxes, &offsets);
        SDF_Base* keepOut = archKeepOut(gc, std::move(keepOutSolids), w);
        auto* U = reg(gc, new SDF_union_rounded(1.0f));
        SDF_Base* R = nullptr;
        const bool rounded = !w->roundedTadArmMeshes.empty() && !w->roundedTadArmCurves.empty();
        if (!w->bandSelections.empty()) {
            addBandOffsets(*U, gc, std::move(offsets));
            addTubeBoxes(*U, gc, w);
            for (const Curve3D* c : w->armCurves) addArmTube(*U, gc, c, w, w->armsRadius, true);
            if (rounded) {
                if (w->tadArmMeshes.empty()) {
                    SDF_union* r = makeRoundedTadArms(gc, w->roundedTadArmMeshes, w->roundedTadArmCurves, w->ringData,
                                                      w->ringType, w->armsRadius, w->ringExternalRadius,
                                                      w->ringThickness);
                    if (r->isValid()) {
                        U->addSDF(*r);
                        R = r;
                    }
                    // In this branch the TAD bars go to the supports as they are. With TAD arms
                    // present they are handled further down, where the rings are first taken out
                    // of them.
                    if (!w->tadBarCurves.empty()) {
                        auto* G = reg(gc, new SDF_union());
                        for (const Curve3D* c : w->tadBarCurves)
                            if (SDF_Base* t = tubeNode(gc, curvePolyline(c, false), w->tadBarRadius)) G->addSDF(*t);
                        if (G->isValid()) B->addSDF(*G);
                    }
                } else {
                    for (const Curve3D* c : w->roundedTadArmCurves) addArmTube(*U, gc, c, w, w->armsRadius, false);
                }
            }
        }
        for (const Curve3D* c : w->barCurves) {
            if (!c) continue;
            const std::vector<point> pts = curvePolyline(c, false);
            // For these schemes the chosen bars get a ball of radius 0.95 at both ends. The balls
            // go into U, so they belong to the framework and blend into it, while the bar itself
            // goes to the supports. They sit on the ends of the drawn curve, not on those of the
            // clipped line.
            if ((w->scheme == 63 || w->scheme == 19) && c->getName().contains(QStringLiteral("_0")) && !pts.empty()) {
                U->addSDF(*reg(gc, new SDF_Sphere(pts.front(), 0.95f)));
                U->addSDF(*reg(gc, new SDF_Sphere(pts.back(), 0.95f)));
            }
            if (SDF_Base* t = tubeNode(gc, barLine(c, w, keepOut), w->barRadius)) B->addSDF(*t);
        }
        SDF_Base* D = nullptr;
        // U can hold arms or end balls although the arch is missing, so its validity does not
        // prove that a shell can be made; the arch is tested as well. D stays null otherwise.
        if (U->isValid() && archReady(w)) {
            auto* E = reg(gc, new SDF_union());
            E->addSDF(*U);
            D = bandShell(*E, gc, w);
        }
        auto* A = reg(gc, new SDF_union_rounded(0.5f));
        if (D) A->addSDF(*D);
        addAdditionalArms(*A, gc, w, !w->tadArmMeshes.empty());
        if (!w->tadArmMeshes.empty()) {
            SDF_union* sweep = makeTadArms(gc, w->tadArmMeshes, w->ringData, w->ringType, w->scheme, w->tadArmsWidth,
                                           w->ringExternalRadius, w->ringThickness);
            if (!w->tadBarCurves.empty()) {
                // In schemes 32 to 34 and 39 to 41 each TAD bar ends in balls of twice its radius:
                // a bar of radius 0.8 gets balls of 1.6. They are added to the sweep and so become
                // part of the framework, not of the supports.
                const bool endSpheres = (w->scheme >= 32 && w->scheme <= 34) || (w->scheme >= 39 && w->scheme <= 41);
                auto* G = reg(gc, new SDF_union());
                for (const Curve3D* c : w->tadBarCurves) {
                    const std::vector<point> pts = curvePolyline(c, false);
                    if (SDF_Base* t = tubeNode(gc, pts, w->tadBarRadius)) G->addSDF(*t);
                    if (endSpheres && !pts.empty()) {
                        sweep->addSDF(*reg(gc, new SDF_Sphere(pts.front(), 2.0f * w->tadBarRadius)));
                        sweep->addSDF(*reg(gc, new SDF_Sphere(pts.back(), 2.0f * w->tadBarRadius)));
                    }
                }
                SDF_union* rings = makeTadRings(gc, w->tadArmMeshes, w->ringData, w->ringType,
                                                w->ringExternalRadius, w->ringThickness);
                // The rings are subtracted from the bars, so that framework and supports do not
                // fill the same space there.
                if (G->isValid()) B->addSDF(*minus(gc, G, rings));
            }
            if (sweep->isValid()) A->addSDF(*sweep);
        }
        // Used twice: on the arms in A here and on all bars in B when the supports are meshed. It
        // lies 0.1 beyond the inner offset, so with an inner offset of 0.05 the cut is at 0.15.
        SDF_union* W = bandSurfaces(gc, bands, w->bandInternalOffset + 0.1f, trees);
        auto* F = reg(gc, new SDF_union());
        if (A->isValid()) F->addSDF(*minus(gc, A, W));
        if (D) F->addSDF(*D);
        if (R) F->addSDF(*R);
        // Collects everything to be hollowed out of the framework: retention balls and TAD
        // openings. It is subtracted once, after shell and arms are complete. The retention
        // centres are computed from the band meshes, which must still exist here.
        auto* L = reg(gc, new SDF_union());
        if (w->retentions) {
            const std::vector<point> centres = retentionCenters(w->retentionRadius, w->retentionDepth,
                                                                w->bandInternalOffset, w->extensionInternalOffset, bands);
            for (const point& c : centres) L->addSDF(*reg(gc, new SDF_Sphere(c, w->retentionRadius)));
        }
        if (!w->tadArmMeshes.empty()) {
            SDF_union* c = makeTadCuts(gc, w->tadArmMeshes, w->ringData, w->tadAxes, w->ringType,
                                       w->ringExternalRadius, w->ringThickness);
            if (c->isValid()) L->addSDF(*c);
        }
        if (rounded) {
            SDF_union* c = makeTadCuts(gc, w->roundedTadArmMeshes, w->ringData, w->tadAxes, w->ringType,
                                       w->ringExternalRadius, w->ringThickness);
            if (c->isValid()) L->addSDF(*c);
        }
        SDF_Base* T = F->isValid() ? minus(gc, F, L) : nullptr;
        if (T && !w->connectors.empty() && !w->tadArmMeshes.empty())
            T = isK3349Scheme(w->scheme) ? expanderCutK3349(w, *T, gc) : expanderCut(w, *T, gc);
        w->frameWork = meshIfValid(outsideArch(gc, T, keepOut), cell);
        w->supports = B->isValid() ? meshIfValid(outsideArch(gc, minus(gc, B, W), keepOut), cell) : nullptr;
        if (w->supports) meshkernel::keepLargerClusters(w->supports, 200);
        // The connectors are joined first and the tube holes cut afterwards, so the holes are made
        // in the final framework mesh, which may be a different object from the one meshed above.
        w->frameWork = postProcessModels(w->frameWork, w, seatBoxes.get());
        cutTubeHoles(w);
        // What made the two is freed while they are checked.
        noteUnsoundResults(w, [&] {
            // The finished meshes no longer refer to the tree, so it can be taken down during the
            // check. The captured locals stay alive because the call returns only when both tasks
            // are done.
            freeBands(bands);
            trees.clear();
            gc.clean();
        });
    }
    tm.notify("-> workerFrameWorkFull build time", true);
    return w;
}

// The caller must go on with the returned pointer, since joining the connectors may replace M.
// Smoothing touches only the seats of certain schemes, but the removal of small pieces also runs
// when there are no connectors.
Mesh* postProcessModels(Mesh* M, WorkerMakeFramework* w, Mesh* seatBoxes)
{
    if (!M) return nullptr;
    if (!w->connectors.empty()) {
        M = joinConnectors(M, w, false, seatBoxes);
        const int s = w->scheme;
        const bool seats = s == 11 || s == 12 || (s >= 16 && s <= 18) || (s >= 24 && s <= 26);
        // The seats are smoothed only where a handle quad gives their corners.
        const Mesh* handle = w->handleMeshes.empty() ? nullptr : w->handleMeshes.front();
        if (seats && handle && handle->vertices.size() >= 4 && !M->vertices.empty()) {
            M->need_adjacentfaces(false);
            M->need_SelectionFlags();
            const point* c = handle->vertices.data();
            // The direction of one quad edge serves as the normal of the seat's plane. Which edge
            // that is depends on the order of the handle's corners, which differs for schemes 11
            // and 12.
            point n = (s == 11 || s == 12) ? c[0] - c[1] : c[0] - c[2];
            meshkernel::normalize(n);
            const int nv = int(M->vertices.size());
            // Bytes and not vector<bool>, so that threads can write neighbouring entries without
            // touching the same one.
            std::vector<char> mark(size_t(nv), 0);
            // The vertices within 1 mm of a corner (a plain scan: four queries do
            // not pay for a tree) and near the seat's plane through it.
            for (int k = 0; k < 4; ++k) {
                const point ck = c[k];
#pragma omp parallel for schedule(static)
                for (int v = 0; v < nv; ++v) {
                    const point& p = M->vertices[size_t(v)];
                    const float dx = p[0] - ck[0], dy = p[1] - ck[1], dz = p[2] - ck[2];
                    // With a corner at the origin and n along z, a vertex at (0.5, 0.5, 0.1) is
                    // marked: its squared distance is 0.51 and it lies 0.1 from the plane. One at
                    // (0, 0, 0.5) is near enough to the corner but too far from the plane.
                    if (dx * dx + dy * dy + dz * dz < 1.0f && std::fabs(meshkernel::dot(p - ck, n)) < 0.2f)
                        mark[size_t(v)] = 1;
                }
            }
            const int nf = int(M->faces.size());
            std::vector<char> faceMark(size_t(nf), 0);
#pragma omp parallel for schedule(static)
            for (int f = 0; f < nf; ++f) {
                const auto& F = M->faces[size_t(f)];
                // One marked corner is enough, so the smoothed area reaches a face beyond the
                // marked vertices.
                faceMark[size_t(f)] = mark[size_t(F[0])] || mark[size_t(F[1])] || mark[size_t(F[2])];
            }
            // Bits of one word are written by one thread only.
            for (int f = 0; f < nf; ++f) M->selectionFaces[size_t(f)] = faceMark[size_t(f)] != 0;
            M->cleanVerticesSelection();
            meshkernel::smoothBiHarmonic_bySelectedFaces(M, 0);
            // The selection served only the smoothing and is dropped before the mesh is handed on.
            // The normals are made anew because vertices have moved.
            M->removeSelectionFlags();
            M->need_normals(true);
        }
    }
    // In schemes 21 and 22 small separate pieces are kept; in the others they are removed.
    if (w->scheme != 21 && w->scheme != 22) meshkernel::keepLargerClusters(M, 200);
    return M;
}
