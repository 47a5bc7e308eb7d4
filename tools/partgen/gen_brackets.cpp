// Brackets of the tray families and of the Step and Roth libraries, with
// their base pads, cuts, jigs and thin cutters.
//
// A bracket stands on its pad: the pad is the bonding side of a slab, and a
// body with a torqued archwire slot (a tube on the molars) rises from it
// along +y; canines and premolars of the tray families carry a hook toward
// -x. z runs along the arch, x along the crown.
#include <cmath>
#include <cstdio>
#include <map>

#include "RotationBetween.h"
#include "gen.h"

namespace partgen {

namespace {

enum class Type { UpperCentral, UpperLateral, Canine, Premolar, Molar, LowerIncisor };

Type typeOf(int position, bool upper)
{
    if (position == 6) return Type::Molar;
    if (position == 4 || position == 5) return Type::Premolar;
    if (position == 3) return Type::Canine;
    if (!upper) return Type::LowerIncisor;
    return position == 1 ? Type::UpperCentral : Type::UpperLateral;
}

struct BracketSpec {
    float padX, padZ;     // pad half sizes
    float depth;          // pad depth in y
    float bodyX, bodyZ;   // body half sizes
    float top;            // height of the bracket above the pad's lowest point
    float hookTo = 0;     // hook end along -x (0: no hook)
    float slot = 0.457f;  // slot width
    float torque = 0;     // slot torque, degrees about z
    bool tube = false;    // molar tube instead of a slot
    int padNx = 10, padNz = 12;
    bool flatPolygon = false;  // a flat 42-corner pad split into 40 triangles
};

// ------------------------------------------------------------------ pads

float padTopFor(float depth) { return 0.1617f * depth; }

// Curved pad facing -y: y = top - depth * ((x/hx)^2 + (z/hz)^2) / 2.
Mesh* curvedPad(float hx, float hz, float depth, int nx, int nz)
{
    const float top = padTopFor(depth);
    return gridSheet(nx, nz, [=](float u, float v) {
        const float x = (2 * u - 1) * hx, z = (2 * v - 1) * hz;
        const float q = ((x / hx) * (x / hx) + (z / hz) * (z / hz)) / 2;
        return point(x, top - depth * q, z);
    });
}

// Flat pad polygon of n corners (a superellipse) at y = 0, strip-triangulated
// without inner points (n - 2 triangles), facing -y.
Mesh* flatPolygonPad(float hx, float hz, int n)
{
    Mesh* m = new Mesh();
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * (i + 0.5) / n;
        const double c = std::cos(a), s = std::sin(a);
        const double e = 0.5;  // superellipse exponent 2 / (1 + e)
        const float x = float(hx * (c < 0 ? -1 : 1) * std::pow(std::fabs(c), e));
        const float z = float(hz * (s < 0 ? -1 : 1) * std::pow(std::fabs(s), e));
        m->vertices.push_back(point(x, 0.0f, z));
    }
    int left = 0, right = n - 1;
    bool fromLeft = true;
    while (right - left > 1) {
        if (fromLeft) {
            m->faces.push_back(Mesh::Face(left, left + 1, right));
            ++left;
        } else {
            m->faces.push_back(Mesh::Face(left, right - 1, right));
            --right;
        }
        fromLeft = !fromLeft;
    }
    // The polygon runs from +x towards +z: counter-clockwise seen from -y
    // means clockwise in (x, z); orient every face to -y.
    for (auto& f : m->faces) {
        const point nrm = cross(m->vertices[size_t(f[1])] - m->vertices[size_t(f[0])],
                                m->vertices[size_t(f[2])] - m->vertices[size_t(f[0])]);
        if (nrm[1] > 0) std::swap(f[0], f[2]);
    }
    return m;
}

// Sum of the negated unit face normals, normalised.
point negatedNormalSum(const Mesh& m, bool zeroZ)
{
    double s[3] = {0, 0, 0};
    for (const auto& f : m.faces) {
        point n = cross(m.vertices[size_t(f[1])] - m.vertices[size_t(f[0])], m.vertices[size_t(f[2])] - m.vertices[size_t(f[0])]);
        meshkernel::normalize(n);
        for (int k = 0; k < 3; ++k) s[k] -= n[k];
    }
    if (zeroZ) s[2] = 0;
    const double l = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    return point(float(s[0] / l), float(s[1] / l), float(s[2] / l));
}

point minPoint(const Mesh& m)
{
    point mn = m.vertices[0];
    for (const point& p : m.vertices) mn.min(p);
    return mn;
}

point maxPoint(const Mesh& m)
{
    point mx = m.vertices[0];
    for (const point& p : m.vertices) mx.max(p);
    return mx;
}

// Turns the pad about its centre so that its negated normal sum becomes the
// target, and re-levels it so that its highest point is at the usual top.
void tiltPad(Mesh* pad, point target, float depth)
{
    const point d = negatedNormalSum(*pad, false);
    const xform r = meshkernel::rotationBetween(d[0], d[1], d[2], target[0], target[1], target[2], 1e-9);
    transform(pad, r);
    const float top = maxPoint(*pad)[1];
    translate(pad, point(0, padTopFor(depth) - top, 0));
}

// Turns the pad about the z axis so that its bonding direction (z dropped)
// becomes (dx, dy, 0).
void turnPadAboutZ(Mesh* pad, double dx, double dy)
{
    for (int pass = 0; pass < 3; ++pass) {
        const point d = negatedNormalSum(*pad, true);
        const double angle = std::atan2(double(d[0]) * dy - double(d[1]) * dx, double(d[0]) * dx + double(d[1]) * dy);
        transform(pad, xform::rotation(angle, 0.0, 0.0, 1.0));
    }
}

// ------------------------------------------------------------------ bracket

// bodyScale scales the body's footprint (x and z), which sets the volume.
Mesh* bracketOnPad(const Mesh* pad, const BracketSpec& s, float bodyScale = 1.0f)
{
    const point lo = minPoint(*pad), hi = maxPoint(*pad);
    const float bottom = lo[1];
    const float topY = bottom + s.top;
    Mesh* m = slab(pad, point(0, 0.2f, 0));
    // The body starts just below the pad's surface at its centre, inside the slab.
    float centreY = hi[1];
    float nearest = 1e30f;
    for (const point& p : pad->vertices)
        if (p[0] * p[0] + p[2] * p[2] < nearest) {
            nearest = p[0] * p[0] + p[2] * p[2];
            centreY = p[1];
        }
    const float bodyFrom = centreY + 0.05f;
    if (s.tube) {
        // A tube along the arch on a post.
        const float cy = topY - 0.6f;
        Mesh* post = bar(point(0, bodyFrom, 0), point(0, cy, 0), point(1, 0, 0), 0.45f * bodyScale, 1.4f * bodyScale, 0.15f, 3, 2);
        Mesh* tube = bar(point(0, cy, -s.bodyZ), point(0, cy, s.bodyZ), point(1, 0, 0), 0.65f, 0.55f, 0.25f, 3, 6);
        Mesh* channel = bar(point(0, cy, -8), point(0, cy, 8), point(1, 0, 0), 0.36f, 0.28f, 0.05f, 2, 1);
        m = subtract(uniteAll({m, post, tube}), channel);
    } else {
        const float bx = std::max(s.bodyX * bodyScale, s.slot / 2 + 0.4f), bz = s.bodyZ * bodyScale;
        Mesh* body = bar(point(0, bodyFrom, 0), point(0, topY, 0), point(1, 0, 0), bx, bz, 0.2f, 3, 2);
        m = unite(m, body);
        // Slot 0.7 mm deep, open at the top, turned by the torque about its
        // centre line.
        const float cy = topY - 0.35f;
        Mesh* slot = bar(point(0, topY + 0.05f, -6), point(0, topY + 0.05f, 6), point(1, 0, 0), s.slot / 2, 0.75f, 0.02f, 1, 1);
        transform(slot, xform::translation(0, cy, 0) * xform::rotation(s.torque * kPi / 180, 0.0, 0.0, 1.0) *
                            xform::translation(0, -cy, 0));
        m = subtract(m, slot);
    }
    if (s.hookTo < 0) {
        const float hy = bottom + 0.55f * s.top;
        Mesh* hook = bar(point(-s.bodyX * bodyScale + 0.3f, hy, 0), point(s.hookTo + 0.25f, hy, 0), point(0, 1, 0), 0.25f, 0.25f,
                         0.1f, 2, 3);
        Mesh* ball = cylinder(point(s.hookTo + 0.5f, hy, -0.35f), point(s.hookTo + 0.5f, hy, 0.35f), 0.5f, 16);
        fitBox(ball, point(s.hookTo, hy - 0.45f, -0.35f), point(s.hookTo + 0.9f, hy + 0.45f, 0.35f));
        m = uniteAll({m, hook, ball});
    }
    return m;
}

// The bracket whose volume is close to the target (secant steps on the body
// scale).
Mesh* bracketWithVolume(const Mesh* pad, const BracketSpec& s, double target)
{
    float f0 = 1.0f, f1 = 0.6f;
    Mesh* b0 = bracketOnPad(pad, s, f0);
    double v0 = signedVolume(*b0);
    Mesh* best = b0;
    double bestErr = std::fabs(v0 - target);
    for (int i = 0; i < 5 && bestErr > 0.3; ++i) {
        Mesh* b1 = bracketOnPad(pad, s, f1);
        const double v1 = signedVolume(*b1);
        if (std::fabs(v1 - target) < bestErr) {
            if (best != b1) delete best;
            best = b1;
            bestErr = std::fabs(v1 - target);
        } else {
            delete b1;
        }
        if (v1 == v0) break;
        const float f2 = std::min(1.4f, std::max(0.25f, float(f1 + (target - v1) * (f1 - f0) / (v1 - v0))));
        f0 = f1;
        v0 = v1;
        f1 = f2;
    }
    return best;
}

// An open shell over the bracket's box, open at its lowest plane, which lies
// `below` under the pad's lowest point; perCorner sets the rim size.
Mesh* cutShell(const Mesh* bracket, const Mesh* pad, float below, int perCorner)
{
    const point lo = minPoint(*bracket), hi = maxPoint(*bracket);
    const float bottom = minPoint(*pad)[1] - below;
    const point c = (lo + hi) * 0.5f;
    const float hx = (hi[0] - lo[0]) / 2, hz = (hi[2] - lo[2]) / 2;
    Mesh* m = bar(point(c[0], bottom, c[2]), point(c[0], hi[1], c[2]), point(1, 0, 0), hx, hz,
                  0.35f * std::min(hx, hz), perCorner, 3);
    removeFaces(m, [bottom](const Mesh& mm, int f) {
        return allCornersNear(mm, f, [bottom](const point& p) { return std::fabs(p[1] - bottom) < 1e-5f; });
    });
    return m;
}

void checkPadFacesDown(const std::string& name, const Mesh* pad)
{
    if (!(negatedNormalSum(*pad, false)[1] > 0)) fail(name + ": pad does not face the tooth");
}

// ------------------------------------------------------------------ tray families

struct TrayFamily {
    const char* folder;
    bool roth;
    float slot;
};

const float kMbtTorque[2][7] = {{0, 17, 10, -7, -7, -7, -14}, {0, -6, -6, -6, -12, -17, -20}};
const float kRothTorque[2][7] = {{0, 12, 8, -2, -7, -7, -14}, {0, -1, -1, -11, -17, -22, -25}};

BracketSpec traySpec(int position, bool upper, const TrayFamily& fam)
{
    BracketSpec s;
    switch (typeOf(position, upper)) {
    case Type::UpperCentral: s = {1.55f, 1.85f, 0.165f, 1.45f, 1.95f, 1.8f}; break;
    case Type::UpperLateral: s = {1.4f, 1.55f, 0.15f, 1.3f, 1.65f, 1.8f}; break;
    case Type::Canine: s = {1.6f, 1.55f, 0.29f, 1.65f, 1.6f, 2.1f, -3.35f}; break;
    case Type::Premolar: s = {1.6f, 1.5f, 0.40f, 1.65f, 1.6f, 2.3f, -2.95f}; break;
    case Type::Molar: s = {1.85f, 2.85f, 0.835f, 2.05f, 3.0f, 3.1f}; break;
    case Type::LowerIncisor: s = {1.3f, 1.2f, 0.0f, 1.5f, 1.3f, 2.1f}; break;
    }
    s.slot = fam.slot;
    s.torque = (fam.roth ? kRothTorque : kMbtTorque)[upper ? 0 : 1][position];
    if (fam.roth) {
        // The Roth brackets are a little longer along the arch.
        s.bodyZ += 0.08f;
        s.padZ += 0.06f;
    }
    if (position == 2 && upper) s.bodyX -= fam.roth ? 0.05f : 0.0f;
    s.flatPolygon = !upper && position <= 2 && !fam.roth;
    s.tube = position == 6;
    return s;
}

void trayTemplates(Writer& w, const std::string& folder, int position, bool upper, const TrayFamily& fam,
                   point molarDirection)
{
    const BracketSpec s = traySpec(position, upper, fam);
    Mesh* pad;
    if (s.flatPolygon) {
        pad = flatPolygonPad(s.padX, s.padZ, 42);
    } else if (s.depth <= 0.0f) {
        pad = gridSheet(s.padNx, s.padNz, [&](float u, float v) { return point((2 * u - 1) * s.padX, 0, (2 * v - 1) * s.padZ); });
    } else {
        pad = curvedPad(s.padX, s.padZ, s.depth, s.padNx, s.padNz);
    }
    if (position == 6) {
        // The first molars' pads are tilted so that their bonding direction
        // (the normalised negated sum of the unit face normals) is the one the
        // placement engine derives; the curvature is chosen so that the pad
        // keeps its depth of 0.835 mm after the tilt.
        float lo = 0.0f, hi = s.depth;
        for (int i = 0; i < 40; ++i) {
            const float k = (lo + hi) / 2;
            Mesh* trial = curvedPad(s.padX, s.padZ, k, s.padNx, s.padNz);
            tiltPad(trial, molarDirection, s.depth);
            const float extent = maxPoint(*trial)[1] - minPoint(*trial)[1];
            delete trial;
            (extent > s.depth ? hi : lo) = k;
        }
        delete pad;
        pad = curvedPad(s.padX, s.padZ, lo, s.padNx, s.padNz);
        tiltPad(pad, molarDirection, s.depth);
    }
    const std::string code = std::to_string(upper ? 10 + position : 40 + position);
    checkPadFacesDown(folder + "/base_" + code, pad);
    Mesh* bracket = bracketWithVolume(pad, s, position == 6 ? 11.0 : 9.5);
    Mesh* cut = cutShell(bracket, pad, 0.04f, 4);
    const double volume = signedVolume(*bracket);
    if (volume < 6.75 || volume > 12.80)
        std::printf("note: %s bracket %s encloses %.2f mm3\n", folder.c_str(), code.c_str(), volume);
    w.closed(folder + "/bracket_" + code, bracket);
    w.open(folder + "/base_" + code, pad);
    if (boundaryLoops(*cut).size() != 1) fail(folder + "/cut_" + code + ": the rim is not one loop");
    w.open(folder + "/cut_" + code, cut);
    delete pad;
    delete bracket;
    delete cut;
}

// ------------------------------------------------------------------ Step and Roth

struct StepRothSpec {
    const char* folder;
    bool roth;
    // Bonding-direction angles (degrees, positive towards +x) per position,
    // upper then lower; the listed rows are matched exactly.
    float angle[2][7];
    const char* thinCorners;  // corners of the thin cutter outline per code 11..15
};

BracketSpec stepRothSpec(int position, bool upper, bool roth)
{
    BracketSpec s;
    switch (typeOf(position, upper)) {
    case Type::UpperCentral: s = {1.7f, 2.1f, 0.2f, 1.6f, 2.2f, 2.6f}; break;
    case Type::UpperLateral: s = {1.5f, 1.8f, 0.2f, 1.4f, 1.9f, 2.4f}; break;
    case Type::Canine: s = {1.7f, 1.8f, 0.35f, 1.7f, 1.9f, 3.0f}; break;
    case Type::Premolar: s = {1.7f, 1.7f, 0.45f, 1.6f, 1.8f, 3.0f}; break;
    case Type::Molar: s = {2.0f, roth ? 2.6f : 3.8f, 0.8f, 2.1f, roth ? 2.75f : 4.0f, 3.4f}; break;
    case Type::LowerIncisor: s = {1.3f, 1.4f, 0.05f, 1.3f, 1.45f, 2.3f}; break;
    }
    if (roth) {
        s.bodyX += 0.1f;
        s.top += 0.2f;
    }
    s.padNx = 12;
    s.padNz = 16;
    s.tube = position == 6;
    s.slot = roth ? 0.559f : 0.457f;
    s.torque = (roth ? kRothTorque : kMbtTorque)[upper ? 0 : 1][position];
    return s;
}

// Jig: an arm from the bracket along +x over the crown, ending in a foot
// that rests on the incisal or occlusal edge.
Mesh* jig(float reach, float width)
{
    Mesh* arm = bar(point(-0.3f, 2.4f, 0), point(reach - 0.4f, 2.4f, 0), point(0, 1, 0), 0.45f, width, 0.15f, 3, 6);
    Mesh* foot = bar(point(reach - 0.6f, 2.9f, 0), point(reach - 0.6f, -2.6f, 0), point(1, 0, 0), 0.6f, width, 0.15f, 3, 5);
    Mesh* m = unite(arm, foot);
    return m;
}

float jigReach(int position)
{
    static const float reach[7] = {0, 9.5f, 9.2f, 9.0f, 7.8f, 7.4f, 6.2f};
    return reach[position];
}

// The thin cutter: a prism 1 mm thick (z -0.5 to 0.5) over a strip 2 mm wide
// that runs 25 mm along -y from y0, its corners split evenly between the two
// sides (caps triangulated ladder-wise: no inner points).
Mesh* thinCutter(int corners, float x0, float y0)
{
    const int k = corners / 2;
    std::vector<point> outline;
    for (int i = 0; i < k; ++i) {
        const float y = y0 - 25.0f * i / (k - 1);
        outline.push_back(point(x0 + 0.05f * (y0 - y) * (y0 - y) / 25.0f, y, 0));
    }
    for (int i = k - 1; i >= 0; --i) outline.push_back(outline[size_t(i)] + point(2, 0, 0));
    Mesh* m = new Mesh();
    const int n = int(outline.size());
    for (float z : {-0.5f, 0.5f})
        for (point p : outline) m->vertices.push_back(point(p[0], p[1], z));
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        m->faces.push_back(Mesh::Face(i, j, n + j));
        m->faces.push_back(Mesh::Face(i, n + j, n + i));
    }
    for (int side : {0, n})
        for (int i = 0; i + 1 < k; ++i) {
            const int l0 = side + i, l1 = side + i + 1, r0 = side + n - 1 - i, r1 = side + n - 2 - i;
            const bool top = side == n;
            if (top) {
                m->faces.push_back(Mesh::Face(l0, l1, r1));
                m->faces.push_back(Mesh::Face(l0, r1, r0));
            } else {
                m->faces.push_back(Mesh::Face(l0, r1, l1));
                m->faces.push_back(Mesh::Face(l0, r0, r1));
            }
        }
    if (signedVolume(*m) < 0) flip(m);
    return m;
}

std::string codeName(int quadrant, int position) { return std::to_string(10 * quadrant + position); }

}  // namespace

Mesh* molarJig(const char* code)
{
    const bool right = code[0] == '1' || code[0] == '4';
    const bool upper = code[0] == '1' || code[0] == '2';
    Mesh* m = jig(jigReach(6), upper ? 1.1f : 1.0f);
    if (!upper) transform(m, xform::scaling(1.0, 1.0, 1.08));
    if (!right) {
        Mesh* mirrored = mirroredZ(m);
        delete m;
        m = mirrored;
    }
    // The two sides differ a little (their tables are their own).
    if (!right) transform(m, xform::translation(0, 0, upper ? -0.05f : 0.05f));
    return m;
}

void generateTrayBrackets(Writer& w)
{
    const TrayFamily families[4] = {{"mbt018", false, 0.457f}, {"mbt022", false, 0.559f},
                                    {"roth018", true, 0.457f}, {"roth022", true, 0.559f}};
    for (const TrayFamily& fam : families)
        for (bool upper : {true, false})
            for (int position = 1; position <= 5; ++position)
                trayTemplates(w, std::string("tray/") + fam.folder, position, upper, fam, point(0, 1, 0));
    // The first molars, shared by the four families.
    trayTemplates(w, "tray/molar", 6, true, families[0], point(0.046f, 0.989f, 0.142f));
    trayTemplates(w, "tray/molar", 6, false, families[0], point(-0.007f, 0.990f, -0.143f));
}

void generateStepRoth(Writer& w)
{
    // Bonding-direction angles in degrees: asin(-x) of the stored direction.
    const StepRothSpec libraries[2] = {
        {"step", false, {{0, 12.9484f, 10.0f, 5.0f, -3.0f, -5.0f, -6.3859f}, {0, -6.2565f, -6.0f, -8.0f, -12.0f, -16.9953f, -8.0f}}, "38,16,30,6,30"},
        {"roth", true, {{0, 14.8354f, 11.0f, 6.0f, -4.0f, -6.0f, -12.6706f}, {0, -0.1400f, -1.0f, -6.0f, -14.0f, -19.4941f, -10.0f}}, "38,30,30,30,30"},
    };
    // Exact directions of the listed rows (right side codes that carry them).
    const std::map<std::string, std::pair<double, double>> exact[2] = {
        {{"11", {-0.224083, 0.974570}}, {"16", {0.111230, 0.993795}}, {"41", {0.108980, 0.994044}}, {"45", {0.292314, 0.956322}}},
        {{"11", {-0.256038, 0.966667}}, {"16", {0.219371, 0.975641}}, {"41", {0.002444, 0.999997}}, {"45", {0.333661, 0.942693}}},
    };
    for (int li = 0; li < 2; ++li) {
        const StepRothSpec& lib = libraries[li];
        std::vector<int> thin;
        for (const char* p = lib.thinCorners; *p;) {
            thin.push_back(std::atoi(p));
            while (*p && *p != ',') ++p;
            if (*p == ',') ++p;
        }
        std::vector<point> directions(24);
        for (int quadrant : {1, 4}) {
            const bool upper = quadrant == 1;
            for (int position = 1; position <= 6; ++position) {
                const BracketSpec s = stepRothSpec(position, upper, lib.roth);
                Mesh* pad = curvedPad(s.padX, s.padZ, s.depth, s.padNx, s.padNz);
                const std::string code = codeName(quadrant, position);
                const double a = lib.angle[upper ? 0 : 1][position] * kPi / 180;
                double dx = -std::sin(a), dy = std::cos(a);
                auto it = exact[li].find(code);
                if (it != exact[li].end()) {
                    dx = it->second.first;
                    dy = it->second.second;
                }
                turnPadAboutZ(pad, dx, dy);
                checkPadFacesDown(std::string(lib.folder) + "/base_" + code, pad);
                Mesh* bracket = bracketOnPad(pad, s);
                Mesh* cut = cutShell(bracket, pad, 0.05f, 18);
                Mesh* jigMesh = position == 6 ? nullptr : jig(jigReach(position), 0.9f);
                Mesh* cutter = nullptr;
                if (position == 6) {
                    const float x0 = upper ? 4.6f : 4.05f;
                    cutter = boxMesh(point(x0, -23.07f, -0.895f), point(x0 + 2.0f, 1.93f, 0.905f));
                } else {
                    const int corners = upper ? thin[size_t(position - 1)] : 30;
                    cutter = thinCutter(corners, 1.2f + 0.4f * position, 1.9f);
                }
                for (int side = 0; side < 2; ++side) {
                    const int q = side == 0 ? quadrant : (upper ? 2 : 3);
                    const std::string c = codeName(q, position);
                    auto sided = [side](const Mesh* m) { return side == 0 ? new Mesh(*m) : mirroredZ(m); };
                    Mesh* b = sided(bracket);
                    Mesh* p = sided(pad);
                    Mesh* cu = sided(cut);
                    // The molars' box cutter is the same on both sides (z -0.895 to 0.905).
                    Mesh* th = position == 6 ? new Mesh(*cutter) : sided(cutter);
                    const std::string f = lib.folder;
                    w.closed(f + "/bracket_" + c, b);
                    w.open(f + "/base_" + c, p);
                    const EdgeStats ps = edgeStats(*p), cs = edgeStats(*cu);
                    if (ps.boundary < 50 || ps.boundary > 140) fail(f + "/base_" + c + ": pad border count");
                    if (cs.boundary < 70 || cs.boundary > 290) fail(f + "/cut_" + c + ": cut border count");
                    w.open(f + "/cut_" + c, cu);
                    w.closed(f + "/cutter_" + c, th);
                    if (jigMesh) {
                        Mesh* j = sided(jigMesh);
                        w.closed(f + "/jig_" + c, j);
                        delete j;
                    }
                    directions[size_t((q - 1) * 6 + position - 1)] = negatedNormalSum(*p, true);
                    delete b;
                    delete p;
                    delete cu;
                    delete th;
                }
                delete pad;
                delete bracket;
                delete cut;
                delete jigMesh;
                delete cutter;
            }
        }
        w.raw(std::string(lib.folder) + "/directions", directions.data(), directions.size() * sizeof(point));
    }
    for (const char* code : {"16", "26", "36", "46"}) {
        Mesh* m = molarJig(code);
        w.closed(std::string("jigs/molar_") + code, m);
        delete m;
    }
}

}  // namespace partgen
