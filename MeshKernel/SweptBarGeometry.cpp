#include "SweptBarGeometry.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "EarClipping.h"
#include "EntityConstructor.h"
#include "Frames.h"
#include "HoleFiller.h"
#include "KDtree.h"
#include "Mesh.h"
#include "biharmonicdeformer.h"
#include "nurbs/NurbsCurve.h"
#include "nurbs/NurbsSurface.h"

namespace meshkernel {

float SweptSection::radiusLimit() const { return std::min(a() + c(), b() + d()) * 0.5f - 0.1f; }

void cp_segment(const point& S, const point& E, std::vector<point>& out)
{
    const float L = dist(E, S);
    const point D = normalized(E - S);
    out.push_back(S);
    out.push_back(S + D * (L / 4.0f));
    out.push_back(E - D * (L / 4.0f));
    out.push_back(E);
}

void cp_fillet(const point& S, const point& A, const point& B, float r, std::vector<point>& out)
{
    out.push_back(S + (A * 0.55342686f - B * 0.0012641549f) * r);
    out.push_back(S + (A * 0.99873585f + B * (0.55342686f - 1.0f)) * r);
}

point cp_fillet_mid(const point& S, const point& A, const point& B, float r)
{
    std::vector<point> p{S};
    cp_fillet(S, A, B, r, p);
    p.push_back(S + (A - B) * r);
    const auto e = [](const point& q) { return Eigen::Vector3d(q[0], q[1], q[2]); };
    const Eigen::Vector3d m = nurbs::NurbsCurve::bezier(e(p[0]), e(p[1]), e(p[2]), e(p[3])).point(0.5);
    return point(float(m.x()), float(m.y()), float(m.z()));
}

std::vector<point> sectionControlPolygon(const SweptSection& s)
{
    const point Y = s.Y(), Z = s.Z();
    const float a = s.a(), b = s.b(), c = s.c(), d = s.d(), r = s.r;
    const point& P = s.P;
    std::vector<point> out;
    out.reserve(25);
    cp_segment(P - Y * c + Z * (b - r), P - Y * c + Z * (r - d), out);
    cp_fillet(P - Y * c + Z * (r - d), -Z, -Y, r, out);
    cp_segment(P + Y * (r - c) - Z * d, P + Y * (a - r) - Z * d, out);
    cp_fillet(P + Y * (a - r) - Z * d, Y, -Z, r, out);
    cp_segment(P + Y * a + Z * (r - d), P + Y * a + Z * (b - r), out);
    cp_fillet(P + Y * a + Z * (b - r), Z, Y, r, out);
    cp_segment(P + Y * (a - r) + Z * b, P + Y * (r - c) + Z * b, out);
    cp_fillet(P + Y * (r - c) + Z * b, -Y, Z, r, out);
    out.push_back(out.front());
    return out;
}

point sectionCornerMiddle(const SweptSection& s)
{
    const point Y = s.Y(), Z = s.Z();
    return cp_fillet_mid(s.yPos + s.zPos - Y * s.r, Y, Z, s.r);
}

std::vector<point> packSweptSections(const std::vector<SweptSection>& sections)
{
    const size_t n = sections.size();
    std::vector<point> out(7 * n);
    for (size_t i = 0; i < n; ++i) {
        const SweptSection& s = sections[i];
        out[i] = s.P;
        out[n + i] = s.T;
        out[2 * n + i] = s.yPos;
        out[3 * n + i] = s.zPos;
        out[4 * n + i] = s.yNeg;
        out[5 * n + i] = s.zNeg;
        out[6 * n + i] = point(s.r, 0, 0);
    }
    return out;
}

std::vector<SweptSection> unpackSweptSections(const std::vector<point>& points)
{
    const size_t n = points.size() / 7;
    std::vector<SweptSection> out(n);
    for (size_t i = 0; i < n; ++i) {
        SweptSection& s = out[i];
        s.P = points[i];
        s.T = points[n + i];
        s.yPos = points[2 * n + i];
        s.zPos = points[3 * n + i];
        s.yNeg = points[4 * n + i];
        s.zNeg = points[5 * n + i];
        s.r = points[6 * n + i][0];
    }
    return out;
}

std::vector<std::vector<point>> bevelRings(const std::vector<point>& loop, const SweptSection& s, bool firstEnd)
{
    const float H = s.a() + s.c(), W = s.b() + s.d(), r = s.r;
    const point Y = s.Y(), Z = s.Z();
    const point C = s.P - Y * (H / 2.0f - s.a()) - Z * (W / 2.0f - s.b());
    const xform toLocal = WCStoWCS(C, Y, Z, point(0, 0, 0), point(0, 1, 0), point(0, 0, 1));
    const xform toWorld = WCStoWCS(point(0, 0, 0), point(0, 1, 0), point(0, 0, 1), C, Y, Z);
    std::vector<point> local;
    local.reserve(loop.size());
    for (const point& p : loop) local.push_back(toLocal * p);

    std::vector<std::vector<point>> rings;
    for (int k = 1; k <= 8; ++k) {
        const double theta = double(k) * 3.14159265358979323846 * 0.5 * 0.125;
        const float shrink = float(2.0 * double(r) * (1.0 - std::cos(theta)));
        const float sy = H > 0.0f ? (H - shrink) / H : 1.0f;
        const float sz = W > 0.0f ? (W - shrink) / W : 1.0f;
        const float advance = float(double(r) * std::sin(theta)) * (firstEnd ? -1.0f : 1.0f);
        std::vector<point> ring;
        ring.reserve(loop.size());
        for (const point& q : local) ring.push_back(toWorld * point(q[0] + advance, q[1] * sy, q[2] * sz));
        rings.push_back(std::move(ring));
    }
    return rings;
}

namespace {

// Whether p lies near the outline: its nearest outline point within half the
// diagonal of the outline's bounding box (the default reach of a curve search).
bool nearOutline(const point& p, const std::vector<point>& outline)
{
    if (outline.empty()) return false;
    point lo = outline.front(), hi = outline.front();
    for (const point& q : outline)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], q[k]);
            hi[k] = std::max(hi[k], q[k]);
        }
    const float reach2 = 0.25f * dist2(lo, hi);
    for (const point& q : outline)
        if (dist2(p, q) < reach2) return true;
    return false;
}

}  // namespace

namespace {

// The net as a tube: its rows run around the sections (the last row repeats
// the first and is dropped, the seam joined), its columns along the bar. Where
// the rows stand still (sharp section corners) consecutive points of a column
// coincide: they are merged and the faces they collapse dropped, as a weld
// would. The two open ends are returned as loops in the order their edges run
// in the faces. Null when the rows do not close.
Mesh* tubeFromNet(const nurbs::VertexNet& net, std::vector<int>& firstLoop, std::vector<int>& lastLoop)
{
    const int R = net.sizeU - 1, C = net.sizeV;
    if (R < 3 || C < 2) return nullptr;
    for (int c = 0; c < C; ++c)
        if ((net.vertices[size_t(c)] - net.vertices[size_t(R) * size_t(C) + size_t(c)]).norm() > 1e-4) return nullptr;
    std::vector<point> P(size_t(R) * size_t(C));
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
            const Eigen::Vector3d& p = net.vertices[size_t(r) * size_t(C) + size_t(c)];
            P[size_t(r * C + c)] = point(float(p.x()), float(p.y()), float(p.z()));
        }
    // Each point stands for itself or for the point before it in its column
    // (around the loop) that it coincides with.
    std::vector<int> rep(P.size());
    for (int c = 0; c < C; ++c) {
        const auto at = [&](int r) { return ((r % R) + R) % R * C + c; };
        int start = 0;
        while (start < R && dist2(P[size_t(at(start))], P[size_t(at(start - 1))]) <= 1e-12f) ++start;
        if (start == R) start = 0;  // the whole column is one point
        rep[size_t(at(start))] = at(start);
        for (int k = 1; k < R; ++k) {
            const int i = at(start + k), before = rep[size_t(at(start + k - 1))];
            rep[size_t(i)] = dist2(P[size_t(i)], P[size_t(before)]) <= 1e-12f ? before : i;
        }
    }
    std::vector<int> index(P.size(), -1);
    auto* mesh = new Mesh;
    for (size_t i = 0; i < P.size(); ++i)
        if (rep[i] == int(i)) {
            index[i] = int(mesh->vertices.size());
            mesh->vertices.push_back(P[i]);
        }
    const auto vertex = [&](int i) { return index[size_t(rep[size_t(i)])]; };
    mesh->faces.reserve(2 * size_t(R) * size_t(C - 1));
    const auto addFace = [&](int a, int b, int c) {
        if (a != b && b != c && a != c) mesh->faces.emplace_back(a, b, c);
    };
    for (int r = 0; r < R; ++r) {
        const int rn = (r + 1) % R;
        for (int c = 0; c + 1 < C; ++c) {
            const int a = r * C + c, b = rn * C + c;
            addFace(vertex(a), vertex(a + 1), vertex(b));
            addFace(vertex(a + 1), vertex(b + 1), vertex(b));
        }
    }
    // Column 0 is met by the faces (a, a + 1, b) as the edge b -> a: the rows
    // run backwards there; the last column forwards.
    const auto loopOf = [&](int column, bool backwards) {
        std::vector<int> loop;
        for (int k = 0; k < R; ++k) {
            const int r = backwards ? (R - k) % R : k;
            const int v = vertex(r * C + column);
            if (loop.empty() || loop.back() != v) loop.push_back(v);
        }
        while (loop.size() > 1 && loop.back() == loop.front()) loop.pop_back();
        return loop;
    };
    firstLoop = loopOf(0, true);
    lastLoop = loopOf(C - 1, false);
    return mesh;
}

// Closes a planar loop (vertex indices in the order their edges run in the
// faces) with triangles of its own points.
void closeFlat(Mesh* mesh, const std::vector<int>& loop)
{
    const size_t n = loop.size();
    if (n < 3) return;
    // Newell normal and two axes of the loop's plane.
    dvec3 N(0, 0, 0), centre(0, 0, 0);
    for (size_t i = 0; i < n; ++i) {
        const point& p = mesh->vertices[size_t(loop[i])];
        const point& q = mesh->vertices[size_t(loop[(i + 1) % n])];
        N[0] += double(p[1] - q[1]) * double(p[2] + q[2]);
        N[1] += double(p[2] - q[2]) * double(p[0] + q[0]);
        N[2] += double(p[0] - q[0]) * double(p[1] + q[1]);
        centre += dvec3(p[0], p[1], p[2]);
    }
    centre /= double(n);
    normalize(N);
    dvec3 U = std::fabs(N[0]) < 0.9 ? cross(N, dvec3(1, 0, 0)) : cross(N, dvec3(0, 1, 0));
    normalize(U);
    const dvec3 V = cross(N, U);
    Ring2D ring;
    ring.reserve(n);
    for (int v : loop) {
        const point& p = mesh->vertices[size_t(v)];
        const dvec3 d = dvec3(p[0], p[1], p[2]) - centre;
        ring.push_back({dot(d, U), dot(d, V)});
    }
    // The loop runs counter-clockwise about N in (U, V); the cap must run the
    // other way, so each counter-clockwise triangle is reversed.
    const std::vector<uint32_t> tris = earClipTriangulate({ring});
    for (size_t t = 0; t + 2 < tris.size(); t += 3)
        mesh->faces.emplace_back(loop[tris[t]], loop[tris[t + 2]], loop[tris[t + 1]]);
}

}  // namespace

Mesh* buildSweptTube(const std::vector<nurbs::NurbsCurve>& sectionCurves, const SweptSection& first,
                     const SweptSection& last, const std::vector<point>& firstOutline,
                     const std::vector<point>& lastOutline, bool smoothCaps, double tolerance)
{
    nurbs::NurbsSurface surface;
    if (!nurbs::skin(sectionCurves, 3, surface)) return nullptr;
    // The net within the tolerance, its seam joined by index: no weld by
    // distance and no search for the open ends is needed.
    std::vector<int> loops[2];
    std::unique_ptr<Mesh> mesh(tubeFromNet(surface.vertexNet(tolerance), loops[0], loops[1]));
    if (!mesh) return nullptr;

    if (smoothCaps) {
        const int count = int(mesh->vertices.size());
        HoleFiller filler(mesh.get());
        filler.fillByHoleSize(100000, false, false);
        smoothBiHarmonicAfterHoleFilling(mesh.get(), count, 0);
        return mesh.release();
    }

    EntityConstructor ec;
    for (std::vector<int>& loop : loops) {
        const point start = mesh->vertices[size_t(loop.front())];
        const SweptSection* s = nullptr;
        bool firstEnd = false;
        if (nearOutline(start, firstOutline)) {
            s = &first;
            firstEnd = true;
        } else if (nearOutline(start, lastOutline)) {
            s = &last;
        }
        std::vector<int> rim = loop;
        if (s) {
            std::vector<point> positions;
            positions.reserve(loop.size());
            for (int v : loop) positions.push_back(mesh->vertices[size_t(v)]);
            std::vector<std::vector<point>> rings = bevelRings(positions, *s, firstEnd);
            const int before = int(mesh->vertices.size());
            if (ec.makeCurvesRibbonFromMeshBound(mesh.get(), loop, rings, true)) {
                const int m = int(loop.size());
                for (int j = 0; j < m; ++j) rim[size_t(j)] = before + 7 * m + j;
            }
        }
        closeFlat(mesh.get(), rim);
    }
    mesh->need_normals(true);
    return mesh.release();
}

}  // namespace meshkernel
