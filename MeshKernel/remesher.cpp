// Raw remesher: decimation targets from face counts and edge lengths.
#include "remesher.h"

#include <cmath>

#include "EdgeCollapse.h"
#include "SweptVolume.h"
#include "subdiv.h"

namespace meshkernel {

using namespace collapse;

// Holds a mesh as matrices, one vertex or triangle per row, and derives new meshes from them. The
// constructor fills the matrices once; each reducing method works out a target face count, hands
// it to decimate and wraps the result in a new Mesh. remeshed may refine a copy first, while sweep
// bypasses decimation and goes through sweptVolume. None of these operations changes the stored
// matrices.
struct RemesherRawImpl {
    MatrixXd V;
    MatrixXi F;
    float meanEdgeLength = 0.0f;
};

namespace {

Mesh* meshFrom(const MatrixXd& U, const MatrixXi& G)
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

Mesh* decimatedMesh(const MatrixXd& V, const MatrixXi& F, int target)
{
    MatrixXd U;
    MatrixXi G;
    VectorXi J, I;
    decimate(V, F, target, U, G, J, I);
    return meshFrom(U, G);
}

double edgeLength(const MatrixXd& V, const MatrixXi& E, int e) { return (V.row(E(e, 0)) - V.row(E(e, 1))).norm(); }

// Decimation target: two faces fewer for every unique edge shorter than `length`.
int targetForLength(const RemesherRawImpl& r, double length)
{
    MatrixXi E, EF, EI;
    VectorXi EMAP;
    // E lists each unique edge once, so an edge shared by two faces is counted once.
    edge_flaps(r.F, E, EMAP, EF, EI);
    int count = 0;
    RowVectorXd p(3);
    for (int e = 0; e < E.rows(); ++e) {
        double cost = 0;
        maxEdgeSizeCost(e, r.V, r.F, E, EMAP, EF, EI, cost, p, length);
        // The scaled cost separates the two groups: with length 0.5, an edge of 0.2 costs 0.000002
        // and counts, while one of 0.5 costs 50000 and does not.
        if (cost < length) ++count;
    }
    // Collapsing an edge between two faces removes both, so 100 faces with 30 short edges give a
    // target of 40.
    return int(r.F.rows()) - 2 * count;
}

}  // namespace

void maxEdgeSizeCost(int e, const MatrixXd& V, const MatrixXi&, const MatrixXi& E, const VectorXi&, const MatrixXi&,
                     const MatrixXi&, double& cost, RowVectorXd& placement, double threshold)
{
    const double l = edgeLength(V, E, e);
    // Within each group the cost still grows with length, and the factors rank the edges below the
    // threshold ahead of the others.
    cost = threshold > l ? l * 1e-5 : l * 1e5;
    if (placement.size() != V.cols()) placement.resize(V.cols());
    placement = 0.5 * (V.row(E(e, 0)) + V.row(E(e, 1)));
}

RemesherRaw::RemesherRaw(Mesh* mesh) : impl(new RemesherRawImpl)
{
    impl->meanEdgeLength = mesh->stat(Mesh::StatOpMean, Mesh::StatValEdgeLength);
    const int nv = int(mesh->vertices.size()), nf = int(mesh->faces.size());
    impl->V.resize(nv, 3);
    impl->F.resize(nf, 3);
    MatrixXd& V = impl->V;
    MatrixXi& F = impl->F;
#pragma omp parallel for schedule(static)
    // The matrices get their size before the parallel loops, in which each iteration writes just
    // its own row.
    for (int i = 0; i < nv; ++i)
        for (int c = 0; c < 3; ++c) V(i, c) = double(mesh->vertices[size_t(i)][c]);
#pragma omp parallel for schedule(static)
    for (int i = 0; i < nf; ++i)
        for (int c = 0; c < 3; ++c) F(i, c) = mesh->faces[size_t(i)][c];
}

RemesherRaw::~RemesherRaw() { delete impl; }

RemesherRaw::RemesherRaw(const RemesherRaw& other) : impl(new RemesherRawImpl(*other.impl)) {}

RemesherRaw& RemesherRaw::operator=(const RemesherRaw& other)
{
    if (this == &other) return *this;
    // Copies before deleting, so a failed allocation leaves this object as it was.
    RemesherRawImpl* copy = new RemesherRawImpl(*other.impl);
    delete impl;
    impl = copy;
    return *this;
}

// Clearing the source leaves the data with one owner; deleting a null pointer in its destructor
// does nothing.
RemesherRaw::RemesherRaw(RemesherRaw&& other) noexcept : impl(other.impl) { other.impl = nullptr; }

RemesherRaw& RemesherRaw::operator=(RemesherRaw&& other) noexcept
{
    if (this == &other) return *this;
    delete impl;
    impl = other.impl;
    other.impl = nullptr;
    return *this;
}

Mesh* RemesherRaw::remeshed(int target)
{
    // Without faces the subdivision loop below could never reach its goal.
    if (impl->F.rows() == 0) return new Mesh();
    MatrixXd NV = impl->V;
    MatrixXi NF = impl->F;
    // 500 faces with target 1000 are fewer than 2000, so one pass makes 2000 and the loop stops.
    // The product is formed in Eigen::Index because 2 * target could overflow an int.
    if (NF.rows() < 2 * Eigen::Index(target)) {
        // Midpoint refinement through the mesh library's subdivision (no vertex moves).
        Mesh m;
        m.vertices.resize(size_t(NV.rows()));
        for (Eigen::Index i = 0; i < NV.rows(); ++i)
            m.vertices[size_t(i)] = point(float(NV(i, 0)), float(NV(i, 1)), float(NV(i, 2)));
        m.faces.resize(size_t(NF.rows()));
        for (Eigen::Index i = 0; i < NF.rows(); ++i) m.faces[size_t(i)] = Mesh::Face(NF(i, 0), NF(i, 1), NF(i, 2));
        while (Eigen::Index(m.faces.size()) < 2 * Eigen::Index(target))
            if (!subdiv(&m, 0)) return new Mesh();
        NV.resize(Eigen::Index(m.vertices.size()), 3);
        for (size_t i = 0; i < m.vertices.size(); ++i)
            for (int c = 0; c < 3; ++c) NV(Eigen::Index(i), c) = double(m.vertices[i][c]);
        NF.resize(Eigen::Index(m.faces.size()), 3);
        for (size_t i = 0; i < m.faces.size(); ++i)
            for (int c = 0; c < 3; ++c) NF(Eigen::Index(i), c) = m.faces[i][c];
    }
    return decimatedMesh(NV, NF, target);
}

Mesh* RemesherRaw::reduceByEdgeSizePercent(double fraction)
{
    MatrixXi E, EF, EI;
    VectorXi EMAP;
    edge_flaps(impl->F, E, EMAP, EF, EI);
    std::vector<double> lengths(size_t(E.rows()));
    double sum = 0;
    for (int e = 0; e < E.rows(); ++e) {
        lengths[size_t(e)] = edgeLength(impl->V, E, e);
        sum += lengths[size_t(e)];
    }
    int count = 0;
    // Avoids dividing by zero when there are no edges. Lengths 1, 1 and 4 have mean 2; a fraction
    // of 0.75 gives the threshold 1.5, two edges count and the target is four faces fewer.
    if (E.rows() > 0) {
        const double threshold = fraction * (sum / double(E.rows()));
        for (double l : lengths)
            if (l < threshold) ++count;
    }
    return decimatedMesh(impl->V, impl->F, int(impl->F.rows()) - 2 * count);
}

Mesh* RemesherRaw::reduceByMaxEdgeSize(double length)
{
    return decimatedMesh(impl->V, impl->F, targetForLength(*impl, length));
}

Mesh* RemesherRaw::reduceByMaxEdgePercentualSize(float fraction)
{
    return reduceByMaxEdgeSize(double(fraction * impl->meanEdgeLength));
}

Mesh* RemesherRaw::sweep(point direction, double level, int steps, int grid)
{
    // The negated test also catches a level that is not a number. These checks must precede the
    // casts to uint64_t below, where such a level is undefined and a negative count would wrap to
    // a huge one.
    if (steps < 1 || grid < 2 || !(level >= 0.0) || !std::isfinite(level)) return new Mesh();
    const Eigen::Vector3d d{double(direction[0]), double(direction[1]), double(direction[2])};
    // At parameter t the mesh is shifted by t * direction without rotation: (0, 0, 10) at t = 0.25
    // gives (0, 0, 2.5). Capturing d by value keeps the motion independent of this function's
    // locals.
    const RigidMotion motion = [d](double t) {
        Eigen::Transform<double, 3, Eigen::Affine> x = Eigen::Transform<double, 3, Eigen::Affine>::Identity();
        x.translation() = t * d;
        return x;
    };
    return sweptVolume(impl->V, impl->F, motion, uint64_t(steps), uint64_t(grid), uint64_t(level));
}

}  // namespace meshkernel
