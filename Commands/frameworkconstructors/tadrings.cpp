// Signed-distance solids around the TADs: the rings of the full framework, the
// cuts (holes, insertion channels, clearances) and the rings of the TAD bars.
#include <algorithm>
#include <cmath>

#include "Mesh.h"
#include "SDF/sdf_entities.h"
#include "buildcomponents.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

template <class T>
T* reg(SDFGarbageCollector& gc, T* n)
{
    gc.append(n);
    return n;
}

// How far a TAD's head stands off the gum at most, along its axis, and the
// clearance kept round the screw there.
constexpr float kScrewNeck = 3.0f;
constexpr float kNeckClearance = 0.2f;

bool usable(const Mesh* m) { return m && !m->colors.empty() && !m->vertices.empty(); }

// The insertion direction stored for the TAD at O (unit), or zero when none.
point insertionDirection(const std::vector<point>& tadAxes, const point& O)
{
    for (size_t k = 0; k + 1 < tadAxes.size(); k += 2)
        if (meshkernel::dist(tadAxes[k], O) <= 0.001f) {
            const point G = tadAxes[k + 1];
            return meshkernel::len2(G) > 0.0f ? meshkernel::normalized(G) : point();
        }
    return point();
}

}  // namespace

SDF_union* makeTadRings(SDFGarbageCollector& gc, const std::vector<Mesh*>& meshes,
                        const std::vector<std::array<float, 3>>& ringData, int ringType, float ringExternalRadius,
                        float ringThickness)
{
    auto* result = reg(gc, new SDF_union());
    const bool useRingData = ringData.size() == meshes.size();
    for (size_t i = 0; i < meshes.size(); ++i) {
        const Mesh* m = meshes[i];
        if (!usable(m)) continue;
        const float r = useRingData ? ringData[i][0] : (ringType > 0 ? ringExternalRadius : 2.0f);
        const float h = useRingData ? ringData[i][2] : ringThickness;
        const point O = m->getXrefO(), Y = m->getXrefY();
        const TadFrame f = tadFrame(O, m->getXrefX(), Y, tadArmDirection(m->vertices.front(), O, Y));
        result->addSDF(*reg(gc, new SDF_Cylinder_Rounded(O - (h / 2) * f.Ym, O + (h / 2) * f.Ym, r - 0.15f, 0.2f)));
    }
    return result;
}

SDF_union* tadRingZones(SDFGarbageCollector& gc, const std::vector<Mesh*>& meshes,
                        const std::vector<std::array<float, 3>>& ringData, int ringType, float ringExternalRadius,
                        float ringThickness, float margin, float heightMargin)
{
    auto* result = reg(gc, new SDF_union());
    const bool useRingData = ringData.size() == meshes.size();
    for (size_t i = 0; i < meshes.size(); ++i) {
        const Mesh* m = meshes[i];
        if (!m || m->vertices.empty()) continue;
        const float r = (useRingData ? ringData[i][0] : (ringType > 0 ? ringExternalRadius : 2.0f)) + margin;
        const float h = (useRingData ? ringData[i][2] : std::max(ringThickness, 1.0f)) / 2 + heightMargin;
        const auto zone = [&](const point& O, const point& X, const point& Y, const point& end) {
            const TadFrame f = tadFrame(O, X, Y, tadArmDirection(end, O, Y));
            result->addSDF(*reg(gc, new SDF_Cylinder(O - h * f.Ym, O + h * f.Ym, r)));
        };
        zone(m->getXrefO(), m->getXrefX(), m->getXrefY(), m->vertices.front());
        const size_t n = m->vertices.size();
        if (m->colors.size() >= n + 3) zone(m->colors[n], m->colors[n + 1], m->colors[n + 2], m->vertices.back());
    }
    return result;
}

SDF_union* makeTadHoles(int ringType, int meshIndex, SDFGarbageCollector& gc, const point& O, const point& X,
                        const point& Y, float holeRadius, float holeLength, const point& d)
{
    auto* holes = reg(gc, new SDF_union());
    const TadFrame f = tadFrame(O, X, Y, d);
    const point half = (holeLength / 2) * f.Ym;
    if (ringType < 2) {
        holes->addSDF(*reg(gc, new SDF_Cylinder(O - half, O + half, holeRadius)));
    } else {
        const point e = (meshIndex % 2 == 0) ? f.Xm : f.Zm;
        for (float s : {0.1f, -0.1f}) {
            const point c = O + s * e;
            holes->addSDF(*reg(gc, new SDF_Cylinder(c - half, c + half, holeRadius)));
        }
    }
    return holes;
}

SDF_union* makeTadCuts(SDFGarbageCollector& gc, const std::vector<Mesh*>& meshes,
                       const std::vector<std::array<float, 3>>& ringData, const std::vector<point>& tadAxes,
                       int ringType, float ringExternalRadius, float ringThickness)
{
    auto* result = reg(gc, new SDF_union());
    const bool useRingData = ringData.size() == meshes.size();
    std::vector<point> handled;
    for (size_t j = 0; j < meshes.size(); ++j) {
        const Mesh* m = meshes[j];
        if (!usable(m)) continue;
        const float holeRadius = useRingData ? ringData[j][1] : (ringType > 0 ? 1.225f : 1.125f);
        // Through the ring and through the neck an arm leaves it by (as high
        // as the ring thickness): no lid of either may lie over the screw.
        const float holeLength = std::max(useRingData ? ringData[j][2] + 0.5f : 1.0f, ringThickness + 0.5f);
        const float clearance = std::min(ringType > 0 ? ringExternalRadius - 0.3f : 1.7f, 2.0f);
        struct Tad {
            point O, X, Y, d;
        };
        std::vector<Tad> tads;
        {
            const point O = m->getXrefO(), Y = m->getXrefY();
            tads.push_back({O, m->getXrefX(), Y, tadArmDirection(m->vertices.front(), O, Y)});
        }
        const size_t n = m->vertices.size();
        if (m->colors.size() >= n + 3) {
            const point O2 = m->colors[n], X2 = m->colors[n + 1], Y2 = m->colors[n + 2];
            tads.push_back({O2, X2, Y2, tadArmDirection(m->vertices.back(), O2, Y2)});
        }
        for (const Tad& t : tads) {
            bool seen = false;
            for (const point& h : handled)
                if (meshkernel::dist2(h, t.O) < 0.1f) seen = true;
            if (seen) continue;
            handled.push_back(t.O);
            auto* parts = reg(gc, new SDF_union_rounded(0.15f));
            const point G = insertionDirection(tadAxes, t.O);
            if (meshkernel::len2(G) > 0.0f)
                parts->addSDF(*reg(gc, new SDF_Cylinder(t.O, t.O + 10.0f * G, holeRadius)));
            parts->addSDF(*makeTadHoles(ringType, int(j), gc, t.O, t.X, t.Y, holeRadius, holeLength, t.d));
            // The screw itself past the ring's faces, down its neck to the gum
            // (the neck may be wider than the head the ring holds), and the
            // room over its head, with a clearance round it: nothing of an arm
            // joining the ring, nor of the rounding between them, may wrap
            // round the screw there.
            if (meshkernel::len2(t.Y) > 0.0f) {
                const point A = meshkernel::normalized(t.Y);
                const float end = (useRingData ? ringData[j][2] : ringThickness) / 2;
                const float reach = holeLength / 2 + kScrewNeck;
                for (float s : {1.0f, -1.0f})
                    parts->addSDF(*reg(gc, new SDF_Cylinder(t.O + (s * end) * A, t.O + (s * reach) * A,
                                                            holeRadius + kNeckClearance)));
            }
            // Room above and below the ring, only where the ring leaves some.
            if (!useRingData && ringThickness > 0.5f) {
                const point Y = m->getXrefY();
                auto* room = reg(gc, new SDF_union());
                room->addSDF(*reg(gc, new SDF_Cylinder(t.O + 0.5f * Y, t.O + ringThickness * Y, clearance)));
                room->addSDF(*reg(gc, new SDF_Cylinder(t.O - ringThickness * Y, t.O - 0.5f * Y, clearance)));
                parts->addSDF(*room);
            }
            result->addSDF(*parts);
        }
    }
    return result;
}

void makeTadBarHole(const std::vector<point>& tadAxes, SDF_union& holes, const Mesh* tad, SDFGarbageCollector& gc,
                    const point& c, float holeRadius, float ringHeight)
{
    const point Y = tad->getXrefY();
    holes.addSDF(*reg(gc, new SDF_Cylinder(c - (ringHeight / 2) * Y, c + (ringHeight / 2) * Y, holeRadius)));
    const point G = insertionDirection(tadAxes, tad->getXrefO());
    if (meshkernel::len2(G) > 0.0f)
        holes.addSDF(*reg(gc, new SDF_Cylinder(c, c + (0.75f * ringHeight) * G, holeRadius)));
}

void makeTadBarRings(SDFGarbageCollector& gc, SDF_union_rounded& rings, SDF_union& cuts, int ringType,
                     const std::vector<Mesh*>& meshes, const std::vector<std::array<float, 3>>& ringData,
                     float ringExternalRadius, const std::vector<point>& tadAxes)
{
    const bool useRingData = ringData.size() == meshes.size();
    for (size_t i = 0; i < meshes.size(); ++i) {
        const Mesh* m = meshes[i];
        if (!m) continue;
        const float r = useRingData ? ringData[i][0] : (ringType > 0 ? ringExternalRadius : 2.0f);
        const float hr = useRingData ? ringData[i][1] : (ringType > 0 ? 1.225f : 1.125f);
        const float h = useRingData ? ringData[i][2] : 1.0f;
        const point O = m->getXrefO(), Y = m->getXrefY();
        rings.addSDF(*reg(gc, new SDF_Cylinder_Rounded(O - (h / 2) * Y, O + (h / 2) * Y, r, 0.2f)));
        auto* A = reg(gc, new SDF_union());
        if (ringType < 2) {
            makeTadBarHole(tadAxes, *A, m, gc, O, hr, h);
        } else {
            const point e = (i % 2 == 1) ? m->getXrefZ() : m->getXrefX();
            makeTadBarHole(tadAxes, *A, m, gc, O + 0.1f * e, hr, h);
            makeTadBarHole(tadAxes, *A, m, gc, O - 0.1f * e, hr, h);
        }
        cuts.addSDF(*A);
        cuts.addSDF(*reg(gc, new SDF_Cylinder(O + (h / 2) * Y, O + (1.5f * h) * Y, r)));
        cuts.addSDF(*reg(gc, new SDF_Cylinder(O - (h / 2) * Y, O - (1.5f * h) * Y, r)));
    }
}

std::vector<point> armLeavingTadRings(std::vector<point> path, const std::vector<Mesh*>& meshes,
                                      const std::vector<std::array<float, 3>>& ringData, int ringType,
                                      float ringExternalRadius, float armRadius)
{
    if (path.size() < 2) return path;
    const bool useRingData = ringData.size() == meshes.size();
    // The rings: round each mesh's TAD, and round its second TAD when it joins two.
    struct Ring {
        point O, Y;
        size_t mesh;
    };
    std::vector<Ring> rings;
    for (size_t i = 0; i < meshes.size(); ++i) {
        const Mesh* m = meshes[i];
        if (!m) continue;
        rings.push_back({m->getXrefO(), m->getXrefY(), i});
        const size_t n = m->vertices.size();
        if (m->colors.size() >= n + 3) rings.push_back({m->colors[n], m->colors[n + 2], i});
    }
    for (int end = 0; end < 2; ++end) {
        if (end == 1) std::reverse(path.begin(), path.end());
        for (const Ring& ring : rings) {
            const size_t i = ring.mesh;
            const point O = ring.O;
            if (meshkernel::dist(path.front(), O) > 0.05f) continue;
            const point Y = ring.Y;
            if (!(meshkernel::len2(Y) > 0.0f)) continue;
            const point A = meshkernel::normalized(Y);
            const float r = useRingData ? ringData[i][0] : (ringType > 0 ? ringExternalRadius : 2.0f);
            // The first point whose tube lies wholly outside the ring's radius.
            const auto radial = [&](const point& p) {
                const point v = p - O;
                return v - meshkernel::dot(v, A) * A;
            };
            size_t k = 1;
            while (k < path.size() && meshkernel::len(radial(path[k])) < r + armRadius) ++k;
            if (k == path.size()) break;
            const point d = meshkernel::normalized(radial(path[k]));
            // Out in the plane until the arm's tube clears the ring's radius,
            // then on to that point: the run stays outside the room kept clear.
            // The tube reads its direction from neighbouring samples: the run is
            // sampled as densely as the path (at most 0.1 apart).
            const float step = std::min(polylineLength(path) / float(path.size() - 1), 0.1f);
            const point corners[3] = {O + std::max(r - 2.0f * armRadius, 0.0f) * d, O + (r + 2.0f * armRadius) * d,
                                      path[k]};
            std::vector<point> out;
            for (int s = 0; s < 2; ++s) {
                const point a = corners[s], b = corners[s + 1];
                const int n = std::max(1, int(std::ceil(meshkernel::dist(a, b) / step)));
                for (int j = 0; j < n; ++j) out.push_back(a + (b - a) * (float(j) / float(n)));
            }
            out.insert(out.end(), path.begin() + std::ptrdiff_t(k), path.end());
            path = std::move(out);
            break;
        }
        if (end == 1) std::reverse(path.begin(), path.end());
    }
    return path;
}
