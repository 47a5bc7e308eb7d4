#include "VisibleSurface.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "HoleFiller.h"
#include "MeshComponents.h"
#include "MeshRemove.h"
#include "Poisson/PoissonEntries.h"
#include "SDF/LibAFT.h"
#include "cleaner.h"
#include "lmsmooth.h"
#include "rt/basicraytracing.h"
#include "specialtools.h"

namespace meshkernel {

namespace {

// Uniform draw in 0 .. m-1 from a minimal standard generator (rejection, so
// that every value is equally likely and the sequence is the same everywhere).
uint32_t drawBelow(std::minstd_rand& engine, uint32_t m)
{
    const uint64_t span = uint64_t(std::minstd_rand::max()) - std::minstd_rand::min() + 1;
    const uint64_t limit = span - span % m;
    for (;;) {
        const uint64_t x = uint64_t(engine()) - std::minstd_rand::min();
        if (x < limit) return uint32_t(x % m);
    }
}

// Marks every vertex from which a ray along d (t in (tmin, 1e30)) meets the
// mesh. rtCore serves one query at a time, so each thread gets its own.
std::vector<uint8_t> hiddenVertices(const Mesh* hitMesh, const Mesh* from, const point& d, float tmin, bool cull)
{
    const long nv = long(from->vertices.size());
    std::vector<uint8_t> hidden(size_t(nv), 0);
    const int threads = nv > 20000 ? std::min(omp_get_max_threads(), 8) : 1;
#pragma omp parallel num_threads(threads)
    {
        rtCore caster(hitMesh);
#pragma omp for schedule(dynamic, 1024)
        for (long i = 0; i < nv; ++i)
            hidden[size_t(i)] = caster.hit(from->vertices[size_t(i)], d, tmin, 1e30f, cull) ? 1 : 0;
    }
    return hidden;
}

// The open border edges of a mesh, found by their projection along d: a ray
// along d that passes a hair from one of them may slip past the face it
// bounds, since no face lies on the far side of the edge to catch it.
class BorderAlong {
public:
    BorderAlong(const Mesh* m, const point& d) : d_(d)
    {
        std::vector<std::pair<uint64_t, int>> edges;  // undirected key, direction sign
        edges.reserve(m->faces.size() * 3);
        for (const Mesh::Face& f : m->faces)
            for (int k = 0; k < 3; ++k) {
                const uint32_t a = uint32_t(f[k]), b = uint32_t(f[(k + 1) % 3]);
                edges.push_back({uint64_t(std::min(a, b)) << 32 | std::max(a, b), 0});
            }
        std::sort(edges.begin(), edges.end());
        for (size_t i = 0; i < edges.size();) {
            size_t j = i;
            while (j < edges.size() && edges[j].first == edges[i].first) ++j;
            if (j - i == 1) {
                const point& a = m->vertices[size_t(edges[i].first >> 32)];
                const point& b = m->vertices[size_t(edges[i].first & 0xffffffffu)];
                a_.push_back(a);
                b_.push_back(b);
                mid_.push_back(flat(0.5f * (a + b)));
                reach_ = std::max(reach_, 0.5f * len(flat(b) - flat(a)));
            }
            i = j;
        }
        if (!mid_.empty()) tree_ = std::make_unique<KDtree>(mid_);
    }
    // Whether the ray along d from o passes within r of a border edge that lies
    // more than `above` farther along d than o.
    bool grazes(const point& o, float r, float above, std::vector<const float*>& near) const
    {
        if (!tree_) return false;
        const point q = flat(o);
        near.clear();
        tree_->find_n_closest_to_pt(near, &q[0], reach_ + r);
        for (const float* m : near) {
            const size_t i = size_t((m - &mid_[0][0]) / 3);
            const point a = flat(a_[i]) - q, ab = flat(b_[i]) - flat(a_[i]);
            const float l2 = dot(ab, ab);
            const float t = l2 > 0.0f ? std::clamp(-dot(a, ab) / l2, 0.0f, 1.0f) : 0.0f;
            const point c = a + t * ab;
            if (dot(c, c) > r * r) continue;
            const point at = a_[i] + t * (b_[i] - a_[i]);
            if (dot(at - o, d_) > above) return true;
        }
        return false;
    }

private:
    point flat(const point& p) const { return p - dot(p, d_) * d_; }
    point d_;
    std::vector<point> a_, b_, mid_;
    float reach_ = 0.0f;
    std::unique_ptr<KDtree> tree_;
};

// Also marks (hidden := 1) every vertex from which a ray along d, started a
// small step `lift` off the surface along the vertex normal (into the air on
// the side the surface faces), meets the mesh on either side of its faces. The
// ray from the vertex itself misses what it only grazes (a wall right under a
// lip's edge) and what it meets from behind (the underside of a sheet turned
// up); from just off the surface neither escapes. Where that ray passes a
// border edge of the mesh above it by less than `lift` (a lip that ends at an
// open border right over the vertex), four rays half a lift beside it decide
// as well: one of them runs through the face the edge bounds.
void markHiddenFromAbove(const Mesh* hitMesh, const Mesh* from, const point& d, float lift,
                         std::vector<uint8_t>& hidden)
{
    const long nv = long(from->vertices.size());
    if (from->normals.size() != from->vertices.size()) return;
    const BorderAlong border(hitMesh, d);
    // Two directions across d.
    point u = std::fabs(d[0]) < 0.9f ? cross(d, point(1, 0, 0)) : cross(d, point(0, 1, 0));
    normalize(u);
    const point w = cross(d, u);
    const point beside[4] = {0.5f * lift * u, -0.5f * lift * u, 0.5f * lift * w, -0.5f * lift * w};
    const int threads = nv > 20000 ? std::min(omp_get_max_threads(), 8) : 1;
#pragma omp parallel num_threads(threads)
    {
        rtCore caster(hitMesh);
        std::vector<const float*> near;
#pragma omp for schedule(dynamic, 1024)
        for (long i = 0; i < nv; ++i) {
            if (hidden[size_t(i)]) continue;
            const point origin = from->vertices[size_t(i)] + lift * from->normals[size_t(i)];
            if (caster.hit(origin, d, 0.0f, 1e30f, false)) {
                hidden[size_t(i)] = 1;
                continue;
            }
            if (!border.grazes(origin, lift, lift, near)) continue;
            for (const point& s : beside)
                if (caster.hit(origin + s, d, 0.0f, 1e30f, false)) {
                    hidden[size_t(i)] = 1;
                    break;
                }
        }
    }
}

// Selects the faces turned away from d or touching a hidden vertex, and drops
// them with the vertices left unused.
void keepVisibleFaces(Mesh* w, const std::vector<uint8_t>& hidden, const point& d)
{
    std::vector<bool> drop(w->faces.size(), false);
    for (size_t f = 0; f < w->faces.size(); ++f) {
        const Mesh::Face& fc = w->faces[f];
        drop[f] = dot(w->trinorm(int(f)), d) < 0.0f || hidden[size_t(fc[0])] || hidden[size_t(fc[1])] ||
                  hidden[size_t(fc[2])];
    }
    remove_faces(w, drop);
    remove_unused_vertices(w);
}

// Turns every connected piece of `result` (faces joined across edges run in
// opposite directions) so that it faces like the source: each face votes with
// its area-weighted normal against the normal of the source vertex nearest to
// its centroid, counting only faces within `reach` of that vertex (the skirt
// hanging away from the model decides only for a piece that has nothing else).
// A piece whose vote is negative has its faces reversed. Each piece decides on
// its own: the mesher may start two pieces with opposite turns.
void orientPiecesLikeSource(Mesh* result, const Mesh* source, const KDtree* tree, float reach)
{
    std::vector<int> comps, sizes;
    find_comps(result, comps, sizes);
    if (sizes.empty() || comps.size() != result->faces.size()) return;
    const long nf = long(result->faces.size());
    std::vector<double> vote(size_t(nf), 0.0);
    std::vector<uint8_t> near(size_t(nf), 0);
    const float reach2 = reach * reach;
#pragma omp parallel for schedule(static) if (nf > 20000)
    for (long f = 0; f < nf; ++f) {
        const Mesh::Face& t = result->faces[size_t(f)];
        const point& a = result->vertices[size_t(t[0])];
        const point& b = result->vertices[size_t(t[1])];
        const point& c = result->vertices[size_t(t[2])];
        const point centroid = (a + b + c) / 3.0f;
        const int v = tree->closest_to_pt_idx(&centroid[0]);
        if (v < 0 || size_t(v) >= source->normals.size()) continue;
        vote[size_t(f)] = double(dot(cross(b - a, c - a), source->normals[size_t(v)]));
        near[size_t(f)] = dist2(centroid, source->vertices[size_t(v)]) <= reach2 ? 1 : 0;
    }
    // Sums in face order, so that the verdict does not depend on the threads.
    std::vector<double> nearSum(sizes.size(), 0.0), allSum(sizes.size(), 0.0);
    std::vector<uint8_t> hasNear(sizes.size(), 0);
    for (long f = 0; f < nf; ++f) {
        const size_t k = size_t(comps[size_t(f)]);
        allSum[k] += vote[size_t(f)];
        if (near[size_t(f)]) {
            nearSum[k] += vote[size_t(f)];
            hasNear[k] = 1;
        }
    }
    bool flipped = false;
    for (long f = 0; f < nf; ++f) {
        const size_t k = size_t(comps[size_t(f)]);
        if ((hasNear[k] ? nearSum[k] : allSum[k]) < 0.0) {
            Mesh::Face& t = result->faces[size_t(f)];
            std::swap(t[1], t[2]);
            flipped = true;
        }
    }
    if (flipped) {
        result->normals.clear();
        result->need_normals(true);
    }
}

}  // namespace

Mesh* triangulatePointCloud(Mesh* mesh, uint32_t seed)
{
    if (!mesh) return nullptr;
    seed %= 2147483647u;
    std::minstd_rand engine(seed == 0 ? 1u : seed);
    std::vector<point>& v = mesh->vertices;
    const size_t n = v.size();
    if (n >= 2)
        for (size_t p = 0; p + 1 < n; ++p) {
            const uint32_t k = drawBelow(engine, uint32_t(n - p));
            if (k != 0) std::swap(v[p], v[p + k]);
        }
    if (n > size_t(INT32_MAX)) return nullptr;

    LibAFT aft;
    if (!aft.setNumPoints(int(n))) return nullptr;
    for (size_t i = 0; i < n; ++i) aft.setPoint(int(i), v[i][0], v[i][1], v[i][2]);
    if (!aft.triangulate() || aft.getNumFaces() <= 0 || aft.getNumPoints() <= 0) return nullptr;

    std::unique_ptr<Mesh> result(new Mesh);
    result->vertices.resize(size_t(aft.getNumPoints()));
    for (int j = 0; j < aft.getNumPoints(); ++j) {
        point& p = result->vertices[size_t(j)];
        aft.getTriangulationPoint(j, p[0], p[1], p[2]);
    }
    result->faces.resize(size_t(aft.getNumFaces()));
    for (int j = 0; j < aft.getNumFaces(); ++j) {
        Mesh::Face& f = result->faces[size_t(j)];
        aft.getTriangulationFaceIndices(j, f[0], f[1], f[2]);
    }
    cleanAllSingularVertices(result.get());
    remove_unused_vertices(result.get());
    if (result->faces.empty()) return nullptr;
    return result.release();
}

Mesh* poissonRemesh(Mesh* mesh, const std::string& inputPath, const std::string& outputPath)
{
    if (!mesh) return nullptr;
    const bool written = mesh->write("norm:ply_ascii:" + inputPath);
    delete mesh;
    if (!written || !runPoissonReconstruction(inputPath, outputPath, 9, false, 2)) return nullptr;
    Mesh* result = Mesh::read(outputPath);
    if (!result) return nullptr;
    result->need_normals(false);
    result = weldMesh(result, true, false, 1e-6f);
    cleanAllSingularVertices(result);
    return result;
}

Mesh* rebuildVisibleSurface(Mesh* source, KDtree* tree, const std::string& inputPath, const std::string& outputPath,
                            point d)
{
    if (!source || !tree || source->vertices.empty() || source->normals.size() != source->vertices.size())
        return nullptr;
    source->need_adjacentfaces(false);
    std::unique_ptr<Mesh> w(new Mesh(source, false, false));

    // Visible part: no hidden corner, facing the viewer.
    std::vector<uint8_t> hidden = hiddenVertices(source, w.get(), d, 1e-6f, true);
    const float meanEdge = source->stat(Mesh::StatOpMean, Mesh::StatValEdgeLength);
    markHiddenFromAbove(source, w.get(), d, 0.01f * meanEdge, hidden);
    keepVisibleFaces(w.get(), hidden, d);
    w->removeSelectionFlags();
    cleanAllSingularVertices(w.get());
    keepClusterLargerThan(w.get(), 5);
    // Nothing visible: the vertices a faceless mesh keeps are no visible part.
    if (w->faces.empty()) return nullptr;

    const float h = 0.75f * meanEdge;
    const point down = -d;

    // Border of the visible part, with points inserted along long border edges.
    struct Entry {
        point p, n;
    };
    std::vector<Entry> border;
    const int nv = int(w->vertices.size());
    w->need_neighbors(false);
    w->need_adjacentfaces(false);
    std::vector<uint8_t> onBorder(size_t(nv), 0);
    point c(0, 0, 0);
    const bool haveNormals = w->normals.size() == size_t(nv);
    for (int i = 0; i < nv; ++i) {
        if (!w->is_bdy(i)) continue;
        onBorder[size_t(i)] = 1;
        border.push_back({w->vertices[size_t(i)], haveNormals ? w->normals[size_t(i)] : point(1, 0, 0)});
        c += w->vertices[size_t(i)];
    }
    if (!border.empty()) c /= float(border.size());
    std::vector<uint8_t> visited(size_t(nv), 0);
    const size_t borderVertices = border.size();
    for (int i = 0, b = 0; i < nv && size_t(b) < borderVertices; ++i) {
        if (!onBorder[size_t(i)]) continue;
        ++b;
        visited[size_t(i)] = 1;
        const point& pb = w->vertices[size_t(i)];
        for (const int n : w->neighbors[size_t(i)]) {
            if (!onBorder[size_t(n)] || visited[size_t(n)]) continue;
            const point& pn = w->vertices[size_t(n)];
            const float dx = pn[0] - pb[0], dz = pn[2] - pb[2];
            if (std::sqrt(dx * dx + dz * dz) <= h) continue;
            point m = haveNormals ? w->normals[size_t(i)] + w->normals[size_t(n)] : point(1, 0, 0);
            normalize(m);
            border.push_back({pb + 0.33f * (pn - pb), m});
            border.push_back({pb + 0.66f * (pn - pb), m});
        }
    }

    // The work mesh becomes the point set of the visible part.
    w->neighbors.clear();
    w->adjacentfaces.clear();
    w->faces.clear();
    auto s = [&](const point& p) { return dot(p - c, down); };
    float depth = -3.4028235e38f;
    for (const point& p : w->vertices) depth = std::max(depth, s(p));
    const int layers = h > 0.0f && depth > 0.0f ? int(2.0f * depth / h) : 0;

    // Skirt: layer after layer along -d while the points stay outside the model.
    std::vector<Entry> skirt, layer;
    for (int k = 1; k <= layers && !border.empty(); ++k) {
        layer.clear();
        for (const Entry& e : border) {
            const point q = e.p + h * down;
            if (s(q) > depth) continue;
            point cp;
            const point* v = closestPointOnMesh(source, tree, q, cp, 0.0f);
            if (!v) continue;
            const size_t vi = size_t(v - source->vertices.data());
            if (!(dot(q - cp, source->normals[vi]) > 0.0f)) continue;
            layer.push_back({q, e.n});
        }
        if (layer.empty()) break;
        skirt.insert(skirt.end(), layer.begin(), layer.end());
        border.swap(layer);
    }
    if (w->normals.size() != w->vertices.size()) w->normals.assign(w->vertices.size(), point(1, 0, 0));
    for (const Entry& e : skirt) {
        w->vertices.push_back(e.p);
        w->normals.push_back(e.n);
    }

    // Meshing.
    Mesh* result = nullptr;
    if (!inputPath.empty() && !outputPath.empty()) {
        result = poissonRemesh(w.release(), inputPath, outputPath);
        if (!result) return nullptr;
    } else {
        for (int attempt = 0; attempt < 10 && !result; ++attempt) {
            result = triangulatePointCloud(w.get(), uint32_t(attempt + 1));
            Mesh::dprintf("\n\nAFT Triangulation %i\n\n", attempt);
        }
        w.reset();
        if (!result) return nullptr;
        remove_unused_vertices(result);
    }
    result->need_normals(true);

    orientPiecesLikeSource(result, source, tree, 2.0f * meanEdge);
    return result;
}

Mesh* visibleSurfaceAlong(const Mesh* mesh, point d)
{
    if (!mesh) return nullptr;
    std::unique_ptr<Mesh> r(new Mesh(const_cast<Mesh*>(mesh), false, false));
    const std::vector<uint8_t> hidden = hiddenVertices(mesh, r.get(), d, 1e-6f, true);
    keepVisibleFaces(r.get(), hidden, d);
    r->removeSelectionFlags();
    cleanAllSingularVertices(r.get());
    keepLargerCluster(r.get());
    return r.release();
}

Mesh* extractVisibleShell(Mesh* source, bool fillHoles, bool smooth, point d)
{
    if (!source) return nullptr;
    std::unique_ptr<Mesh> r(new Mesh(source, false, false));
    const std::vector<uint8_t> hidden = hiddenVertices(r.get(), r.get(), d, 0.0f, false);
    keepVisibleFaces(r.get(), hidden, d);
    r->removeSelectionFlags();
    cleanAllSingularVertices(r.get());
    keepLargerCluster(r.get());
    if (smooth) lmsmooth(r.get(), 5, true, true, false, false, true, 3, 1.0f);
    if (fillHoles) {
        HoleFiller filler(r.get());
        const int n = filler.getHolesNumber();
        if (n > 0) {
            std::vector<bool> mask(size_t(n), true);
            double largest = 0.0;
            int keep = -1;
            std::vector<int> loop;
            for (int i = 0; i < n; ++i) {
                if (!filler.getHole(i, loop) || loop.empty()) continue;
                double sum = 0.0;
                for (size_t j = 0; j < loop.size(); ++j) {
                    const point& pj = r->vertices[size_t(loop[j])];
                    const point& pp = r->vertices[size_t(loop[(j + loop.size() - 1) % loop.size()])];
                    sum += double((pp[0] + pj[0]) * (pp[2] - pj[2]));
                }
                const double area = std::fabs(0.5 * sum);
                if (area > largest) {
                    largest = area;
                    keep = i;
                }
            }
            if (keep >= 0) mask[size_t(keep)] = false;
            filler.fillByHoleSelection(mask, true, false);
        }
        cleanAllSingularVertices(r.get());
        keepLargerCluster(r.get());
        remove_unused_vertices(r.get());
    }
    return r.release();
}

}  // namespace meshkernel
