// Expander screws: bodies (a housing with a key hole through it along y and
// two guide rods along the screw's length), connectors (bars through the
// handler points along the direction the arms leave) and supports, each
// fitted exactly to the catalogue extents. A body keeps within the places its
// collision sub-boxes give it: the housing within the middle of the body, the
// rods within the box of the body over its full length, so that nothing of it
// lies across the way an arm leaves a handler point.
#include <cmath>

#include "gen.h"

namespace partgen {

namespace {

struct Extents {
    const char* name;
    float x0, x1, y0, y1, z0, z1;
};

const Extents kBodies[] = {
    {"K3282_08D", -6.001f, 6.000f, -1.598f, 3.050f, -3.000f, 3.000f},
    {"K3282_10D", -7.250f, 7.252f, -1.600f, 3.050f, -3.000f, 3.000f},
    {"K3282_12D", -8.250f, 8.250f, -1.597f, 3.050f, -3.000f, 3.000f},
    {"K3282_08D_5p", -6.000f, 6.000f, -1.593f, 3.050f, -3.000f, 3.000f},
    {"K3282_10D_5p", -7.250f, 7.250f, -1.593f, 3.050f, -3.000f, 3.000f},
    {"K3282_12D_5p", -8.250f, 8.250f, -1.600f, 3.050f, -3.000f, 3.000f},
    {"K3296_08D", -6.000f, 6.000f, -1.593f, 3.050f, -3.300f, 3.300f},
    {"K3296_10D", -7.250f, 7.250f, -1.593f, 3.050f, -3.300f, 3.300f},
    {"K3296_12D", -8.250f, 8.250f, -1.600f, 3.050f, -3.300f, 3.300f},
    {"K3158_08D", -6.250f, 6.250f, -1.997f, 1.997f, -5.500f, 5.500f},
    {"K3158_09D", -7.000f, 7.000f, -1.997f, 1.997f, -5.500f, 5.500f},
    {"K3158_11D", -8.000f, 8.000f, -1.997f, 1.997f, -5.499f, 5.499f},
    {"K3158_13D", -9.000f, 9.000f, -1.997f, 1.997f, -5.499f, 5.499f},
    {"K3158D08", -6.250f, 6.250f, -2.000f, 2.000f, -5.500f, 5.500f},
    {"K3158D09", -7.000f, 7.000f, -2.000f, 2.000f, -5.498f, 5.498f},
    {"K3158D11", -8.000f, 8.000f, -1.997f, 1.997f, -5.498f, 5.498f},
    {"K3158D13", -9.000f, 9.000f, -1.997f, 1.997f, -5.500f, 5.500f},
    {"K5726_06D", -6.863f, 5.637f, -2.000f, 2.000f, -5.500f, 5.500f},
    {"K5726_09D", -8.800f, 7.200f, -1.997f, 1.997f, -5.500f, 5.500f},
    {"K5718_06D", -6.725f, 5.775f, -2.000f, 2.000f, -5.500f, 5.500f},
    {"K5718_09D", -8.650f, 7.350f, -1.997f, 1.997f, -5.500f, 5.500f},
    {"K5743_06D", -5.650f, 5.650f, -2.000f, 2.000f, -5.500f, 5.500f},
    {"K5743_09D", -7.500f, 7.500f, -2.000f, 2.000f, -5.500f, 5.500f},
    {"K5739_06D", -5.650f, 5.650f, -2.000f, 2.000f, -5.500f, 5.500f},
    {"K5739_09D", -7.500f, 7.500f, -2.000f, 2.000f, -5.500f, 5.500f},
    {"K3349_10D", -5.700f, 5.700f, -3.000f, 3.000f, -3.000f, 3.000f},
    {"K3349_14D", -6.700f, 6.700f, -3.000f, 3.000f, -3.000f, 3.000f},
    {"K3349_18D", -7.700f, 7.700f, -3.000f, 3.000f, -3.010f, 3.000f},
    {"K3349_10D_4p", -6.200f, 6.200f, -3.000f, 3.000f, -3.000f, 3.000f},
    {"K3349_14D_4p", -7.203f, 7.197f, -3.000f, 3.000f, -3.000f, 3.000f},
    {"K3349_18D_4p", -8.194f, 8.206f, -3.000f, 3.000f, -3.010f, 3.000f},
    {"K3164_08D", -6.250f, 6.250f, -1.734f, 2.714f, -2.423f, 2.925f},
    {"K3164_11D", -8.000f, 8.000f, -1.736f, 2.711f, -2.425f, 2.925f},
    {"K3177_08D", -6.250f, 6.250f, -1.751f, 1.748f, -3.249f, 4.251f},
    {"K3177_11D", -8.000f, 8.000f, -1.751f, 1.748f, -3.249f, 4.251f},
    {"K4465_08D", -6.250f, 6.250f, -2.710f, 1.740f, -2.439f, 2.906f},
    {"K4465_11D", -8.000f, 8.000f, -2.707f, 1.740f, -2.441f, 2.909f},
    {"K4465_13D", -9.000f, 9.000f, -2.707f, 1.738f, -2.441f, 2.909f},
    {"K5541_6D", -6.497f, 6.503f, -1.449f, 3.051f, -3.559f, 3.561f},
    {"K5541_9D", -7.997f, 8.003f, -1.449f, 3.051f, -3.559f, 3.561f},
    {"K5537_6D", -6.500f, 6.500f, -1.514f, 1.489f, -3.751f, 3.749f},
};

// How a connector's stubs run: along z through (+-a, h, +-b), along x through
// (+-a, h, +-b), or one bar along x through (+-a, h, c).
enum class Stubs { AlongZ, AlongX, Pair };

struct Connector {
    Extents e;
    Stubs stubs;
    float a, h, b;
};

const Connector kConnectors[] = {
    {{"K3282_supp_5p", -4.300f, 4.300f, 1.650f, 3.050f, -3.200f, 3.200f}, Stubs::AlongZ, 3.6f, 2.35f, 3.2f},
    {{"K3296_supp", -3.900f, 3.900f, 1.646f, 3.050f, -3.500f, 3.500f}, Stubs::AlongZ, 3.2f, 2.35f, 3.5f},
    {{"K3158_supp", -4.950f, 4.950f, -0.400f, 1.420f, -5.000f, 5.000f}, Stubs::AlongX, 4.95f, 0.3f, 4.3f},
    {{"K3158D_supp", -5.151f, 5.150f, 0.047f, 1.553f, -5.223f, 5.227f}, Stubs::AlongX, 5.15f, 0.8f, 4.3f},
    {{"K5726_06D_supp", -5.690f, 5.689f, 0.048f, 1.554f, -5.223f, 5.227f}, Stubs::AlongX, 5.69f, 0.8f, 4.3f},
    {{"K5726_09D_supp", -5.852f, 5.851f, 0.048f, 1.554f, -5.223f, 5.227f}, Stubs::AlongX, 5.85f, 0.8f, 4.3f},
    {{"K5718_06D_supp", -5.653f, 5.650f, 0.048f, 1.554f, -5.223f, 5.227f}, Stubs::AlongX, 5.65f, 0.8f, 4.3f},
    {{"K5718_09D_supp", -5.703f, 5.703f, 0.048f, 1.554f, -5.223f, 5.227f}, Stubs::AlongX, 5.7f, 0.8f, 4.3f},
    {{"K5743_06D_supp", -5.327f, 5.327f, 0.048f, 1.554f, -5.223f, 5.227f}, Stubs::AlongX, 5.33f, 0.8f, 4.3f},
    {{"K5743_09D_supp", -5.677f, 5.675f, 0.048f, 1.554f, -5.223f, 5.227f}, Stubs::AlongX, 5.68f, 0.8f, 4.3f},
    {{"K5739_06D_supp", -5.151f, 5.150f, 0.048f, 1.554f, -5.223f, 5.227f}, Stubs::AlongX, 5.15f, 0.8f, 4.3f},
    {{"K5739_09D_supp", -5.379f, 5.376f, 0.048f, 1.554f, -5.223f, 5.227f}, Stubs::AlongX, 5.38f, 0.8f, 4.3f},
    {{"K3349_10D_supp", -5.700f, 5.700f, -4.501f, 3.600f, -4.500f, 4.501f}, Stubs::AlongZ, 4.1f, 0.7f, 4.5f},
    {{"K3349_14D_supp", -6.700f, 6.700f, -4.501f, 3.600f, -4.501f, 4.500f}, Stubs::AlongZ, 5.1f, 0.7f, 4.5f},
    {{"K3349_18D_supp", -7.700f, 7.700f, -4.501f, 3.600f, -4.501f, 4.500f}, Stubs::AlongZ, 6.1f, 0.7f, 4.5f},
    {{"K3349_10D_supp_4p", -6.200f, 6.200f, -4.500f, 3.600f, -4.500f, 4.500f}, Stubs::AlongZ, 4.6f, 0.7f, 4.5f},
    {{"K3349_14D_supp_4p", -7.200f, 7.200f, -4.500f, 3.600f, -4.500f, 4.500f}, Stubs::AlongZ, 5.6f, 0.7f, 4.5f},
    {{"K3349_18D_supp_4p", -8.200f, 8.200f, -4.500f, 3.600f, -4.500f, 4.500f}, Stubs::AlongZ, 6.6f, 0.7f, 4.5f},
    {{"K3164_supp", -5.750f, 5.750f, 0.941f, 3.277f, -1.632f, 1.733f}, Stubs::Pair, 5.75f, 1.9f, 0.05f},
    {{"K3177_supp", -5.750f, 5.750f, -2.001f, 1.993f, -3.753f, -1.259f}, Stubs::Pair, 5.75f, 0.0f, -2.65f},
    {{"K4465_supp", -5.750f, 5.750f, -3.273f, -0.937f, -1.648f, 1.717f}, Stubs::Pair, 5.75f, -1.9f, 0.05f},
};

// Where a body's parts may lie, from its collision sub-boxes: the housing's
// half length along x at most (it spans the body's full height and width), and
// the box of the rods (centre y and z, half sizes in y and z; the rods run the
// body's full length).
struct BodyRoom {
    float housing;
    float cy, cz, hy, hz;
};

BodyRoom roomOf(const std::string& name)
{
    const auto is = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    const auto sized = [&](float six, float nine) { return name.find("06D") != std::string::npos ? six : nine; };
    if (is("K3282")) return {name.find("_5p") != std::string::npos ? 5.65f : 5.25f, 0, 0, 1, 2.9f};
    if (is("K3296")) return {5.25f, 0, 0, 1, 2.9f};
    if (is("K3158")) return {4.75f, 0, 0, 1, 3.25f};
    if (is("K5726")) return {sized(5.3f, 5.45f), 0, 0, 1, 3.25f};
    if (is("K5718")) return {sized(5.25f, 5.3f), 0, 0, 1, 3.25f};
    if (is("K5743")) return {sized(4.925f, 5.275f), 0, 0, 1, 3.25f};
    if (is("K5739")) return {sized(4.75f, 4.975f), 0, 0, 1, 3.25f};
    if (is("K3349")) return {1e9f, 0, 0, 3, 3};
    if (is("K3164") || is("K4465")) return {5.1f, 0, 0.05f, 1, 2.125f};
    if (is("K3177")) return {5.2f, 0, 1.13f, 1, 2.125f};
    // The narrow middle block that alone reaches the full depth.
    if (is("K5541")) return {name.find("6D") != std::string::npos ? 0.93f : 1.2f, 0, 0, 0.75f, 2};
    if (is("K5537")) return {6.2f, 0, 0, 1.5f, 3.75f};
    fail("no sub-boxes for the body " + name);
}

// Housing with a key hole along y, two guide rods along x.
Mesh* body(const Extents& e)
{
    const BodyRoom room = roomOf(e.name);
    const float lx = e.x1 - e.x0, ly = e.y1 - e.y0, lz = e.z1 - e.z0;
    const point c((e.x0 + e.x1) / 2, (e.y0 + e.y1) / 2, (e.z0 + e.z1) / 2);
    const float round = 0.3f * std::min(ly, lz) / 2;
    Mesh* housing = bar(point(c[0], e.y0, c[2]), point(c[0], e.y1, c[2]), point(1, 0, 0),
                        std::min(0.27f * lx, room.housing), lz / 2, round, 3, 2);
    const float rod = std::min(room.hy, room.hz / 3);
    const float rz = room.hz - rod;
    Mesh* rod1 = cylinder(point(e.x0, room.cy, room.cz + rz), point(e.x1, room.cy, room.cz + rz), rod, 20, 6);
    Mesh* rod2 = cylinder(point(e.x0, room.cy, room.cz - rz), point(e.x1, room.cy, room.cz - rz), rod, 20, 6);
    Mesh* key = cylinder(point(c[0], e.y0 - 1, c[2]), point(c[0], e.y1 + 1, c[2]), std::min(0.5f, 0.09f * lz), 16);
    Mesh* m = subtract(uniteAll({housing, rod1, rod2}), key);
    fitBox(m, point(e.x0, e.y0, e.z0), point(e.x1, e.y1, e.z1));
    return m;
}

Mesh* stubBar(point a, point b, point across, int stacks = 4)
{
    return bar(a, b, across, 0.7f, 0.7f, 0.25f, 3, stacks);
}

// The K3349 connector within its collision boxes (which take no margin): a
// stub along z through each handler point out to the end of the screw, low
// enough for the box beneath the body; a leg under each stub down to the
// lowest extent; and at the +x end, the one end with a tall box, a post up to
// the highest extent. Nothing stands at a top corner, where the boxes do not
// look and a sloping palate would come.
Mesh* k3349Connector(const Connector& c)
{
    const Extents& e = c.e;
    std::vector<Mesh*> parts;
    for (float sx : {-1.0f, 1.0f}) {
        const float inner = c.a - 0.7f, outer = sx > 0 ? e.x1 : -e.x0;
        const float cx = sx * (inner + outer) / 2, hx = (outer - inner) / 2;
        parts.push_back(bar(point(cx, c.h, e.z0), point(cx, c.h, e.z1), point(1, 0, 0), hx, 0.6f, 0.25f, 3, 4));
        parts.push_back(bar(point(sx * c.a, e.y0, 0), point(sx * c.a, c.h, 0), point(1, 0, 0), 0.7f, 0.7f, 0.25f, 3, 4));
    }
    parts.push_back(bar(point(e.x1 - 0.75f, c.h, 0), point(e.x1 - 0.75f, e.y1, 0), point(1, 0, 0), 0.7f, 1.0f, 0.25f, 3, 4));
    Mesh* m = uniteAll(parts);
    fitBox(m, point(e.x0, e.y0, e.z0), point(e.x1, e.y1, e.z1));
    return m;
}

Mesh* connector(const Connector& c)
{
    if (std::string(c.e.name).rfind("K3349", 0) == 0) return k3349Connector(c);
    std::vector<Mesh*> parts;
    if (c.stubs == Stubs::AlongZ)
        for (float sx : {-1.0f, 1.0f})
            parts.push_back(stubBar(point(sx * c.a, c.h, -c.b), point(sx * c.a, c.h, c.b), point(1, 0, 0)));
    else if (c.stubs == Stubs::AlongX)
        for (float sz : {-1.0f, 1.0f})
            parts.push_back(stubBar(point(-c.a, c.h, sz * c.b), point(c.a, c.h, sz * c.b), point(0, 0, 1)));
    else
        parts.push_back(stubBar(point(-c.a, c.h, c.b), point(c.a, c.h, c.b), point(0, 0, 1), 8));
    Mesh* m = append(parts);
    fitBox(m, point(c.e.x0, c.e.y0, c.e.z0), point(c.e.x1, c.e.y1, c.e.z1));
    return m;
}

Mesh* fitted(Mesh* m, point lo, point hi)
{
    fitBox(m, lo, hi);
    return m;
}

}  // namespace

void generateExpanders(Writer& w)
{
    for (const Extents& e : kBodies) {
        Mesh* m = body(e);
        w.closed(std::string("expander/") + e.name, m);
        delete m;
    }
    for (const Connector& c : kConnectors) {
        Mesh* m = connector(c);
        w.closed(std::string("expander/") + c.e.name, m);
        delete m;
    }
    // The two halves of the K3282 connector.
    Mesh* neg = fitted(stubBar(point(-3.2f, 2.35f, -3.2f), point(-3.2f, 2.35f, 3.2f), point(1, 0, 0)),
                       point(-3.9f, 1.65f, -3.2f), point(-2.5f, 3.05f, 3.2f));
    Mesh* pos = fitted(stubBar(point(3.2f, 2.35f, -3.2f), point(3.2f, 2.35f, 3.2f), point(1, 0, 0)),
                       point(2.5f, 1.65f, -3.2f), point(3.9f, 3.046f, 3.2f));
    w.closed("expander/K3282_supp_YNeg", neg);
    w.closed("expander/K3282_supp_YPos", pos);
    delete neg;
    delete pos;

    // K5541: two connectors of one topology (one face table, two vertex tables).
    Connector k5541 = {{"K5541_6D_supp", -3.622f, 3.628f, 1.651f, 3.051f, -3.198f, 3.202f}, Stubs::AlongZ, 2.92f, 2.35f, 3.2f};
    Mesh* six = connector(k5541);
    k5541.e = {"K5541_9D_supp", -3.897f, 3.903f, 1.651f, 3.051f, -3.198f, 3.202f};
    k5541.a = 3.2f;
    Mesh* nine = connector(k5541);
    if (six->faces != nine->faces) fail("K5541 connectors differ in topology");
    w.checkClosed("expander/K5541_9D_supp", nine);
    w.checkClosed("expander/K5541_6D_supp", six);
    w.faces("expander/K5541_supp", six);
    w.vertices("expander/K5541_6D_supp", six);
    w.vertices("expander/K5541_9D_supp", nine);
    delete six;
    delete nine;

    // K5537: a frame of a bar through the handler points and two cross bars;
    // its supports, a bar below the body at -z.
    Mesh* frame = uniteAll({bar(point(-5.79f, 1.39f, 0.03f), point(5.79f, 1.39f, 0.03f), point(0, 0, 1), 0.6f, 0.6f, 0.2f, 3, 8),
                            bar(point(-4.6f, 0.0f, -4.45f), point(-4.6f, 0.0f, 4.45f), point(1, 0, 0), 0.55f, 2.0f, 0.2f, 3, 6),
                            bar(point(4.6f, 0.0f, -4.45f), point(4.6f, 0.0f, 4.45f), point(1, 0, 0), 0.55f, 2.0f, 0.2f, 3, 6)});
    fitBox(frame, point(-5.8f, -2.184f, -4.45f), point(5.8f, 2.201f, 4.45f));
    w.closed("expander/K5537_6D_supp", frame);
    delete frame;
    Mesh* supports = fitted(bar(point(-4.0f, 0.95f, -5.0f), point(3.8f, 0.95f, -5.0f), point(0, 0, 1), 1.0f, 0.5f, 0.2f, 3, 6),
                            point(-4.014f, 0.42f, -6.012f), point(3.767f, 1.492f, -3.999f));
    w.closed("expander/K5537_6D_supports", supports);
    delete supports;
}

}  // namespace partgen
