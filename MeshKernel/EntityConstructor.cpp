/*
 * Generates triangle meshes for parametric shapes: flat patches, boxes, cylinders, cones, tori,
 * knots, spheres, swept profiles and regular solids. A maker clamps its counts, works out vertex
 * and face totals as doubles, and hands them with a fill lambda to build, which allocates the
 * mesh, checks the totals and runs the lambda. Fills append vertices ring by ring or row by row
 * and then stitch them by index arithmetic, in that order, because addFace drops a triangle that
 * names a vertex not yet present. Closed tubes, helix, cone and revolved profile borrow the
 * connectivity of a plain cylinder or disc and then overwrite the positions. The caller receives a
 * raw pointer to a mesh made with new. A last method fills per-vertex plane values on an existing
 * mesh.
 */
#include "EntityConstructor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <new>

#include "subdiv.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

// 2*pi rounded to single precision: the angle step of every circle of the factory.
constexpr float kTwoPiF = 6.2831855f;
constexpr double kPi = 3.14159265358979323846;

// Largest vertex or face count a mesh with int indices can hold.
constexpr double kMaxCount = double(INT_MAX);

// Angle of point j of a circle of s points, in single precision.
inline float circleAngle(int j, int s) { return (float(j) * kTwoPiF) / float(s); }

// Raises 3 and anything below, negatives included, to 3, the fewest points that enclose an area.
// It also keeps the divisor in circleAngle above zero.
inline int clampSlices(int s) { return s < 4 ? 3 : s; }
// At least one band is kept because stack and ring counts are used as divisors for heights and
// radii.
inline int clampStacks(int k) { return k < 2 ? 1 : k; }

// Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
void releaseGeometry(Mesh* mesh)
{
    std::vector<point>().swap(mesh->vertices);
    std::vector<Mesh::Face>().swap(mesh->faces);
    std::vector<point>().swap(mesh->normals);
}

// Allocates the result mesh, reserves the expected counts and runs fill on it.
// Counts beyond the int index range, or running out of memory while filling,
// print an error line and leave the mesh empty.
template <class Fill>
Mesh* build(const char* what, double nv, double nf, Fill fill)
{
    // Allocated outside the try block, so a failure here reaches the caller as an exception, while
    // later failures end in an empty mesh.
    Mesh* mesh = new Mesh;
    // The test is negated so that a NaN total is refused too. Totals arrive as doubles, so a large
    // product is compared before it could overflow an int: a cube with 20000 segments asks for 12
    // * 20000 * 20000 = 4.8e9 faces and stops here.
    if (!(nv <= kMaxCount && nf <= kMaxCount)) {
        Mesh::eprintf("EntityConstructor::%s: %.0f vertices and %.0f faces exceed the mesh index range\n", what, nv,
                      nf);
        return mesh;
    }
    try {
        // Reserving inside the try block means a request too large for memory fails here, before
        // the fill starts. The totals are capacities only; some fills end with fewer elements.
        mesh->vertices.reserve(size_t(nv));
        mesh->faces.reserve(size_t(nf));
        fill(mesh);
    } catch (const std::exception&) {
        // A half-filled mesh is emptied, so the caller gets either the complete shape or no
        // geometry, and build itself returns a non-null pointer in both cases.
        releaseGeometry(mesh);
        Mesh::eprintf("EntityConstructor::%s: out of memory\n", what);
    }
    return mesh;
}

// ---------------------------------------------------------------- ring patterns
// Rings of s consecutive vertices starting at P and Q.

// Side wall from ring P (below) to ring Q (above); looks away from the z axis.
void wallBand(const EntityConstructor& ec, Mesh* m, int P, int Q, int s)
{
    // Both triangles of a cell share the diagonal from P + j to Q + j + 1. With s = 3, P = 0, Q =
    // 3 the loop gives (0,1,4), (0,4,3), (1,2,5), (1,5,4).
    for (int j = 0; j < s - 1; ++j) {
        ec.addFace(m, P + j, P + j + 1, Q + j + 1);
        ec.addFace(m, P + j, Q + j + 1, Q + j);
    }
    // The ring does not repeat its first point, so the last cell wraps back to P and Q: (2,0,3)
    // and (2,3,5) for s = 3, P = 0, Q = 3.
    ec.addFace(m, P + s - 1, P, Q);
    ec.addFace(m, P + s - 1, Q, Q + s - 1);
}

// Flat band between ring P and ring Q stored after it: looks to -z with P the
// inner ring, to +z with P the outer ring.
void capBand(const EntityConstructor& ec, Mesh* m, int P, int Q, int s)
{
    // Ring edges run Q + j + 1 to Q + j and P + j to P + j + 1, opposite to the way the adjoining
    // fan or wall band runs them. Changing the winding in one of these helpers alone breaks the
    // consistent orientation across the seam.
    for (int j = 0; j < s - 1; ++j) {
        ec.addFace(m, Q + j + 1, Q + j, P + j);
        ec.addFace(m, Q + j + 1, P + j, P + j + 1);
    }
    ec.addFace(m, Q, Q + s - 1, P + s - 1);
    ec.addFace(m, Q, P + s - 1, P);
}

// Fan from centre C to ring R, looking to -z.
void bottomFan(const EntityConstructor& ec, Mesh* m, int C, int R, int s)
{
    // Walks the ring backwards, which turns the fan towards -z and leaves the ring edges to be run
    // forwards by the band that joins it.
    for (int j = 0; j < s - 1; ++j) ec.addFace(m, C, R + j + 1, R + j);
    ec.addFace(m, C, R, R + s - 1);
}

// Fan from ring R to apex A, looking to +z (or outward and up).
void topFan(const EntityConstructor& ec, Mesh* m, int R, int A, int s)
{
    for (int j = 0; j < s - 1; ++j) ec.addFace(m, R + j, R + j + 1, A);
    ec.addFace(m, R + s - 1, R, A);
}

// Appends a ring of s points on the ellipse of half axes (rx, ry) at height z.
void appendRing(Mesh* m, int s, float rx, float ry, float z)
{
    // The angle stops one step short of a full turn, so a ring holds s distinct indices and the
    // stitching helpers close it by wrapping.
    for (int j = 0; j < s; ++j) {
        const float t = circleAngle(j, s);
        m->vertices.emplace_back(rx * std::cos(t), ry * std::sin(t), z);
    }
}

// Open cylinder of radius r (clamped counts s, k): rings at z = 2i/k - 1.
void fillCyl(const EntityConstructor& ec, Mesh* m, int s, int k, float r)
{
    // Ring i starts at vertex i * s, giving (k + 1) * s vertices in all; k = 2 puts the rings at z
    // = -1, 0 and 1. Other shapes overwrite these positions and rely on this numbering.
    for (int i = 0; i <= k; ++i) appendRing(m, s, r, r, float(i * 2) / float(k) - 1.0f);
    for (int i = 0; i < k; ++i) wallBand(ec, m, i * s, (i + 1) * s, s);
}

// Unit disc (clamped counts s, r): centre, then r rings at radius i/r.
void fillDisc(const EntityConstructor& ec, Mesh* m, int s, int r)
{
    // The centre takes index 0, so ring i starts at 1 + (i - 1) * s. make_cone relies on this
    // layout when it moves the points.
    m->vertices.emplace_back(0.0f, 0.0f, 0.0f);
    for (int i = 1; i <= r; ++i) {
        const float rho = float(i) / float(r);
        appendRing(m, s, rho, rho, 0.0f);
    }
    // The fan looks to +z. Ring 1 occupies indices 1 to s, hence the closing triangle (0, s, 1).
    for (int j = 1; j < s; ++j) ec.addFace(m, 0, j, j + 1);
    ec.addFace(m, 0, s, 1);
    for (int i = 1; i < r; ++i) {
        // a is the first vertex of the inner ring and b of the outer one: with s = 4 and i = 1
        // they are 1 and 5. With a single ring this loop does not run and the fan is the whole
        // disc.
        const int a = 1 + (i - 1) * s;
        const int b = a + s;
        for (int j = 0; j < s - 1; ++j) {
            ec.addFace(m, b + j, b + j + 1, a + j + 1);
            ec.addFace(m, b + j, a + j + 1, a + j);
        }
        ec.addFace(m, b + s - 1, b, a);
        ec.addFace(m, b + s - 1, a, a + s - 1);
    }
}

// Closed torus (clamped counts M rings, N points per ring, tube radius r): the
// cylinder's connectivity with its last ring folded onto the first.
void fillTorus(const EntityConstructor& ec, Mesh* m, int M, int N, float r)
{
    // The cylinder has M + 1 rings, one more than the torus keeps. Its faces must be made before
    // the spare ring is cut off, since addFace would reject indices into a ring that is already
    // gone.
    fillCyl(ec, m, N, M, 1.0f);
    const int nv = M * N;
    m->vertices.resize(size_t(nv));
    // Ring M folds onto ring 0 because its indices start at exactly nv: with M = N = 3, nv is 9
    // and 9, 10, 11 become 0, 1, 2. Smaller indices stay as they are.
    for (Mesh::Face& f : m->faces)
        for (int c = 0; c < 3; ++c) f[c] %= nv;
    for (int i = 0; i < M; ++i) {
        const float th = circleAngle(i, M);
        const float ct = std::cos(th), st = std::sin(th);
        for (int j = 0; j < N; ++j) {
            const float ph = circleAngle(j, N);
            const float rad = 1.0f + r * std::cos(ph);
            // The minus sign on z matches the cylinder's winding: with a positive tube radius the
            // faces look out of the tube, and a plus sign would turn the surface inside out.
            m->vertices[size_t(i) * N + j] = point(rad * ct, rad * st, -r * std::sin(ph));
        }
    }
}

// One ring of a capped solid: half axes along x and y, height.
struct RingSpec {
    float rx, ry, z;
};

}  // namespace

// ==================================================================== face rule

void EntityConstructor::addFace(Mesh* mesh, int a, int b, int c) const
{
    // A triangle that fails one of these tests is dropped without a message, so a fill that
    // stitches too early loses faces quietly.
    if (!mesh) return;
    if (a == b || b == c || a == c) return;
    // The bound is the vertex count at the time of the call. The negative test comes before the
    // casts to size_t, where a negative index would turn into a huge one.
    const size_t n = mesh->vertices.size();
    if (a < 0 || b < 0 || c < 0) return;
    if (size_t(a) >= n || size_t(b) >= n || size_t(c) >= n) return;
    mesh->faces.push_back(Mesh::Face(a, b, c));
}

// ==================================================================== flat and box shapes

Mesh* EntityConstructor::make_plane(int columns, int rows) const
{
    // Zero or negative counts become one cell, which also keeps the divisions below away from
    // zero.
    const int m = columns < 2 ? 1 : columns;
    const int k = rows < 2 ? 1 : rows;
    return build("make_plane", (double(m) + 1) * (double(k) + 1), 2.0 * m * k, [&](Mesh* mesh) {
        for (int i = 0; i <= k; ++i) {
            const float y = float(i + i) / float(k) - 1.0f;
            for (int j = 0; j <= m; ++j) mesh->vertices.emplace_back(float(j + j) / float(m) - 1.0f, y, 0.0f);
        }
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < m; ++j) {
                // A row holds m + 1 vertices, so P + m + 1 lies directly above P. With m = 2, i =
                // 1, j = 0, P is 3 and the faces are (3,4,7) and (3,7,6), both looking to +z.
                const int P = i * (m + 1) + j;
                addFace(mesh, P, P + 1, P + m + 2);
                addFace(mesh, P, P + m + 2, P + m + 1);
            }
    });
}

Mesh* EntityConstructor::make_bbox(const meshkernel::box& b) const
{
    return build("make_bbox", 8, 12, [&](Mesh* mesh) {
        const float x0 = b.min[0], y0 = b.min[1], z0 = b.min[2];
        const float x1 = b.max[0], y1 = b.max[1], z1 = b.max[2];
        // Corners 0 to 3 go round the z0 side and 4 to 7 repeat them at z1. The face table depends
        // on this order.
        mesh->vertices = {point(x0, y0, z0), point(x0, y1, z0), point(x1, y1, z0), point(x1, y0, z0),
                          point(x0, y0, z1), point(x0, y1, z1), point(x1, y1, z1), point(x1, y0, z1)};
        // The winding looks outward as long as min is below max on each axis; the box is taken as
        // given, without reordering its ends.
        static const int F[12][3] = {{0, 1, 2}, {0, 2, 3}, {7, 6, 5}, {7, 5, 4}, {0, 3, 7}, {0, 7, 4},
                                     {1, 5, 6}, {1, 6, 2}, {0, 4, 5}, {0, 5, 1}, {6, 7, 3}, {6, 3, 2}};
        for (const auto& f : F) addFace(mesh, f[0], f[1], f[2]);
    });
}

Mesh* EntityConstructor::make_cube(int segments) const
{
    const int c = segments >= 2 ? segments : 1;
    const double cd = c;
    // Two sides of (c + 1) * (c + 1) vertices plus c - 1 rings of 4c add up to 6c * c + 2. For c =
    // 2 that is 9 + 8 + 9 = 26 vertices, with 48 faces.
    return build("make_cube", 6 * cd * cd + 2, 12 * cd * cd, [&](Mesh* mesh) {
        auto t = [c](int j) { return float(j + j) / float(c); };
        const int side = (c + 1) * (c + 1);
        const int R0 = side;                       // first ring vertex
        // For c = 2 the bottom side takes 0 to 8, the one ring 9 to 16, and the top side starts at
        // 17. With c = 1 there are no rings and T equals R0.
        const int T = side + (c - 1) * 4 * c;      // first top vertex
        // Bottom side z = -1, row by row.
        for (int i = 0; i <= c; ++i)
            for (int j = 0; j <= c; ++j) mesh->vertices.emplace_back(1.0f - t(j), 1.0f - t(i), -1.0f);
        // Rings around the sides, counter-clockwise seen from +z from the corner (-1, -1).
        for (int k = 1; k < c; ++k) {
            // Rings cover only the inner levels, as the bottom and top sides already supply the
            // border points at z = -1 and z = 1. A run of c points stops before its corner, which
            // the next run starts with, so no corner is doubled.
            const float z = t(k) - 1.0f;
            for (int j = 0; j < c; ++j) mesh->vertices.emplace_back(t(j) - 1.0f, -1.0f, z);
            for (int j = 0; j < c; ++j) mesh->vertices.emplace_back(1.0f, t(j) - 1.0f, z);
            for (int j = 0; j < c; ++j) mesh->vertices.emplace_back(1.0f - t(j), 1.0f, z);
            for (int j = 0; j < c; ++j) mesh->vertices.emplace_back(-1.0f, 1.0f - t(j), z);
        }
        // Top side z = +1, row by row.
        for (int i = 0; i <= c; ++i)
            for (int j = 0; j <= c; ++j) mesh->vertices.emplace_back(t(j) - 1.0f, t(i) - 1.0f, 1.0f);

        // Vertex q (0 .. 4c-1, the ring order) of side level l: 0 is the border of
        // the bottom side, c the border of the top side, others the rings.
        auto levelVertex = [&](int l, int q) {
            // Side faces reuse the border vertices of the bottom and top sides, which is what
            // joins the six sides without duplicate points. For c = 2, l = 0, q = 3 gives side4 =
            // 1 and r = 1, so vertex 3, at (1, 0, -1); q = 3 on the ring above is (1, 0, 0).
            const int side4 = q / c, r = q % c;
            if (l == 0) {  // bottom vertex (i, j) sits at (1 - t_j, 1 - t_i)
                switch (side4) {
                    case 0: return c * (c + 1) + (c - r);
                    case 1: return (c - r) * (c + 1);
                    case 2: return r;
                    default: return r * (c + 1) + c;
                }
            }
            // The top side is stored with x and y ascending, unlike the bottom one, so it needs
            // its own index formulas: for c = 2, q = 3 gives 17 + 3 + 2 = 22, at (1, 0, 1).
            if (l == c) {  // top vertex (i, j) sits at (t_j - 1, t_i - 1)
                switch (side4) {
                    case 0: return T + r;
                    case 1: return T + r * (c + 1) + c;
                    case 2: return T + c * (c + 1) + (c - r);
                    default: return T + (c - r) * (c + 1);
                }
            }
            return R0 + (l - 1) * 4 * c + q;
        };

        for (int i = 0; i < c; ++i)
            for (int j = 0; j < c; ++j) {
                // Bottom rows run towards smaller x and y, so this winding looks to -z although it
                // steps to the next row first.
                const int P = i * (c + 1) + j;
                addFace(mesh, P, P + c + 1, P + c + 2);
                addFace(mesh, P, P + c + 2, P + 1);
            }
        const int ringLen = 4 * c;
        for (int l = 0; l < c; ++l)
            for (int q = 0; q < ringLen; ++q) {
                // Wraps the last column of a level back to its first vertex, which closes the side
                // wall at the corner (-1, -1).
                const int qn = (q + 1) % ringLen;
                const int p = levelVertex(l, q), p1 = levelVertex(l, qn);
                const int u = levelVertex(l + 1, q), u1 = levelVertex(l + 1, qn);
                addFace(mesh, p, p1, u1);
                addFace(mesh, p, u1, u);
            }
        for (int i = 0; i < c; ++i)
            for (int j = 0; j < c; ++j) {
                const int P = T + i * (c + 1) + j;
                addFace(mesh, P, P + 1, P + c + 2);
                addFace(mesh, P, P + c + 2, P + c + 1);
            }
    });
}

Mesh* EntityConstructor::make_disc(int slices, int rings) const
{
    const int s = clampSlices(slices);
    const int r = clampStacks(rings);
    // The inner fan has s triangles and the other r - 1 bands have 2s, together s * (2r - 1): 12
    // for s = 4 and r = 2.
    return build("make_disc", 1.0 + double(r) * s, double(s) * (2.0 * r - 1),
                 [&](Mesh* mesh) { fillDisc(*this, mesh, s, r); });
}

namespace {

// Working record of make_roundedbox: one slot per point of the (2n+2)^3 lattice,
// holding the vertex made for it or -1.
struct RoundedBoxLattice {
    // The whole cube of lattice points is allocated although only its outer layer is used, so
    // memory grows with the cube of the segment count: n = 100 gives 202 points per axis and about
    // 8.2 million slots.
    std::vector<int> slots;
    float radius = 0.0f;
    int L = 0;
    // x varies fastest. The factors are widened to size_t before multiplying, so the index does
    // not overflow an int.
    int& slot(int x, int y, int z) { return slots[size_t(x) + size_t(L) * y + size_t(L) * L * z]; }
};

}  // namespace

Mesh* EntityConstructor::make_roundedbox(const point& size, float radius, int segments) const
{
    const int n = segments < 1 ? 1 : segments;
    float half[3];
    // A negative or NaN extent fails the comparison and becomes 0.
    for (int a = 0; a < 3; ++a) half[a] = (size[a] >= 0.0f ? size[a] : 0.0f) * 0.5f;
    float r = radius >= 0.0f ? radius : 0.0f;  // NaN fails the test and becomes 0
    // The radius is limited to the smallest half extent, so opposite roundings can meet but not
    // overlap: size (2, 4, 6) with radius 5 gives r = 1.
    r = std::min(r, std::min(half[0], std::min(half[1], half[2])));
    const double nd = n;
    // This is the outer layer of an L * L * L lattice with L = 2n + 2; n = 1 gives 64 - 8 = 56
    // vertices. The face total counts two triangles for each of (2n + 1) * (2n + 1) squares on six
    // sides, 108 for n = 1.
    const double nv = 24 * nd * nd + 24 * nd + 8;
    const double nf = 12 * (2 * nd + 1) * (2 * nd + 1);
    return build("make_roundedbox", nv, nf, [&](Mesh* mesh) {
        RoundedBoxLattice lat;
        lat.L = 2 * n + 2;
        lat.radius = r;
        lat.slots.assign(size_t(lat.L) * lat.L * lat.L, -1);

        float hf[3];
        // hf is the half extent of the inner box whose corners are the centres of the rounding
        // spheres.
        for (int a = 0; a < 3; ++a) hf[a] = float(double(half[a]) - double(r));
        const float sf = float(double(r) / n);
        // Indices 0 to n span the rounding at the low end and n + 1 to 2n + 1 the one at the high
        // end, with the flat stretch between n and n + 1. For half extent 2, r = 0.5 and n = 1 the
        // four positions are -2, -1.5, 1.5 and 2.
        auto raw = [&](int axis, int a) {
            return a <= n ? -hf[axis] - lat.radius + float(a) * sf : hf[axis] + float(a - n - 1) * sf;
        };
        auto corner = [&](int axis, int a) { return a <= n ? -hf[axis] : hf[axis]; };

        auto vertexOf = [&](const int c[3]) {
            // Lattice points on the box's edges and corners belong to two or three sides. The
            // first pass to reach one creates the vertex and later passes find its slot filled, so
            // neighbouring sides share it.
            int& s = lat.slot(c[0], c[1], c[2]);
            if (s >= 0) return;
            const point p(raw(0, c[0]), raw(1, c[1]), raw(2, c[2]));
            const point q(corner(0, c[0]), corner(1, c[1]), corner(2, c[2]));
            const point e = p - q;
            const float l2 = meshkernel::len2(e);
            s = int(mesh->vertices.size());
            // The lattice point is moved along its line from the sphere centre q until it lies at
            // distance r. Points bordering the flat areas are already there and stay put. With r =
            // 0 the point coincides with q, and the test avoids dividing by zero.
            mesh->vertices.push_back(l2 > 0.0f ? q + e * (lat.radius / std::sqrt(l2)) : p);
        };

        // Passes over the lattice sides z = 0, z = L-1, y = 0, y = L-1, x = 0, x = L-1.
        struct Pass {
            int fixedAxis, fixedAtEnd, uAxis, vAxis;
            // The u and v axes form a frame that is left-handed on some sides, so this flag picks
            // the winding that looks out of the box.
            bool abc;  // (A, B, C), (A, C, E) when true, (A, C, B), (A, E, C) otherwise
        };
        static const Pass passes[6] = {{2, 0, 0, 1, true},  {2, 1, 0, 1, false}, {1, 0, 0, 2, false},
                                       {1, 1, 0, 2, true},  {0, 0, 1, 2, true},  {0, 1, 1, 2, false}};
        const int last = lat.L - 1;
        for (const Pass& ps : passes) {
            auto lattice = [&](int u, int v, int c[3]) {
                c[ps.fixedAxis] = ps.fixedAtEnd ? last : 0;
                c[ps.uAxis] = u;
                c[ps.vAxis] = v;
            };
            auto visit = [&](int u, int v) {
                int c[3];
                lattice(u, v, c);
                vertexOf(c);
            };
            // The side must be fully visited before squares are made, because id reads the slots
            // and would yield -1 for a point without a vertex. One step visits the matching point
            // of all four quadrants, which fixes the vertex numbering.
            for (int j = 0; j <= n; ++j)
                for (int i = 0; i <= n; ++i) {
                    visit(i, j);
                    visit(i + n + 1, j);
                    visit(i + n + 1, j + n + 1);
                    visit(i, j + n + 1);
                }
            auto id = [&](int u, int v) {
                int cc[3];
                lattice(u, v, cc);
                return lat.slot(cc[0], cc[1], cc[2]);
            };
            auto square = [&](int u, int v) {
                const int A = id(u, v), B = id(u, v + 1), C = id(u + 1, v + 1), E = id(u + 1, v);
                if (ps.abc) {
                    // Faces go in directly, without the checks in addFace, so the indices must
                    // come from slots the loop above has filled.
                    mesh->faces.push_back(Mesh::Face(A, B, C));
                    mesh->faces.push_back(Mesh::Face(A, C, E));
                } else {
                    mesh->faces.push_back(Mesh::Face(A, C, B));
                    mesh->faces.push_back(Mesh::Face(A, E, C));
                }
            };
            // The corner patches give 4n * n squares, the strips between them 4n, and the flat
            // middle one. For n = 1 that is 4 + 4 + 1 = 9, the full 3 by 3 grid of the side.
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    square(i, j);
                    square(i, j + n + 1);
                    square(i + n + 1, j + n + 1);
                    square(i + n + 1, j);
                }
            for (int k = 0; k < n; ++k) {
                square(k, n);
                square(n, k);
                square(k + n + 1, n);
                square(n, k + n + 1);
            }
            square(n, n);
        }
        mesh->need_normals(false);
    });
}

// ==================================================================== curved solids

Mesh* EntityConstructor::make_cyl(int slices, int stacks, float radius) const
{
    const int s = clampSlices(slices), k = clampStacks(stacks);
    return build("make_cyl", double(s) * (double(k) + 1), 2.0 * s * k,
                 [&](Mesh* mesh) { fillCyl(*this, mesh, s, k, radius); });
}

Mesh* EntityConstructor::make_cylelliptic(int slices, int stacks, float rx0, float ry0, float rx1, float ry1) const
{
    const int s = clampSlices(slices), k = clampStacks(stacks);
    return build("make_cylelliptic", double(s) * (double(k) + 1), 2.0 * s * k, [&](Mesh* mesh) {
        for (int i = 0; i <= k; ++i) {
            // Interpolates the half axes linearly from the bottom ring to the top one: rx0 = 1,
            // rx1 = 3, k = 4 gives 1.5 at i = 1.
            const float rx = (float(i) * (rx1 - rx0)) / float(k) + rx0;
            const float ry = (float(i) * (ry1 - ry0)) / float(k) + ry0;
            appendRing(mesh, s, rx, ry, float(i * 2) / float(k) - 1.0f);
        }
        for (int i = 0; i < k; ++i) wallBand(*this, mesh, i * s, (i + 1) * s, s);
    });
}

Mesh* EntityConstructor::make_cone(int slices, int stacks, float radius) const
{
    const int s = clampSlices(slices), k = clampStacks(stacks);
    return build("make_cone", 1.0 + double(s) * k, double(s) * (2.0 * k - 1), [&](Mesh* mesh) {
        // The disc already has the cone's connectivity: lifting its centre to z = 1 and lowering
        // the rings in turn makes the wall, and the base stays open. With k = 2 the rings land at
        // z = 0 and z = -1.
        fillDisc(*this, mesh, s, k);
        mesh->vertices[0] = point(0.0f, 0.0f, 1.0f);
        for (int i = 1; i <= k; ++i) {
            const float z = 1.0f - float(2 * i) / float(k);
            for (int j = 0; j < s; ++j) {
                point& v = mesh->vertices[size_t(1) + size_t(i - 1) * s + j];
                v = point(v[0] * radius, v[1] * radius, z);
            }
        }
    });
}

namespace {

// Closed solid of rings with flat caps: bottom centre, bottom cap rings
// (innermost first), wall rings, top cap rings (outermost first), top centre.
// Faces: bottom fan, bottom cap bands, wall bands from the outermost bottom ring
// to the outermost top ring, top cap bands, top fan.
void fillCappedCylinder(const EntityConstructor& ec, Mesh* m, int s, int capRings, const std::vector<RingSpec>& bottom,
                        const std::vector<RingSpec>& wall, const std::vector<RingSpec>& top)
{
    m->vertices.emplace_back(0.0f, 0.0f, -1.0f);
    for (const RingSpec& r : bottom) appendRing(m, s, r.rx, r.ry, r.z);
    for (const RingSpec& r : wall) appendRing(m, s, r.rx, r.ry, r.z);
    for (const RingSpec& r : top) appendRing(m, s, r.rx, r.ry, r.z);
    // Taken after all rings are in, when the vertex count equals the index the top centre is about
    // to get.
    const int topCentre = int(m->vertices.size());
    m->vertices.emplace_back(0.0f, 0.0f, 1.0f);

    const int firstBottom = 1;
    // The offsets assume that bottom and top hold exactly capRings rings, with capRings at least
    // 1. For s = 4, two cap rings and one wall ring, the bottom starts at 1, the wall at 9, the
    // top at 13, and the top centre is 21.
    const int firstWall = firstBottom + capRings * s;
    const int firstTop = firstWall + int(wall.size()) * s;
    bottomFan(ec, m, 0, firstBottom, s);
    for (int i = 0; i + 1 < capRings; ++i) capBand(ec, m, firstBottom + i * s, firstBottom + (i + 1) * s, s);
    // Wall: outermost bottom ring, the wall rings, outermost top ring.
    int lower = firstBottom + (capRings - 1) * s;
    for (size_t w = 0; w < wall.size(); ++w) {
        const int upper = firstWall + int(w) * s;
        wallBand(ec, m, lower, upper, s);
        lower = upper;
    }
    // Joins the last wall ring to the top cap. When there are no wall rings, lower is still the
    // outermost bottom ring and this band is the whole wall.
    wallBand(ec, m, lower, firstTop, s);
    for (int i = 0; i + 1 < capRings; ++i) capBand(ec, m, firstTop + i * s, firstTop + (i + 1) * s, s);
    topFan(ec, m, firstTop + (capRings - 1) * s, topCentre, s);
}

}  // namespace

Mesh* EntityConstructor::make_ccyl(int slices, int stacks, float radius) const
{
    return cappedCylinder("make_ccyl", slices, stacks, radius, radius, radius, radius);
}

Mesh* EntityConstructor::make_ccylelliptic(int slices, int stacks, float rx0, float ry0, float rx1, float ry1) const
{
    return cappedCylinder("make_ccylelliptic", slices, stacks, rx0, ry0, rx1, ry1);
}

Mesh* EntityConstructor::cappedCylinder(const char* what, int slices, int stacks, float rx0, float ry0, float rx1,
                                        float ry1) const
{
    const int s = clampSlices(slices), m = clampStacks(stacks);
    // One count sets the rings of both caps and the bands of the wall: m + (m - 1) + m rings plus
    // two centres. For s = 3 and m = 1 that is 8 vertices and 12 faces.
    const double nv = 2.0 + double(s) * (3.0 * m - 1), nf = 6.0 * s * m - 2.0 * s;
    return build(what, nv, nf, [&](Mesh* mesh) {
        std::vector<RingSpec> bottom, wall, top;
        for (int i = 1; i <= m; ++i)
            bottom.push_back({float(i) * rx0 / float(m), float(i) * ry0 / float(m), -1.0f});
        // Starts at 1 and stops before m, because the outermost cap rings already lie at the
        // wall's ends.
        for (int i = 1; i < m; ++i)
            wall.push_back({(float(i) * (rx1 - rx0)) / float(m) + rx0, (float(i) * (ry1 - ry0)) / float(m) + ry0,
                            float(i * 2) / float(m) - 1.0f});
        for (int i = m; i >= 1; --i) top.push_back({float(i) * rx1 / float(m), float(i) * ry1 / float(m), 1.0f});
        fillCappedCylinder(*this, mesh, s, m, bottom, wall, top);
    });
}

Mesh* EntityConstructor::make_ccone(int slices, int stacks, float radius) const
{
    const int s = clampSlices(slices), m = clampStacks(stacks);
    return build("make_ccone", 2.0 + double(s) * (2.0 * m - 1), 4.0 * s * m - 2.0 * s, [&](Mesh* mesh) {
        mesh->vertices.emplace_back(0.0f, 0.0f, -1.0f);
        for (int i = 1; i <= m; ++i) {
            const float rho = float(i) * radius / float(m);
            appendRing(mesh, s, rho, rho, -1.0f);
        }
        // The wall narrows as it climbs: with m = 2 its only inner ring has half the radius and
        // sits at z = 0. The base ring and the apex are stored separately, so j skips both ends.
        for (int j = 1; j < m; ++j) {
            const float rho = radius * float(m - j) / float(m);
            appendRing(mesh, s, rho, rho, float(j * 2) / float(m) - 1.0f);
        }
        const int apex = int(mesh->vertices.size());
        mesh->vertices.emplace_back(0.0f, 0.0f, 1.0f);

        bottomFan(*this, mesh, 0, 1, s);
        for (int i = 1; i < m; ++i) capBand(*this, mesh, 1 + (i - 1) * s, 1 + i * s, s);
        // Wall: outermost base ring, then the wall rings; the last ring meets the apex.
        int lower = 1 + (m - 1) * s;
        for (int j = 1; j < m; ++j) {
            const int upper = 1 + m * s + (j - 1) * s;
            wallBand(*this, mesh, lower, upper, s);
            lower = upper;
        }
        // With m = 1 the loop above does not run and lower is still the base ring, so the fan
        // alone forms the wall.
        topFan(*this, mesh, lower, apex, s);
    });
}

Mesh* EntityConstructor::make_torus(int rings, int pointsPerRing, float tubeRadius) const
{
    const int M = clampSlices(rings), N = clampSlices(pointsPerRing);
    // The vertex total includes the spare ring that fillTorus builds and then cuts off, so that
    // step needs no reallocation.
    return build("make_torus", double(N) * (double(M) + 1), 2.0 * M * N,
                 [&](Mesh* mesh) { fillTorus(*this, mesh, M, N, tubeRadius); });
}

Mesh* EntityConstructor::make_knot(int slices, int segments, float radius) const
{
    const int S = clampSlices(slices), G = clampSlices(segments);
    return build("make_knot", double(G) * (double(S) + 1), 2.0 * S * G, [&](Mesh* mesh) {
        // Supplies the closed connectivity; the loop below replaces the positions of all S * G
        // vertices. The curve repeats after one full turn, so the last ring meets the first.
        fillTorus(*this, mesh, S, G, radius);
        for (int i = 0; i < S; ++i) {
            // Centre and tangent of the trefoil curve at t.
            const float t = circleAngle(i, S);
            const point c((std::cos(t) + 2.0f * std::sin(2.0f * t)) / 3.0f,
                          (std::sin(t) + 2.0f * std::cos(2.0f * t)) / 3.0f, std::cos(3.0f * t) / 3.0f);
            // T is the derivative of the curve. Its common factor of one third is left out, as the
            // vector is normalized next.
            point T(4.0f * std::cos(2.0f * t) - std::sin(t), std::cos(t) - 4.0f * std::sin(2.0f * t),
                    -3.0f * std::sin(3.0f * t));
            meshkernel::normalize(T);
            // Crossing with the z axis needs a tangent that is not vertical. Here the squared
            // horizontal part of the unnormalized tangent is 17 - 8 sin(3t), at least 9, so V has
            // a direction at every t. Another curve would need this checked again.
            point V = meshkernel::cross(T, point(0.0f, 0.0f, 1.0f));
            meshkernel::normalize(V);
            const point W = meshkernel::cross(V, T);
            for (int j = 0; j < G; ++j) {
                const float phi = circleAngle(j, G);
                // V and W span the plane across the tangent. Starting at W and turning towards V
                // matches the winding of the borrowed torus, so the tube faces look outward for a
                // positive radius.
                mesh->vertices[size_t(i * G + j)] = c + (V * std::sin(phi) + W * std::cos(phi)) * radius;
            }
        }
    });
}

Mesh* EntityConstructor::make_klein(int rings, int pointsPerRing) const
{
    const int M = clampSlices(rings), N = clampSlices(pointsPerRing);
    return build("make_klein", double(N) * (double(M) + 1), 2.0 * M * N, [&](Mesh* mesh) {
        // The tube radius passed here has no effect on the result, since the loop below overwrites
        // all positions.
        fillTorus(*this, mesh, M, N, 0.2f);
        const double eightPi = 25.132741228718345;
        const double threePi = 9.42477796076938;
        for (int i = 0; i < M; ++i) {
            // The rings are spread over eight pieces of length pi, that is, two laps over the four
            // pieces of the surface. One lap brings a ring back with cos(v) negated; only after
            // the second does it match the first ring index for index, as the torus connectivity
            // needs.
            float u = float(i * eightPi / M);
            int g = 0;
            // Reduces u to its place within one piece and counts the pieces in g. With M = 16 and
            // i = 5, u starts at 2.5 pi, two subtractions leave 0.5 pi, and g is 2. Since i is
            // below M, seven subtractions are enough.
            for (int t = 0; t < 7; ++t)
                if (double(u) > kPi) {
                    u = float(double(u) - kPi);
                    ++g;
                }
            const int h = g < 4 ? g : g - 4;
            // The second lap, g from 4 to 7, repeats the pieces with the sign of cos(v) flipped.
            const float sgn = g < 4 ? 1.0f : -1.0f;
            const float l = float(kPi - double(u));
            const float b = (h == 0 || h == 2) ? l : u;
            // B runs between 1 and 4 and is shared by pieces 0 and 1, which meet where b is 0 and
            // B is 4. The other end of piece 1 has B = 1, which fits the unit tube of piece 2 at
            // height 3 pi.
            const float B = 2.5f + 1.5f * std::cos(b);
            for (int j = 0; j < N; ++j) {
                const float v = circleAngle(j, N);
                const float cv = std::cos(v), sv = std::sin(v);
                point p;
                switch (h) {
                    case 0: p = point(sgn * B * cv, B * sv, -2.5f * std::sin(l)); break;
                    case 1: p = point(sgn * B * cv, B * sv, 3.0f * b); break;
                    case 2: {
                        const float w = 2.0f - sgn * cv;
                        p = point(w * std::cos(l) + 2.0f, sv, float(w * std::sin(l) + threePi));
                        break;
                    }
                    default: p = point(2.0f + 2.0f * std::cos(b) - sgn * cv, sv, float(3.0 * (kPi - b))); break;
                }
                mesh->vertices[size_t(i) * N + j] = p;
            }
        }
    });
}

Mesh* EntityConstructor::make_helix(int segments, int pointsPerRing, float turns, float tubeRadius) const
{
    const int M = clampSlices(segments), N = clampSlices(pointsPerRing);
    return build("make_helix", double(N) * (double(M) + 1), 2.0 * N * M, [&](Mesh* mesh) {
        // Unlike the torus, the extra ring is kept, so the tube is open at both ends and has M + 1
        // rings to reposition.
        fillCyl(*this, mesh, N, M, 1.0f);
        // These two values are tied to the pitch below: z rises 2 * turns over an angle of 2 pi *
        // turns, about 0.3183 per radian, and that equals sinA / cosA. This is what makes w
        // perpendicular to the curve; changing the rise means changing both.
        const double cosA = 0.9528905152656442, sinA = 0.30331446704167464;
        for (int i = 0; i <= M; ++i) {
            const float z = (float(i * 2) / float(M) - 1.0f) * turns;
            const float th = ((float(i) * kTwoPiF) / float(M)) * turns;
            const float ct = std::cos(th), st = std::sin(th);
            const point c(ct, st, z);
            const point radial(ct, st, 0.0f);
            const point w(float(-sinA * std::sin(double(th))), float(sinA * std::cos(double(th))), float(-cosA));
            for (int j = 0; j < N; ++j) {
                const float ph = circleAngle(j, N);
                const float a = tubeRadius * std::cos(ph), bb = tubeRadius * std::sin(ph);
                mesh->vertices[size_t(i) * N + j] =
                    point(c[0] + a * radial[0] + bb * w[0], c[1] + a * radial[1] + bb * w[1], c[2] + bb * w[2]);
            }
        }
    });
}

namespace {

// South pole, rings 1 .. k-1 at the polar angles angle(i), and the north pole
// when closed. Faces: bottom fan, wall bands, top fan when closed.
template <class Angle>
void fillPolarSphere(const EntityConstructor& ec, Mesh* m, int s, int k, bool closed, Angle angle)
{
    // The callers pass k of at least 3, so there are two or more rings and the index of the last
    // one below stays valid.
    m->vertices.emplace_back(0.0f, 0.0f, -1.0f);
    for (int i = 1; i < k; ++i) {
        const float psi = angle(i);
        const float sp = std::sin(psi), cp = std::cos(psi);
        for (int j = 0; j < s; ++j) {
            const float t = circleAngle(j, s);
            // The negated cosine makes the rings climb from the south pole as the angle grows, the
            // order in which wallBand and the fans look outward.
            m->vertices.emplace_back(std::cos(t) * sp, std::sin(t) * sp, -cp);
        }
    }
    bottomFan(ec, m, 0, 1, s);
    for (int i = 1; i + 1 < k; ++i) wallBand(ec, m, 1 + (i - 1) * s, 1 + i * s, s);
    if (closed) {
        const int north = int(m->vertices.size());
        m->vertices.emplace_back(0.0f, 0.0f, 1.0f);
        // The last ring starts at 1 + (k - 2) * s. With s = 4 and k = 3 the rings start at 1 and
        // 5, and the north pole is vertex 9.
        topFan(ec, m, 1 + (k - 2) * s, north, s);
    }
}

}  // namespace

Mesh* EntityConstructor::make_sphere_polar(int slices, int stacks) const
{
    // Stacks are clamped to 3 like slices, not to 1, because the rings lie strictly between the
    // poles.
    const int s = clampSlices(slices), k = clampSlices(stacks);
    return build("make_sphere_polar", double(s) * (k - 1.0) + 2, 2.0 * s * (k - 1.0), [&](Mesh* mesh) {
        fillPolarSphere(*this, mesh, s, k, true, [k](int i) { return float(i * kPi / k); });
    });
}

Mesh* EntityConstructor::make_partial_sphere_polar(int slices, int stacks, float polarExtent) const
{
    const int s = clampSlices(slices), k = clampSlices(stacks);
    return build("make_partial_sphere_polar", double(s) * (k - 1.0) + 2, 2.0 * s * (k - 1.0), [&](Mesh* mesh) {
        // The rings stop at i = k - 1, so the last one sits at (k - 1) / k of polarExtent: for k =
        // 4 and an extent of pi / 2 the rim is at 3 pi / 8. The totals above are those of the
        // closed sphere and serve as upper bounds.
        fillPolarSphere(*this, mesh, s, k, false,
                        [k, polarExtent](int i) { return (float(i) * polarExtent) / float(k); });
    });
}

Mesh* EntityConstructor::make_solid_of_revolution(int slices, const std::vector<point>& profile) const
{
    // A profile with fewer than two points has no band to sweep; it yields a null pointer, not an
    // empty mesh, so callers must test for it.
    if (profile.size() < 2) return nullptr;
    const int s = clampSlices(slices);
    const double n = double(profile.size());
    return build("make_solid_of_revolution", n * s, 2.0 * s * (n - 1), [&](Mesh* mesh) {
        const int k = int(profile.size()) - 1;
        // The unit cylinder only provides connectivity, one ring per profile point. Its bands look
        // away from the axis when the profile climbs in z; a descending profile turns them inward.
        fillCyl(*this, mesh, s, k, 1.0f);
        for (int i = 0; i < s; ++i) {
            const double w = double(i) * 2.0 * kPi / double(s);
            const double cw = std::cos(w), sw = std::sin(w);
            for (int j = 0; j <= k; ++j) {
                const point& p = profile[size_t(j)];
                // Column i holds the profile turned by i / s of a full turn about the z axis, so
                // profile point j goes to slot j * s + i, matching the ring layout of fillCyl.
                mesh->vertices[size_t(j) * s + i] = point(float(p[0] * cw - p[1] * sw), float(p[0] * sw + p[1] * cw), p[2]);
            }
        }
    });
}

// ==================================================================== regular solids

void EntityConstructor::addQuadFan(Mesh* mesh, int a, int b, int c, int d) const
{
    if (!mesh) return;
    const int q[4] = {a, b, c, d};
    const size_t n = mesh->vertices.size();
    // All four indices are tested before the centre is added, so a bad one leaves no stray vertex
    // behind.
    for (int v : q)
        if (v < 0 || size_t(v) >= n) return;
    point sum = mesh->vertices[size_t(a)];
    for (int i = 1; i < 4; ++i) sum = sum + mesh->vertices[size_t(q[i])];
    const int C = int(n);
    // The centre is the plain average and stays in the polygon's plane, inside the unit sphere.
    // Its index C was read before the push, and the triangles must come after it.
    mesh->vertices.push_back(sum * 0.25f);
    for (int i = 0; i < 4; ++i) addFace(mesh, C, q[i], q[(i + 1) % 4]);
}

void EntityConstructor::addPentagonFan(Mesh* mesh, int a, int b, int c, int d, int e) const
{
    if (!mesh) return;
    const int q[5] = {a, b, c, d, e};
    const size_t n = mesh->vertices.size();
    // As for the quad, the check comes before the mesh is changed; the fan follows the order of
    // the given corners, which therefore sets the side it looks to.
    for (int v : q)
        if (v < 0 || size_t(v) >= n) return;
    point sum = mesh->vertices[size_t(a)];
    for (int i = 1; i < 5; ++i) sum = sum + mesh->vertices[size_t(q[i])];
    const int C = int(n);
    mesh->vertices.push_back(sum * 0.2f);
    for (int i = 0; i < 5; ++i) addFace(mesh, C, q[i], q[(i + 1) % 5]);
}

Mesh* EntityConstructor::make_platonic(int faces) const
{
    const float phi = 1.618034f, iphi = 0.618034f;
    const float s2 = 1.4142135f, s2x2 = 2.828427f, s6 = 2.4494898f;
    // The corner tables differ in scale from solid to solid; they are normalized when copied into
    // the mesh. The polygon tables index into raw, so both must be edited together.
    std::vector<point> raw;
    std::vector<std::vector<int>> polys;
    switch (faces) {
        case 4:
            raw = {{0, 0, 3}, {s2x2, 0, -1}, {-s2, s6, -1}, {-s2, -s6, -1}};
            polys = {{0, 1, 2}, {0, 2, 3}, {3, 2, 1}, {3, 1, 0}};
            break;
        case 6:
            raw = {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}};
            polys = {{0, 1, 2, 3}, {5, 4, 3, 2}, {4, 5, 6, 7}, {1, 0, 7, 6}, {6, 5, 2, 1}, {0, 3, 4, 7}};
            break;
        case 8:
            raw = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
            polys = {{0, 1, 2}, {0, 2, 4}, {0, 4, 5}, {0, 5, 1}, {3, 2, 1}, {3, 1, 5}, {3, 5, 4}, {3, 4, 2}};
            break;
        case 12:
            raw = {{-1, -1, -1},     {-1, 1, -1},      {1, 1, -1},       {1, -1, -1},     {1, -1, 1},
                   {1, 1, 1},        {-1, 1, 1},       {-1, -1, 1},      {phi, iphi, 0},  {phi, -iphi, 0},
                   {-phi, -iphi, 0}, {-phi, iphi, 0},  {iphi, 0, phi},   {-iphi, 0, phi}, {-iphi, 0, -phi},
                   {iphi, 0, -phi},  {0, phi, iphi},   {0, phi, -iphi},  {0, -phi, -iphi}, {0, -phi, iphi}};
            polys = {{13, 12, 5, 16, 6}, {12, 13, 7, 19, 4}, {12, 4, 9, 8, 5},   {9, 4, 19, 18, 3},
                     {2, 17, 16, 5, 8},  {0, 14, 15, 3, 18}, {0, 10, 11, 1, 14}, {0, 18, 19, 7, 10},
                     {7, 13, 6, 11, 10}, {3, 15, 2, 8, 9},   {1, 17, 2, 15, 14}, {1, 11, 6, 16, 17}};
            break;
        case 20:
            raw = {{0, -1, phi}, {0, 1, phi}, {0, -1, -phi}, {0, 1, -phi}, {phi, 0, 1},  {phi, 0, -1},
                   {-phi, 0, 1}, {-phi, 0, -1}, {1, phi, 0},  {1, -phi, 0}, {-1, phi, 0}, {-1, -phi, 0}};
            polys = {{0, 4, 1},  {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},  {8, 10, 1}, {8, 3, 10},
                     {5, 3, 8},  {5, 2, 3},  {2, 7, 3},  {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6},
                     {0, 1, 6},  {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11}};
            break;
        default:
            Mesh::eprintf("\nNumber of faces must be 4, 6, 8, 12, or 20\n\n");
            // An unsupported count ends in a null pointer, whereas a failure inside build gives an
            // empty mesh.
            return nullptr;
    }
    // Squares and pentagons gain a centre vertex and one triangle per corner: the cube ends with 8
    // + 6 = 14 vertices and 24 faces, the dodecahedron with 32 and 60. Triangular solids are
    // stored as they are.
    const size_t fanned = (faces == 6 || faces == 12) ? polys.size() : 0;
    const size_t nf = fanned ? polys.size() * polys[0].size() : polys.size();
    return build("make_platonic", double(raw.size() + fanned), double(nf), [&](Mesh* mesh) {
        // The loop variable is a copy, so normalizing it leaves the table alone. These vertices
        // must go in first, in table order, because the fans append their centres behind them.
        for (point p : raw) mesh->vertices.push_back(meshkernel::normalize(p));
        for (const std::vector<int>& f : polys) {
            if (f.size() == 3)
                addFace(mesh, f[0], f[1], f[2]);
            else if (f.size() == 4)
                addQuadFan(mesh, f[0], f[1], f[2], f[3]);
            else
                addPentagonFan(mesh, f[0], f[1], f[2], f[3], f[4]);
        }
    });
}

Mesh* EntityConstructor::make_sphere_subdiv(int faces, int levels) const
{
    Mesh* mesh = make_platonic(faces);
    if (!mesh) return nullptr;
    const int steps = levels > 0 ? levels : 0;
    // Each level multiplies the face count by 4 (and the closed result has
    // F/2 + 2 vertices); refuse before working when that leaves the index range.
    double finalFaces = double(mesh->faces.size());
    // Stops as soon as the limit is passed, so a huge level count ends quickly. Starting from 20
    // faces, 13 levels give 1342177280 and are accepted, while 14 are refused.
    for (int i = 0; i < steps && finalFaces <= kMaxCount; ++i) finalFaces *= 4.0;
    if (finalFaces > kMaxCount) {
        Mesh::eprintf("EntityConstructor::make_sphere_subdiv: %d levels exceed the mesh index range\n", levels);
        delete mesh;
        return nullptr;
    }
    auto project = [mesh] {
        const long n = long(mesh->vertices.size());
#pragma omp parallel for schedule(static) if (n > 100000)
        // An iteration changes only its own vertex, so the threads share no data and the result
        // does not depend on their number.
        for (long i = 0; i < n; ++i) meshkernel::normalize(mesh->vertices[size_t(i)]);
    };
    // Moves the fan centres of the 6 and 12 face solids out onto the unit sphere before
    // subdivision starts; without it the first level would work on flat faces.
    project();
    // Subdivides one level per call. A failed level deletes the mesh and returns null, so no
    // partly refined sphere gets out. With zero levels the projected solid is the result.
    for (int i = 0; i < steps; ++i)
        if (!meshkernel::subdiv(mesh, 1)) {
            delete mesh;
            return nullptr;
        }
    // Brings the subdivided points back to unit length, as the levels in between are not
    // projected.
    project();
    return mesh;
}

// ==================================================================== plane distance values

void Mesh::setPlaneDistanceValues(float a, float b, float c, float d)
{
    // Sizes the array to one value per vertex before the loop, so the threads write to existing
    // elements and nothing reallocates under them.
    values.resize(vertices.size(), 0.0f);
    const long n = long(vertices.size());
#pragma omp parallel for schedule(static) if (n > 100000)
    for (long i = 0; i < n; ++i) {
        const point& p = vertices[size_t(i)];
        // This is a signed distance only when (a, b, c) has unit length; otherwise it is scaled by
        // that length. The plane (0, 0, 2, -2) gives 4 for a vertex at z = 3, whose distance is 2.
        values[size_t(i)] = a * p[0] + b * p[1] + c * p[2] + d;
    }
}
