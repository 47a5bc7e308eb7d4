// The appliance builders: run functions that take a task record, build the
// appliance's meshes from signed-distance trees, and return the same record
// with its result fields set. Each runs on a pool thread (or, for the transfer
// bite, also on the caller's thread), reads the scene's meshes without changing
// them, owns everything it creates until it returns, and prints one forced
// timing line. Concurrent builds share no mutable state.
#pragma once

#include "workerrecords.h"

namespace meshkernel {
class Mesh;
class rtCore;
}

// Bands and extensions only.
WorkerMakeFramework* workerFrameWorkBands(WorkerMakeFramework* w);
// The TAD insertion guide (a band-like shell, extensions ignored).
WorkerMakeFramework* workerTADSGuide(WorkerMakeFramework* w);
// Bands with ordinary, additional, rounded-TAD and TAD arms.
WorkerMakeFramework* workerFrameWorkBandsArms(WorkerMakeFramework* w);
// Bands, tubes, additional arms (frameWork) and support bars (supports).
WorkerMakeFramework* workerFrameWorkBandsAddArms(WorkerMakeFramework* w);
// The same with the TAD bar rings.
WorkerMakeFramework* workerFrameWorkBandsAddArmsTads(WorkerMakeFramework* w);
// The complete banded framework with its mesh post-processing.
WorkerMakeFramework* workerFrameWorkFull(WorkerMakeFramework* w);
// Connector join and handle-seat smoothing of the full framework; returns the
// mesh that replaces M (null in, null out). seatBoxes: see joinConnectors.
meshkernel::Mesh* postProcessModels(meshkernel::Mesh* M, WorkerMakeFramework* w, meshkernel::Mesh* seatBoxes = nullptr);

// Retainer bands with holes (preview).
WorkerMakeFramework* workerRetainerHoled(WorkerMakeFramework* w);
// The whole retainer: bands and joining arms, supports with loops.
WorkerMakeFramework* workerRetainerFull(WorkerMakeFramework* w);
// The loop a retainer support carries at its anchor.
std::vector<meshkernel::point> retainerLoopPath(const Curve3D* curve, const meshkernel::point& anchor,
                                                const meshkernel::point& u, float e);

// Melvo: the unloaded areas, the internal models and the appliance.
WorkerMakeMelvo* workerMelvoUnloadedBands(WorkerMakeMelvo* w);
WorkerMakeMelvo* workerMelvoInternals(WorkerMakeMelvo* w);
// A closed solid decimated (quadric edge collapses, halving the faces while it
// can) for as long as it stays within `tolerance` mm of the given one both
// ways, closed, manifold and free of crossing faces, with at least
// `fewestFaces`; the given mesh (taken) or the leaner one.
meshkernel::Mesh* leanSolid(meshkernel::Mesh* full, float tolerance, int fewestFaces);
// The internal models: within 0.025 mm of the meshed surface (half the 50 um
// pixel of a dental printer), never under 20,000 faces.
constexpr float kInternalModelTolerance = 0.025f;
constexpr int kInternalModelFewestFaces = 20000;
WorkerMakeMelvo* workerMelvo(WorkerMakeMelvo* w);

// Transfer bites.
WorkerMakeTransferBite* workerTransferBite(WorkerMakeTransferBite* w);
WorkerMakeDigitalDistalizerTransferBite* workerDigitalDistalizerTransferBite(WorkerMakeDigitalDistalizerTransferBite* w);
// Union of the cut meshes (a new mesh; null when the list has no mesh, or when a
// union fails, which is then noted in problems).
meshkernel::Mesh* unionOfCuts(const std::vector<meshkernel::Mesh*>& cuts, QStringList* problems = nullptr);

// The face mask.
WorkerFaceMask* workerFaceMask(WorkerFaceMask* w);
// Its steps.
namespace facemask {

// A copy of the face moved out along its vertex normals, its self-intersections
// removed and its small holes filled (a new mesh).
meshkernel::Mesh* makeOffsetFace(meshkernel::Mesh* face, float offset);
// Removes the faces that cross others, then the unused and singular vertices and
// every piece but the largest; true when faces were removed.
bool removeSelfIntersections(meshkernel::Mesh* m);
// A closed pad under the shape patch, `thickness` thick along the patch's Z axis,
// joined to the support part (and cut by the holer): a new mesh, empty when the
// pad cannot be made.
meshkernel::Mesh* buildSupports(bool front, meshkernel::Mesh* shape, meshkernel::Mesh* support, meshkernel::Mesh* face,
                                meshkernel::rtCore* faceRays, float thickness, meshkernel::Mesh* holer,
                                QStringList& problems);
// The face scan inside the box of the bar and the two supports, closed by a wall
// down to the plane 10 mm below the box (a new mesh, empty when nothing is left).
meshkernel::Mesh* buildFaceSupport(Object3D* face, Object3D* bar, meshkernel::Mesh* front, meshkernel::Mesh* chin,
                                   QStringList& problems);

}  // namespace facemask
