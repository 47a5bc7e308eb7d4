// Gaussian diffusion filters over the vertices and faces of a mesh.
#include "diffuse.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Curvature.h"
#include "FaceLoops.h"
#include "TimeMeasure.h"

namespace meshkernel {

namespace {

// Squared distances, in units of sigma, beyond which nothing contributes.
constexpr float kCutoff2 = 9.0f;

// Below this many vertices (or faces) a filter runs on the calling thread.
constexpr int kParallelMin = 1024;

// ---------------------------------------------------------------- visit stamps

// Working memory of one thread: a stamp per element and the walk's stack. Each
// walk takes a fresh stamp value, so the marks never need clearing.
struct WalkScratch {
    std::vector<unsigned int> mark;
    std::vector<int> stack;
    unsigned int counter = 0;

    unsigned int nextStamp()
    {
        if (++counter == 0) {  // after 2^32 walks: start the marks over
            std::fill(mark.begin(), mark.end(), 0u);
            counter = 1;
        }
        return counter;
    }
};

// One WalkScratch per thread for the whole filter: each thread allocates its own
// marks on first use, and keeps them (and its counter) across the filter's passes.
class ScratchPool {
public:
    explicit ScratchPool(size_t elements) : elements_(elements), perThread_(size_t(std::max(1, omp_get_max_threads())))
    {
    }
    int threads() const { return int(perThread_.size()); }
    WalkScratch& local()
    {
        WalkScratch& s = perThread_[size_t(omp_get_thread_num())];
        if (s.mark.size() != elements_) s.mark.assign(elements_, 0u);
        return s;
    }

private:
    size_t elements_;
    std::vector<WalkScratch> perThread_;
};

// ---------------------------------------------------------------- value types

// The floats of a per-vertex value.
template <class T>
struct Floats;
template <>
struct Floats<float> {
    static constexpr int N = 1;
    static const float* of(const float& x) { return &x; }
    static float* of(float& x) { return &x; }
};
template <int M>
struct Floats<Vec<M, float>> {
    static constexpr int N = M;
    static const float* of(const Vec<M, float>& x) { return x.v; }
    static float* of(Vec<M, float>& x) { return x.v; }
};

// ---------------------------------------------------------------- vertex walk

// Tables read by the vertex walks. A walk runs only when there is one normal and
// one point area per vertex; neighbour indices outside the vertex range are
// ignored, and a neighbour table shorter than the vertex count gives the
// remaining vertices no neighbours.
struct VertexWalk {
    const std::vector<point>& pos;
    const std::vector<point>& nrm;
    const std::vector<float>& area;
    const std::vector<std::vector<int>>& nbrs;
    int nv;
    float s;  // 1 / sigma^2
    bool walkable;

    VertexWalk(const Mesh& m, const std::vector<point>& normals, float sigma)
        : pos(m.vertices),
          nrm(normals),
          area(m.pointareas),
          nbrs(m.neighbors),
          nv(int(m.vertices.size())),
          s(1.0f / (sigma * sigma)),
          walkable(normals.size() == m.vertices.size() && m.pointareas.size() == m.vertices.size())
    {
    }

    bool hasNeighbours(int i) const { return size_t(i) < nbrs.size() && !nbrs[size_t(i)].empty(); }

    // Filtered value at vertex i. contrib(j, c) writes the N floats that vertex j
    // contributes as seen from i. The walk accepts j when the normals of i and j
    // agree (positive dot product) and j lies within three sigma of i; it goes on
    // only through accepted vertices, so the set it covers does not depend on the
    // order in which the stack is worked off. Sums are kept in double.
    template <int N, class Contrib>
    void run(int i, WalkScratch& ws, const Contrib& contrib, double* out) const
    {
        float ci[N];
        contrib(i, ci);
        if (!walkable || !hasNeighbours(i)) {
            for (int k = 0; k < N; ++k) out[k] = ci[k];
            return;
        }
        const double ai = area[size_t(i)];
        double sum[N];
        for (int k = 0; k < N; ++k) sum[k] = ai * ci[k];
        double wsum = ai;

        // A vertex is stamped when it is first put on the stack, so each one
        // reached is examined exactly once (the set examined is the same as with
        // stamping on removal, with fewer stack entries).
        const unsigned int stamp = ws.nextStamp();
        unsigned int* mark = ws.mark.data();
        mark[i] = stamp;
        std::vector<int>& stack = ws.stack;
        stack.clear();
        const auto pushNeighbours = [&](int v) {
            for (int k : nbrs[size_t(v)])
                if (unsigned(k) < unsigned(nv) && mark[k] != stamp) {
                    mark[k] = stamp;
                    stack.push_back(k);
                }
        };
        pushNeighbours(i);
        const point pi = pos[size_t(i)];
        const point ni = nrm[size_t(i)];
        float cj[N];
        while (!stack.empty()) {
            const int j = stack.back();
            stack.pop_back();
            const float c = dot(ni, nrm[size_t(j)]);
            if (!(c > 0.0f)) continue;
            const float d2 = dist2(pi, pos[size_t(j)]) * s;
            if (!(d2 < kCutoff2)) continue;  // also drops the NaN of a zero sigma
            float w = std::exp(-0.5f * d2);
            if (w == 0.0f) continue;
            w *= c * area[size_t(j)];
            contrib(j, cj);
            for (int k = 0; k < N; ++k) sum[k] += double(w) * cj[k];
            wsum += w;
            if (size_t(j) < nbrs.size()) pushNeighbours(j);
        }
        if (wsum == 0.0) {
            for (int k = 0; k < N; ++k) out[k] = ci[k];
            return;
        }
        const double inv = 1.0 / wsum;
        for (int k = 0; k < N; ++k) out[k] = sum[k] * inv;
    }
};

// Makes sure of the tables every vertex filter reads.
void needVertexTables(Mesh* mesh)
{
    mesh->need_normals(false);
    mesh->need_pointareas();
    mesh->need_neighbors(false);
}

void doneLine(const TimeMeasure& t) { Mesh::dprintf("Done.  Filtering took %f sec.\n", t.getTimeDelta()); }

void markBoundsStale(Mesh* mesh)
{
    mesh->bbox.valid = false;
    mesh->bsphere.valid = false;
    mesh->invalidate(Mesh::LT_BBOX | Mesh::LT_BSPHERE);
}

// The field of T (float or Vec<N, float>) filtered at every vertex with the walk.
template <class T>
std::vector<T> filterField(const VertexWalk& walk, ScratchPool& pool, const std::vector<T>& in)
{
    constexpr int N = Floats<T>::N;
    const int nv = int(in.size());
    std::vector<T> result(in.size());
    const auto contrib = [&in](int j, float* c) {
        const float* x = Floats<T>::of(in[size_t(j)]);
        for (int k = 0; k < N; ++k) c[k] = x[k];
    };
#pragma omp parallel num_threads(pool.threads()) if (nv >= kParallelMin)
    {
        WalkScratch& ws = pool.local();
        double out[N];
#pragma omp for schedule(static)
        for (int i = 0; i < nv; ++i) {
            walk.run<N>(i, ws, contrib, out);
            float* r = Floats<T>::of(result[size_t(i)]);
            for (int k = 0; k < N; ++k) r[k] = float(out[k]);
        }
    }
    return result;
}

// Filters a field of T in place with the vertex walk.
template <class T>
void diffuseField(Mesh* mesh, std::vector<T>& field, float sigma)
{
    if (!mesh || mesh->vertices.empty() || field.size() != mesh->vertices.size()) return;
    needVertexTables(mesh);
    Mesh::dprintf("\rSmoothing vector field... ");
    const TimeMeasure timer;
    const VertexWalk walk(*mesh, mesh->normals, sigma);
    ScratchPool pool(field.size());
    std::vector<T> result = filterField(walk, pool, field);
    field.swap(result);
    doneLine(timer);
}

// Filtered normals of every vertex, unit length ((1, 0, 0) where they cancel).
void filteredNormals(Mesh* mesh, float sigma, ScratchPool& pool, std::vector<point>& result)
{
    const int nv = int(mesh->vertices.size());
    const std::vector<point>& nrm = mesh->normals;
    const VertexWalk walk(*mesh, nrm, sigma);
    result.resize(size_t(nv));
    const auto contrib = [&nrm](int j, float* c) {
        c[0] = nrm[size_t(j)][0];
        c[1] = nrm[size_t(j)][1];
        c[2] = nrm[size_t(j)][2];
    };
#pragma omp parallel num_threads(pool.threads()) if (nv >= kParallelMin)
    {
        WalkScratch& ws = pool.local();
        double out[3];
#pragma omp for schedule(static)
        for (int i = 0; i < nv; ++i) {
            walk.run<3>(i, ws, contrib, out);
            point n = point(float(out[0]), float(out[1]), float(out[2]));
            result[size_t(i)] = normalize(n);
        }
    }
}

// ---------------------------------------------------------------- face walk

// Face data of the bilateral filter, taken from the positions before the pass:
// centroid and area of every face; faces with a corner outside the vertex range
// get a negative area and are never visited.
struct FaceWalk {
    const std::vector<std::vector<int>>& adj;
    const std::vector<Mesh::Face>& across;
    std::vector<point> centroid;
    std::vector<float> area;
    int nf;
    bool acrossValid;

    explicit FaceWalk(const Mesh& m)
        : adj(m.adjacentfaces),
          across(m.across_edge),
          centroid(m.faces.size()),
          area(m.faces.size()),
          nf(int(m.faces.size())),
          acrossValid(m.across_edge.size() == m.faces.size())
    {
        const std::vector<point>& pos = m.vertices;
        const unsigned nv = unsigned(pos.size());
#pragma omp parallel for schedule(static) if (nf >= kParallelMin)
        for (int f = 0; f < nf; ++f) {
            const Mesh::Face& F = m.faces[size_t(f)];
            if (unsigned(F[0]) >= nv || unsigned(F[1]) >= nv || unsigned(F[2]) >= nv) {
                area[size_t(f)] = -1.0f;
                continue;
            }
            const point& a = pos[size_t(F[0])];
            const point& b = pos[size_t(F[1])];
            const point& c = pos[size_t(F[2])];
            centroid[size_t(f)] = (a + b + c) / 3.0f;
            area[size_t(f)] = 0.5f * len(cross(b - a, c - a));
        }
    }

    // Weighted mean of the contributions of the faces reached from the faces of
    // v across edges, within three sigma of p (s = 1/sigma^2). contrib(f, w)
    // returns face f's contribution and may scale its weight w; with Scaled, a
    // face whose scaled weight is 0 is skipped and not expanded. Returns p when v
    // has no faces or nothing carries weight.
    template <bool Scaled, class Contrib>
    point run(int v, const point& p, float s, WalkScratch& ws, const Contrib& contrib) const
    {
        const unsigned int stamp = ws.nextStamp();
        if (size_t(v) >= adj.size() || adj[size_t(v)].empty()) return p;
        // Faces are stamped when first put on the stack (see VertexWalk::run).
        unsigned int* mark = ws.mark.data();
        std::vector<int>& stack = ws.stack;
        stack.clear();
        const auto push = [&](int f) {
            if (unsigned(f) < unsigned(nf) && mark[f] != stamp) {
                mark[f] = stamp;
                stack.push_back(f);
            }
        };
        for (int f : adj[size_t(v)]) push(f);
        double sx = 0.0, sy = 0.0, sz = 0.0, wsum = 0.0;
        while (!stack.empty()) {
            const int f = stack.back();
            stack.pop_back();
            if (area[size_t(f)] < 0.0f) continue;
            const float d2 = dist2(centroid[size_t(f)], p) * s;
            if (!(d2 < kCutoff2)) continue;
            const float g = std::exp(-0.5f * d2);
            if (g == 0.0f) continue;
            float w = g * area[size_t(f)];
            const point c = contrib(f, w);
            if (Scaled && !(w > 0.0f)) continue;
            sx += double(w) * c[0];
            sy += double(w) * c[1];
            sz += double(w) * c[2];
            wsum += w;
            if (acrossValid)
                for (int k = 0; k < 3; ++k) push(across[size_t(f)][k]);
        }
        if (wsum == 0.0) return p;
        return point(float(sx / wsum), float(sy / wsum), float(sz / wsum));
    }
};

}  // namespace

// ---------------------------------------------------------------- public filters

void diffuse_vector(Mesh* mesh, std::vector<float>& field, float sigma) { diffuseField(mesh, field, sigma); }
void diffuse_vector(Mesh* mesh, std::vector<Vec<2, float>>& field, float sigma) { diffuseField(mesh, field, sigma); }
void diffuse_vector(Mesh* mesh, std::vector<Vec<3, float>>& field, float sigma) { diffuseField(mesh, field, sigma); }
void diffuse_vector(Mesh* mesh, std::vector<Vec<4, float>>& field, float sigma) { diffuseField(mesh, field, sigma); }

void diffuse_normals(Mesh* mesh, float sigma)
{
    if (!mesh || mesh->vertices.empty()) return;
    needVertexTables(mesh);
    Mesh::dprintf("\rSmoothing normals... ");
    const TimeMeasure timer;
    ScratchPool pool(mesh->vertices.size());
    std::vector<point> result;
    filteredNormals(mesh, sigma, pool, result);
    mesh->normals.swap(result);
    doneLine(timer);
}

void diffuse_curv(Mesh* mesh, float sigma)
{
    if (!mesh || mesh->vertices.empty()) return;
    needVertexTables(mesh);
    mesh->need_curvatures();
    const size_t n = mesh->vertices.size();
    if (mesh->principalDir1.size() != n || mesh->principalDir2.size() != n || mesh->principalCurv1.size() != n ||
        mesh->principalCurv2.size() != n)
        return;
    Mesh::dprintf("\rSmoothing curvatures... ");
    const TimeMeasure timer;
    const int nv = int(n);
    std::vector<point>& d1 = mesh->principalDir1;
    std::vector<point>& d2 = mesh->principalDir2;
    std::vector<float>& k1 = mesh->principalCurv1;
    std::vector<float>& k2 = mesh->principalCurv2;
    const std::vector<point>& nrm = mesh->normals;
    const VertexWalk walk(*mesh, nrm, sigma);
    ScratchPool pool(n);
    std::vector<point> tensor(n);  // (ku, kuv, kv) in the vertex's own principal frame
#pragma omp parallel num_threads(pool.threads()) if (nv >= kParallelMin)
    {
        WalkScratch& ws = pool.local();
        double out[3];
#pragma omp for schedule(static)
        for (int i = 0; i < nv; ++i) {
            const auto contrib = [&, i](int j, float* c) {
                proj_curv(d1[size_t(j)], d2[size_t(j)], k1[size_t(j)], 0.0f, k2[size_t(j)], d1[size_t(i)],
                          d2[size_t(i)], c[0], c[1], c[2]);
            };
            walk.run<3>(i, ws, contrib, out);
            tensor[size_t(i)] = point(float(out[0]), float(out[1]), float(out[2]));
        }
        // Every tensor is known (the loop above ends with a barrier): now each
        // vertex may replace its own frame and curvatures.
#pragma omp for schedule(static)
        for (int i = 0; i < nv; ++i) {
            const point& t = tensor[size_t(i)];
            diagonalize_curv(d1[size_t(i)], d2[size_t(i)], t[0], t[1], t[2], nrm[size_t(i)], d1[size_t(i)],
                             d2[size_t(i)], k1[size_t(i)], k2[size_t(i)]);
        }
    }
    doneLine(timer);
}

void diffuse_dcurv(Mesh* mesh, float sigma)
{
    if (!mesh || mesh->vertices.empty()) return;
    needVertexTables(mesh);
    mesh->need_curvatures();
    mesh->need_dcurv();
    const size_t n = mesh->vertices.size();
    if (mesh->principalDir1.size() != n || mesh->principalDir2.size() != n || mesh->dcurv.size() != n) return;
    Mesh::dprintf("\rSmoothing curvature derivatives... ");
    const TimeMeasure timer;
    const int nv = int(n);
    const std::vector<point>& d1 = mesh->principalDir1;
    const std::vector<point>& d2 = mesh->principalDir2;
    const std::vector<vec4>& dc = mesh->dcurv;
    const VertexWalk walk(*mesh, mesh->normals, sigma);
    ScratchPool pool(n);
    std::vector<vec4> result(n);
#pragma omp parallel num_threads(pool.threads()) if (nv >= kParallelMin)
    {
        WalkScratch& ws = pool.local();
        double out[4];
#pragma omp for schedule(static)
        for (int i = 0; i < nv; ++i) {
            const auto contrib = [&, i](int j, float* c) {
                vec4 t;
                proj_dcurv(d1[size_t(j)], d2[size_t(j)], dc[size_t(j)], d1[size_t(i)], d2[size_t(i)], t);
                for (int k = 0; k < 4; ++k) c[k] = t[k];
            };
            walk.run<4>(i, ws, contrib, out);
            result[size_t(i)] = vec4(float(out[0]), float(out[1]), float(out[2]), float(out[3]));
        }
    }
    mesh->dcurv.swap(result);
    doneLine(timer);
}

void smooth_mesh(Mesh* mesh, float sigma)
{
    if (!mesh || mesh->vertices.empty()) return;
    needVertexTables(mesh);
    Mesh::dprintf("\rSmoothing... ");
    const TimeMeasure timer;
    const size_t n = mesh->vertices.size();
    const int nv = int(n);

    // 1. Smoothed normals steer the walks below (and stay in the mesh).
    diffuse_normals(mesh, 0.5f * sigma);

    std::vector<point>& pos = mesh->vertices;
    const VertexWalk walk(*mesh, mesh->normals, sigma);
    ScratchPool pool(n);

    // 2. Displacement of every vertex toward its filtered position.
    std::vector<point> disp = filterField(walk, pool, pos);
#pragma omp parallel for schedule(static) if (nv >= kParallelMin)
    for (int i = 0; i < nv; ++i) disp[size_t(i)] = disp[size_t(i)] - pos[size_t(i)];

    // 3. Pull of every face toward its centroid, shared among its corners by
    // corner area. Each thread adds only into its own range of vertices, in face
    // order, so no addition is lost and the sums do not depend on the threads.
    const std::vector<float>& parea = mesh->pointareas;
    const std::vector<point>& carea = mesh->cornerareas;
    if (parea.size() == n && carea.size() == mesh->faces.size()) {
        const float s = 1.0f / (sigma * sigma);
        const std::vector<Mesh::Face>& faces = mesh->faces;
        for_faces_by_vertex_range(faces, nv, [&](long f, int lo, int hi) {
            const Mesh::Face& F = faces[size_t(f)];
            if (unsigned(F[0]) >= unsigned(nv) || unsigned(F[1]) >= unsigned(nv) || unsigned(F[2]) >= unsigned(nv))
                return;
            const point m = (pos[size_t(F[0])] + pos[size_t(F[1])] + pos[size_t(F[2])]) / 3.0f;
            for (int k = 0; k < 3; ++k) {
                const int v = F[k];
                if (!owns(v, lo, hi) || !(parea[size_t(v)] > 0.0f)) continue;
                const point e = 0.5f * (m - pos[size_t(v)]);
                const float g = std::exp(-0.5f * len2(e) * s);
                const float wt = carea[size_t(f)][k] / parea[size_t(v)] * g;
                if (!(wt > 0.0f)) continue;
                point& d = disp[size_t(v)];
                d = d + wt * e;
            }
        });
    }

    // 4. and 5. Filtered displacement of the neighbourhood, then the move (only
    // once every walk, which reads other vertices' positions, is done).
    const std::vector<point> disp2 = filterField(walk, pool, disp);
#pragma omp parallel for schedule(static) if (nv >= kParallelMin)
    for (int i = 0; i < nv; ++i) pos[size_t(i)] = pos[size_t(i)] + disp[size_t(i)] - disp2[size_t(i)];
    markBoundsStale(mesh);
    doneLine(timer);
}

void bilateral_smooth_mesh(Mesh* mesh, float sigma1, float sigma2)
{
    if (!mesh || mesh->vertices.empty()) return;
    mesh->need_adjacentfaces(false);
    mesh->need_across_edge(false);
    Mesh::dprintf("\rSmoothing... ");
    const TimeMeasure timer;
    const size_t n = mesh->vertices.size();
    const int nv = int(n);
    const FaceWalk walk(*mesh);
    const int nf = walk.nf;
    const float s1 = 1.0f / (sigma1 * sigma1);
    const float s2 = 1.0f / (sigma2 * sigma2);
    const float halfSigma = 0.5f * sigma1;
    const float sm = 1.0f / (halfSigma * halfSigma);
    const std::vector<point>& pos = mesh->vertices;
    const std::vector<Mesh::Face>& faces = mesh->faces;

    const size_t nfaces = mesh->faces.size();
    ScratchPool pool(nfaces);
    std::vector<point> mollified(n);
    std::vector<point> faceNormal(nfaces);
    std::vector<point> result(n);
#pragma omp parallel num_threads(pool.threads()) if (nv >= kParallelMin)
    {
        WalkScratch& ws = pool.local();
        // Mollification: mean of face centroids with half the spatial width.
        const auto centroidOf = [&walk](int f, float&) { return walk.centroid[size_t(f)]; };
#pragma omp for schedule(static)
        for (int v = 0; v < nv; ++v) mollified[size_t(v)] = walk.run<false>(v, pos[size_t(v)], sm, ws, centroidOf);

        // Face normals of the mollified surface.
#pragma omp for schedule(static)
        for (int f = 0; f < nf; ++f) {
            if (walk.area[size_t(f)] < 0.0f) continue;
            const Mesh::Face& F = faces[size_t(f)];
            const point& a = mollified[size_t(F[0])];
            point nrm = cross(mollified[size_t(F[1])] - a, mollified[size_t(F[2])] - a);
            faceNormal[size_t(f)] = normalize(nrm);
        }

        // Prediction: mean of the projections of the mollified position onto the
        // face planes, weighted down where a projection lies far from it.
#pragma omp for schedule(static)
        for (int v = 0; v < nv; ++v) {
            const point p = mollified[size_t(v)];
            const auto predict = [&](int f, float& w) {
                const point& fn = faceNormal[size_t(f)];
                const point q = p - dot(p - walk.centroid[size_t(f)], fn) * fn;
                const float x = len2(q - p) * s2;
                w = x < kCutoff2 ? w * std::exp(-0.5f * x) : 0.0f;
                return q;
            };
            result[size_t(v)] = walk.run<true>(v, p, s1, ws, predict);
        }
    }
    std::copy(result.begin(), result.end(), mesh->vertices.begin());
    markBoundsStale(mesh);
    doneLine(timer);
}

}  // namespace meshkernel
