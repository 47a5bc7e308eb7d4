// The view an arch scan is shown in while its reference points are picked:
// found from the shape alone, since a scan may come in any axes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "SymEigen.h"
#include "orientationjobs.h"

namespace orientation {

namespace {

using meshkernel::Mesh;

// Area-weighted centroid and principal axes (columns, by ascending spread) of
// the faces, in double precision about the centroid.
bool principalAxes(const Mesh& m, point& centre, std::array<point, 3>& axes)
{
    double area = 0.0, c[3] = {0.0, 0.0, 0.0};
    for (const Mesh::Face& f : m.faces) {
        const point &a = m.vertices[size_t(f[0])], &b = m.vertices[size_t(f[1])], &d = m.vertices[size_t(f[2])];
        const double s = 0.5 * double(meshkernel::len(meshkernel::cross(b - a, d - a)));
        area += s;
        for (int k = 0; k < 3; ++k) c[k] += s * (double(a[k]) + double(b[k]) + double(d[k])) / 3.0;
    }
    if (!(area > 0.0)) return false;
    for (double& v : c) v /= area;
    // Second moment of the triangle corners about the centroid, area-weighted.
    double C[3][3] = {};
    for (const Mesh::Face& f : m.faces) {
        const point &a = m.vertices[size_t(f[0])], &b = m.vertices[size_t(f[1])], &d = m.vertices[size_t(f[2])];
        const double s = 0.5 * double(meshkernel::len(meshkernel::cross(b - a, d - a)));
        for (const point* p : {&a, &b, &d}) {
            const double q[3] = {double((*p)[0]) - c[0], double((*p)[1]) - c[1], double((*p)[2]) - c[2]};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) C[i][j] += s * q[i] * q[j];
        }
    }
    float F[3][3], d[3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) F[i][j] = float(C[i][j] / (3.0 * area));
    meshkernel::eigen_decompose(F, d);
    centre = point(float(c[0]), float(c[1]), float(c[2]));
    for (int k = 0; k < 3; ++k) axes[size_t(k)] = unit(point(F[0][k], F[1][k], F[2][k]));
    return true;
}

// The vertices on edges used by one face only (the cut rim of an open scan).
std::vector<int> rimVertices(const Mesh& m)
{
    std::vector<uint64_t> edges;
    edges.reserve(m.faces.size() * 3);
    for (const Mesh::Face& f : m.faces)
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = uint32_t(f[k]), b = uint32_t(f[(k + 1) % 3]);
            edges.push_back((uint64_t(std::min(a, b)) << 32) | std::max(a, b));
        }
    std::sort(edges.begin(), edges.end());
    std::vector<int> rim;
    for (size_t i = 0; i < edges.size();) {
        size_t j = i + 1;
        while (j < edges.size() && edges[j] == edges[i]) ++j;
        if (j - i == 1) {
            rim.push_back(int(edges[i] >> 32));
            rim.push_back(int(edges[i] & 0xffffffffu));
        }
        i = j;
    }
    return rim;
}

// +1 when the teeth are on the +n side, -1 on the -n side, 0 when not found.
int teethSide(const Mesh& m, const point& centre, const point& n, float low, float high)
{
    const float extent = high - low;
    if (!(extent > 0.0f)) return 0;
    // An open scan: its rim runs along the gum or the base, away from the teeth.
    const std::vector<int> rim = rimVertices(m);
    if (!rim.empty()) {
        double sum = 0.0;
        for (int v : rim) sum += double(meshkernel::dot(m.vertices[size_t(v)] - centre, n));
        const double mean = sum / double(rim.size());
        if (std::fabs(mean) > 0.1 * double(extent)) return mean > 0.0 ? -1 : 1;
    }
    // A closed model: its flat base faces away from the teeth.
    double flat[2] = {0.0, 0.0}, total = 0.0;
    for (const Mesh::Face& f : m.faces) {
        const point &a = m.vertices[size_t(f[0])], &b = m.vertices[size_t(f[1])], &d = m.vertices[size_t(f[2])];
        const point normal = meshkernel::cross(b - a, d - a);
        const float twice = meshkernel::len(normal);
        total += twice;
        if (!(twice > 0.0f)) continue;
        const float along = meshkernel::dot(normal, n) / twice;
        const float h = meshkernel::dot((a + b + d) / 3.0f - centre, n);
        if (along > 0.95f && h > high - 0.1f * extent) flat[0] += twice;
        if (along < -0.95f && h < low + 0.1f * extent) flat[1] += twice;
    }
    const double larger = std::max(flat[0], flat[1]);
    if (larger > 0.05 * total && larger > 2.0 * std::min(flat[0], flat[1])) return flat[0] > flat[1] ? -1 : 1;
    return 0;
}

}  // namespace

std::optional<PickingView> archPickingView(const Mesh& arch, point preferredIntoScreen)
{
    point centre;
    std::array<point, 3> axes;
    if (arch.faces.empty() || !principalAxes(arch, centre, axes)) return std::nullopt;
    const point n = axes[0];  // least spread: the occlusal axis

    float low = 0.0f, high = 0.0f;
    for (const point& v : arch.vertices) {
        const float h = meshkernel::dot(v - centre, n);
        low = std::min(low, h);
        high = std::max(high, h);
    }
    PickingView view;
    const int side = teethSide(arch, centre, n, low, high);
    view.teethSideFound = side != 0;
    // The camera looks at the teeth: into the screen is away from them.
    if (side != 0)
        view.intoScreen = side > 0 ? -n : n;
    else
        view.intoScreen = meshkernel::dot(n, preferredIntoScreen) >= 0.0f ? n : -n;

    // The back of the horseshoe: opposite its front, the narrowest of the four
    // ends along the two in-plane axes (the incisors close the arch there, the
    // molars of both sides, or the palate between them, span the back).
    std::array<float, 4> spans{};  // per end: the share of the width its slab spans
    for (int a = 1; a <= 2; ++a) {
        const point along = axes[size_t(a)], across = axes[size_t(3 - a)];
        float aLow = 0.0f, aHigh = 0.0f, cLow = 0.0f, cHigh = 0.0f;
        for (const point& v : arch.vertices) {
            const point d = v - centre;
            aLow = std::min(aLow, meshkernel::dot(d, along));
            aHigh = std::max(aHigh, meshkernel::dot(d, along));
            cLow = std::min(cLow, meshkernel::dot(d, across));
            cHigh = std::max(cHigh, meshkernel::dot(d, across));
        }
        const float width = cHigh - cLow, depth = 0.2f * (aHigh - aLow);
        for (int end = 0; end < 2; ++end) {
            const float sign = end == 0 ? 1.0f : -1.0f, edge = end == 0 ? aHigh : aLow;
            float lo = cHigh, hi = cLow;
            for (const point& v : arch.vertices) {
                const point d = v - centre;
                if (sign * (meshkernel::dot(d, along) - edge) < -depth) continue;
                lo = std::min(lo, meshkernel::dot(d, across));
                hi = std::max(hi, meshkernel::dot(d, across));
            }
            spans[size_t(2 * (a - 1) + end)] = width > 0.0f && hi >= lo ? (hi - lo) / width : 1.0f;
        }
    }
    const int front = int(std::min_element(spans.begin(), spans.end()) - spans.begin());
    const int opposite = front ^ 1;
    const point frontAxis = axes[size_t(1 + front / 2)] * (front % 2 == 0 ? 1.0f : -1.0f);
    view.backFound = spans[size_t(front)] < 0.8f * spans[size_t(opposite)];
    const point back = view.backFound ? -frontAxis : axes[1];
    // Up on the screen, perpendicular to the looking direction.
    view.screenUp = unit(back - meshkernel::dot(back, view.intoScreen) * view.intoScreen);
    return view;
}

}  // namespace orientation
