// Signed-distance solids of the TAD arms: rings, rings with necks, bars of
// rounded-rectangle section swept along smooth curves, free-end tapers, and the
// rounded TAD arms (tubes blended with their rings).
#include <algorithm>
#include <cmath>

#include "Curve3D.h"
#include "Frames.h"
#include "Mesh.h"
#include "MeshTransforms.h"
#include "RotationBetween.h"
#include "SDF/sdf_entities.h"
#include "buildcomponents.h"
#include "curvepaths.h"

using meshkernel::Mesh;
using meshkernel::point;
using Vec2f = meshkernel::Vec<2, float>;
using meshkernel::xform;

namespace {

// A zero vector returns the fallback, so callers get a usable direction even for points that
// coincide.
point unitOr(const point& v, const point& fallback = point(1, 0, 0))
{
    return meshkernel::len2(v) > 0.0f ? meshkernel::normalized(v) : fallback;
}

// v without its component along the axis (taken as a direction).
point across(const point& v, const point& axis)
{
    const point a = unitOr(axis);
    return v - meshkernel::dot(v, a) * a;
}

// Registers the node with the collector and returns it with its own type; the arm builders pass
// nodes on by reference and never delete them.
template <class T>
T* reg(SDFGarbageCollector& gc, T* n)
{
    gc.append(n);
    return n;
}

// Three parallel arrays, one entry per sample: position, tangent and frame vector. An empty pos
// means that no curve could be made, and callers test for that before sweeping.
struct SampledCurve {
    std::vector<point> pos, tan, frm;
};

// Smooth curve of the degree through the points carrying the up vectors,
// sampled every 0.025.
SampledCurve sampleCurve(const std::vector<point>& pts, const std::vector<point>& ups, int degree, bool lastFlag)
{
    SampledCurve s;
    // Every point needs its own up vector; a mismatch, or a single point, gives an empty curve.
    if (pts.size() < 2 || ups.size() != pts.size()) return s;
    meshkernel::animationPath path(pts, ups, degree, 0.01f, true, 3.0f, 0.5f, 0.8f, true, lastFlag);
    path.cleaned_ui_(0.025f, s.pos, s.tan, s.frm);
    return s;
}

// Length along the samples from the first one, which is 0. The sum runs in double so that many
// short steps do not pile up rounding errors; the last entry is the total that the taper relies
// on.
std::vector<float> arcLengths(const std::vector<point>& pos)
{
    std::vector<float> s(pos.size(), 0.0f);
    double acc = 0.0;
    for (size_t i = 1; i < pos.size(); ++i) {
        acc += meshkernel::dist(pos[i - 1], pos[i]);
        s[i] = float(acc);
    }
    return s;
}

// The colour array of an arm mesh is used as storage for points: up vectors along the path and,
// after them, the frame of a second TAD.
point colourAt(const Mesh* m, size_t i) { return point(m->colors[i]); }

// With 10 vertices and at least 13 colours, entries 10, 11 and 12 hold the second TAD's origin, X
// and Y. With fewer colours the arm has a free end.
bool hasSecondTad(const Mesh* m) { return m->colors.size() >= m->vertices.size() + 3; }

}  // namespace

// An arm is short when its two attachment points are less than 2r apart and, seen along at least
// one end direction, less than 2.1 apart. For r = 2 and facing rings, each point lies 1.81 from
// its centre: centres 5 apart leave 1.38, which is short, while 6 apart leave 2.38, which is not.
bool isTadArmShort(const point& p1, const point& n1, const point& d1, const point& p2, const point& n2,
                   const point& d2, float r)
{
    // Direction and offset at one end: the given direction, or the way to the
    // other end flattened onto the plane across this end's axis.
    auto end = [r](const point& p, const point& n, const point& d, const point& other, point& dir) {
        // A zero vector stands for "no direction given". An explicit direction uses the small
        // offset of a free end, while a derived one reaches almost to the ring's rim.
        if (d != point()) {
            dir = d;
            return 0.3f;
        }
        const point toOther = other - p;
        dir = meshkernel::normalized(toOther - meshkernel::dot(toOther, n) * n);
        return r - 0.19f;
    };
    point e1, e2;
    const float o1 = end(p1, n1, d1, p2, e1);
    const float o2 = end(p2, n2, d2, p1, e2);
    const point q1 = p1 + o1 * e1;
    const point q2 = p2 + o2 * e2;
    const point w = q2 - q1;
    return 2.0f * r > meshkernel::len(w) && (meshkernel::dot(w, e1) < 2.1f || meshkernel::dot(-w, e2) < 2.1f);
}

bool isK3349Scheme(int scheme) { return scheme >= 43 && scheme <= 49; }

bool isWideArmEndScheme(int scheme)
{
    return (scheme >= 2 && scheme <= 9) || scheme == 32 || scheme == 33 || (scheme >= 39 && scheme <= 41);
}

// Gives the ring frame at O turned so that its Z axis points along d. The turn is worked out in
// the frame's own axes and applied on the right, which is why d is first brought into them.
TadFrame tadFrame(const point& O, const point& X, const point& Y, const point& d)
{
    const xform F = meshkernel::WCStoWCS(point(0, 0, 0), point(1, 0, 0), point(0, 1, 0), O, X, Y);
    // d in F's axes: the transposed rotation applied to d.
    double dl[3];
    for (int i = 0; i < 3; ++i) dl[i] = F(0, i) * d[0] + F(1, i) * d[1] + F(2, i) * d[2];
    const xform Rz = meshkernel::rotationBetween(0, 0, 1, dl[0], dl[1], dl[2], 1e-6);
    TadFrame t;
    t.M = F * Rz;
    t.O = O;
    // The columns of M are its axes in world coordinates; they are normalized again before being
    // used as directions.
    t.Xm = unitOr(point(float(t.M(0, 0)), float(t.M(1, 0)), float(t.M(2, 0))));
    t.Ym = unitOr(point(float(t.M(0, 1)), float(t.M(1, 1)), float(t.M(2, 1))));
    t.Zm = unitOr(point(float(t.M(0, 2)), float(t.M(1, 2)), float(t.M(2, 2))));
    return t;
}

// Points from the ring centre towards p, flattened across Y. If p lies on the ring axis nothing
// remains and the X axis is returned.
point tadArmDirection(const point& p, const point& O, const point& Y) { return unitOr(across(p - O, Y)); }

// A width of 2.3 stays 2.3 but gives Wd = 1.5, being below 2.4, and H = 1.15 + 1.1 = 2.25. A width
// of 4 is cut to 3.2, with Wd = 3.2 and H = 2.7.
TadArmSizes tadArmSizes(int scheme, float W, float T)
{
    TadArmSizes s;
    s.Wc = std::clamp(W, 2.2f, 3.2f);
    s.Wd = s.Wc >= 2.4f ? s.Wc : 1.5f;
    s.Tc = T > 1.0f ? T : 1.4f;
    s.H = s.Wc / 2.0f + 1.1f;
    // The half thickness is reduced by the 0.2 that the sweeps receive as their rounding: 1.4
    // gives 0.5. Below a thickness of 0.4 it stops at zero instead of turning negative.
    s.half = point(s.Wc / 2.0f, std::max(T / 2.0f - 0.2f, 0.0f), 0.0f);
    const bool longTaper = (scheme >= 16 && scheme <= 18) || (scheme >= 24 && scheme <= 26);
    s.P = longTaper ? 2.5f : 1.5f;
    // Must follow the choice of P above, since these schemes replace it along with the end
    // profile.
    if (isWideArmEndScheme(scheme) || isK3349Scheme(scheme)) {
        s.S1 = 3.0f;
        s.S2 = s.Tc;
        s.P = 2.5f;
    } else {
        s.S1 = s.Wd;
        s.S2 = 1.6f;
    }
    return s;
}

// The flank circles are centred H to the side of the arm and Ro + 1.1 from the ring centre, so S
// is the remaining side of a right triangle. B is where the line to a flank centre crosses the
// ring's rim. Ro = 2 and H = 2.2 give Rp = 3.1, S about 2.18 and B about 1.42.
void tadNeck(float Ro, float H, float& S, float& B)
{
    const float Rp = Ro + 1.1f;
    const float s2 = Rp * Rp - H * H;
    // A ring narrower than half the bar has no neck.
    S = s2 > 0.0f ? std::sqrt(s2) : 0.0f;
    B = Rp > 0.0f ? H * Ro / Rp : 0.0f;
}

SDF_Base* makeTadRing(SDFGarbageCollector& gc, const point& O, const point& X, const point& Y, float Ro, float Th,
                      const point& d)
{
    const TadFrame f = tadFrame(O, X, Y, d);
    // The disc is centred on O, half its thickness to each side. It is solid: no opening is cut
    // here.
    return reg(gc, new SDF_Cylinder_Rounded(O - (Th / 2) * f.Ym, O + (Th / 2) * f.Ym, Ro, 0.2f));
}

SDF_Base* makeTadHead(SDFGarbageCollector& gc, const point& O, const point& X, const point& Y, float Ro, float Th,
                      const point& d, float H, float S, float B, float T)
{
    SDF_Base* ring = makeTadRing(gc, O, X, Y, Ro, Th, d);
    // Without a neck length the head is just the ring. The negated test also catches a value that
    // is not a number.
    if (!(S > 0.0f)) return ring;
    const TadFrame f = tadFrame(O, X, Y, d);
    // Shifted by half of S, so that the box begins at the ring centre and ends level with the
    // flank centres.
    const xform boxFrame = f.M * xform::translation(0.0, 0.0, double(S) / 2.0);
    auto* box = reg(gc, new SDF_Box_Oriented(point(0, 0, 0), point(2 * B, T, S), boxFrame));
    auto* flanks = reg(gc, new SDF_union());
    for (float side : {1.0f, -1.0f}) {
        // These centres match tadNeck, at a distance of Ro + 1.1 from O. The cutting radius of
        // 1.15 thus reaches 0.05 past the rim, and the neck flares into the ring without a step.
        const point base = O + side * H * f.Xm + S * f.Zm;
        flanks->addSDF(*reg(gc, new SDF_Cylinder(base - Th * f.Ym, base + Th * f.Ym, 1.15f)));
    }
    auto* neck = reg(gc, new SDF_difference_rounded(*box, *flanks, 0.15f));
    // The ring is added after the flanks are cut, so they take material from the neck but not from
    // the ring.
    return reg(gc, new SDF_union(*ring, *neck));
}

// Returns one width and thickness factor per sample: 1 up to the start of the taper, then moving
// to the end profile S1 by S2. Wc and T are divisors and must not be zero.
std::vector<Vec2f> freeEndTaperScales(const std::vector<float>& s, bool powerTaper, float P, float Wc, float T,
                                      float S1, float S2)
{
    std::vector<Vec2f> scales(s.size(), Vec2f(1.0f, 1.0f));
    if (s.empty()) return scales;
    const float L = s.back();
    // A long arm tapers over its last P, a short one over nearly all its length: L = 10 with P =
    // 2.5 starts at 7.5, while L = 3 starts at 0.4.
    const float tail = L < 4.0f ? L - 0.4f : P;
    const double k = L < 4.0f ? -1.0 : -3.0;
    size_t i = 0;
    // Finds the last sample at or before the taper start. Measuring from that sample keeps its own
    // factor at exactly 1. For an arm shorter than 0.4 this is the last sample, and the interval
    // has zero length.
    for (size_t j = 0; j < s.size(); ++j)
        if (s[j] <= L - tail) i = j;
    const double den = double(L) - double(s[i]);
    for (size_t j = i; j < s.size(); ++j) {
        // A taper interval of zero length holds the free end only: it takes the end profile.
        const double a = den > 0.0 ? std::clamp((double(s[j]) - double(s[i])) / den, 0.0, 1.0) : 1.0;
        // With k = -3 the power blend is a steep S curve: a = 0.25 gives 1 / 28, a = 0.5 gives
        // 0.5. With k = -1 it reduces to o = a. Its two ends are set directly because the formula
        // would divide by zero there. The other blend lags behind a straight line, with a = 0.5
        // giving 0.375, and also ends at 1.
        double o;
        if (powerTaper)
            o = a >= 1.0 ? 1.0 : (a <= 0.0 ? 0.0 : 1.0 / (std::pow(a / (1.0 - a), k) + 1.0));
        else
            o = 0.75 * a / (1.25 - 0.5 * std::fabs(a));
        const double sx = (double(Wc) + o * (double(S1) - double(Wc))) / double(Wc);
        const double sy = (double(T) + o * (double(S2) - double(T))) / double(T);
        scales[j] = Vec2f(float(sx), float(sy));
    }
    return scales;
}

// Sweeps a tapered bar from 2.4 outside the ring centre through the arm's vertices to its free
// end, which is stored as the mesh's centre of rotation. Returns null if the arm has no vertices
// or colours or no curve results, so callers must test it.
SDF_Base* makeTadArmToFreeEnd(const Mesh* arm, SDFGarbageCollector& gc, bool powerTaper, const point& O,
                              const point& X, const point& Y, float P, float Wc, const point& d, float T, float S1,
                              float S2)
{
    const size_t n = arm->vertices.size();
    if (n == 0 || arm->colors.empty()) return nullptr;
    std::vector<point> pts, ups;
    pts.push_back(O + 2.4f * d);
    ups.push_back(colourAt(arm, 0));
    for (size_t k = 0; k < n; ++k) {
        pts.push_back(arm->vertices[k]);
        // When there are fewer colours than vertices, the last colour serves as up vector for the
        // rest.
        ups.push_back(colourAt(arm, std::min(k, arm->colors.size() - 1)));
    }
    pts.push_back(arm->getXrefCenterOfRotation());
    ups.push_back(colourAt(arm, std::min(n - 1, arm->colors.size() - 1)));
    SampledCurve c = sampleCurve(pts, ups, 3, true);
    if (c.pos.empty()) return nullptr;
    const std::vector<Vec2f> scales = freeEndTaperScales(arcLengths(c.pos), powerTaper, P, Wc, T, S1, S2);
    const point half(Wc / 2.0f, std::max(T / 2.0f - 0.2f, 0.0f), 0.0f);
    return reg(gc, new SDF_Sweep_Rectangle2(half, 0.2f, c.pos, c.tan, c.frm, scales));
}

// Each arm is built in its own union and then added to the result. An arm ends either at a second
// TAD or free, and each kind has a short form with plain rings and a long form with necked heads.
SDF_union* makeTadArms(SDFGarbageCollector& gc, const std::vector<Mesh*>& meshes,
                       const std::vector<std::array<float, 3>>& ringData, int ringType, int scheme, float tadArmsWidth,
                       float ringExternalRadius, float ringThickness)
{
    auto* result = reg(gc, new SDF_union());
    const TadArmSizes z = tadArmSizes(scheme, tadArmsWidth, ringThickness);
    const float T = ringThickness;
    // The per-ring data counts only if there is one entry for each mesh; entry 0 is the radius and
    // entry 2 the thickness. Otherwise all rings share the values chosen by ringType and the
    // arguments.
    const bool useRingData = ringData.size() == meshes.size();
    for (size_t i = 0; i < meshes.size(); ++i) {
        const Mesh* m = meshes[i];
        if (!m || m->colors.empty() || m->vertices.empty()) continue;
        const size_t n = m->vertices.size();
        const float Ro = useRingData ? ringData[i][0] : (ringType < 1 ? 2.0f : ringExternalRadius);
        const float Th = useRingData ? ringData[i][2] : ringThickness;
        float S = 0, B = 0;
        tadNeck(Ro, z.H, S, B);
        const point O1 = m->getXrefO(), X1 = m->getXrefX(), Y1 = m->getXrefY();
        const point d1 = tadArmDirection(m->vertices.front(), O1, Y1);
        const float pathLen = polylineLength(m->vertices);
        const point lastUp = colourAt(m, std::min(n - 1, m->colors.size() - 1));
        auto* U = reg(gc, new SDF_union());
        if (hasSecondTad(m)) {
            const point O2 = colourAt(m, n), X2 = colourAt(m, n + 1), Y2 = colourAt(m, n + 2);
            const point d2 = tadArmDirection(m->vertices.back(), O2, Y2);
            const point A2 = lastUp;
            // Both tests must hold: the ends are close together, and the drawn path is shorter
            // than the ring radius. A long detour between close rings is therefore built as a long
            // arm.
            const bool isShort = isTadArmShort(O1, Y1, point(), O2, A2, point(), Ro) && pathLen < Ro;
            if (isShort) {
                U->addSDF(*makeTadRing(gc, O1, X1, Y1, Ro, Th, d1));
                const point u = unitOr(across(O2 - O1, Y1)), v = unitOr(across(O1 - O2, A2));
                // The bar starts and ends 0.25 inside the rims so that it overlaps the rings.
                // Degree 1 keeps it straight between the points, as there is no room for a smooth
                // bend.
                const std::vector<point> pts = {O1 + (Ro - 0.25f) * u, O1 + (Ro - 0.19f) * u, O2 + (Ro - 0.19f) * v,
                                                O2 + (Ro - 0.25f) * v};
                SampledCurve c = sampleCurve(pts, {Y1, Y1, A2, A2}, 1, false);
                if (!c.pos.empty()) U->addSDF(*reg(gc, new SDF_Sweep_Rectangle(z.half, 0.2f, c.pos, c.tan, c.frm)));
                U->addSDF(*makeTadRing(gc, O2, X2, Y2, Ro, Th, d2));
            } else {
                U->addSDF(*makeTadHead(gc, O1, X1, Y1, Ro, Th, d1, z.H, S, B, T));
                std::vector<point> pts, ups;
                pts.push_back(O1 + 2.4f * d1);
                ups.push_back(Y1);
                for (size_t k = 0; k < n; ++k) {
                    pts.push_back(m->vertices[k]);
                    ups.push_back(colourAt(m, k));
                }
                pts.push_back(O2 + 2.4f * d2);
                ups.push_back(lastUp);
                SampledCurve c = sampleCurve(pts, ups, 3, true);
                if (!c.pos.empty()) U->addSDF(*reg(gc, new SDF_Sweep_Rectangle(z.half, 0.2f, c.pos, c.tan, c.frm)));
                U->addSDF(*makeTadHead(gc, O2, X2, Y2, Ro, Th, d2, z.H, S, B, T));
            }
        } else {
            const point R = m->getXrefCenterOfRotation();
            const point A = lastUp;
            // Points from the free end back along the arm. If the last vertex coincides with R it
            // is zero, and the length test then receives the X axis as its direction.
            const point e0 = m->vertices.back() - R;
            const bool isShort = isTadArmShort(O1, Y1, point(), R, A, unitOr(e0), Ro) && pathLen < Ro;
            // Short arms outside schemes 43 to 49 keep their drawn path and use the gentler taper.
            // Short arms of those schemes get a straight bar with the power taper, and in the long
            // form the choice of taper is reversed.
            if (isShort && !isK3349Scheme(scheme)) {
                U->addSDF(*makeTadRing(gc, O1, X1, Y1, Ro, Th, d1));
                if (SDF_Base* bar = makeTadArmToFreeEnd(m, gc, false, O1, X1, Y1, z.P, z.Wc, d1, T, z.S1, z.S2))
                    U->addSDF(*bar);
            } else if (isShort) {
                const point w = unitOr(across(R - O1, Y1));
                std::vector<point> pts;
                if (meshkernel::len2(e0) > 0.0f) {
                    const point e = meshkernel::normalized(e0);
                    pts = {O1 + (Ro - 0.25f) * w, O1 + (Ro - 0.19f) * w, R + 0.3f * e, R};
                } else {
                    const point e = unitOr(across(O1 - R, A));
                    pts = {O1 + (Ro - 0.25f) * w, O1 + (Ro - 0.19f) * w, R + (Ro - 0.19f) * e, R + (Ro - 0.25f) * e};
                }
                SampledCurve c = sampleCurve(pts, {Y1, Y1, A, A}, 1, false);
                U->addSDF(*makeTadRing(gc, O1, X1, Y1, Ro, Th, d1));
                if (!c.pos.empty()) {
                    const auto scales = freeEndTaperScales(arcLengths(c.pos), true, z.P, z.Wc, T, z.S1, z.S2);
                    U->addSDF(*reg(gc, new SDF_Sweep_Rectangle2(z.half, 0.2f, c.pos, c.tan, c.frm, scales)));
                }
            } else {
                U->addSDF(*makeTadHead(gc, O1, X1, Y1, Ro, Th, d1, z.H, S, B, T));
                if (SDF_Base* bar = makeTadArmToFreeEnd(m, gc, !isK3349Scheme(scheme), O1, X1, Y1, z.P, z.Wc, d1, T,
                                                        z.S1, z.S2))
                    U->addSDF(*bar);
            }
        }
        if (U->isValid()) result->addSDF(*U);
    }
    return result;
}

// Meshes and curves are paired by index, and the surplus of the longer list is ignored. A tube
// blends with its own ring over 0.5, while separate arms meet in a plain union without a blend.
SDF_union* makeRoundedTadArms(SDFGarbageCollector& gc, const std::vector<Mesh*>& meshes,
                              const std::vector<Curve3D*>& curves, const std::vector<std::array<float, 3>>& ringData,
                              int ringType, float armsRadius, float ringExternalRadius, float ringThickness)
{
    auto* result = reg(gc, new SDF_union());
    const bool useRingData = ringData.size() == meshes.size();
    for (size_t i = 0; i < meshes.size() && i < curves.size(); ++i) {
        const Mesh* m = meshes[i];
        const Curve3D* c = curves[i];
        if (!m || !c) continue;
        const float r = useRingData ? ringData[i][0] : (ringType < 1 ? 2.0f : ringExternalRadius);
        const float h = useRingData ? ringData[i][2] : ringThickness;
        auto* blend = reg(gc, new SDF_union_rounded(0.5f));
        const std::vector<point> pts = curvePolyline(c, true);
        if (!pts.empty()) blend->addSDF(*reg(gc, new SDF_Tube(pts, armsRadius)));
        const point O = m->getXrefO(), Y = m->getXrefY();
        // Without vertices there is nothing to aim at, so the X axis serves as the arm direction.
        const point d = m->vertices.empty() ? point(1, 0, 0) : tadArmDirection(m->vertices.front(), O, Y);
        const TadFrame f = tadFrame(O, m->getXrefX(), Y, d);
        blend->addSDF(*reg(gc, new SDF_Cylinder_Rounded(O - (h / 2) * f.Ym, O + (h / 2) * f.Ym, r, 0.2f)));
        result->addSDF(*blend);
    }
    return result;
}

// Fixed cell sizes take precedence over the worker's own setting as soon as TAD arms are present;
// if both kinds exist, the 0.12 of tadArmMeshes wins.
double cellSizeFor(const WorkerMakeFramework* w)
{
    if (!w->tadArmMeshes.empty()) return 0.12;
    if (!w->roundedTadArmMeshes.empty()) return double(0.13f);
    return w->cellSize;
}
