#include "biharmonicdeformer.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

#include "GeomSolvers.h"
#include "Mesh.h"
#include "intersectors/ray_mesh_intersectors.h"

namespace meshkernel {

namespace {

// Loops shorter than this run on the calling thread: waking the team costs
// more than the work.
constexpr long kParallelMin = 16384;

// Whether a double rounds to a finite float.
inline bool finite_as_float(double x) { return std::isfinite(float(x)); }

inline point row_point(const Eigen::MatrixXd& M, Eigen::Index r)
{
    return point(float(M(r, 0)), float(M(r, 1)), float(M(r, 2)));
}

// Positions moved: the bounding volumes no longer hold.
void invalidate_bounds(Mesh* mesh)
{
    mesh->bbox.valid = false;
    mesh->bsphere.valid = false;
    mesh->invalidate(Mesh::LT_BBOX | Mesh::LT_BSPHERE);
}

// Writes the rows of P into the mesh positions and recomputes the normals. If
// the normal computation runs out of memory, positions and normals are put back
// and the exception is passed on.
void write_positions(Mesh* mesh, const Eigen::MatrixXd& P)
{
    std::vector<point> oldVertices = mesh->vertices;
    std::vector<point> oldNormals = mesh->normals;
    const long n = long(mesh->vertices.size());
#pragma omp parallel for schedule(static) if (n > kParallelMin)
    for (long i = 0; i < n; ++i) mesh->vertices[size_t(i)] = row_point(P, i);
    try {
        mesh->need_normals(true);
    } catch (...) {
        mesh->vertices.swap(oldVertices);
        mesh->normals.swap(oldNormals);
        mesh->invalidate(Mesh::LT_NORMALS);
        throw;
    }
    invalidate_bounds(mesh);
}

}  // namespace

// ---------------------------------------------------------------------------
// Implementation of the deformer

class BiharmonicDeformerImpl {
public:
    Mesh* mesh = nullptr;
    Eigen::MatrixXd restPositions;      // n x 3, mesh positions at the last synchronisation
    Eigen::MatrixXi faces;              // m x 3
    Eigen::MatrixXd normals;            // n x 3
    Eigen::MatrixXd deformedPositions;  // n x 3, result of the last Run
    std::vector<int> labels;            // labels last accepted
    Eigen::MatrixXd constrainedRest;    // c x 3, rest positions when the labels were accepted
    Eigen::MatrixXd constrainedTargets;  // c x 3
    Eigen::VectorXi constrainedIndices;  // c, ascending
    std::vector<int> rowOfVertex;       // per label: row in the constrained tables or -1
    bool valid = false;

    // Factorised system of the last Run: depends only on the rest shape, the
    // faces, the constrained indices and the power, so it is kept until one of
    // them changes.
    geom::HarmonicData solver;

    explicit BiharmonicDeformerImpl(Mesh* m) : mesh(m) {}

    void synchronise(bool resize)
    {
        const long n = mesh ? long(mesh->vertices.size()) : 0;
        const long m = mesh ? long(mesh->faces.size()) : 0;
        // Without resizing the vertex count must be the one of the last
        // resizing synchronisation; a mesh that changed size gets the full one.
        if (resize || restPositions.rows() != n) {
            restPositions.resize(n, 3);
            normals.resize(n, 3);
            deformedPositions.resize(n, 3);
        }
        const bool haveNormals = mesh && long(mesh->normals.size()) == n;
#pragma omp parallel for schedule(static) if (n > kParallelMin)
        for (long i = 0; i < n; ++i) {
            const point& p = mesh->vertices[size_t(i)];
            for (int c = 0; c < 3; ++c) {
                restPositions(i, c) = p[c];
                deformedPositions(i, c) = p[c];
                normals(i, c) = haveNormals ? double(mesh->normals[size_t(i)][c]) : 0.0;
            }
        }
        faces.resize(m, 3);
#pragma omp parallel for schedule(static) if (m > kParallelMin)
        for (long f = 0; f < m; ++f)
            for (int c = 0; c < 3; ++c) faces(f, c) = mesh->faces[size_t(f)][c];
        solver = geom::HarmonicData();
    }

    void initSolver() { synchronise(true); }
    void updateSolver() { synchronise(false); }

    bool initHandlersMap(const std::vector<int>& newLabels)
    {
        if (newLabels.empty() || long(newLabels.size()) != restPositions.rows()) {
            valid = false;
            return false;
        }
        bool neg = false, zero = false, pos = false;
        for (int l : newLabels) {
            neg = neg || l < 0;
            zero = zero || l == 0;
            pos = pos || l > 0;
            if (neg && zero && pos) break;
        }
        if (!(neg && zero && pos)) {
            valid = false;
            return false;
        }
        valid = true;
        prepareBoundaryConditions(newLabels);
        return true;
    }

    void prepareBoundaryConditions(const std::vector<int>& newLabels)
    {
        labels = newLabels;
        const int n = int(labels.size());
        int c = 0;
        for (int l : labels) c += (l >= 0);
        constrainedIndices.resize(c);
        rowOfVertex.assign(size_t(n), -1);
        for (int i = 0, r = 0; i < n; ++i)
            if (labels[size_t(i)] >= 0) {
                constrainedIndices[r] = i;
                rowOfVertex[size_t(i)] = r++;
            }
        constrainedRest.resize(c, 3);
#pragma omp parallel for schedule(static) if (c > kParallelMin)
        for (int r = 0; r < c; ++r) constrainedRest.row(r) = restPositions.row(constrainedIndices[r]);
        constrainedTargets = constrainedRest;
        solver = geom::HarmonicData();
    }

    // Row of a constrained vertex, or -1 when the index names none.
    int rowOf(int vertex) const
    {
        if (vertex < 0 || size_t(vertex) >= rowOfVertex.size()) return -1;
        const int r = rowOfVertex[size_t(vertex)];
        return (r >= 0 && r < constrainedTargets.rows()) ? r : -1;
    }

    void setTarget(int vertex, const point& p)
    {
        const int r = rowOf(vertex);
        if (r < 0) return;
        for (int c = 0; c < 3; ++c) constrainedTargets(r, c) = p[c];
    }

    void setDelta(int vertex, const point& d)
    {
        const int r = rowOf(vertex);
        if (r < 0 || vertex >= restPositions.rows()) return;
        for (int c = 0; c < 3; ++c) constrainedTargets(r, c) = restPositions(vertex, c) + double(d[c]);
    }

    // The pairs are applied in order on the calling thread: a vertex named
    // twice gets the last value, and the rows are never written concurrently.
    void updateHandlerPoints(const std::vector<std::pair<int, point>>& points)
    {
        for (const auto& pr : points) setTarget(pr.first, pr.second);
    }

    void updateHandlerDeltas(const std::vector<std::pair<int, point>>& deltas)
    {
        for (const auto& pr : deltas) setDelta(pr.first, pr.second);
    }

    bool inRange(int vertex) const
    {
        if (vertex >= 0 && size_t(vertex) < rowOfVertex.size()) return true;
        Mesh::dprintf("Out of range! %d %d\n", vertex, int(rowOfVertex.size()));
        return false;
    }

    void updateHandlerPoint(int vertex, const point& p)
    {
        if (inRange(vertex)) setTarget(vertex, p);
    }

    void updateHandlerDelta(int vertex, const point& d)
    {
        if (inRange(vertex)) setDelta(vertex, d);
    }

    void updateHandlerPointsByXform(int label, const xform& xf)
    {
        if (label < 0) return;
        const long c = long(constrainedTargets.rows());
#pragma omp parallel for schedule(static) if (c > kParallelMin)
        for (long r = 0; r < c; ++r) {
            const int v = constrainedIndices[r];
            if (labels[size_t(v)] != label) continue;
            const point q = xf * row_point(constrainedTargets, r);
            for (int k = 0; k < 3; ++k) constrainedTargets(r, k) = q[k];
        }
    }

    // Target of row r back to the rest position of its vertex.
    void resetRow(long r)
    {
        const int v = constrainedIndices[r];
        if (v < restPositions.rows()) constrainedTargets.row(r) = restPositions.row(v);
    }

    void resetAllHandlerPoints()
    {
        const long c = long(constrainedTargets.rows());
#pragma omp parallel for schedule(static) if (c > kParallelMin)
        for (long r = 0; r < c; ++r) resetRow(r);
    }

    void resetHandlerPoints(int label)
    {
        const long c = long(constrainedTargets.rows());
#pragma omp parallel for schedule(static) if (c > kParallelMin)
        for (long r = 0; r < c; ++r)
            if (labels[size_t(constrainedIndices[r])] == label) resetRow(r);
    }

    bool Run(int k, bool absoluteTargets, bool writeIntoMesh)
    {
        if (!valid) return false;
        try {
            const long n = long(restPositions.rows());
            // The tables must still describe the mesh: labels for every rest
            // vertex, and the mesh itself unchanged in size when written.
            const bool consistent = long(labels.size()) == n && constrainedTargets.rows() == constrainedIndices.size() &&
                                    (constrainedIndices.size() == 0 || constrainedIndices[constrainedIndices.size() - 1] < n) &&
                                    (!writeIntoMesh || (mesh && long(mesh->vertices.size()) == n));
            if (!consistent) {
                Mesh::dprintf("Failed deformation evaluation!\n");
                return false;
            }
            if (!solver.ready || solver.k != k || solver.n != n) {
                solver = geom::HarmonicData();
                geom::harmonic_precompute(restPositions, faces, constrainedIndices, k, solver);
            }
            Eigen::MatrixXd W;
            bool ok = solver.ready;
            if (ok) {
                if (absoluteTargets)
                    ok = geom::harmonic_solve(solver, constrainedTargets, W);
                else
                    ok = geom::harmonic_solve(solver, constrainedTargets - constrainedRest, W);
            }
            if (!ok) {
                // A singular or failed system: no result at all.
                Mesh::dprintf("Failed deformation for NAN!\n");
                return false;
            }
            if (absoluteTargets)
                deformedPositions.swap(W);
            else
                deformedPositions = restPositions + W;

            bool finite = true;
#pragma omp parallel for schedule(static) reduction(&& : finite) if (n > kParallelMin)
            for (long i = 0; i < n; ++i)
                if (!finite_as_float(deformedPositions(i, 0)) || !finite_as_float(deformedPositions(i, 1)) ||
                    !finite_as_float(deformedPositions(i, 2)))
                    finite = false;
            if (!finite) {
                Mesh::dprintf("Failed deformation for NAN!\n");
                return false;
            }
            if (writeIntoMesh) {
                write_positions(mesh, deformedPositions);
            } else {
                Eigen::MatrixXd N = geom::per_vertex_normals(deformedPositions, faces);
                normals.swap(N);
            }
            return true;
        } catch (const std::exception&) {
            Mesh::dprintf("Failed deformation evaluation!\n");
            return false;
        }
    }

    void updateVertices(Mesh* target, bool deformed)
    {
        const Eigen::MatrixXd& P = deformed ? deformedPositions : restPositions;
        if (!target || long(target->vertices.size()) != P.rows()) return;
        try {
            write_positions(target, P);
        } catch (const std::exception&) {
            Mesh::dprintf("Failed deformation evaluation!\n");
        }
    }

    std::vector<point> getDeformedVertices() const
    {
        std::vector<point> out(size_t(deformedPositions.rows()));
        for (long i = 0; i < long(out.size()); ++i) out[size_t(i)] = row_point(deformedPositions, i);
        return out;
    }

    point getPoint(int vertex) const
    {
        if (vertex < 0 || vertex >= deformedPositions.rows()) return point(0, 0, 0);
        return row_point(deformedPositions, vertex);
    }

    point getNormal(int vertex) const
    {
        if (vertex < 0 || vertex >= normals.rows()) return point(0, 0, 0);
        return row_point(normals, vertex);
    }
};

// ---------------------------------------------------------------------------
// Front object

BiharmonicDeformer::BiharmonicDeformer(Mesh* mesh) : impl_(new BiharmonicDeformerImpl(mesh)) { impl_->initSolver(); }

BiharmonicDeformer::BiharmonicDeformer(Mesh* mesh, const std::vector<int>& labels) : BiharmonicDeformer(mesh)
{
    impl_->initHandlersMap(labels);
}

BiharmonicDeformer::BiharmonicDeformer(const BiharmonicDeformer& other)
    : impl_(other.impl_ ? new BiharmonicDeformerImpl(*other.impl_) : nullptr)
{
}

BiharmonicDeformer& BiharmonicDeformer::operator=(const BiharmonicDeformer& other)
{
    if (this == &other) return *this;
    BiharmonicDeformerImpl* copy = other.impl_ ? new BiharmonicDeformerImpl(*other.impl_) : nullptr;
    delete impl_;
    impl_ = copy;
    return *this;
}

BiharmonicDeformer::BiharmonicDeformer(BiharmonicDeformer&& other) noexcept : impl_(other.impl_)
{
    other.impl_ = nullptr;
}

BiharmonicDeformer& BiharmonicDeformer::operator=(BiharmonicDeformer&& other) noexcept
{
    if (this == &other) return *this;
    delete impl_;
    impl_ = other.impl_;
    other.impl_ = nullptr;
    return *this;
}

BiharmonicDeformer::~BiharmonicDeformer() { delete impl_; }

// A moved-from deformer has no implementation: its operations do nothing.
void BiharmonicDeformer::initSolver()
{
    if (impl_) impl_->initSolver();
}
void BiharmonicDeformer::updateSolver()
{
    if (impl_) impl_->updateSolver();
}
bool BiharmonicDeformer::initHandlersMap(const std::vector<int>& labels)
{
    return impl_ && impl_->initHandlersMap(labels);
}
void BiharmonicDeformer::updateHandlerPoints(const std::vector<std::pair<int, point>>& points)
{
    if (impl_) impl_->updateHandlerPoints(points);
}
void BiharmonicDeformer::updateHandlerDeltas(const std::vector<std::pair<int, point>>& deltas)
{
    if (impl_) impl_->updateHandlerDeltas(deltas);
}
void BiharmonicDeformer::updateHandlerPointsByXform(int label, const xform& xf)
{
    if (impl_) impl_->updateHandlerPointsByXform(label, xf);
}
void BiharmonicDeformer::updateHandlerPoint(int vertex, const point& position)
{
    if (impl_) impl_->updateHandlerPoint(vertex, position);
}
void BiharmonicDeformer::updateHandlerDelta(int vertex, const point& offset)
{
    if (impl_) impl_->updateHandlerDelta(vertex, offset);
}
void BiharmonicDeformer::resetAllHandlerPoints()
{
    if (impl_) impl_->resetAllHandlerPoints();
}
void BiharmonicDeformer::resetHandlerPoints(int label)
{
    if (impl_) impl_->resetHandlerPoints(label);
}
bool BiharmonicDeformer::Run(int k, bool absoluteTargets, bool writeIntoMesh)
{
    return impl_ && impl_->Run(k, absoluteTargets, writeIntoMesh);
}
void BiharmonicDeformer::updateVertices(Mesh* target, bool deformed)
{
    if (impl_) impl_->updateVertices(target, deformed);
}
std::vector<point> BiharmonicDeformer::getDeformedVertices() const
{
    return impl_ ? impl_->getDeformedVertices() : std::vector<point>();
}
point BiharmonicDeformer::getPoint(int vertex) const { return impl_ ? impl_->getPoint(vertex) : point(0, 0, 0); }
point BiharmonicDeformer::getNormal(int vertex) const { return impl_ ? impl_->getNormal(vertex) : point(0, 0, 0); }

// ---------------------------------------------------------------------------
// Fairing

namespace {

struct TriBox {
    point lo, hi;
};

TriBox triBox(const point& a, const point& b, const point& c)
{
    TriBox t;
    for (int k = 0; k < 3; ++k) {
        t.lo[k] = std::min({a[k], b[k], c[k]});
        t.hi[k] = std::max({a[k], b[k], c[k]});
    }
    return t;
}

void growBox(TriBox& t, const TriBox& u)
{
    for (int k = 0; k < 3; ++k) {
        t.lo[k] = std::min(t.lo[k], u.lo[k]);
        t.hi[k] = std::max(t.hi[k], u.hi[k]);
    }
}

bool boxesMeet(const TriBox& a, const TriBox& b)
{
    for (int k = 0; k < 3; ++k)
        if (a.lo[k] > b.hi[k] || b.lo[k] > a.hi[k]) return false;
    return true;
}

// Halvings of a vertex's move before it stays where it was.
constexpr int kMaxHalvings = 5;
// Rounds of tests before every vertex still caught stays where it was.
constexpr int kMaxHoldRounds = 24;

// The faired positions, held back where they would make two faces of the mesh
// cross that did not cross before: a move of a fraction of a millimetre turns a
// mesher's sliver at the region's edge over into its neighbours. moved: the
// vertices that move, target: their faired positions, replaced by the positions
// to write. In every round the faces around the moved vertices are tested
// exactly against the faces near them; the vertices of both faces of a new
// crossing move half as far as before, and not at all after a few halvings.
// Returns whether any vertex still moves.
bool holdBackCrossings(const Mesh* mesh, const std::vector<int>& moved, std::vector<point>& target)
{
    const std::vector<point>& rest = mesh->vertices;
    const int nv = int(rest.size());
    std::vector<int> slot(size_t(nv), -1);
    for (size_t m = 0; m < moved.size(); ++m) slot[size_t(moved[m])] = int(m);
    auto inMesh = [nv](const Mesh::Face& f) {
        return f[0] >= 0 && f[0] < nv && f[1] >= 0 && f[1] < nv && f[2] >= 0 && f[2] < nv;
    };

    // Faces around the moved vertices, and the box every position of theirs
    // between rest and target lies in.
    std::vector<int> moving;
    TriBox zone{point(1e30f, 1e30f, 1e30f), point(-1e30f, -1e30f, -1e30f)};
    double extent = 0.0;
    for (int f = 0; f < int(mesh->faces.size()); ++f) {
        const Mesh::Face& F = mesh->faces[size_t(f)];
        if (!inMesh(F) || (slot[size_t(F[0])] < 0 && slot[size_t(F[1])] < 0 && slot[size_t(F[2])] < 0)) continue;
        moving.push_back(f);
        point p[3];
        for (int c = 0; c < 3; ++c) {
            const int s = slot[size_t(F[c])];
            p[c] = s >= 0 ? target[size_t(s)] : rest[size_t(F[c])];
        }
        TriBox b = triBox(rest[size_t(F[0])], rest[size_t(F[1])], rest[size_t(F[2])]);
        extent += std::max({b.hi[0] - b.lo[0], b.hi[1] - b.lo[1], b.hi[2] - b.lo[2]});
        growBox(b, triBox(p[0], p[1], p[2]));
        growBox(zone, b);
    }
    if (moving.empty()) return !moved.empty();
    // The faces that can meet them: the moving ones first, then those of the
    // rest of the mesh whose box reaches the zone.
    std::vector<int> faces = moving;
    std::vector<TriBox> boxes(moving.size());
    {
        std::vector<char> isMoving(mesh->faces.size(), 0);
        for (int f : moving) isMoving[size_t(f)] = 1;
        for (int f = 0; f < int(mesh->faces.size()); ++f) {
            const Mesh::Face& F = mesh->faces[size_t(f)];
            if (isMoving[size_t(f)] || !inMesh(F)) continue;
            const TriBox b = triBox(rest[size_t(F[0])], rest[size_t(F[1])], rest[size_t(F[2])]);
            if (!boxesMeet(b, zone)) continue;
            faces.push_back(f);
            boxes.push_back(b);
        }
    }
    const int nm = int(moving.size()), nc = int(faces.size());

    // A grid over the zone, its cells about twice a moving face's size at rest.
    int dims[3];
    float cell[3];
    const float side = std::max(float(2.0 * extent / nm), 1e-6f);
    for (int k = 0; k < 3; ++k) {
        const float len = std::max(zone.hi[k] - zone.lo[k], 1e-6f);
        dims[k] = std::clamp(int(std::ceil(len / side)), 1, 64);
        cell[k] = len / float(dims[k]);
    }
    auto cellAt = [&](int i, int j, int k) {
        return (size_t(i) * size_t(dims[1]) + size_t(j)) * size_t(dims[2]) + size_t(k);
    };
    auto cellRange = [&](const TriBox& b, int lo[3], int hi[3]) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::clamp(int(std::floor((b.lo[k] - zone.lo[k]) / cell[k])), 0, dims[k] - 1);
            hi[k] = std::clamp(int(std::floor((b.hi[k] - zone.lo[k]) / cell[k])), 0, dims[k] - 1);
        }
    };

    std::vector<int> halvings(moved.size(), 0);
    std::vector<point> current(target);
    auto at = [&](int v) { return slot[size_t(v)] >= 0 ? current[size_t(slot[size_t(v)])] : rest[size_t(v)]; };
    // The moving faces to test: all of them at first, then those a vertex of
    // which was held back in the round before (a pair of faces that did not
    // change stays as it was).
    std::vector<int> active(static_cast<size_t>(nm));
    for (int m = 0; m < nm; ++m) active[size_t(m)] = m;
    std::vector<int> activeRank(size_t(nm), -1);
    for (int round = 0;; ++round) {
        std::fill(activeRank.begin(), activeRank.end(), -1);
        for (size_t a = 0; a < active.size(); ++a) activeRank[size_t(active[a])] = int(a);
        for (int m = 0; m < nm; ++m) {
            const Mesh::Face& F = mesh->faces[size_t(moving[size_t(m)])];
            boxes[size_t(m)] = triBox(at(F[0]), at(F[1]), at(F[2]));
        }
        std::vector<std::vector<int>> grid(static_cast<size_t>(dims[0] * dims[1] * dims[2]));
        for (int c = 0; c < nc; ++c) {
            int lo[3], hi[3];
            cellRange(boxes[size_t(c)], lo, hi);
            for (int i = lo[0]; i <= hi[0]; ++i)
                for (int j = lo[1]; j <= hi[1]; ++j)
                    for (int k = lo[2]; k <= hi[2]; ++k)
                        grid[cellAt(i, j, k)].push_back(c);
        }
        // Per active face, the faces it newly crosses (a pair of active faces
        // is tested from the first one): the same pairs on any thread count.
        const int na = int(active.size());
        std::vector<std::vector<int>> crossed(static_cast<size_t>(na));
#pragma omp parallel if (na > 2048)
        {
            std::vector<int> seen(size_t(nc), -1);
#pragma omp for schedule(dynamic, 64)
            for (int a = 0; a < na; ++a) {
                const int m = active[size_t(a)];
                const Mesh::Face& A = mesh->faces[size_t(moving[size_t(m)])];
                int lo[3], hi[3];
                cellRange(boxes[size_t(m)], lo, hi);
                for (int i = lo[0]; i <= hi[0]; ++i)
                    for (int j = lo[1]; j <= hi[1]; ++j)
                        for (int k = lo[2]; k <= hi[2]; ++k)
                            for (int c : grid[cellAt(i, j, k)]) {
                                if (c == m || seen[size_t(c)] == a || (c < nm && activeRank[size_t(c)] >= 0 &&
                                                                        activeRank[size_t(c)] < a))
                                    continue;
                                seen[size_t(c)] = a;
                                if (!boxesMeet(boxes[size_t(m)], boxes[size_t(c)])) continue;
                                const Mesh::Face& B = mesh->faces[size_t(faces[size_t(c)])];
                                const point none(0, 0, 0);
                                if (!faceFaceIntersect(A[0], A[1], A[2], B[0], B[1], B[2], at(A[0]), at(A[1]), at(A[2]),
                                                       none, at(B[0]), at(B[1]), at(B[2]), 0.0f))
                                    continue;
                                // Crossings the mesh had before are not the fairing's.
                                if (faceFaceIntersect(A[0], A[1], A[2], B[0], B[1], B[2], rest[size_t(A[0])],
                                                      rest[size_t(A[1])], rest[size_t(A[2])], none, rest[size_t(B[0])],
                                                      rest[size_t(B[1])], rest[size_t(B[2])], 0.0f))
                                    continue;
                                crossed[size_t(a)].push_back(c);
                            }
            }
        }
        std::vector<char> caught(moved.size(), 0);
        bool any = false;
        for (int a = 0; a < na; ++a)
            for (int c : crossed[size_t(a)]) {
                any = true;
                for (int f : {moving[size_t(active[size_t(a)])], faces[size_t(c)]})
                    for (int k = 0; k < 3; ++k) {
                        const int s = slot[size_t(mesh->faces[size_t(f)][k])];
                        if (s >= 0) caught[size_t(s)] = 1;
                    }
            }
        if (!any) break;
        if (round + 1 >= kMaxHoldRounds) {
            // Still crossing: nothing moves.
            for (size_t s = 0; s < moved.size(); ++s) current[s] = rest[size_t(moved[s])];
            break;
        }
        for (size_t s = 0; s < moved.size(); ++s) {
            if (!caught[s]) continue;
            const int h = ++halvings[s];
            const point& r = rest[size_t(moved[s])];
            current[s] = h >= kMaxHalvings ? r : r + (target[s] - r) * std::ldexp(1.0f, -h);
        }
        active.clear();
        for (int m = 0; m < nm; ++m) {
            const Mesh::Face& F = mesh->faces[size_t(moving[size_t(m)])];
            for (int k = 0; k < 3; ++k) {
                const int s = slot[size_t(F[k])];
                if (s >= 0 && caught[size_t(s)]) {
                    active.push_back(m);
                    break;
                }
            }
        }
    }
    target.swap(current);
    for (size_t s = 0; s < moved.size(); ++s)
        if (!(target[s] == rest[size_t(moved[s])])) return true;
    return false;
}

}  // namespace

bool smoothBiHarmonic_byVertices(Mesh* mesh, int rings)
{
    if (!mesh || mesh->vertices.empty() || mesh->faces.empty()) return false;
    try {
        mesh->need_neighbors(true);
        const int nv = int(mesh->vertices.size());
        const auto& nbrs = mesh->neighbors;
        if (int(nbrs.size()) != nv) return false;

        // Ring numbers: 1 selected (solved), 2 and more the fixed rings around.
        std::vector<int> ring(size_t(nv), 0);
        std::vector<int> frontier;  // vertices of the outermost ring so far
        const int nsel = std::min(nv, int(mesh->selectionVertices.size()));
        for (int i = 0; i < nsel; ++i) {
            if (!mesh->selectionVertices[size_t(i)]) continue;
            ring[size_t(i)] = 1;
            for (int j : nbrs[size_t(i)])
                if (j >= 0 && j < nv && ring[size_t(j)] == 0) ring[size_t(j)] = 2;
        }
        for (int i = 0; i < nv; ++i)
            if (ring[size_t(i)] == 2) frontier.push_back(i);
        for (int r = 2; r < rings && !frontier.empty(); ++r) {
            std::vector<int> next;
            for (int i : frontier)
                for (int j : nbrs[size_t(i)])
                    if (j >= 0 && j < nv && ring[size_t(j)] == 0) {
                        ring[size_t(j)] = r + 1;
                        next.push_back(j);
                    }
            frontier.swap(next);
        }

        // Local tables of the region: vertices in ascending order, the faces
        // whose three corners all lie in it.
        std::vector<int> local(size_t(nv), -1);
        std::vector<int> regionVertices;
        for (int i = 0; i < nv; ++i) {
            if (ring[size_t(i)] == 0) continue;
            if (ring[size_t(i)] > 2) ring[size_t(i)] = 2;
            local[size_t(i)] = int(regionVertices.size());
            regionVertices.push_back(i);
        }
        if (regionVertices.empty()) return false;
        std::vector<int> regionFaces;
        for (int f = 0; f < int(mesh->faces.size()); ++f) {
            const Mesh::Face& fc = mesh->faces[size_t(f)];
            bool inside = true;
            for (int c = 0; c < 3; ++c) inside = inside && fc[c] >= 0 && fc[c] < nv && ring[size_t(fc[c])] != 0;
            if (inside) regionFaces.push_back(f);
        }

        const long nl = long(regionVertices.size());
        Eigen::MatrixXd V(nl, 3);
        Eigen::MatrixXi F(long(regionFaces.size()), 3);
        std::vector<int> fixed;
        for (long l = 0; l < nl; ++l) {
            const int i = regionVertices[size_t(l)];
            for (int c = 0; c < 3; ++c) V(l, c) = mesh->vertices[size_t(i)][c];
            if (ring[size_t(i)] == 2) fixed.push_back(int(l));
        }
        for (long t = 0; t < F.rows(); ++t)
            for (int c = 0; c < 3; ++c) F(t, c) = local[size_t(mesh->faces[size_t(regionFaces[size_t(t)])][c])];
        Eigen::VectorXi b(long(fixed.size()));
        Eigen::MatrixXd bc(long(fixed.size()), 3);
        for (long r = 0; r < b.size(); ++r) {
            b[r] = fixed[size_t(r)];
            bc.row(r) = V.row(b[r]);
        }

        Eigen::MatrixXd W;
        if (!geom::harmonic(V, F, b, bc, 2, W) || W.rows() != nl) return false;
        for (long l = 0; l < nl; ++l)
            for (int c = 0; c < 3; ++c)
                if (!finite_as_float(W(l, c))) return false;
        // The free vertices' new positions, held back where they would make
        // faces cross.
        std::vector<int> moved;
        std::vector<point> target;
        for (long l = 0; l < nl; ++l) {
            const int i = regionVertices[size_t(l)];
            const point p = row_point(W, l);
            if (ring[size_t(i)] != 1 || p == mesh->vertices[size_t(i)]) continue;
            moved.push_back(i);
            target.push_back(p);
        }
        if (!moved.empty() && !holdBackCrossings(mesh, moved, target)) return false;
        for (size_t m = 0; m < moved.size(); ++m) mesh->vertices[size_t(moved[m])] = target[m];
        invalidate_bounds(mesh);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool smoothBiHarmonic_bySelectedFaces(Mesh* mesh, int rings)
{
    if (!mesh) return false;
    const int nv = int(mesh->vertices.size());
    mesh->selectionVertices.resize(size_t(nv), false);
    const size_t nf = std::min(mesh->faces.size(), mesh->selectionFaces.size());
    for (size_t f = 0; f < nf; ++f) {
        if (!mesh->selectionFaces[f]) continue;
        for (int c = 0; c < 3; ++c) {
            const int v = mesh->faces[f][c];
            if (v >= 0 && v < nv) mesh->selectionVertices[size_t(v)] = true;
        }
    }
    return smoothBiHarmonic_byVertices(mesh, rings);
}

bool smoothBiHarmonicAfterHoleFilling(Mesh* mesh, int firstNewVertex, int rings)
{
    if (!mesh) return false;
    bool result = false;
    try {
        mesh->need_selectionVertices();
        const int nv = int(mesh->vertices.size());
        const int first = std::clamp(firstNewVertex, 0, nv);
        // Bits of a bit vector share words: set them on this thread.
        for (int i = first; i < nv; ++i) mesh->selectionVertices[size_t(i)] = true;

        if (rings >= 1) {
            mesh->need_neighbors(false);
            const auto& nbrs = mesh->neighbors;
            if (int(nbrs.size()) == nv) {
                auto old_vertex = [first](int j) { return j >= 0 && j < first; };
                std::vector<int> ring(size_t(first), 0);
                std::vector<int> atRing;  // old vertices whose ring is the current one
                for (int i = first; i < nv; ++i)
                    for (int j : nbrs[size_t(i)])
                        if (old_vertex(j) && ring[size_t(j)] == 0) {
                            ring[size_t(j)] = 1;
                            atRing.push_back(j);
                        }
                if (rings != 1) {
                    const int last = std::max(rings, 2) - 1;
                    std::vector<int> candidates;
                    for (int r = 1; r <= last; ++r) {
                        // Only old vertices next to a vertex of ring r can take
                        // ring r + 1; they are visited in ascending order and see
                        // the rings as this pass has left them so far.
                        candidates.clear();
                        for (int i : atRing)
                            for (int j : nbrs[size_t(i)])
                                if (old_vertex(j)) candidates.push_back(j);
                        std::sort(candidates.begin(), candidates.end());
                        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
                        std::vector<int> promoted;
                        for (int j : candidates)
                            for (int q : nbrs[size_t(j)])
                                if (old_vertex(q) && ring[size_t(q)] == r) {
                                    ring[size_t(j)] = r + 1;
                                    promoted.push_back(j);
                                    break;
                                }
                        atRing.swap(promoted);
                        if (atRing.empty()) break;
                    }
                }
                for (int i = 0; i < first; ++i) mesh->selectionVertices[size_t(i)] = ring[size_t(i)] != 0;
            }
        }
        result = smoothBiHarmonic_byVertices(mesh, 3);
    } catch (const std::exception&) {
        result = false;
    }
    mesh->cleanSelectionFlag();
    return result;
}

bool isFartherAlong(const point& p, const point& q, const point& d) { return dot(p, d) > dot(q, d); }

void selectFacesWithFlag(Mesh* mesh, int value, std::vector<bool>& selection)
{
    if (!mesh) return;
    const size_t n = std::min({mesh->faces.size(), mesh->flags.size(), selection.size()});
    for (size_t i = 0; i < n; ++i)
        if (mesh->flags[i] == unsigned(value)) selection[i] = true;
}

}  // namespace meshkernel
