// Laplacian and Taubin smoothing: umbrella steps on meshes and point clouds.
#include "lmsmooth.h"

#include <memory>
#include <new>
#include <vector>

#include "KDtree.h"

namespace meshkernel {

namespace {

// Taubin's pair of factors: a shrinking step and a slightly stronger inflating one.
constexpr float kTaubinShrink = 0.33f;
constexpr float kTaubinInflate = -0.331f;

// Neighbour count of the cloud query, and the fewest hits a point needs to move.
constexpr int kCloudNeighbours = 6;
constexpr size_t kCloudMinNeighbours = 4;

// Below these sizes a pass runs on the calling thread: waking the thread team
// would cost more than the work.
constexpr int kParallelStep = 8192;
constexpr int kParallelQuery = 1024;

// What a vertex is pulled toward in one step.
enum class Pull : unsigned char { None, AllNeighbours, BoundaryNeighbours };

inline bool bitSet(const std::vector<bool>& bits, int i) { return size_t(i) < bits.size() && bits[size_t(i)]; }

// Connectivity of the smoothing, packed once per call from the mesh's neighbour
// and adjacent-face tables: every vertex's neighbour indices in one array (only
// indices that address a vertex; tables shorter than the vertex count give the
// remaining vertices no neighbours) and a boundary flag per vertex (neighbour
// count different from adjacent-face count, as Mesh::is_bdy decides). The
// steps read only these compact arrays, which keeps them memory-friendly.
class PackedTopology {
public:
    bool build(const Mesh& m)
    {
        const std::vector<std::vector<int>>& nbrs = m.neighbors;
        const std::vector<std::vector<int>>& adj = m.adjacentfaces;
        nv_ = int(m.vertices.size());
        const int nv = nv_;
        try {
            start_.assign(size_t(nv) + 1, 0);
            boundary_.assign(size_t(nv), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        const auto listOf = [&nbrs](int v) -> const std::vector<int>* {
            return size_t(v) < nbrs.size() ? &nbrs[size_t(v)] : nullptr;
        };
#pragma omp parallel for schedule(static) if (nv >= kParallelStep)
        for (int v = 0; v < nv; ++v) {
            const std::vector<int>* list = listOf(v);
            const size_t nn = list ? list->size() : 0;
            const size_t na = size_t(v) < adj.size() ? adj[size_t(v)].size() : 0;
            boundary_[size_t(v)] = nn != na;
            int64_t usable = 0;
            if (list)
                for (int j : *list) usable += unsigned(j) < unsigned(nv);
            start_[size_t(v) + 1] = usable;
        }
        for (int v = 0; v < nv; ++v) start_[size_t(v) + 1] += start_[size_t(v)];
        try {
            index_.reset(new int[size_t(start_[size_t(nv)]) + 1]);
        } catch (const std::bad_alloc&) {
            return false;
        }
#pragma omp parallel for schedule(static) if (nv >= kParallelStep)
        for (int v = 0; v < nv; ++v) {
            const std::vector<int>* list = listOf(v);
            if (!list) continue;
            int* out = index_.get() + start_[size_t(v)];
            for (int j : *list)
                if (unsigned(j) < unsigned(nv)) *out++ = j;
        }
        return true;
    }

    int vertexCount() const { return nv_; }
    bool boundary(int v) const { return boundary_[size_t(v)] != 0; }
    const int* begin(int v) const { return index_.get() + start_[size_t(v)]; }
    const int* end(int v) const { return index_.get() + start_[size_t(v) + 1]; }

private:
    int nv_ = 0;
    std::vector<int64_t> start_;
    std::vector<unsigned char> boundary_;
    std::unique_ptr<int[]> index_;
};

// Displacement buffer of a cloud step: one point per vertex. It is filled
// completely by the first pass of every step (vertices that stay get zero), so
// it needs no clearing and can be kept across the steps of one call.
class Displacements {
public:
    bool reserve(size_t n)
    {
        if (n <= size_) return true;
        try {
            data_.reset(new point[n]);
        } catch (const std::bad_alloc&) {
            data_.reset();
            size_ = 0;
            return false;
        }
        size_ = n;
        return true;
    }
    point* data() { return data_.get(); }

private:
    std::unique_ptr<point[]> data_;
    size_t size_ = 0;
};

void markSmoothedBoundsStale(Mesh* mesh)
{
    mesh->bbox.valid = false;
    mesh->bsphere.valid = false;
    mesh->invalidate(Mesh::LT_BBOX | Mesh::LT_BSPHERE);
}

// New position of a vertex at p with displacement d: p + step * d, or with only
// the part of d perpendicular to the unit normal n when one is given.
inline point displaced(const point& p, point d, float step, const point* n)
{
    if (n) d = d - *n * dot(d, *n);
    return p + step * d;
}

inline bool isZero(const point& d) { return d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f; }

// Second pass of a cloud step: moves every vertex by its displacement (only the
// tangential part with tangential and normals present).
void applyDisplacements(Mesh* mesh, const point* disp, float step, bool tangential)
{
    std::vector<point>& pos = mesh->vertices;
    const std::vector<point>& nrm = mesh->normals;
    const int nv = int(pos.size());
    const bool project = tangential && nrm.size() == pos.size();
#pragma omp parallel for schedule(static) if (nv >= kParallelStep)
    for (int i = 0; i < nv; ++i) {
        if (isZero(disp[i])) continue;
        pos[size_t(i)] = displaced(pos[size_t(i)], disp[i], step, project ? &nrm[size_t(i)] : nullptr);
    }
}

// One umbrella step with the packed connectivity of the mesh: reads the
// positions from `from` and writes every vertex's new position to `to` (another
// buffer), so that all displacements come from the positions before the step.
// rule(isBoundary) says where a vertex is pulled; in tangential mode the
// mesh's normals are used as they are.
template <class Rule>
void meshStep(const Mesh& mesh, const PackedTopology& topo, const point* from, point* to, float step,
              bool selectedOnly, bool tangential, Rule rule)
{
    const int nv = topo.vertexCount();
    const std::vector<bool>& sel = mesh.selectionVertices;
    const std::vector<point>& nrm = mesh.normals;
    const bool project = tangential && nrm.size() == size_t(nv);

#pragma omp parallel for schedule(static) if (nv >= kParallelStep)
    for (int i = 0; i < nv; ++i) {
        const point p = from[i];
        to[i] = p;
        const Pull pull = (selectedOnly && !bitSet(sel, i)) ? Pull::None : rule(topo.boundary(i));
        if (pull == Pull::None) continue;
        // Sum of differences p_j - p_i: the same average as sum(p_j)/n - p_i,
        // without cancellation when the mesh lies far from the origin.
        float sx = 0.0f, sy = 0.0f, sz = 0.0f;
        int count = 0;
        for (const int* it = topo.begin(i), *end = topo.end(i); it != end; ++it) {
            const int j = *it;
            if (pull == Pull::BoundaryNeighbours && !topo.boundary(j)) continue;
            const point& q = from[j];
            sx += q[0] - p[0];
            sy += q[1] - p[1];
            sz += q[2] - p[2];
            ++count;
        }
        if (count == 0) continue;
        const float inv = 1.0f / float(count);
        const point d(sx * inv, sy * inv, sz * inv);
        if (isZero(d)) continue;
        to[i] = displaced(p, d, step, project ? &nrm[size_t(i)] : nullptr);
    }
}

// Pull rule of umbrella().
auto fixedBoundaryRule(bool fixedBoundary)
{
    return [fixedBoundary](bool isBoundary) {
        if (!isBoundary) return Pull::AllNeighbours;
        return fixedBoundary ? Pull::None : Pull::BoundaryNeighbours;
    };
}

// Pull rule of umbrella2().
auto switchRule(bool moveBoundary, bool moveInterior)
{
    return [moveBoundary, moveInterior](bool isBoundary) {
        if (isBoundary) return moveBoundary ? Pull::BoundaryNeighbours : Pull::None;
        return moveInterior ? Pull::AllNeighbours : Pull::None;
    };
}

void cloudStep(Mesh* mesh, float step, bool tangential, Displacements& buf)
{
    const int nv = int(mesh->vertices.size());
    if (nv == 0 || !buf.reserve(size_t(nv))) return;
    point* disp = buf.data();
    const std::vector<point>& pos = mesh->vertices;
    const std::vector<std::vector<int>>& nbrs = mesh->neighbors;

#pragma omp parallel for schedule(static) if (nv >= kParallelStep)
    for (int i = 0; i < nv; ++i) {
        point d(0.0f, 0.0f, 0.0f);
        if (size_t(i) < nbrs.size()) {
            const std::vector<int>& list = nbrs[size_t(i)];
            const point& p = pos[size_t(i)];
            float sx = 0.0f, sy = 0.0f, sz = 0.0f;
            size_t count = 0;
            for (int j : list) {
                if (unsigned(j) >= unsigned(nv)) continue;
                const point& q = pos[size_t(j)];
                sx += q[0] - p[0];
                sy += q[1] - p[1];
                sz += q[2] - p[2];
                ++count;
            }
            if (count >= kCloudMinNeighbours) {
                const float inv = 1.0f / float(count);
                d = point(sx * inv, sy * inv, sz * inv);
            }
        }
        disp[i] = d;
    }
    applyDisplacements(mesh, disp, step, tangential);
    markSmoothedBoundsStale(mesh);
}

// Working state of one smoothing call: the packed connectivity (built once,
// after the mesh's tables are made sure of) and a second position buffer. The
// steps alternate between the mesh's positions and that buffer (each step reads
// one and writes the other); finish() leaves the result in the mesh.
class MeshSmoother {
public:
    explicit MeshSmoother(Mesh* mesh) : mesh_(mesh)
    {
        mesh->need_neighbors(false);
        mesh->need_adjacentfaces(false);
        ready_ = topo_.build(*mesh);
        current_ = mesh->vertices.data();
    }
    ~MeshSmoother() { finish(); }
    MeshSmoother(const MeshSmoother&) = delete;
    MeshSmoother& operator=(const MeshSmoother&) = delete;

    bool ready() const { return ready_; }
    const PackedTopology& topology() const { return topo_; }

    template <class Rule>
    void step(float factor, bool selectedOnly, bool tangential, Rule rule)
    {
        const size_t nv = mesh_->vertices.size();
        if (!ready_ || nv == 0 || nv != size_t(topo_.vertexCount())) return;
        point* home = mesh_->vertices.data();
        if (!spare_) {
            try {
                spare_.reset(new point[nv]);
            } catch (const std::bad_alloc&) {
                ready_ = false;
                return;
            }
        }
        point* target = current_ == home ? spare_.get() : home;
        meshStep(*mesh_, topo_, current_, target, factor, selectedOnly, tangential, rule);
        current_ = target;
        moved_ = true;
    }

    // iterations steps with factor step, or with taubin iterations pairs of
    // steps with the Taubin factors.
    template <class Rule>
    void run(int iterations, bool taubin, float factor, bool selectedOnly, bool tangential, Rule rule)
    {
        for (int it = 0; it < iterations; ++it) {
            if (taubin) {
                step(kTaubinShrink, selectedOnly, tangential, rule);
                step(kTaubinInflate, selectedOnly, tangential, rule);
            } else {
                step(factor, selectedOnly, tangential, rule);
            }
        }
    }

    // Puts the latest positions into the mesh and marks its bounds out of date.
    void finish()
    {
        point* home = mesh_->vertices.data();
        if (current_ != home) {
            const int nv = topo_.vertexCount();
            const point* src = current_;
#pragma omp parallel for schedule(static) if (nv >= kParallelStep)
            for (int i = 0; i < nv; ++i) home[i] = src[i];
            current_ = home;
        }
        if (moved_) markSmoothedBoundsStale(mesh_);
        moved_ = false;
    }

private:
    Mesh* mesh_;
    PackedTopology topo_;
    std::unique_ptr<point[]> spare_;
    point* current_ = nullptr;
    bool ready_ = false;
    bool moved_ = false;
};

// Selects the boundary vertices and ringCount rings of neighbours around them,
// labelling them in the flag table (1 boundary, k + 1 the k-th ring); the flag
// table is emptied again before returning.
void selectBoundaryRings(Mesh* mesh, const PackedTopology& topo, int ringCount)
{
    const int nv = topo.vertexCount();
    std::vector<bool>& sel = mesh->selectionVertices;
    std::vector<unsigned int>& label = mesh->flags;
    sel.assign(size_t(nv), false);
    label.assign(size_t(nv), 0u);

    std::vector<int> frontier, next;
    for (int v = 0; v < nv; ++v) {
        if (!topo.boundary(v)) continue;
        label[size_t(v)] = 1u;
        sel[size_t(v)] = true;
        frontier.push_back(v);
    }
    // Breadth-first rounds from the boundary: round k labels the unlabelled
    // neighbours of the vertices labelled k. A round only looks at the vertices
    // of the previous one, so the whole labelling is linear in the mesh size.
    for (int k = 1; k <= ringCount && !frontier.empty(); ++k) {
        next.clear();
        for (int v : frontier)
            for (const int* it = topo.begin(v), *end = topo.end(v); it != end; ++it) {
                const int j = *it;
                if (label[size_t(j)] != 0u) continue;
                label[size_t(j)] = unsigned(k) + 1u;
                sel[size_t(j)] = true;
                next.push_back(j);
            }
        frontier.swap(next);
    }
    std::vector<unsigned int>().swap(label);
}

void smoothMesh(Mesh* mesh, int iterations, bool taubin, bool tangential, bool fixedBoundary, bool selectedOnly,
                bool boundaryRings, int ringCount, float step)
{
    MeshSmoother smoother(mesh);
    if (!smoother.ready()) return;
    const bool ringMode = boundaryRings && ringCount >= 1;
    std::vector<bool> keptSelection;
    const bool hadSelection = !mesh->selectionVertices.empty();
    if (ringMode) {
        if (hadSelection) keptSelection = mesh->selectionVertices;
        selectBoundaryRings(mesh, smoother.topology(), ringCount);
        fixedBoundary = false;
        selectedOnly = true;
    }
    if (tangential && iterations > 0) mesh->need_normals(false);

    smoother.run(iterations, taubin, step, selectedOnly, tangential, fixedBoundaryRule(fixedBoundary));
    smoother.finish();

    if (ringMode) {
        if (hadSelection)
            mesh->selectionVertices.swap(keptSelection);
        else
            mesh->selectionVertices.clear();
    }
}

void smoothCloud(Mesh* mesh, int iterations)
{
    mesh->need_normals(false);
    const int nv = int(mesh->vertices.size());
    std::vector<std::vector<int>>& nbrs = mesh->neighbors;
    nbrs.assign(size_t(nv), std::vector<int>());
    mesh->invalidate(Mesh::LT_NEIGHBORS);
    {
        const KDtree tree(mesh->vertices);
        const std::vector<point>& pos = mesh->vertices;
#pragma omp parallel if (nv >= kParallelQuery)
        {
            std::vector<const float*> found;
#pragma omp for schedule(static)
            for (int i = 0; i < nv; ++i) {
                tree.find_k_closest_to_pt(found, kCloudNeighbours, pos[size_t(i)].data(), 0.0f, nullptr);
                if (found.size() < kCloudMinNeighbours) continue;
                std::vector<int>& entry = nbrs[size_t(i)];
                entry.reserve(found.size());
                for (const float* f : found) entry.push_back(tree.getIndex(f));
            }
        }
    }

    Displacements buf;
    for (int it = 0; it < iterations; ++it) {
        cloudStep(mesh, kTaubinShrink, true, buf);
        cloudStep(mesh, kTaubinInflate, true, buf);
    }

    std::vector<std::vector<int>>().swap(nbrs);
    mesh->invalidate(Mesh::LT_NEIGHBORS);
}

}  // namespace

void umbrella(Mesh* mesh, float step, bool fixedBoundary, bool selectedOnly, bool tangential)
{
    if (!mesh || mesh->vertices.empty()) return;
    MeshSmoother smoother(mesh);
    if (tangential) mesh->need_normals(false);
    smoother.step(step, selectedOnly, tangential, fixedBoundaryRule(fixedBoundary));
    smoother.finish();
    markSmoothedBoundsStale(mesh);
}

void umbrella2(Mesh* mesh, float step, bool moveBoundary, bool moveInterior, bool selectedOnly, bool tangential)
{
    if (!mesh || mesh->vertices.empty()) return;
    MeshSmoother smoother(mesh);
    if (tangential) mesh->need_normals(false);
    smoother.step(step, selectedOnly, tangential, switchRule(moveBoundary, moveInterior));
    smoother.finish();
    markSmoothedBoundsStale(mesh);
}

void umbrellaCloud(Mesh* mesh, float step, bool tangential)
{
    if (!mesh || mesh->vertices.empty()) return;
    Displacements buf;
    cloudStep(mesh, step, tangential, buf);
}

void lmsmooth(Mesh* mesh, int iterations, bool taubin, bool tangential, bool fixedBoundary, bool selectedOnly,
              bool boundaryRings, int ringCount, float step)
{
    if (!mesh) return;
    Mesh::dprintf("Smoothing mesh... ");
    if (mesh->vertices.empty()) {
        mesh->need_normals(true);  // only reports that there is nothing to work on
        return;
    }
    if (!mesh->faces.empty())
        smoothMesh(mesh, iterations, taubin, tangential, fixedBoundary, selectedOnly, boundaryRings, ringCount, step);
    else
        smoothCloud(mesh, iterations);
    Mesh::dprintf("Done.\n");
    mesh->need_normals(true);
    markSmoothedBoundsStale(mesh);
}

void lmsmooth2(Mesh* mesh, int iterations, bool taubin, bool moveBoundary, bool moveInterior, bool selectedOnly)
{
    if (!mesh || mesh->vertices.empty()) return;
    MeshSmoother smoother(mesh);
    smoother.run(iterations, taubin, 1.0f, selectedOnly, false, switchRule(moveBoundary, moveInterior));
    smoother.finish();
    markSmoothedBoundsStale(mesh);
}

}  // namespace meshkernel
