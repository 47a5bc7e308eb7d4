// TAD parts: threaded screws, the screw-head and scan-body templates with
// their reference vertices, rings, supporters, fasteners, holers and analogs.
// All are built about the y axis (the screw axis), heads at -y.
#include <cmath>
#include <cstdint>

#include "gen.h"

namespace partgen {

namespace {

using Profile = std::vector<std::pair<float, float>>;  // (radius, y)

// Every segment of the profile cut into pieces no longer than step.
Profile densify(const Profile& p, float step)
{
    Profile out;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        const float dr = p[i + 1].first - p[i].first, dy = p[i + 1].second - p[i].second;
        const int n = std::max(1, int(std::ceil(std::sqrt(dr * dr + dy * dy) / step)));
        for (int k = 0; k < n; ++k) out.push_back({p[i].first + dr * k / n, p[i].second + dy * k / n});
    }
    out.push_back(p.back());
    return out;
}

Mesh* aboutY(const Profile& p, int slices, End openEnds = End::Cap, float phase = 0.0f)
{
    if (phase == 0.0f) return revolve(point(0, 0, 0), point(0, 1, 0), point(1, 0, 0), p, slices, openEnds);
    // With a phase: ring points start at the angle `phase`.
    std::vector<std::vector<point>> rings;
    const bool startPole = p.front().first <= 0, endPole = p.back().first <= 0;
    for (size_t i = startPole ? 1 : 0; i < (endPole ? p.size() - 1 : p.size()); ++i)
        rings.push_back(circle(point(0, p[i].second, 0), point(1, 0, 0), point(0, 0, -1), p[i].first, slices, phase));
    return ringSurface(rings, startPole ? End::Pole : openEnds, endPole ? End::Pole : openEnds, false,
                       point(0, p.front().second, 0), point(0, p.back().second, 0));
}

// Orients an open surface of revolution so that the normal at vertex v
// (from the faces around it) points along `outward`.
void orientBy(Mesh* m, int v, point outward)
{
    point n(0, 0, 0);
    for (const auto& f : m->faces)
        if (f[0] == v || f[1] == v || f[2] == v)
            n += cross(m->vertices[size_t(f[1])] - m->vertices[size_t(f[0])], m->vertices[size_t(f[2])] - m->vertices[size_t(f[0])]);
    if (dot(n, outward) < 0) flip(m);
}

int nearestVertex(const Mesh& m, point p)
{
    int best = 0;
    for (size_t i = 1; i < m.vertices.size(); ++i)
        if (dist2(m.vertices[i], p) < dist2(m.vertices[size_t(best)], p)) best = int(i);
    return best;
}

// A threaded screw from its head at y = -0.5 to its tip at y = length: head,
// neck, a shank with a helical thread of pitch 0.6 and a pointed tip.
Mesh* screw(float length)
{
    const int sectors = 144;
    const int rings = 205;
    std::vector<std::vector<point>> ringPts;
    const float y0 = -0.5f;
    const float pitch = 0.6f;
    for (int i = 0; i < rings; ++i) {
        const float y = y0 + (length - y0) * float(i) / float(rings);
        std::vector<point> ring;
        for (int j = 0; j < sectors; ++j) {
            const double a = 2 * kPi * j / sectors;
            float r;
            if (y < 0.9f) {
                r = 1.62f;
            } else if (y < 1.3f) {
                r = 1.62f - (1.62f - 1.05f) * (y - 0.9f) / 0.4f;
            } else if (y < 2.0f) {
                r = 1.05f;
            } else {
                // Thread: a triangle wave around the core along the helix.
                const float phase = float(std::fmod((y - a / (2 * kPi) * pitch) / pitch + 100.0, 1.0));
                const float tri = 1.0f - std::fabs(2.0f * phase - 1.0f);
                const float taper = std::min(1.0f, std::max(0.15f, (length - y) / 1.6f));
                r = (0.5f + 0.3f * tri) * taper + (y < 2.4f ? (2.4f - y) / 0.4f * 0.2f : 0.0f);
            }
            ring.push_back(point(float(r * std::cos(a)), y, float(-r * std::sin(a))));
        }
        ringPts.push_back(ring);
    }
    Mesh* m = ringSurface(ringPts, End::Pole, End::Pole, false, point(0, y0, 0), point(0, length, 0));
    return m;
}

// Square-section ring about the y axis between the radii, height 2h.
Mesh* annulus(float r1, float r2, float h, int around)
{
    std::vector<std::vector<point>> rings;
    for (int i = 0; i < around; ++i) {
        const double a = 2 * kPi * i / around;
        const point radial(float(std::cos(a)), 0, float(-std::sin(a)));
        std::vector<point> section;
        const float rs[4] = {r2, r2, r1, r1}, ys[4] = {-h, h, h, -h};
        for (int k = 0; k < 4; ++k) section.push_back(radial * rs[k] + point(0, ys[k], 0));
        // Rounded corners: two more points per side midpoint keep it simple.
        rings.push_back(section);
    }
    return ringSurface(rings, End::Open, End::Open, true);
}

// Ring with a tab on +z whose end is left open (a rim of `rim` edges).
Mesh* tabRing(float r1, int rim)
{
    Mesh* ring = annulus(r1, 2.0f, 0.5f, 90);
    Mesh* tab = cylinder(point(0, 0, 1.7f), point(0, 0, 2.4f), 0.35f, rim, 2);
    Mesh* m = unite(ring, tab);
    removeFaces(m, [](const Mesh& mm, int f) {
        return allCornersNear(mm, f, [](const point& p) { return std::fabs(p[2] - 2.4f) < 1e-5f; });
    });
    return m;
}

void writeReference(Writer& w, const std::string& name, int index)
{
    const int32_t v = index;
    w.raw(name + ".ref", &v, sizeof v);
}

}  // namespace

void generateTads(Writer& w)
{
    const std::string d = "tads/";
    const std::pair<const char*, float> screws[4] = {{"Screw003_2007_10", 9.0f}, {"Screw003_2009_10", 11.0f},
                                                     {"Screw003_2011_10", 13.0f}, {"Screw003_2013_10", 15.0f}};
    for (const auto& [name, length] : screws) {
        Mesh* m = screw(length);
        w.closed(d + name, m);
        delete m;
    }

    // Screw head template: the head from the neck up, with its socket; the
    // socket's bottom centre is the reference (normal -y).
    {
        Mesh* m = aboutY(densify({{1.1f, 2.01f}, {1.1f, 1.3f}, {1.62f, 0.9f}, {1.62f, -0.5f}, {0.55f, -0.5f},
                                  {0.55f, 1.5969f}, {0.0f, 1.5969f}},
                                 0.12f),
                         136, End::Open);
        const int ref = int(m->vertices.size()) - 1;
        orientBy(m, ref, point(0, -1, 0));
        w.open(d + "ScrewHead", m, 136);
        writeReference(w, d + "ScrewHead", ref);
        delete m;
    }
    // Scan bodies: open at their base, closed by a flat top at -y.
    {
        const float phase = float(std::atan2(0.43125, 2.15577));
        Mesh* m = aboutY(densify({{2.2f, 2.0f}, {2.2f, -3.56724f}, {2.2f, -5.3f}, {1.9f, -5.8f}, {0.0f, -5.8f}}, 0.25f),
                         175, End::Open, phase);
        const point refPoint(2.15577f, -3.56724f, -0.43125f);
        const int ref = nearestVertex(*m, refPoint);
        if (dist(m->vertices[size_t(ref)], refPoint) > 0.01f) fail("scan body reference");
        m->vertices[size_t(ref)] = refPoint;
        orientBy(m, int(m->vertices.size()) - 1, point(0, -1, 0));
        w.open(d + "ScanBody", m, 175);
        writeReference(w, d + "ScanBody", ref);
        delete m;
    }
    {
        Mesh* m = aboutY(densify({{2.2f, -2.1f}, {2.2f, -5.3f}, {1.9f, -5.8001f}, {0.0f, -5.8001f}}, 0.2f), 362, End::Open);
        const int ref = int(m->vertices.size()) - 1;
        orientBy(m, ref, point(0, -1, 0));
        w.open(d + "ScanBodyShort", m, 362);
        writeReference(w, d + "ScanBodyShort", ref);
        delete m;
    }
    const point psmRef(-0.0217504f, -6.02748f, 0.00123261f);
    {
        Mesh* m = aboutY(densify({{2.5f, 1.95f}, {2.5f, -5.4f}, {2.0f, -6.02748f}, {0.0f, -6.02748f}}, 0.25f), 85, End::Open);
        const int ref = int(m->vertices.size()) - 1;
        m->vertices[size_t(ref)] = psmRef;
        orientBy(m, ref, point(0, -1, 0));
        w.open(d + "ScanBodyPSM", m, 85);
        writeReference(w, d + "ScanBodyPSM", ref);
        delete m;
    }
    {
        Mesh* m = aboutY(densify({{2.0f, -1.59f}, {2.0f, -5.5f}, {1.6f, -6.02748f}, {0.0f, -6.02748f}}, 0.2f), 114, End::Open);
        const int ref = int(m->vertices.size()) - 1;
        m->vertices[size_t(ref)] = psmRef;
        for (point& p : m->vertices) p[0] = std::max(p[0], -1.5f);  // the flat side
        orientBy(m, ref, point(0, -1, 0));
        w.open(d + "ScanBodyPSMShort", m, 114);
        writeReference(w, d + "ScanBodyPSMShort", ref);
        delete m;
    }
    {
        Mesh* ring = tabRing(1.3f, 15);
        w.open(d + "Ring", ring, 15);
        delete ring;
        Mesh* tolerant = tabRing(1.4f, 13);
        w.open(d + "RingTolerant", tolerant, 13);
        delete tolerant;
        Mesh* ref = annulus(1.125f, 2.0f, 0.5f, 120);
        w.closed(d + "RingRef", ref);
        delete ref;
    }
    struct Solid {
        const char* name;
        Profile profile;
        int slices;
    };
    const Solid solids[] = {
        {"Supporter", {{0, 1.88f}, {2.2f, 1.88f}, {2.2f, 3.0f}, {1.3f, 5.0f}, {1.0f, 10.6f}, {0.6f, 10.95f}, {0, 10.95f}}, 64},
        {"Fastener", {{0, -1.7f}, {1.2f, -1.7f}, {1.75f, -1.2f}, {1.75f, 0.9f}, {1.3f, 1.5f}, {0, 1.5f}}, 64},
        {"Holer", {{0, -6.81f}, {2.0f, -6.81f}, {2.4f, -6.3f}, {2.4f, 1.5f}, {1.9f, 2.02f}, {0, 2.02f}}, 72},
        {"Analog", {{0, -0.5f}, {1.65f, -0.5f}, {1.65f, 1.5f}, {1.3f, 2.0f}, {1.3f, 10.5f}, {0.9f, 11.0f}, {0, 11.0f}}, 56},
        {"AnalogHoler", {{0, 1.8f}, {1.5f, 1.8f}, {1.5f, 10.6f}, {1.2f, 11.0f}, {0, 11.0f}}, 48},
        {"AnalogDischarger", {{0, 8.8f}, {0.55f, 8.8f}, {0.55f, 49.0f}, {0, 49.0f}}, 24},
    };
    for (const Solid& s : solids) {
        Mesh* m = aboutY(densify(s.profile, 0.5f), s.slices);
        w.closed(d + s.name, m);
        delete m;
    }
}

}  // namespace partgen
