// Parts of the digital distalizer, stored for the left side: hooks with an
// open retention hole and their marker vertices, molar parts with their frame
// markers, pads, connections, base plates, cuts and holers.
#include <cmath>

#include "gen.h"

namespace partgen {

namespace {

// A face passes only when its corners lie within 1e-5 of the plane. Side walls that merely touch
// the plane stay, and their free edges become the rim.
bool atZ(const Mesh& m, int f, float z)
{
    return allCornersNear(m, f, [z](const point& p) { return std::fabs(p[2] - z) < 1e-5f; });
}

// Appends the markers of a hook: the rim points in loop order, the hole
// centre and three points from it along x (dx), +y and +z (0.1 mm).
void appendHookMarkers(Mesh* m, const std::vector<int>& rim, point centreOffset, float dx)
{
    // The markers are loose vertices that no face uses, appended after the mesh's own vertices, so
    // their order is the only way to tell them apart. A rim of n points gives n + 4 markers.
    std::vector<point> outline;
    for (int v : rim) outline.push_back(m->vertices[size_t(v)]);
    point centre(0, 0, 0);
    for (const point& p : outline) centre += p;
    // The offset moves the centre and the three points measured from it, but not the rim copies.
    // Kind 1 uses it to shift its centre 0.1 mm along +x.
    centre = centre * (1.0f / float(outline.size())) + centreOffset;
    for (const point& p : outline) m->vertices.push_back(p);
    m->vertices.push_back(centre);
    m->vertices.push_back(centre + point(dx, 0, 0));
    m->vertices.push_back(centre + point(0, 0.1f, 0));
    m->vertices.push_back(centre + point(0, 0, 0.1f));
}

Mesh* hookBlock()
{
    return bar(point(0, -0.1f, 0), point(0, 1.6f, 0), point(1, 0, 0), 1.4f, 1.3f, 0.3f, 3, 2);
}

// Kinds 0 and 1: one round arm toward -z whose end is left open.
Mesh* roundHook(int slices, float radius, float holeZ, point centreOffset, float dx)
{
    // The arm starts at z = -0.6, inside the block (which reaches z = -1.3), so the union swallows
    // that end and only the cap at holeZ remains to be opened.
    Mesh* arm = cylinder(point(0, 0.9f, -0.6f), point(0, 0.9f, holeZ), radius, slices, 3);
    Mesh* m = unite(hookBlock(), arm);
    removeFaces(m, [holeZ](const Mesh& mm, int f) { return atZ(mm, f, holeZ); });
    const auto loops = boundaryLoops(*m);
    // The rim must keep one point per slice: the caller writes this hook with fixed counts, which
    // a split or merged rim edge would break.
    if (loops.size() != 1 || int(loops[0].size()) != slices) fail("hook rim");
    appendHookMarkers(m, loops[0], centreOffset, dx);
    return m;
}

// Kind 2: two square arms, each end left open (two rims of 4 edges).
Mesh* squareHook()
{
    const float holeZ = -3.3f;
    // With no corner rounding each arm end has just four edges. The arms span x -0.9 to -0.3 and
    // 0.3 to 0.9, so they stay apart and leave two separate rims.
    Mesh* left = bar(point(-0.6f, 0.85f, -0.6f), point(-0.6f, 0.85f, holeZ), point(1, 0, 0), 0.3f, 0.35f, 0.0f, 0, 4);
    Mesh* right = bar(point(0.6f, 0.85f, -0.6f), point(0.6f, 0.85f, holeZ), point(1, 0, 0), 0.3f, 0.35f, 0.0f, 0, 4);
    Mesh* m = uniteAll({hookBlock(), left, right});
    removeFaces(m, [holeZ](const Mesh& mm, int f) { return atZ(mm, f, holeZ); });
    auto loops = boundaryLoops(*m);
    if (loops.size() != 2 || loops[0].size() != 4 || loops[1].size() != 4) fail("square hook rims");
    // Only the first loop is marked, giving 4 + 4 = 8 markers; the second arm's rim stays open
    // without any.
    appendHookMarkers(m, loops[0], point(0, 0, 0), -0.0914f);
    return m;
}

// Molar frame markers: the origin and the points 0.1 mm along +x, +y, +z.
void appendMolarMarkers(Mesh* m)
{
    const point o(0, 1.79823f, 0.814433f);
    m->vertices.push_back(o);
    m->vertices.push_back(o + point(0.1f, 0, 0));
    m->vertices.push_back(o + point(0, 0.1f, 0));
    m->vertices.push_back(o + point(0, 0, 0.1f));
}

// From the S6604 tables' frame into the molar frame: a quarter turn about z
// taking the tube's base to -y, the channel onto (0, 1.8) at z = 0.8.
xform tubeToMolar() { return xform::translation(-0.7, 1.8, 0.8) * xform::rotation(-kPi / 2, 0.0, 0.0, 1.0); }

Mesh* r6604()
{
    Mesh* housing = bar(point(0, 1.8f, -1.4f), point(0, 1.8f, 3.0f), point(1, 0, 0), 1.2f, 1.0f, 0.3f, 3, 6);
    Mesh* base = bar(point(0, -0.35f, 0.8f), point(0, 1.0f, 0.8f), point(1, 0, 0), 1.8f, 2.4f, 0.35f, 3, 2);
    // The channel runs past both ends of the housing (z -1.4 to 3.0), so it cuts right through and
    // no end faces coincide.
    Mesh* channel = bar(point(0, 1.8f, -3), point(0, 1.8f, 5), point(1, 0, 0), 0.36f, 0.28f, 0.05f, 2, 1);
    return subtract(unite(housing, base), channel);
}

Mesh* pad(float hx, float hz, float depth, float cz = 0)
{
    // The pad's centre is at y = 0 and its corners at -depth. For depth 0.35 the middle of each
    // side lies at -0.175.
    return gridSheet(10, 12, [=](float u, float v) {
        const float x = (2 * u - 1) * hx, z = (2 * v - 1) * hz;
        return point(x, -depth * ((x / hx) * (x / hx) + (z / hz) * (z / hz)) / 2, z + cz);
    });
}

}  // namespace

void generateDistalizer(Writer& w)
{
    const std::string d = "distalizer/";
    {
        Mesh* h0 = roundHook(37, 0.55f, -3.55f, point(0, 0, 0), -0.1f);
        // The counts are 37 rim edges and 37 + 4 = 41 markers; they must change together with the
        // slice count.
        w.open(d + "hook_k0", h0, 37, 41);
        delete h0;
        Mesh* h1 = roundHook(40, 0.6f, -3.8f, point(0.1f, 0, 0), 0.1f);
        w.open(d + "hook_k1", h1, 40, 44);
        delete h1;
        Mesh* h2 = squareHook();
        w.open(d + "hook_k2", h2, 8, 8);
        delete h2;
    }
    {
        Mesh* tube = s6604Tube();
        transform(tube, tubeToMolar());
        // The markers are given in the molar frame, so they are added after the transform; added
        // earlier, they would be turned and shifted with the tube.
        appendMolarMarkers(tube);
        w.closed(d + "molar_s6604", tube, 4);
        delete tube;
        Mesh* part = r6604();
        appendMolarMarkers(part);
        w.closed(d + "molar_r6604", part, 4);
        delete part;
        Mesh* cut = s6604Cut();
        // The cut takes the same transform as the tube, which keeps the two aligned.
        transform(cut, tubeToMolar());
        w.closed(d + "tubecut", cut);
        delete cut;
    }
    {
        Mesh* p0 = pad(1.3f, 1.2f, 0.35f);
        Mesh* p1 = pad(1.1f, 1.0f, 0.3f);
        Mesh* p2 = pad(1.4f, 1.3f, 0.35f);
        Mesh* pm = pad(1.8f, 2.4f, 0.8f, 0.0f);
        w.open(d + "pad_k0", p0);
        w.open(d + "pad_k1", p1);
        w.open(d + "pad_k2", p2);
        w.open(d + "pad_molar", pm);
        for (Mesh* p : {p0, p1, p2, pm}) delete p;
    }
    {
        Mesh* closed = bar(point(0, 1.8f, -0.6f), point(0, 1.8f, 4.9f), point(1, 0, 0), 0.45f, 0.45f, 0.15f, 3, 8);
        w.closed(d + "connection", closed);
        delete closed;
        Mesh* open = bar(point(0, 1.8f, -0.5f), point(0, 1.8f, 3.3f), point(1, 0, 0), 0.4f, 0.4f, 0.0f, 0, 8);
        removeFaces(open, [](const Mesh& mm, int f) { return atZ(mm, f, 3.3f); });
        w.open(d + "connection_open", open, 4);
        delete open;
    }
    {
        // Each plate is 0.05 to 0.2 mm larger per half side than the pad of the same kind.
        const float half[3][2] = {{1.5f, 1.4f}, {1.25f, 1.15f}, {1.55f, 1.35f}};
        for (int k = 0; k < 3; ++k) {
            Mesh* plate = bar(point(0, -2.5f, 0), point(0, 0.3f, 0), point(1, 0, 0), half[k][0], half[k][1], 0.3f, k == 1 ? 2 : 3, 3);
            w.closed(d + "plate_k" + std::to_string(k), plate);
            delete plate;
        }
    }
    {
        // The two boxes mirror each other in z: -0.87 to 0.93 against -0.93 to 0.87.
        Mesh* b16 = boxMesh(point(4.55f, -23.07f, -0.87f), point(6.55f, 1.93f, 0.93f));
        Mesh* b26 = boxMesh(point(4.55f, -23.07f, -0.93f), point(6.55f, 1.93f, 0.87f));
        w.closed(d + "box_16", b16);
        w.closed(d + "box_26", b26);
        delete b16;
        delete b26;
    }
    {
        // These repeat the arm ends of the three hook kinds above and must follow them if an arm's
        // length changes.
        const float holeZ[3] = {-3.55f, -3.8f, -3.3f};
        for (int k = 0; k < 3; ++k) {
            Mesh* cut = bar(point(0, -0.3f, holeZ[k] - 0.1f), point(0, 2.1f, holeZ[k] - 0.1f), point(1, 0, 0), 1.2f, 1.2f, 0.25f, 3, 2);
            // The shift by the half width puts one face 0.1 mm beyond the arm's open end. For kind
            // 0 the cut spans z -3.65 to -1.25.
            transform(cut, xform::translation(0, 0, 1.2f));
            w.closed(d + "hookcut_k" + std::to_string(k), cut);
            delete cut;
        }
    }
    {
        struct Holer {
            const char* name;
            float z0, z1;
        };
        const Holer holers[4] = {{"holer_s0_ant", 0.1f, 2.5f}, {"holer_s0_post", -2.6f, -0.2f},
                                 {"holer_s1_ant", -0.05f, 2.35f}, {"holer_s1_post", -2.3f, -0.8f}};
        for (const Holer& h : holers) {
            Mesh* m = bar(point(0, 0.9f, h.z0), point(0, 0.9f, h.z1), point(1, 0, 0), 0.55f, 0.8f, 0.45f, 5, 4);
            w.closed(d + h.name, m);
            delete m;
        }
    }
}

}  // namespace partgen
