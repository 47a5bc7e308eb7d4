// The Melvo template: a horseshoe tube swept through the seven section centres
// of the definition points. Its cross-sections are ellipses spanned by the
// section axes (half-height the length of point 21 + s, half-width 8); the
// ring of section s lies exactly in that section's plane and carries the
// section's vertices, quadrant by quadrant; the rings between the sections
// and the rounded ends carry the rest. Rings of different sizes are zipped by
// angle, so the solid stays closed with 4897 vertices and 9790 faces.
//
// Vertex order: the rings in sweep order, then the two poles, except for the
// vertices that the section lists of the middle section fix by index.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "QuarnelMelvoConstructor.h"
#include "gen.h"

namespace partgen {

namespace {

using M = QuarnelMelvoConstructor;

constexpr int kVertices = 4897;
constexpr int kFaces = 9790;
constexpr int kSections = M::kSections;

// Vertices per quadrant of each section (q rows, s columns).
constexpr int kQuadrantSizes[4][kSections] = {
    {37, 39, 43, 13, 43, 39, 37},
    {44, 41, 41, 14, 41, 41, 44},
    {37, 41, 41, 13, 41, 41, 37},
    {33, 38, 54, 21, 54, 38, 33},
};
// Fixed indices: the first quadrant of the middle section, in ring order, and
// the start of its second quadrant.
constexpr int kMiddleFirst[] = {615, 614, 616, 617, 627, 626, 618, 624, 619, 623, 620, 622, 621};
constexpr int kMiddleSecondStart[] = {585, 586, 587, 588};

// Ordinary rings between two sections, and the rings of each rounded end
// (one straight, the rest closing toward the pole).
constexpr int kRingsBetween = 12;
constexpr int kEndRings = 4;
constexpr double kEndStraight = 1.5, kEndCap = 3.0;
constexpr double kHalfWidth = 8.0;

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(double s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(V3 a) { return std::sqrt(dot(a, a)); }
V3 def(int i) { return {M::kDefinitionPoints[i][0], M::kDefinitionPoints[i][1], M::kDefinitionPoints[i][2]}; }
V3 unit(V3 a) { return (1.0 / norm(a)) * a; }

// A ring: its points and their angles (radians, from +b toward +a, in [0, 2 pi)).
struct Ring {
    std::vector<V3> pts;
    std::vector<double> angle;
    int section = -1;
};

// Frame of the sweep at u in [0, 6]: angle theta of the plane's normal about y
// (n = (-sin, 0, cos), b = (-cos, 0, -sin)), centre by cubic Hermite between
// the section centres with the normals as tangents, half-height linear.
double thetaOf(int s)
{
    // In [0, 2 pi): the normals turn from +z (s = 0) through -x to -z (s = 6).
    const double t = std::atan2(-def(14 + s).x, def(14 + s).z);
    return t < 0 ? t + 2 * kPi : t;
}

struct Frame {
    V3 c, n, b;
    double height;
};

Frame frameAt(double u)
{
    const int s = std::min(int(std::floor(u)), kSections - 2);
    const double t = u - s;
    const V3 c0 = def(7 + s), c1 = def(8 + s);
    const double chord = norm(c1 + (-1.0) * c0);
    const V3 m0 = chord * unit(def(14 + s)), m1 = chord * unit(def(15 + s));
    const double h00 = 2 * t * t * t - 3 * t * t + 1, h10 = t * t * t - 2 * t * t + t;
    const double h01 = -2 * t * t * t + 3 * t * t, h11 = t * t * t - t * t;
    Frame f;
    f.c = h00 * c0 + h10 * m0 + h01 * c1 + h11 * m1;
    // Exact section values at the sections themselves.
    double theta = thetaOf(s) + t * (thetaOf(s + 1) - thetaOf(s));
    if (t == 0.0) {
        f.c = c0;
        theta = thetaOf(s);
    }
    f.n = {-std::sin(theta), 0.0, std::cos(theta)};
    f.b = {-std::cos(theta), 0.0, -std::sin(theta)};
    f.height = (1 - t) * norm(def(21 + s)) + t * norm(def(22 + s));
    if (t == 0.0) {
        f.n = unit(def(14 + s));
        f.b = unit(def(28 + s));
    }
    return f;
}

V3 ellipsePoint(const Frame& f, double angle, double scale)
{
    return f.c + (scale * kHalfWidth * std::cos(angle)) * f.b + (scale * f.height * std::sin(angle)) * V3{0, 1, 0};
}

Ring uniformRing(const Frame& f, int size, double scale, V3 shift = {})
{
    Ring r;
    for (int j = 0; j < size; ++j) {
        const double a = 2 * kPi * j / size;
        r.pts.push_back(ellipsePoint(f, a, scale) + shift);
        r.angle.push_back(a);
    }
    return r;
}

// The section ring: each quadrant's vertices strictly inside the quadrant,
// so no vertex sits on an axis.
Ring sectionRing(int s)
{
    Frame f;
    f.c = def(7 + s);
    f.n = unit(def(14 + s));
    f.b = unit(def(28 + s));
    f.height = norm(def(21 + s));
    Ring r;
    r.section = s;
    for (int q = 0; q < 4; ++q) {
        const int k = kQuadrantSizes[q][s];
        for (int j = 0; j < k; ++j) {
            const double a = 0.5 * kPi * (q + (j + 0.5) / k);
            r.pts.push_back(ellipsePoint(f, a, 1.0));
            r.angle.push_back(a);
        }
    }
    return r;
}

void addFace(Mesh* m, int a, int b, int c) { m->faces.push_back(Mesh::Face(a, b, c)); }

// Joins ring A (first vertex index ia) to ring B (ib) by walking both by angle.
void zip(Mesh* m, const Ring& A, int ia, const Ring& B, int ib)
{
    const int na = int(A.pts.size()), nb = int(B.pts.size());
    auto angA = [&](int i) { return i < na ? A.angle[size_t(i)] : A.angle[0] + 2 * kPi; };
    auto angB = [&](int j) { return j < nb ? B.angle[size_t(j)] : B.angle[0] + 2 * kPi; };
    int i = 0, j = 0;
    while (i < na || j < nb) {
        if (j == nb || (i < na && angA(i + 1) <= angB(j + 1))) {
            addFace(m, ia + i, ia + (i + 1) % na, ib + j % nb);
            ++i;
        } else {
            addFace(m, ia + i % na, ib + (j + 1) % nb, ib + j);
            ++j;
        }
    }
}

float toF(double v) { return float(v); }

}  // namespace

void generateMelvo(Writer& w)
{
    // Rings in sweep order: end, sections with the ordinary rings between, end.
    const Frame f0 = frameAt(0.0);
    Frame last;
    last.c = def(13);
    last.n = unit(def(20));
    last.b = unit(def(34));
    last.height = norm(def(27));

    std::vector<Ring> rings;
    // Ends: offsets along the outward direction, the ellipse shrinking toward the pole.
    auto endRing = [&](V3 outward, int k) {
        // k = 0 the straight ring, then the cap rings toward the pole.
        double offset = kEndStraight, scale = 1.0;
        if (k > 0) {
            const double psi = 0.5 * kPi * k / kEndRings;
            offset = kEndStraight + kEndCap * std::sin(psi);
            scale = std::cos(psi);
        }
        return std::make_pair(offset * outward, scale);
    };
    const V3 out0 = (-1.0) * unit(def(14)), out6 = unit(def(20));

    // Ring sizes: the sections' own, the others sharing what is left.
    int sectionTotal = 0;
    for (int s = 0; s < kSections; ++s)
        for (int q = 0; q < 4; ++q) sectionTotal += kQuadrantSizes[q][s];
    const int ordinaryRings = 2 * kEndRings + (kSections - 1) * kRingsBetween;
    const int left = kVertices - 2 - sectionTotal;
    const int base = left / ordinaryRings, extra = left % ordinaryRings;
    int ordinary = 0;
    auto nextSize = [&]() { return base + (ordinary++ < extra ? 1 : 0); };

    // Start end, from the pole side toward section 0.
    for (int k = kEndRings - 1; k >= 0; --k) {
        const auto [shift, scale] = endRing(out0, k);
        rings.push_back(uniformRing(f0, nextSize(), scale, shift));
    }
    for (int s = 0; s < kSections; ++s) {
        rings.push_back(sectionRing(s));
        if (s + 1 == kSections) break;
        for (int k = 1; k <= kRingsBetween; ++k)
            rings.push_back(uniformRing(frameAt(s + double(k) / (kRingsBetween + 1)), nextSize(), 1.0));
    }
    for (int k = 0; k < kEndRings; ++k) {
        const auto [shift, scale] = endRing(out6, k);
        rings.push_back(uniformRing(last, nextSize(), scale, shift));
    }
    const V3 pole0 = def(7) + (kEndStraight + kEndCap) * out0, pole6 = def(13) + (kEndStraight + kEndCap) * out6;

    // The mesh in sweep order.
    Mesh* m = new Mesh();
    std::vector<int> first;
    for (const Ring& r : rings) {
        first.push_back(int(m->vertices.size()));
        for (const V3& p : r.pts) m->vertices.push_back(point(toF(p.x), toF(p.y), toF(p.z)));
    }
    const int p0 = int(m->vertices.size());
    m->vertices.push_back(point(toF(pole0.x), toF(pole0.y), toF(pole0.z)));
    const int p6 = p0 + 1;
    m->vertices.push_back(point(toF(pole6.x), toF(pole6.y), toF(pole6.z)));
    for (size_t i = 0; i + 1 < rings.size(); ++i) zip(m, rings[i], first[i], rings[i + 1], first[i + 1]);
    {
        const int n = int(rings.front().pts.size());
        for (int j = 0; j < n; ++j) addFace(m, p0, first.front() + (j + 1) % n, first.front() + j);
        const int l = int(rings.back().pts.size());
        for (int j = 0; j < l; ++j) addFace(m, p6, first.back() + j, first.back() + (j + 1) % l);
    }
    if (signedVolume(*m) < 0) flip(m);
    if (int(m->vertices.size()) != kVertices || int(m->faces.size()) != kFaces)
        fail("melvo: " + std::to_string(m->vertices.size()) + " vertices, " + std::to_string(m->faces.size()) +
             " faces");

    // The section lists in ring order (old index), quadrant by quadrant.
    std::array<std::array<std::vector<int>, 4>, kSections> lists;
    for (size_t i = 0; i < rings.size(); ++i) {
        const int s = rings[i].section;
        if (s < 0) continue;
        int v = first[i];
        for (int q = 0; q < 4; ++q)
            for (int j = 0; j < kQuadrantSizes[q][s]; ++j) lists[size_t(s)][size_t(q)].push_back(v++);
    }

    // Renumbering: the fixed indices first, the rest in order into the free slots.
    std::vector<int> newIndex(size_t(kVertices), -1);
    std::vector<bool> taken(size_t(kVertices), false);
    auto fix = [&](int old, int index) {
        newIndex[size_t(old)] = index;
        taken[size_t(index)] = true;
    };
    for (size_t j = 0; j < std::size(kMiddleFirst); ++j) fix(lists[3][0][j], kMiddleFirst[j]);
    for (size_t j = 0; j < std::size(kMiddleSecondStart); ++j) fix(lists[3][1][j], kMiddleSecondStart[j]);
    int slot = 0;
    for (int old = 0; old < kVertices; ++old) {
        if (newIndex[size_t(old)] >= 0) continue;
        while (taken[size_t(slot)]) ++slot;
        fix(old, slot);
    }
    Mesh* renumbered = new Mesh();
    renumbered->vertices.resize(m->vertices.size());
    for (int old = 0; old < kVertices; ++old) renumbered->vertices[size_t(newIndex[size_t(old)])] = m->vertices[size_t(old)];
    for (const Mesh::Face& f : m->faces)
        renumbered->faces.push_back(Mesh::Face(newIndex[size_t(f[0])], newIndex[size_t(f[1])], newIndex[size_t(f[2])]));
    delete m;
    for (auto& section : lists)
        for (auto& list : section)
            for (int& v : list) v = newIndex[size_t(v)];

    // Check: the slab of each section (within the radius, on the plane within the
    // tolerance) is exactly its ring, split into the quadrants as stored, and
    // every other vertex keeps well clear of the plane.
    for (int s = 0; s < kSections; ++s) {
        const V3 c = def(7 + s), n = unit(def(14 + s)), a = unit(def(21 + s)), b = unit(def(28 + s));
        std::array<std::vector<int>, 4> found;
        for (int i = 0; i < kVertices; ++i) {
            const point& p = renumbered->vertices[size_t(i)];
            const V3 d{p[0] - c.x, p[1] - c.y, p[2] - c.z};
            if (norm(d) >= M::kSlabRadius) continue;
            const double h = std::abs(dot(d, n));
            if (h >= 0.05 && h > M::kSlabTolerance) continue;
            if (h >= M::kSlabTolerance * 0.1) fail("melvo: vertex " + std::to_string(i) + " at " + std::to_string(h) + " from section plane " + std::to_string(s));
            const bool pa = dot(d, a) >= 0, pb = dot(d, b) >= 0;
            found[size_t(pa ? (pb ? 0 : 1) : (pb ? 3 : 2))].push_back(i);
        }
        for (int q = 0; q < 4; ++q) {
            std::vector<int> want = lists[size_t(s)][size_t(q)];
            std::sort(want.begin(), want.end());
            if (found[size_t(q)] != want) fail("melvo: section " + std::to_string(s) + " quadrant " + std::to_string(q));
        }
    }

    w.closed("melvo/template", renumbered);
    std::vector<int32_t> idx;
    for (int q = 0; q < 4; ++q)
        for (int s = 0; s < kSections; ++s) {
            const auto& list = lists[size_t(s)][size_t(q)];
            idx.push_back(int32_t(list.size()));
            idx.insert(idx.end(), list.begin(), list.end());
        }
    for (int s = 0; s < kSections; ++s) {
        std::vector<int> all;
        for (int q = 0; q < 4; ++q) all.insert(all.end(), lists[size_t(s)][size_t(q)].begin(), lists[size_t(s)][size_t(q)].end());
        idx.push_back(int32_t(all.size()));
        idx.insert(idx.end(), all.begin(), all.end());
    }
    w.raw("melvo/sections.idx", idx.data(), idx.size() * sizeof(int32_t));
    delete renumbered;
}

}  // namespace partgen
