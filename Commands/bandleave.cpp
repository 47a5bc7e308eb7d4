#include "bandleave.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Mesh.h"

namespace bandleave {

using meshkernel::Mesh;

namespace {

// A boundary edge of the band, and which rim it belongs to.
struct Rim {
    point a, b;
};

float distanceToSegment(const point& p, const point& a, const point& b)
{
    const point ab = b - a;
    const float l2 = meshkernel::dot(ab, ab);
    const float t = l2 > 0.0f ? std::clamp(meshkernel::dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    return meshkernel::dist(p, a + ab * t);
}

float distanceToRim(const point& p, const std::vector<Rim>& rim)
{
    float d = std::numeric_limits<float>::max();
    for (const Rim& r : rim) d = std::min(d, distanceToSegment(p, r.a, r.b));
    return d;
}

// A part of the band that faces the biting side more than this (cosine of the
// angle to the biting direction) covers the biting surface, not the side.
constexpr float kFacesBitingSide = 0.75f;
// A boundary edge whose band lies on its gingival side (cosine below minus
// this) is on the biting edge; on its biting side (above this), on the
// gingival edge; between, it runs up the crown (the band's mesial or distal end).
constexpr float kAcrossTheCrown = 0.5f;

}  // namespace

Leave leavePoint(const Mesh& band, const point& pick, const point& occlusal, float clearance, float farthest)
{
    Leave out;
    out.at = pick;
    const size_t nv = band.vertices.size();
    if (nv == 0 || band.faces.empty()) return out;
    const point up = meshkernel::normalized(occlusal);

    // Boundary edges: used by one face only. Each is told apart by the side
    // of it the band lies on.
    std::unordered_map<uint64_t, int> uses;
    uses.reserve(band.faces.size() * 3);
    const auto key = [](int a, int b) {
        return (uint64_t(uint32_t(std::min(a, b))) << 32) | uint32_t(std::max(a, b));
    };
    for (const auto& f : band.faces)
        for (int k = 0; k < 3; ++k) ++uses[key(f[k], f[(k + 1) % 3])];
    std::vector<Rim> biting, gingival;
    std::vector<point> normals(nv, point(0, 0, 0));
    for (const auto& f : band.faces) {
        const point& A = band.vertices[size_t(f[0])];
        const point& B = band.vertices[size_t(f[1])];
        const point& C = band.vertices[size_t(f[2])];
        const point n = meshkernel::cross(B - A, C - A);  // area-weighted
        for (int k = 0; k < 3; ++k) normals[size_t(f[k])] += n;
        for (int k = 0; k < 3; ++k) {
            const int i = f[k], j = f[(k + 1) % 3];
            if (uses[key(i, j)] != 1) continue;
            const point& a = band.vertices[size_t(i)];
            const point& b = band.vertices[size_t(j)];
            const point& c = band.vertices[size_t(f[(k + 2) % 3])];
            const point e = meshkernel::normalized(b - a);
            const point inward = meshkernel::normalized((c - a) - e * meshkernel::dot(c - a, e));
            const float s = meshkernel::dot(inward, up);
            if (s < -kAcrossTheCrown) biting.push_back({a, b});
            else if (s > kAcrossTheCrown) gingival.push_back({a, b});
        }
    }
    for (point& n : normals) n = meshkernel::normalized(n);

    // The pick's own place: the band's nearest vertex tells which way it faces.
    size_t nearest = 0;
    for (size_t v = 1; v < nv; ++v)
        if (meshkernel::dist2(band.vertices[v], pick) < meshkernel::dist2(band.vertices[nearest], pick)) nearest = v;
    const bool onTop = meshkernel::dot(normals[nearest], up) > kFacesBitingSide;
    if (!onTop && distanceToRim(pick, biting) >= clearance) return out;

    // The nearest vertex on the band's side with room for the arm's section
    // below the biting edge and above the gingival one.
    std::vector<std::pair<float, size_t>> byDistance;
    byDistance.reserve(nv);
    for (size_t v = 0; v < nv; ++v) byDistance.emplace_back(meshkernel::dist(band.vertices[v], pick), v);
    std::sort(byDistance.begin(), byDistance.end());
    float best = std::numeric_limits<float>::max();
    for (const auto& [d, v] : byDistance) {
        const point& q = band.vertices[v];
        if (meshkernel::dot(normals[v], up) > kFacesBitingSide) continue;
        if (distanceToRim(q, biting) < clearance || distanceToRim(q, gingival) < clearance) continue;
        best = d;
        out.at = q;
        break;
    }
    if (best == std::numeric_limits<float>::max()) {
        out.kind = Leave::TooNarrow;
        out.at = pick;
        return out;
    }
    out.moved = best;
    if (best > farthest) {
        out.kind = Leave::TooFar;
        out.at = pick;
        return out;
    }
    out.kind = Leave::Moved;
    return out;
}

}  // namespace bandleave
