/*
 * Supplies the expander parts, tubes, glyphs, hook path and plate, either loaded from named tables
 * or built from numbers written here. Solids go through expanderPart, turnablePart or tube to
 * meshFromResource; collision boxes and handler points are computed by small per-family helpers
 * that the getters call with their own dimensions. A body, its connector, its boxes and its
 * handlers are separate calls sharing one frame, so a caller has to pass the same turned flag to
 * each of them. No state is kept, and the calls may come in any order.
 */
#include "QuarnelConstructor.h"

#include <QByteArray>

#include "MeshComponents.h"
#include "PartTables.h"

using meshkernel::Mesh;
using meshkernel::point;
using partlibrary::Reflection;
using SubBox = QuarnelConstructor::SubBox;
using SubBoxes = QuarnelConstructor::SubBoxes;

namespace {

// Vertices and faces can come from different tables: faceTable names the face table of a part that
// shares its faces with another, and null means the part's own name serves for both. The two
// strings are locals, so their constData pointers stay valid until meshFromResource returns.
Mesh* expanderPart(const char* name, Reflection reflection = Reflection::None, const char* faceTable = nullptr)
{
    const QByteArray v = QByteArray("expander/") + name;
    const QByteArray f = faceTable ? QByteArray("expander/") + faceTable : v;
    return partlibrary::meshFromResource(v.constData(), reflection, f.constData());
}

// Loads the table as stored and then turns the new mesh in place, so one table serves both
// positions of the screw.
Mesh* turnablePart(const char* name, bool turned)
{
    Mesh* mesh = expanderPart(name);
    if (turned) partlibrary::applyQuarterTurnY(mesh);
    return mesh;
}

// The last three arguments are half sizes, not full ones: a box at 0 with hx = 6 reaches from x =
// -6 to x = 6.
SubBox subBox(float cx, float cy, float cz, float hx, float hy, float hz)
{
    return {point(cx, cy, cz), point(hx, hy, hz)};
}

// Turns the centres only. The half sizes stay as they are because they are measured along the
// body's reference axes, which turn with the placed body; swapping hx and hz here would turn the
// box twice. The list is taken by value, so the caller's boxes are not changed.
SubBoxes turnedBoxes(SubBoxes boxes, bool turned)
{
    if (turned)
        for (SubBox& b : boxes) b.first = partlibrary::quarterTurnY(b.first);
    return boxes;
}

// K3282 and K3296: the middle of the body, the body over its length, the
// connector stubs grown by the margin.
SubBoxes k32Boxes(float length, float middleX, float middleZ, float stubX, float stubZ, float m)
{
    // The margin widens the stub box in y and z but not in x: with stubX = 3.9, stubZ = 3.2 and m
    // = 0.5 its half sizes are 3.9, 1.2 and 3.7. The first two boxes do not depend on m.
    return {subBox(0, 0.725f, 0, middleX, 2.32f, middleZ), subBox(0, 0, 0, length, 1, 2.9f),
            subBox(0, 2.35f, 0, stubX, m + 0.7f, m + stubZ)};
}

SubBoxes k3158Boxes(float length, float m)
{
    // Here the margin widens the connector box in x and y and leaves z at 5, the other way round
    // from k32Boxes in x and z: m = 0.5 gives half sizes 5.45, 1.41 and 5.
    return {subBox(0, 0, 0, 4.75f, 2, 5.5f), subBox(0, 0, 0, length, 1, 3.25f), subBox(0, 0.5f, 0, m + 4.95f, m + 0.91f, 5)};
}

SubBoxes k3158DBoxes(float length, float m)
{
    // The first two boxes equal those of k3158Boxes; only the connector box differs. Its centre
    // height of 0.8 is also the height of the K3158D handler points.
    return {subBox(0, 0, 0, 4.75f, 2, 5.5f), subBox(0, 0, 0, length, 1, 3.25f), subBox(0, 0.8f, 0, m + 5, m + 0.9f, 5.25f)};
}

// bodyX shifts the length box alone, for bodies that are not centred on the origin: K5726_06D has
// bodyX = -0.615 and length = 6.25, so the box runs from x = -6.865 to 5.635. The other two
// centres lie on the Y axis, so the quarter turn moves only this one; where bodyX is 0 (K5743,
// K5739) the flag leaves all three centres in place.
SubBoxes turnableBoxes(float middleX, float bodyX, float length, float stubX, float m, bool turned)
{
    return turnedBoxes({subBox(0, 0, 0, middleX, 2, 5.5f), subBox(bodyX, 0, 0, length, 1, 3.25f),
                        subBox(0, 0.8f, 0, m + stubX, m + 0.75f, 5.225f)},
                       turned);
}

SubBoxes k3349Boxes(float length)
{
    return {subBox(0, 0, 0, length, 3, 3), subBox(0, -1.6f, 0, length, 2.95f, 4.5f),
            subBox(length - 0.75f, 2.5f, 0, 0.75f, 1.11f, 3.4f)};
}

SubBoxes k3164Boxes(float length, float stubX, float m)
{
    return {subBox(0, 0, 1.23f, 1.1f, 1.75f, 1.75f), subBox(0, -0.15f, 0.05f, 5.1f, 2, 2.5f),
            subBox(0, 0, 0.05f, length, 1, 2.125f), subBox(0, 1.71f, 0.05f, m + stubX, m + 1, 1)};
}

// The connector box is centred at z = -2.5, on the opposite side from the box at z = 2.34, and
// spans z = -3.77 to -1.23 whatever the margin.
SubBoxes k3177Boxes(float m)
{
    return {subBox(0, 0, 0.5f, 5.2f, 1.5f, 3.5f), subBox(0, 0, 2.34f, 1.1f, 1.75f, 1.75f),
            subBox(0, 0, 1.13f, 6.25f, 1, 2.125f), subBox(0, 0, -2.5f, m + 5.75f, m + 2, 1.27f)};
}

// Close to k3164Boxes, but the connector is on the -y side: at m = 0 its box spans y from about
// -3.27 to -0.94, which takes in the handler height of -1.9.
SubBoxes k4465Boxes(float length, float m)
{
    return {subBox(0, 0, 1.23f, 1.1f, 1.75f, 1.75f), subBox(0, 0.15f, 0.05f, 5.1f, 2, 2.5f),
            subBox(0, 0, 0.05f, length, 1, 2.125f),
            subBox(-0.0000350475f, -2.10492f, 0.034065f, m + 5.65f, m + 1.16794f, 1.682495f)};
}

// Handler points: vertices and their normals, no faces, no computed normals.
Mesh* handlerMesh(std::vector<point> points, std::vector<point> normals)
{
    // Normal i belongs to vertex i, so both lists must have the same length and order.
    Mesh* mesh = new Mesh();
    mesh->vertices = std::move(points);
    mesh->normals = std::move(normals);
    return mesh;
}

// Z sends each arm away from the plane z = 0, following the sign of its point's z. X sends the two
// arms on the +b side inward toward x = 0 and the two on the -b side outward.
enum class Pattern { Z, X };

// Layout Q(a, h, b): (-a, h, b), (a, h, b), (-a, h, -b), (a, h, -b).
Mesh* quadHandlers(float a, float h, float b, Pattern pattern)
{
    std::vector<point> normals;
    if (pattern == Pattern::Z)
        normals = {point(0, 0, 1), point(0, 0, 1), point(0, 0, -1), point(0, 0, -1)};
    else
        normals = {point(1, 0, 0), point(-1, 0, 0), point(-1, 0, 0), point(1, 0, 0)};
    return handlerMesh({point(-a, h, b), point(a, h, b), point(-a, h, -b), point(a, h, -b)}, std::move(normals));
}

// Turnable families: layout Q with the X pattern, or the second layout turned.
Mesh* turnableHandlers(float a, float h, float b, bool turned)
{
    // The turned layout holds the same four point and normal pairs as quadHandlers, listed in the
    // order 1, 3, 0, 2, before the turn is applied. Because the index is the arm number, this
    // order matters to callers: arm 0 starts from the corner (-a, h, b) when not turned and from
    // (a, h, b) when turned.
    if (!turned) return quadHandlers(a, h, b, Pattern::X);
    Mesh* mesh = handlerMesh({point(a, h, b), point(a, h, -b), point(-a, h, b), point(-a, h, -b)},
                             {point(-1, 0, 0), point(1, 0, 0), point(1, 0, 0), point(-1, 0, 0)});
    partlibrary::applyQuarterTurnY(mesh);
    return mesh;
}

// Two points (-a, h, c), (a, h, c) with their normals along x.
Mesh* pairHandlers(float a, float h, float c, float firstNormalX)
{
    // The two normals are opposite. With firstNormalX = 1 both arms point inward toward x = 0, and
    // with -1, which only K3177 uses, both point outward.
    return handlerMesh({point(-a, h, c), point(a, h, c)}, {point(firstNormalX, 0, 0), point(-firstNormalX, 0, 0)});
}

}  // namespace

// ------------------------------------------------------------------ bodies and connectors

#define VD_PART(getter) \
    Mesh* QuarnelConstructor::getter() { return expanderPart(#getter); }
// Both macros turn the getter's name into the table name, so renaming a getter still compiles but
// asks for a different table at run time.
#define VD_TURNABLE(getter) \
    Mesh* QuarnelConstructor::getter(bool turned) { return turnablePart(#getter, turned); }

// K3282_08D() loads "expander/K3282_08D". Getters that join two tables, share a face table or
// choose a reflection do not fit this pattern and are written out below.
VD_PART(K3282_08D)
VD_PART(K3282_10D)
VD_PART(K3282_12D)
VD_PART(K3282_08D_5p)
VD_PART(K3282_10D_5p)
VD_PART(K3282_12D_5p)
VD_PART(K3282_supp_YNeg)
VD_PART(K3282_supp_YPos)
VD_PART(K3282_supp_5p)
VD_PART(K3296_08D)
VD_PART(K3296_10D)
VD_PART(K3296_12D)
VD_PART(K3296_supp)
VD_PART(K3158_08D)
VD_PART(K3158_09D)
VD_PART(K3158_11D)
VD_PART(K3158_13D)
VD_PART(K3158_supp)
VD_PART(K3158D08)
VD_PART(K3158D09)
VD_PART(K3158D11)
VD_PART(K3158D13)
VD_PART(K3158D_supp)
VD_TURNABLE(K5726_06D)
VD_TURNABLE(K5726_09D)
VD_TURNABLE(K5726_06D_supp)
VD_TURNABLE(K5726_09D_supp)
VD_TURNABLE(K5718_06D)
VD_TURNABLE(K5718_09D)
VD_TURNABLE(K5718_06D_supp)
VD_TURNABLE(K5718_09D_supp)
VD_TURNABLE(K5743_06D)
VD_TURNABLE(K5743_09D)
VD_TURNABLE(K5743_06D_supp)
VD_TURNABLE(K5743_09D_supp)
VD_TURNABLE(K5739_06D)
VD_TURNABLE(K5739_09D)
VD_TURNABLE(K5739_06D_supp)
VD_TURNABLE(K5739_09D_supp)
VD_PART(K3349_10D)
VD_PART(K3349_14D)
VD_PART(K3349_18D)
VD_PART(K3349_10D_supp)
VD_PART(K3349_14D_supp)
VD_PART(K3349_18D_supp)
VD_PART(K3349_10D_4p)
VD_PART(K3349_14D_4p)
VD_PART(K3349_18D_4p)
VD_PART(K3349_10D_supp_4p)
VD_PART(K3349_14D_supp_4p)
VD_PART(K3349_18D_supp_4p)
VD_PART(K3164_08D)
VD_PART(K3164_11D)
VD_PART(K3164_supp)
VD_PART(K3177_08D)
VD_PART(K3177_11D)
VD_PART(K3177_supp)
VD_PART(K4465_08D)
VD_PART(K4465_11D)
VD_PART(K4465_13D)
VD_PART(K4465_supp)
VD_PART(K5541_6D)
VD_PART(K5541_9D)

#undef VD_PART
#undef VD_TURNABLE

Mesh* QuarnelConstructor::K3282_supp()
{
    // The YNeg half is the mesh that grows, so its vertices keep their indices and those of YPos
    // follow; swapping the two would renumber the joined connector.
    Mesh* joined = K3282_supp_YNeg();
    meshkernel::catMeshes(joined, K3282_supp_YPos(), true);
    return joined;
}

// The two K5541 connectors share one face table.
Mesh* QuarnelConstructor::K5541_6D_supp() { return expanderPart("K5541_6D_supp", Reflection::None, "K5541_supp"); }
// The shared faces refer to vertices by index, so the 6D and 9D vertex tables must keep the same
// vertex count and order; only the positions may differ.
Mesh* QuarnelConstructor::K5541_9D_supp() { return expanderPart("K5541_9D_supp", Reflection::None, "K5541_supp"); }

// Body, connector and supports have to be asked for with the same leftSide, or they come out with
// opposite hands. The handlers and the collision box need no flag: the box is symmetric about x =
// 0, and reflecting the handler pair gives the same two points and normals in swapped order.
Mesh* QuarnelConstructor::K5537_6D(bool leftSide)
{
    return expanderPart("K5537_6D", leftSide ? Reflection::None : Reflection::MirrorX);
}
Mesh* QuarnelConstructor::K5537_6D_supp(bool leftSide)
{
    return expanderPart("K5537_6D_supp", leftSide ? Reflection::None : Reflection::MirrorX);
}
Mesh* QuarnelConstructor::K5537_6D_supports(bool leftSide)
{
    return expanderPart("K5537_6D_supports", leftSide ? Reflection::None : Reflection::MirrorX);
}

// ------------------------------------------------------------------ collision sub-boxes

SubBoxes QuarnelConstructor::getCollisionSubBoxesK3282_08D(float m) { return k32Boxes(6, 5.25f, 3, 3.9f, 3.2f, m); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3282_10D(float m) { return k32Boxes(7.25f, 5.25f, 3, 3.9f, 3.2f, m); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3282_12D(float m) { return k32Boxes(8.25f, 5.25f, 3, 3.9f, 3.2f, m); }
// The _5p variants keep the body lengths and add 0.4 to the half width of the middle and the stubs
// (5.25 to 5.65, 3.9 to 4.3), the same step as between their handler points (3.2 to 3.6).
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3282_08D_5p(float m) { return k32Boxes(6, 5.65f, 3, 4.3f, 3.2f, m); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3282_10D_5p(float m) { return k32Boxes(7.25f, 5.65f, 3, 4.3f, 3.2f, m); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3282_12D_5p(float m) { return k32Boxes(8.25f, 5.65f, 3, 4.3f, 3.2f, m); }
// K3296 differs from K3282 by 0.3 more in z for the middle and the stubs; its handler points move
// out by the same 0.3, from 3.2 to 3.5.
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3296_08D(float m) { return k32Boxes(6, 5.25f, 3.3f, 3.9f, 3.5f, m); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3296_10D(float m) { return k32Boxes(7.25f, 5.25f, 3.3f, 3.9f, 3.5f, m); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3296_12D(float m) { return k32Boxes(8.25f, 5.25f, 3.3f, 3.9f, 3.5f, m); }

// Within the K3158 and K3158D families the variants differ only in the half length of the body
// box.
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3158_08D(float m) { return k3158Boxes(6.25f, m); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3158_09D(float m) { return k3158Boxes(7, m); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3158_11D(float m) { return k3158Boxes(8, m); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3158_13D(float m) { return k3158Boxes(9, m); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3158D08(float m) { return k3158DBoxes(6.25f, m); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3158D09(float m) { return k3158DBoxes(7, m); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3158D11(float m) { return k3158DBoxes(8, m); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3158D13(float m) { return k3158DBoxes(9, m); }

// The connector's half width is about 0.4 more than that of the middle, and within 0.01 of the a
// used for the same variant's handlers, so a changed width has to be changed in both places.
SubBoxes QuarnelConstructor::getCollisionSubBoxesK5726_06D(float m, bool t) { return turnableBoxes(5.3f, -0.615f, 6.25f, 5.7f, m, t); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK5726_09D(float m, bool t) { return turnableBoxes(5.45f, -0.8f, 8, 5.85f, m, t); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK5718_06D(float m, bool t) { return turnableBoxes(5.25f, -0.5f, 6.25f, 5.65f, m, t); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK5718_09D(float m, bool t) { return turnableBoxes(5.3f, -0.65f, 8, 5.7f, m, t); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK5743_06D(float m, bool t) { return turnableBoxes(4.925f, 0, 5.65f, 5.325f, m, t); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK5743_09D(float m, bool t) { return turnableBoxes(5.275f, 0, 7.5f, 5.675f, m, t); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK5739_06D(float m, bool t) { return turnableBoxes(4.75f, 0, 5.65f, 5.15f, m, t); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK5739_09D(float m, bool t) { return turnableBoxes(4.975f, 0, 7.5f, 5.38f, m, t); }

// The margin is accepted so that the signature matches the other families, but it has no effect.
// Each _4p variant is 0.5 longer at either end than its plain counterpart (5.7 to 6.2).
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3349_10D(float) { return k3349Boxes(5.7f); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3349_14D(float) { return k3349Boxes(6.7f); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3349_18D(float) { return k3349Boxes(7.7f); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3349_10D_4p(float) { return k3349Boxes(6.2f); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3349_14D_4p(float) { return k3349Boxes(7.2f); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3349_18D_4p(float) { return k3349Boxes(8.2f); }

SubBoxes QuarnelConstructor::getCollisionSubBoxesK3164_08D(float m) { return k3164Boxes(5.1f, 5.35f, m); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3164_11D(float m) { return k3164Boxes(8, 5.3f, m); }
// Both variants get identical boxes, since k3177Boxes takes no length and fixes the body's half
// length at 6.25.
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3177_08D(float m) { return k3177Boxes(m); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK3177_11D(float m) { return k3177Boxes(m); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK4465_08D(float m) { return k4465Boxes(6.25f, m); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK4465_11D(float m) { return k4465Boxes(8, m); }
SubBoxes QuarnelConstructor::getCollisionSubBoxesK4465_13D(float m) { return k4465Boxes(9, m); }

SubBoxes QuarnelConstructor::getCollisionSubBoxesK5541_06D(float)
{
    // The box getters say 06D and 09D where the K5541 mesh getters say 6D and 9D. Margin is
    // ignored, so any clearance has to be added by the caller.
    return {subBox(0, 0, 0, 6.5f, 0.75f, 2), subBox(0, 0, 0, 0.93f, 1.4f, 3.56f), subBox(0, 0.8f, 0, 4.92f, 2.25f, 3)};
}
SubBoxes QuarnelConstructor::getCollisionSubBoxesK5541_09D(float)
{
    return {subBox(0, 0, 0, 8, 0.75f, 2), subBox(0, 0, 0, 1.2f, 1.4f, 3.56f), subBox(0, 0.8f, 0, 5.2f, 2.25f, 3)};
}
SubBoxes QuarnelConstructor::getCollisionSubBoxesK5537_6D(float) { return {subBox(0, 0, 0, 6.2f, 2.19f, 4.45f)}; }

// ------------------------------------------------------------------ handler points

Mesh* QuarnelConstructor::K3282_handlers() { return quadHandlers(3.2f, 2.35f, 3.2f, Pattern::Z); }
Mesh* QuarnelConstructor::K3282_handlers_5p() { return quadHandlers(3.6f, 2.35f, 3.2f, Pattern::Z); }
Mesh* QuarnelConstructor::K3296_handlers() { return quadHandlers(3.2f, 2.35f, 3.5f, Pattern::Z); }
Mesh* QuarnelConstructor::K3158_handlers() { return quadHandlers(4.95f, 0.3f, 4.3f, Pattern::X); }
Mesh* QuarnelConstructor::K3158D_handlers() { return quadHandlers(5.15f, 0.8f, 4.3f, Pattern::X); }
// For all six K3349 variants a is the box half length less 1.6 (5.7 gives 4.1, 8.2 gives 6.6), and
// b = 4.5 puts the points on the z faces of the second box of k3349Boxes.
Mesh* QuarnelConstructor::K3349_10D_handlers() { return quadHandlers(4.1f, 0.7f, 4.5f, Pattern::Z); }
Mesh* QuarnelConstructor::K3349_14D_handlers() { return quadHandlers(5.1f, 0.7f, 4.5f, Pattern::Z); }
Mesh* QuarnelConstructor::K3349_18D_handlers() { return quadHandlers(6.1f, 0.7f, 4.5f, Pattern::Z); }
Mesh* QuarnelConstructor::K3349_10D_handlers_4p() { return quadHandlers(4.6f, 0.7f, 4.5f, Pattern::Z); }
Mesh* QuarnelConstructor::K3349_14D_handlers_4p() { return quadHandlers(5.6f, 0.7f, 4.5f, Pattern::Z); }
Mesh* QuarnelConstructor::K3349_18D_handlers_4p() { return quadHandlers(6.6f, 0.7f, 4.5f, Pattern::Z); }
Mesh* QuarnelConstructor::K5541_6D_handlers() { return quadHandlers(2.92f, 2.35f, 3.2f, Pattern::Z); }
Mesh* QuarnelConstructor::K5541_9D_handlers() { return quadHandlers(3.2f, 2.35f, 3.2f, Pattern::Z); }

Mesh* QuarnelConstructor::K5726_06D_handlers(bool t) { return turnableHandlers(5.69f, 0.8f, 4.3f, t); }
Mesh* QuarnelConstructor::K5726_09D_handlers(bool t) { return turnableHandlers(5.85f, 0.8f, 4.3f, t); }
Mesh* QuarnelConstructor::K5718_06D_handlers(bool t) { return turnableHandlers(5.65f, 0.8f, 4.3f, t); }
Mesh* QuarnelConstructor::K5718_09D_handlers(bool t) { return turnableHandlers(5.7f, 0.8f, 4.3f, t); }
Mesh* QuarnelConstructor::K5743_06D_handlers(bool t) { return turnableHandlers(5.33f, 0.8f, 4.3f, t); }
Mesh* QuarnelConstructor::K5743_09D_handlers(bool t) { return turnableHandlers(5.68f, 0.8f, 4.3f, t); }
Mesh* QuarnelConstructor::K5739_06D_handlers(bool t) { return turnableHandlers(5.15f, 0.8f, 4.3f, t); }
Mesh* QuarnelConstructor::K5739_09D_handlers(bool t) { return turnableHandlers(5.38f, 0.8f, 4.3f, t); }

// The pairs follow their connectors: y = 1.9 for K3164, y = -1.9 for K4465, and z = -2.65 at y = 0
// for K3177.
Mesh* QuarnelConstructor::K3164_handlers() { return pairHandlers(5.75f, 1.9f, 0.05f, 1); }
Mesh* QuarnelConstructor::K3177_handlers() { return pairHandlers(5.75f, 0, -2.65f, -1); }
Mesh* QuarnelConstructor::K4465_handlers() { return pairHandlers(5.75f, -1.9f, 0.05f, 1); }
Mesh* QuarnelConstructor::K5537_6D_handlers() { return pairHandlers(5.79f, 1.39f, 0.03f, 1); }

// ------------------------------------------------------------------ tubes

namespace {

// The reflection is done while loading, before the turn, and the order matters. Taking the turn as
// (x, y) to (-y, x), the point (1, 2) goes to (-2, 1), while its reflection (1, -2) goes to (2,
// 1), the mirror image across x = 0. Reflecting in y after the turn would mirror across y = 0
// instead. A tube and its cut must use the same flag to fit each other.
Mesh* tube(const char* table, bool reflected)
{
    Mesh* mesh = partlibrary::meshFromResource(table, reflected ? Reflection::MirrorY : Reflection::None);
    partlibrary::applyQuarterTurnZ(mesh);
    return mesh;
}

}  // namespace

Mesh* QuarnelConstructor::S6604_12() { return tube("parts/S6604", false); }
Mesh* QuarnelConstructor::S6604_13() { return tube("parts/S6604", true); }
Mesh* QuarnelConstructor::S6604_12_cut() { return tube("parts/S6604_cut", false); }
Mesh* QuarnelConstructor::S6604_13_cut() { return tube("parts/S6604_cut", true); }

// ------------------------------------------------------------------ glyphs, hook path, plate

Mesh* QuarnelConstructor::charModel(int code)
{
    // The braces are replaced before the range test and the name are worked out, so tables 123 and
    // 125 are never asked for; 124 passes through unchanged.
    if (code == 123) code = 91;  // braces are drawn as square brackets
    if (code == 125) code = 93;
    const bool printable = code >= 33 && code <= 125;
    if (!printable && code != 8482 && code != 9888) return nullptr;
    // The table name is the decimal code, so "A" (65) loads "glyphs/65" and the trade mark sign
    // loads "glyphs/8482".
    const QByteArray name = "glyphs/" + QByteArray::number(code);
    return partlibrary::meshFromResource(name.constData());
}

Mesh* QuarnelConstructor::DelaireHook()
{
    // With no faces, the vertex order alone defines the path. It starts on the -x side, climbs
    // over the top at z = 2.36297, comes down the +x side and ends in a nearly straight tail at z
    // = -2.64815; the ends are not joined. Inserting or reordering points changes the shape of the
    // hook.
    Mesh* mesh = new Mesh();
    mesh->vertices = {point(-1.66919f, 0, -0.672192f), point(-2.06674f, 0, 0.125016f), point(-1.9279f, 0, 1.08196f),
                      point(-1.31725f, 0, 1.94544f),   point(-0.40405f, 0, 2.36297f),  point(0.611621f, 0, 2.25641f),
                      point(1.40349f, 0, 1.79165f),    point(1.85914f, 0, 1.10601f),   point(2.00628f, 0, 0.279422f),
                      point(1.80926f, 0, -0.643166f),  point(1.12017f, 0, -1.24623f),  point(1.12141f, 0, -2.64815f)};
    return mesh;
}

Mesh* QuarnelConstructor::pyrelleModel() { return partlibrary::meshFromResource("parts/pyrelle"); }
