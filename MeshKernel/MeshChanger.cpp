// Mesh changer: decimations and threshold collapses over the edge-collapse queue.
#include "MeshChanger.h"

#include <cmath>
#include <memory>

#include "EdgeCollapse.h"
#include "cleaner.h"
#include "SweptVolume.h"
#include "selectors.h"

namespace meshkernel {

using namespace collapse;

// Snapshot (V, F) and the matrices of the last result: U, G and the birth
// indices I (per result vertex) and J (per result face).
struct MeshChangerImpl {
    MatrixXd V, U;
    MatrixXi F, G;
    VectorXi I, J;

    Mesh* resultMesh() const;
    Mesh* sweep(const point& move, uint64_t level);
    Mesh* thresholdCollapse(const CostAndPlacement& cost, double limit);
};

// Cost: edge length; placement: midpoint. The three counts play no part.
void cost_my(CostAndPlacement& out, int& /*m*/, int /*origFaces*/, int /*target*/)
{
    // Captures nothing, so the function stays valid after the arguments are gone. An edge from
    // (0,0,0) to (2,0,0) costs 2 and collapses to (1,0,0).
    out = [](int e, const MatrixXd& V, const MatrixXi&, const MatrixXi& E, const VectorXi&, const MatrixXi&,
             const MatrixXi&, double& cost, RowVectorXd& p) {
        cost = (V.row(E(e, 0)) - V.row(E(e, 1))).norm();
        p = 0.5 * (V.row(E(e, 0)) + V.row(E(e, 1)));
    };
}
CostAndPlacement cost_my(int& m, int origFaces, int target)
{
    CostAndPlacement out;
    cost_my(out, m, origFaces, target);
    return out;
}

// Counts m down for every removed face with an index below origFaces; stop once
// m <= target.
void max_faces_stopping_condition_my(StoppingCondition& out, int& m, int origFaces, int target)
{
    // m is held by reference and changed on each call, so the caller's variable must outlive the
    // condition. With origFaces 10, m 10 and target 8, removing faces 3 and 7 brings m to 8 and
    // stops; removing 3 and 12 lowers it only to 9.
    out = [&m, origFaces, target](const MatrixXd&, const MatrixXi&, const MatrixXi&, const VectorXi&,
                                  const MatrixXi&, const MatrixXi&, const CostQueue&, const QueuePositions&,
                                  const MatrixXd&, int, int, int, int f1, int f2) {
        if (f1 < origFaces) --m;
        if (f2 < origFaces) --m;
        return m <= target;
    };
}
StoppingCondition max_faces_stopping_condition_my(int& m, int origFaces, int target)
{
    StoppingCondition out;
    max_faces_stopping_condition_my(out, m, origFaces, target);
    return out;
}

// Builds a new mesh, owned by the caller, from whatever U and G hold, so both must be filled
// first. Coordinates narrow from double to float, and empty matrices give a mesh without vertices
// or faces.
Mesh* MeshChangerImpl::resultMesh() const
{
    Mesh* out = new Mesh();
    out->vertices.resize(size_t(U.rows()));
    for (Eigen::Index i = 0; i < U.rows(); ++i)
        out->vertices[size_t(i)] = point(float(U(i, 0)), float(U(i, 1)), float(U(i, 2)));
    out->faces.resize(size_t(G.rows()));
    for (Eigen::Index i = 0; i < G.rows(); ++i) out->faces[size_t(i)] = Mesh::Face(G(i, 0), G(i, 1), G(i, 2));
    out->need_normals(true);
    return out;
}

// Swept volume of the snapshot translated by t * move, t over 50 samples of
// [0, 1], on 100 grid cells, `level` cells outside; the result in U and G.
Mesh* MeshChangerImpl::sweep(const point& move, uint64_t level)
{
    const Eigen::Vector3d d{double(move[0]), double(move[1]), double(move[2])};
    // d is captured by value, which keeps the motion self-contained. It is the identity at t = 0
    // and the whole move at t = 1.
    const RigidMotion motion = [d](double t) {
        Eigen::Transform<double, 3, Eigen::Affine> x = Eigen::Transform<double, 3, Eigen::Affine>::Identity();
        x.translation() = t * d;
        return x;
    };
    // The swept mesh is only an intermediate: its data goes into U and G, resultMesh builds the
    // returned mesh from them, and the unique_ptr frees this one.
    std::unique_ptr<Mesh> swept(sweptVolume(V, F, motion, 50, 100, level));
    U.resize(Eigen::Index(swept->vertices.size()), 3);
    for (size_t i = 0; i < swept->vertices.size(); ++i)
        for (int c = 0; c < 3; ++c) U(Eigen::Index(i), c) = double(swept->vertices[i][c]);
    G.resize(Eigen::Index(swept->faces.size()), 3);
    for (size_t i = 0; i < swept->faces.size(); ++i)
        for (int c = 0; c < 3; ++c) G(Eigen::Index(i), c) = swept->faces[i][c];
    return resultMesh();
}

// Collapses edges while the front entry of the queue costs less than limit, then packs the
// surviving faces and vertices into G and U. The cost function therefore decides both the order
// and, through its scale against limit, which edges may go at all.
Mesh* MeshChangerImpl::thresholdCollapse(const CostAndPlacement& cost, double limit)
{
    // Collapsing edits vertices and faces in place, so it works on copies and leaves the snapshot
    // intact.
    MatrixXd W = V;
    MatrixXi Fw = F;
    MatrixXi E, EF, EI;
    VectorXi EMAP;
    edge_flaps(Fw, E, EMAP, EF, EI);
    // The edge tables describe only manifold, consistently oriented meshes: other
    // meshes are passed through without collapses.
    if (is_edge_manifold(Fw)) {
        CostQueue Q;
        QueuePositions Qit;
        MatrixXd C;
        fill_queue(cost, W, Fw, E, EMAP, EF, EI, Q, Qit, C);
        while (!Q.empty() && Q.begin()->first < limit) {
            collapse_edge(cost, W, Fw, E, EMAP, EF, EI, Q, Qit, C);
            // The collapse may have emptied the queue, and the front of an empty queue must not be
            // read.
            if (!Q.empty()) Mesh::dprintf("Status %f %d\n", Q.begin()->first, Q.begin()->second);
        }
    }
    MatrixXi kept(Fw.rows(), 3);
    J.resize(Fw.rows());
    int k = 0;
    for (int f = 0; f < Fw.rows(); ++f) {
        // A face whose three corners are all 0 marks a collapsed one. If row 1 of four is such a
        // face, kept takes rows 0, 2 and 3, and J becomes (0, 2, 3).
        if (Fw(f, 0) == 0 && Fw(f, 1) == 0 && Fw(f, 2) == 0) continue;
        kept.row(k) = Fw.row(f);
        J(k++) = f;
    }
    // The conservative form keeps the first k entries; a plain resize would lose them.
    kept.conservativeResize(k, 3);
    J.conservativeResize(k);
    VectorXi map;
    remove_unreferenced(int(W.rows()), kept, map, I);
    G.resize(k, 3);
    for (int f = 0; f < k; ++f)
        for (int c = 0; c < 3; ++c) G(f, c) = map(kept(f, c));
    U.resize(I.size(), 3);
    for (Eigen::Index i = 0; i < I.size(); ++i) U.row(i) = W.row(I(i));
    return resultMesh();
}

// ---------------------------------------------------------------------------- handle

MeshChanger::MeshChanger(Mesh* mesh) : impl(new MeshChangerImpl)
{
    // Copies the geometry and keeps no pointer to mesh, which must not be null; later changes to
    // it have no effect here.
    const int nv = int(mesh->vertices.size()), nf = int(mesh->faces.size());
    impl->V.resize(nv, 3);
    impl->F.resize(nf, 3);
    for (int i = 0; i < nv; ++i)
        for (int c = 0; c < 3; ++c) impl->V(i, c) = double(mesh->vertices[size_t(i)][c]);
    for (int i = 0; i < nf; ++i)
        for (int c = 0; c < 3; ++c) impl->F(i, c) = mesh->faces[size_t(i)][c];
}

MeshChanger::~MeshChanger() { delete impl; }

MeshChanger::MeshChanger(const MeshChanger& other) : impl(new MeshChangerImpl(*other.impl)) {}

MeshChanger& MeshChanger::operator=(const MeshChanger& other)
{
    if (this == &other) return *this;
    // Copied before the old state is deleted, so an allocation that throws leaves this object
    // unchanged. other must not be moved-from, since its impl is dereferenced.
    MeshChangerImpl* copy = new MeshChangerImpl(*other.impl);
    delete impl;
    impl = copy;
    return *this;
}

// The source is left with a null impl: it may be destroyed or assigned to, but its operations may
// not be called.
MeshChanger::MeshChanger(MeshChanger&& other) noexcept : impl(other.impl) { other.impl = nullptr; }

MeshChanger& MeshChanger::operator=(MeshChanger&& other) noexcept
{
    if (this == &other) return *this;
    delete impl;
    impl = other.impl;
    other.impl = nullptr;
    return *this;
}

Mesh* MeshChanger::simpleEdgeDecimation(int target)
{
    if (target <= 0) return nullptr;
    if (!decimate(impl->V, impl->F, target, impl->U, impl->G, impl->J, impl->I)) return nullptr;
    return impl->resultMesh();
}

Mesh* MeshChanger::simpleQuadric(int target)
{
    if (target <= 0) return nullptr;
    if (qslim(impl->V, impl->F, target, impl->U, impl->G, impl->J, impl->I)) return impl->resultMesh();
    // Not edge-manifold, or the count out of reach: the snapshot healed as the
    // kernel heals meshes (duplicate faces, fins and the corners of edges used
    // by more than two faces removed), and decimated when healing changed it.
    // Vertices left with faces in more than one fan stay as they are: the
    // decimation keeps them in place.
    Mesh healed;
    healed.vertices.resize(size_t(impl->V.rows()));
    for (Eigen::Index i = 0; i < impl->V.rows(); ++i)
        healed.vertices[size_t(i)] = point(float(impl->V(i, 0)), float(impl->V(i, 1)), float(impl->V(i, 2)));
    healed.faces.resize(size_t(impl->F.rows()));
    for (Eigen::Index i = 0; i < impl->F.rows(); ++i)
        healed.faces[size_t(i)] = Mesh::Face(impl->F(i, 0), impl->F(i, 1), impl->F(i, 2));
    const size_t faces = healed.faces.size();
    // Heals in place, hence the count taken beforehand. An equal count is taken as nothing healed,
    // and a second attempt on the same faces would be pointless.
    remove_bad_faces(&healed);
    if (healed.faces.empty() || healed.faces.size() == faces) return nullptr;
    MatrixXd V(Eigen::Index(healed.vertices.size()), 3);
    MatrixXi F(Eigen::Index(healed.faces.size()), 3);
    for (size_t i = 0; i < healed.vertices.size(); ++i)
        for (int c = 0; c < 3; ++c) V(Eigen::Index(i), c) = double(healed.vertices[i][c]);
    for (size_t i = 0; i < healed.faces.size(); ++i)
        for (int c = 0; c < 3; ++c) F(Eigen::Index(i), c) = healed.faces[i][c];
    if (!qslim(V, F, target, impl->U, impl->G, impl->J, impl->I)) return nullptr;
    return impl->resultMesh();
}

Mesh* MeshChanger::simpleTest(int target)
{
    // Starts at the full face count and is counted down by the stopping condition, so it has to
    // live until decimate returns.
    int m = int(impl->F.rows());
    const CostAndPlacement cost = cost_my(m, int(impl->F.rows()), target);
    const StoppingCondition stop = max_faces_stopping_condition_my(m, int(impl->F.rows()), target);
    decimate(impl->V, impl->F, cost, stop, impl->U, impl->G, impl->J, impl->I);
    return impl->resultMesh();
}

Mesh* MeshChanger::simpleCollapsing(float height)
{
    const double h = double(height);
    const CostAndPlacement cost = [h](int e, const MatrixXd& V, const MatrixXi&, const MatrixXi& E, const VectorXi&,
                                      const MatrixXi&, const MatrixXi&, double& c, RowVectorXd& p) {
        const int a = E(e, 0), b = E(e, 1);
        const double d = (V.row(a) - V.row(b)).norm();
        p = 0.5 * (V.row(a) + V.row(b));
        // Height is the y coordinate, and one endpoint above h is enough. Against the limit of 10,
        // such edges collapse when shorter than 100000, the others only when shorter than 0.001.
        const bool above = h < V(a, 1) || h < V(b, 1);
        c = above ? d / 10000.0 : d * 10000.0;
    };
    return impl->thresholdCollapse(cost, 10.0);
}

Mesh* MeshChanger::underMesh(Mesh* cover, Octree* octree, point direction)
{
    // cover and octree are used each time a cost is computed, so both must stay alive throughout
    // the collapse.
    const CostAndPlacement cost = [cover, octree, direction](int e, const MatrixXd& V, const MatrixXi&,
                                                             const MatrixXi& E, const VectorXi&, const MatrixXi&,
                                                             const MatrixXi&, double& c, RowVectorXd& p) {
        const int a = E(e, 0), b = E(e, 1);
        auto covered = [&](int v) {
            const point o(float(V(v, 0)), float(V(v, 1)), float(V(v, 2)));
            return rayHitsMesh(cover, octree, direction, o);
        };
        const bool hidden = covered(a) | covered(b);
        const double d = (V.row(a) - V.row(b)).norm();
        p = 0.5 * (V.row(a) + V.row(b));
        // An edge counts as hidden if the ray from either endpoint along direction hits cover.
        // With the limit of 0.0001, hidden edges collapse below a length of about 1000, visible
        // ones only below about 1e-11, in effect when they are degenerate.
        c = hidden ? d / 10000000.0 : d * 10000000.0;
    };
    return impl->thresholdCollapse(cost, double(0.0001f));
}

}  // namespace meshkernel

namespace meshkernel {

Mesh* MeshChanger::sweepSpace(point direction, float length)
{
    Mesh::dprintf("Computing swept volume...");
    // direction is not normalized: (0, 0, 2) with length 3 sweeps 6 units along z.
    Mesh* out = impl->sweep(direction * length, 0);
    Mesh::dprintf("Finished.\n");
    return out;
}

Mesh* MeshChanger::offset(float distance)
{
    // Written as a negated >= so that NaN is rejected together with negative values. Rejected
    // distances give an empty mesh, not nullptr.
    if (!(distance >= 0.0f) || !std::isfinite(distance)) {
        impl->U.resize(0, 3);
        impl->G.resize(0, 3);
        return impl->resultMesh();
    }
    Mesh::dprintf("Computing fake swept volume...");
    // With a zero move every sample has the same pose, so only the level shapes the result. The
    // distance counts whole grid cells, not model units, and its fraction is dropped: 2.9 gives 2
    // cells, 0.5 gives 0.
    Mesh* out = impl->sweep(point(0, 0, 0), uint64_t(distance));
    Mesh::dprintf("Finished.\n");
    return out;
}

}  // namespace meshkernel
