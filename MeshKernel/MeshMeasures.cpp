// Measures of a mesh: face normals, centroids, areas and angles, dihedral angles,
// volume, areas, barycentre, a sampled feature size and general statistics.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "Mesh.h"

namespace meshkernel {

namespace {

// Process-wide state of feature_size's sampling; advanced atomically so that
// concurrent calls never tear it (from one thread the sequence is the plain LCG).
std::atomic<uint32_t> featureSizeState{0};

uint32_t nextFeatureSizeDraw()
{
    uint32_t cur = featureSizeState.load(std::memory_order_relaxed);
    uint32_t nxt;
    do {
        nxt = cur * 1664525u + 1013904223u;
    } while (!featureSizeState.compare_exchange_weak(cur, nxt, std::memory_order_relaxed));
    return nxt;
}

// Selection of the element of rank k (0-based) of v (reordered).
float selectRank(std::vector<float>& v, size_t k)
{
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
    return v[k];
}

}  // namespace

point Mesh::trinorm(int f) const
{
    const Face& fc = faces[f];
    const point& p0 = vertices[fc[0]];
    point n = cross(vertices[fc[1]] - p0, vertices[fc[2]] - p0);
    return normalize(n);
}

point Mesh::centroid(int f) const
{
    const Face& fc = faces[f];
    return (vertices[fc[0]] + vertices[fc[1]] + vertices[fc[2]]) * 0.33333334f;
}

float Mesh::area(int f) const
{
    const Face& fc = faces[f];
    const point& p0 = vertices[fc[0]];
    return 0.5f * len(cross(vertices[fc[1]] - p0, vertices[fc[2]] - p0));
}

float Mesh::cornerangle(int f, int corner) const
{
    const Face& fc = faces[f];
    const point& p = vertices[fc[corner]];
    const point a = vertices[fc[(corner + 1) % 3]] - p;
    const point b = vertices[fc[(corner + 2) % 3]] - p;
    // Cosine from the unscaled edge vectors; a corner with a zero-length edge has
    // no angle and gives 0.
    const float l = len(a) * len(b);
    if (!(l > 0.0f)) return 0.0f;
    const float c = std::clamp(dot(a, b) / l, -1.0f, 1.0f);
    return std::acos(c);
}

float Mesh::dihedral(int f, int e)
{
    need_across_edge(false);
    if (size_t(f) >= across_edge.size()) return 0.0f;
    const int g = across_edge[f][e];
    if (g < 0) return 0.0f;
    const point na = trinorm(f), nb = trinorm(g);
    const float theta = std::atan2(len(cross(na, nb)), dot(na, nb));
    const Face& fc = faces[f];
    const point w = (vertices[fc[(e + 1) % 3]] + vertices[fc[(e + 2) % 3]]) * 0.5f - vertices[fc[e]];
    const double pi = 3.141592653589793;
    return float(dot(w, nb) < 0.0f ? pi + double(theta) : pi - double(theta));
}

float Mesh::fastdiedral(int f, int e) const
{
    if (size_t(f) >= across_edge.size()) return -1.0f;
    const int g = across_edge[f][e];
    if (g < 0) return -1.0f;
    const point na = trinorm(f), nb = trinorm(g);
    return atan2f(len(cross(na, nb)), dot(na, nb));
}

float Mesh::feature_size()
{
    const size_t nf = faces.size();
    if (nf == 0) return 0.0f;
    std::vector<float> samples;
    auto sampleFace = [&](size_t f) {
        const Face& fc = faces[f];
        const point &p0 = vertices[fc[0]], &p1 = vertices[fc[1]], &p2 = vertices[fc[2]];
        samples.push_back(dist2(p0, p1));
        samples.push_back(dist2(p1, p2));
        samples.push_back(dist2(p2, p0));
    };
    if (nf == 1) {
        // Too few faces to sample: the one face is measured and no draw is made.
        sampleFace(0);
    } else {
        const size_t k = std::min<size_t>(nf / 2, 333);
        samples.reserve(3 * k);
        for (size_t i = 0; i < k; ++i) sampleFace(nextFeatureSizeDraw() % nf);
    }
    return std::sqrt(selectRank(samples, samples.size() / 2));
}

float Mesh::stat(StatOp op, StatVal val)
{
    std::vector<float> x;
    const int nv = int(vertices.size());
    const int nf = int(faces.size());
    switch (val) {
    case StatValValence:
        need_neighbors(false);
        x.reserve(size_t(nv));
        for (int v = 0; v < nv; ++v) x.push_back(size_t(v) < neighbors.size() ? float(neighbors[v].size()) : 0.0f);
        break;
    case StatValFaceArea:
        x.reserve(size_t(nf));
        for (int f = 0; f < nf; ++f) x.push_back(area(f));
        break;
    case StatValCornerAngle:
        x.reserve(3 * size_t(nf));
        for (int f = 0; f < nf; ++f)
            for (int c = 0; c < 3; ++c) x.push_back(cornerangle(f, c));
        break;
    case StatValDihedral:
        need_across_edge(false);
        for (int f = 0; f < nf && size_t(f) < across_edge.size(); ++f)
            for (int e = 0; e < 3; ++e)
                if (across_edge[f][e] >= 0) x.push_back(dihedral(f, e));
        break;
    case StatValEdgeLength:
        x.reserve(3 * size_t(nf));
        for (int f = 0; f < nf; ++f) {
            const Face& fc = faces[f];
            x.push_back(dist(vertices[fc[0]], vertices[fc[1]]));
            x.push_back(dist(vertices[fc[1]], vertices[fc[2]]));
            x.push_back(dist(vertices[fc[2]], vertices[fc[0]]));
        }
        break;
    case StatValX:
    case StatValY:
    case StatValZ: {
        const int c = int(val) - int(StatValX);
        x.reserve(size_t(nv));
        for (int v = 0; v < nv; ++v) x.push_back(vertices[v][c]);
        break;
    }
    default:
        return 0.0f;
    }
    if (x.empty()) return 0.0f;

    const size_t n = x.size();
    const float fn = float(n);
    switch (op) {
    case StatOpMin: {
        float m = x[0];
        for (float y : x)
            if (y < m) m = y;
        return m;
    }
    case StatOpMax: {
        float m = x[0];
        for (float y : x)
            if (y > m) m = y;
        return m;
    }
    case StatOpMean:
    case StatOpSum: {
        float s = 0.0f;
        for (float y : x) s += y;
        return op == StatOpSum ? s : s / fn;
    }
    case StatOpMeanAbs: {
        float s = 0.0f;
        for (float y : x) s += std::fabs(y);
        return s / fn;
    }
    case StatOpRms: {
        float s = 0.0f;
        for (float y : x) s += y * y;
        return std::sqrt(s / fn);
    }
    case StatOpMedian: {
        const float hi = selectRank(x, n / 2);
        if (n % 2) return hi;
        const float lo = selectRank(x, n / 2 - 1);
        return 0.5f * (lo + hi);
    }
    case StatOpStdev: {
        float s = 0.0f;
        for (float y : x) s += y;
        const float mean = s / fn;
        float d = 0.0f;
        for (float y : x) d += (y - mean) * (y - mean);
        return std::sqrt(d / fn);
    }
    default:
        return 0.0f;
    }
}

namespace {

// Sum of term(f) over the faces in face order: the terms are found in parallel,
// added one after the other, so the sum is the same on any number of threads.
template <class Term>
double orderedFaceSum(int nf, Term term)
{
    std::vector<double> terms(size_t(std::max(nf, 0)));
#pragma omp parallel for schedule(static)
    for (int f = 0; f < nf; ++f) terms[size_t(f)] = term(f);
    double sum = 0.0;
    for (double t : terms) sum += t;
    return sum;
}

}  // namespace

bool Mesh::evalVolume(double& volume)
{
    const double sum = orderedFaceSum(int(faces.size()), [this](int f) {
        const point n = trinorm(f);
        return double(dot(n, vertices[faces[f][0]])) * double(area(f));
    });
    volume = std::fabs(sum) / 3.0;
    return isClosed();
}

void Mesh::evalAreas(double& total, double& selected)
{
    selected = -1.0;
    const int nf = int(faces.size());
    total = orderedFaceSum(nf, [this](int f) { return double(area(f)); });
    if (selectionFaces.size() != size_t(nf)) return;
    selected = orderedFaceSum(nf, [this](int f) { return selectionFaces[f] ? double(area(f)) : 0.0; });
}

point Mesh::barycenter() const
{
    const int nv = int(vertices.size());
    if (nv == 0) return point(0, 0, 0);
    // Sums of fixed blocks of vertices, added in block order: the same value
    // whatever the number of threads (a reduction adds the threads' shares in
    // an order that depends on how many there are, and the placement of a
    // model by its barycenter would move with it).
    constexpr int kBlock = 4096;
    const int blocks = (nv + kBlock - 1) / kBlock;
    std::vector<std::array<double, 3>> partial(size_t(blocks), std::array<double, 3>{0.0, 0.0, 0.0});
#pragma omp parallel for schedule(static) if (blocks > 1)
    for (int b = 0; b < blocks; ++b) {
        double sx = 0.0, sy = 0.0, sz = 0.0;
        for (int v = b * kBlock, end = std::min(nv, v + kBlock); v < end; ++v) {
            sx += vertices[v][0];
            sy += vertices[v][1];
            sz += vertices[v][2];
        }
        partial[size_t(b)] = {sx, sy, sz};
    }
    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (const auto& p : partial) sx += p[0], sy += p[1], sz += p[2];
    return point(float(sx / nv), float(sy / nv), float(sz / nv));
}

}  // namespace meshkernel

meshkernel::point n_orth_t(const meshkernel::point& n, const meshkernel::point& t)
{
    meshkernel::point r = meshkernel::cross(meshkernel::cross(t, n), t);
    return meshkernel::normalize(r);
}
