/*
 * Builds triangle meshes from rings, grids and booleans, checks their topology and writes them as
 * raw binary tables. Bars, cylinders and revolved profiles become stacks of equal-sized point
 * rings that ringSurface stitches together; sheets are thickened by closing their boundary loops.
 * Closed solids are wound so that signedVolume is positive, which the writer later demands.
 * Builders return a new mesh owned by the caller, while the booleans consume their inputs. Errors
 * end the process, so callers get no failure value to test.
 */
#include "shapes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <unordered_map>

#include "MeshBooleans.h"
#include "MeshComponents.h"
#include "MeshRemove.h"
#include "MeshTransforms.h"

namespace partgen {

// Does not return, so code after a call may rely on the tested condition. Tables written earlier
// stay on disk.
void fail(const std::string& what)
{
    std::fprintf(stderr, "partgen: %s\n", what.c_str());
    std::exit(1);
}

namespace {

void face(Mesh* m, int a, int b, int c) { m->faces.push_back(Mesh::Face(a, b, c)); }

point centroidOf(const std::vector<point>& ring)
{
    point c(0, 0, 0);
    for (const point& p : ring) c += p;
    return c * (1.0f / float(ring.size()));
}

}  // namespace

// Ring i occupies vertices i*s to i*s+s-1, and cap centres or poles follow all rings. Three rings
// of 4 points with both ends capped give 14 vertices and 24 faces: 16 on the sides and 4 per cap.
Mesh* ringSurface(const std::vector<std::vector<point>>& rings, End start, End end, bool periodic, point startPole,
                  point endPole)
{
    Mesh* m = new Mesh();
    const int k = int(rings.size());
    if (k == 0) return m;
    const int s = int(rings[0].size());
    for (const auto& r : rings) {
        if (int(r.size()) != s) fail("ringSurface: rings of different sizes");
        m->vertices.insert(m->vertices.end(), r.begin(), r.end());
    }
    // A periodic surface gets one more band, joining the last ring to ring 0 through the modulo
    // below; its end settings are then ignored.
    const int bands = periodic ? k : k - 1;
    for (int i = 0; i < bands; ++i) {
        const int p = i * s, q = ((i + 1) % k) * s;
        for (int j = 0; j < s; ++j) {
            const int j1 = (j + 1) % s;
            face(m, p + j, p + j1, q + j1);
            face(m, p + j, q + j1, q + j);
        }
    }
    if (!periodic) {
        if (start != End::Open) {
            const int c = int(m->vertices.size());
            m->vertices.push_back(start == End::Pole ? startPole : centroidOf(rings.front()));
            // Corners run against the ring order here and with it at the far end, so each rim edge
            // is used once in each direction by side and cap.
            for (int j = 0; j < s; ++j) face(m, c, (j + 1) % s, j);
        }
        if (end != End::Open) {
            const int c = int(m->vertices.size());
            const int p = (k - 1) * s;
            m->vertices.push_back(end == End::Pole ? endPole : centroidOf(rings.back()));
            for (int j = 0; j < s; ++j) face(m, c, p + j, p + (j + 1) % s);
        }
    }
    // The volume sign tells inside from outside only on a closed surface. An open one keeps the
    // winding given by its ring order.
    const bool closed = periodic || (start != End::Open && end != End::Open);
    if (closed && signedVolume(*m) < 0) flip(m);
    return m;
}

// Samples f over 0 to 1 in both directions, with i running fastest: for nu = 2, at(1, 1) is vertex
// 4. Both counts must be at least 1 because they are divisors.
Mesh* gridSheet(int nu, int nv, const std::function<point(float, float)>& f)
{
    Mesh* m = new Mesh();
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) m->vertices.push_back(f(float(i) / nu, float(j) / nv));
    auto at = [nu](int i, int j) { return j * (nu + 1) + i; };
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            face(m, at(i, j), at(i + 1, j), at(i + 1, j + 1));
            face(m, at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return m;
}

// Vertex i of the sheet has its offset copy at i + n. The copy's faces are reversed so the two
// sides face apart, and unreferenced vertices are copied too. The input sheet is left unchanged.
Mesh* slab(const Mesh* sheet, point offset)
{
    Mesh* m = new Mesh();
    const int n = int(sheet->vertices.size());
    m->vertices = sheet->vertices;
    for (const point& p : sheet->vertices) m->vertices.push_back(p + offset);
    for (const auto& f : sheet->faces) {
        face(m, f[0], f[1], f[2]);
        face(m, f[0] + n, f[2] + n, f[1] + n);
    }
    for (const auto& loop : boundaryLoops(*sheet))
        for (size_t i = 0; i < loop.size(); ++i) {
            const int a = loop[i], b = loop[(i + 1) % loop.size()];
            // The sheet already uses this rim edge as a to b, so the wall runs b to a; the second
            // triangle likewise opposes the copied rim.
            face(m, b, a, a + n);
            face(m, b, a + n, b + n);
        }
    if (signedVolume(*m) < 0) flip(m);
    return m;
}

// Points run from ex towards ey. A positive radius yields 4 * (perCorner + 1) points, so perCorner
// = 4 gives 20, and perCorner must then be at least 1 as a divisor. Without a radius there are
// just four corners.
std::vector<point> roundedRect(point c, point ex, point ey, float hx, float hy, float r, int perCorner)
{
    std::vector<point> pts;
    if (r <= 0.0f) {
        pts = {c + ex * hx + ey * -hy, c + ex * hx + ey * hy, c + ex * -hx + ey * hy, c + ex * -hx + ey * -hy};
        return pts;
    }
    // At the full half-width neighbouring arcs would meet in the same point and produce
    // zero-length edges; the factor keeps a short straight piece between them.
    r = std::min(r, std::min(hx, hy) * 0.999f);
    // Arc centres by quadrant: hx = 2, hy = 1 and r = 0.5 put them at plus or minus 1.5 and 0.5.
    // Arc k starts at k quarter turns.
    const float cx[4] = {hx - r, -(hx - r), -(hx - r), hx - r};
    const float cy[4] = {hy - r, hy - r, -(hy - r), -(hy - r)};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= perCorner; ++i) {
            const double a = (k + double(i) / perCorner) * kPi / 2;
            pts.push_back(c + ex * float(cx[k] + r * std::cos(a)) + ey * float(cy[k] + r * std::sin(a)));
        }
    return pts;
}

// The first point is not repeated at the end, since ringSurface closes each ring itself.
std::vector<point> circle(point c, point ex, point ey, float r, int n, float phase)
{
    std::vector<point> pts;
    for (int i = 0; i < n; ++i) {
        const double a = phase + 2 * kPi * i / n;
        pts.push_back(c + ex * float(r * std::cos(a)) + ey * float(r * std::sin(a)));
    }
    return pts;
}

namespace {

// Removes from across its part along d, giving unit ex and ey such that ex, ey and d are
// right-handed. The direction d must not have zero length.
void frameAlong(point d, point across, point& ex, point& ey)
{
    d = meshkernel::normalized(d);
    ex = across - d * dot(across, d);
    // When across is parallel to d nothing is left to normalize, so a coordinate axis well away
    // from d stands in.
    if (len2(ex) < 1e-12f) {
        ex = std::fabs(d[0]) < 0.9f ? point(1, 0, 0) : point(0, 1, 0);
        ex = ex - d * dot(ex, d);
    }
    ex = meshkernel::normalized(ex);
    ey = cross(d, ex);
}

}  // namespace

// Sweeps one cross-section from a to b in stacks equal steps, making stacks + 1 rings. The points
// a and b must differ and stacks must be at least 1.
Mesh* bar(point a, point b, point across, float hx, float hy, float r, int perCorner, int stacks)
{
    point ex, ey;
    frameAlong(b - a, across, ex, ey);
    std::vector<std::vector<point>> rings;
    for (int i = 0; i <= stacks; ++i) {
        const point c = a + (b - a) * (float(i) / stacks);
        rings.push_back(roundedRect(c, ex, ey, hx, hy, r, perCorner));
    }
    return ringSurface(rings, End::Cap, End::Cap);
}

Mesh* cylinder(point a, point b, float radius, int slices, int stacks)
{
    point ex, ey;
    frameAlong(b - a, point(1, 0, 0), ex, ey);
    std::vector<std::vector<point>> rings;
    for (int i = 0; i <= stacks; ++i) rings.push_back(circle(a + (b - a) * (float(i) / stacks), ex, ey, radius, slices));
    return ringSurface(rings, End::Cap, End::Cap);
}

Mesh* boxMesh(point lo, point hi)
{
    Mesh* m = new Mesh();
    m->vertices = {point(lo[0], lo[1], lo[2]), point(lo[0], hi[1], lo[2]), point(hi[0], hi[1], lo[2]),
                   point(hi[0], lo[1], lo[2]), point(lo[0], lo[1], hi[2]), point(lo[0], hi[1], hi[2]),
                   point(hi[0], hi[1], hi[2]), point(hi[0], lo[1], hi[2])};
    static const int F[12][3] = {{0, 1, 2}, {0, 2, 3}, {7, 6, 5}, {7, 5, 4}, {0, 3, 7}, {0, 7, 4},
                                 {1, 5, 6}, {1, 6, 2}, {0, 4, 5}, {0, 5, 1}, {6, 7, 3}, {6, 3, 2}};
    for (const auto& f : F) face(m, f[0], f[1], f[2]);
    // The table winds outwards when lo is below hi on each axis; swapping the bounds on one axis
    // turns it inside out, which this corrects.
    if (signedVolume(*m) < 0) flip(m);
    return m;
}

// Profile entries are radius and height along the axis, and the profile must not be empty. An end
// radius of zero or less becomes a single pole vertex; openEnds applies only to the other ends.
// The profile (0,0), (1,0), (1,2), (0,2) with 8 slices gives two rings and two poles, 18 vertices.
Mesh* revolve(point c, point axis, point ex, const std::vector<std::pair<float, float>>& profile, int slices,
              End openEnds)
{
    axis = meshkernel::normalized(axis);
    point ey;
    // The hint ex is also the output; this works because frameAlong takes across by value.
    frameAlong(axis, ex, ex, ey);
    std::vector<std::vector<point>> rings;
    size_t first = 0, last = profile.size();
    const bool startPole = profile.front().first <= 0.0f, endPole = profile.back().first <= 0.0f;
    if (startPole) first = 1;
    if (endPole) last -= 1;
    for (size_t i = first; i < last; ++i)
        rings.push_back(circle(c + axis * profile[i].second, ex, ey, profile[i].first, slices));
    return ringSurface(rings, startPole ? End::Pole : openEnds, endPole ? End::Pole : openEnds, false,
                       c + axis * profile.front().second, c + axis * profile.back().second);
}

namespace {

// Takes ownership of both operands and deletes them, so callers must not use them or pass the same
// mesh twice. An empty piece list ends the program.
Mesh* runBoolean(int op, Mesh* a, Mesh* b)
{
    std::vector<Mesh*> pieces = meshkernel::booleanMeshes(op, a, nullptr, b, nullptr);
    if (pieces.empty()) fail("a boolean failed");
    delete a;
    delete b;
    return append(pieces);
}

}  // namespace

Mesh* unite(Mesh* a, Mesh* b) { return runBoolean(meshkernel::BOOL_UNION, a, b); }
Mesh* subtract(Mesh* a, Mesh* b) { return runBoolean(meshkernel::BOOL_DIFFERENCE, a, b); }

// Folds from left to right, consuming the parts as it goes. The list needs at least one mesh, and
// a single mesh is returned as it is.
Mesh* uniteAll(std::vector<Mesh*> parts)
{
    Mesh* m = parts.front();
    for (size_t i = 1; i < parts.size(); ++i) m = unite(m, parts[i]);
    return m;
}

Mesh* append(std::vector<Mesh*> parts)
{
    Mesh* m = new Mesh();
    meshkernel::catMeshes(m, parts, true);
    m->normals.clear();
    m->colors.clear();
    return m;
}

// Moving vertices makes the normals and cached bounds stale, so they are dropped here. Face order
// is untouched, so a mirroring matrix would leave a solid inside out; mirroredZ handles that case.
void transform(Mesh* m, const xform& t)
{
    for (point& p : m->vertices) p = t * p;
    m->normals.clear();
    m->bbox.valid = false;
    m->bsphere.valid = false;
    m->invalidate();
}

void translate(Mesh* m, point t) { transform(m, xform::translation(t)); }

// Stretches each axis independently, so proportions may change. With x running from 2 to 6 and a
// target of 0 to 10, x = 3 gives t = 0.25 and lands on 2.5. The mesh needs vertices and a nonzero
// extent on each axis.
void fitBox(Mesh* m, point lo, point hi)
{
    point mn = m->vertices[0], mx = m->vertices[0];
    for (const point& p : m->vertices) {
        mn.min(p);
        mx.max(p);
    }
    for (point& p : m->vertices)
        for (int k = 0; k < 3; ++k) {
            const double t = (double(p[k]) - mn[k]) / (double(mx[k]) - mn[k]);
            p[k] = float(lo[k] + t * (double(hi[k]) - lo[k]));
        }
    // Exact extents despite rounding.
    for (point& p : m->vertices)
        for (int k = 0; k < 3; ++k) p[k] = std::min(std::max(p[k], lo[k]), hi[k]);
    m->normals.clear();
    m->invalidate();
}

Mesh* mirroredZ(const Mesh* src)
{
    Mesh* m = new Mesh();
    m->vertices = src->vertices;
    for (point& p : m->vertices) p[2] = -p[2];
    // Mirroring reverses orientation, so the corner order is reversed to keep the same side
    // outward. Vertex numbering matches the source.
    for (const auto& f : src->faces) face(m, f[2], f[1], f[0]);
    return m;
}

void flip(Mesh* m)
{
    for (auto& f : m->faces) std::swap(f[0], f[2]);
    m->invalidate();
}

void removeFaces(Mesh* m, const std::function<bool(const Mesh&, int)>& pick)
{
    std::vector<bool> drop(m->faces.size());
    // Decides for all faces before removing any, so pick sees the untouched mesh and its original
    // face numbers.
    for (size_t f = 0; f < m->faces.size(); ++f) drop[f] = pick(*m, int(f));
    meshkernel::remove_faces(m, drop);
    meshkernel::remove_unused_vertices(m);
    // These lists hold indices from before the removal and would no longer match.
    m->neighbors.clear();
    m->adjacentfaces.clear();
    m->invalidate();
}

bool allCornersNear(const Mesh& m, int f, const std::function<bool(const point&)>& test)
{
    for (int k = 0; k < 3; ++k)
        if (!test(m.vertices[size_t(m.faces[size_t(f)][k])])) return false;
    return true;
}

// Sums the signed tetrahedra between the origin and each face, a · (b × c) / 6; corners at the
// three unit points contribute 1/6. For a closed surface the result is positive when faces wind
// counterclockwise seen from outside. For an open one it depends on where the origin lies.
double signedVolume(const Mesh& m)
{
    double v = 0;
    for (const auto& f : m.faces) {
        const point& a = m.vertices[size_t(f[0])];
        const point& b = m.vertices[size_t(f[1])];
        const point& c = m.vertices[size_t(f[2])];
        v += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
              double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
              double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
             6.0;
    }
    return v;
}

// Counts directed edges: in a consistently wound closed mesh each one occurs once and its reverse
// once. A lone triangle reports three boundary edges.
EdgeStats edgeStats(const Mesh& m)
{
    EdgeStats s;
    std::map<std::pair<int, int>, int> directed;
    std::vector<bool> used(m.vertices.size(), false);
    for (const auto& f : m.faces) {
        if (f[0] == f[1] || f[1] == f[2] || f[0] == f[2]) ++s.degenerate;
        for (int k = 0; k < 3; ++k) {
            ++directed[{f[k], f[(k + 1) % 3]}];
            used[size_t(f[k])] = true;
        }
    }
    for (const auto& [e, n] : directed) {
        // A repeated direction means more than two faces on the edge or neighbours with
        // conflicting winding. With a to b twice and b to a once, both entries count, giving 2.
        if (n > 1) ++s.nonManifold;
        auto r = directed.find({e.second, e.first});
        if (r == directed.end()) ++s.boundary;
        else if (r->second != 1) ++s.nonManifold;
    }
    for (bool u : used) s.unused += u ? 0 : 1;
    return s;
}

// Loops follow the winding of the adjacent faces, and each starts at its lowest vertex index. Each
// boundary vertex should have one outgoing boundary edge, since next holds a single successor. A
// closed mesh gives no loops.
std::vector<std::vector<int>> boundaryLoops(const Mesh& m)
{
    std::set<std::pair<int, int>> directed;
    for (const auto& f : m.faces)
        for (int k = 0; k < 3; ++k) directed.insert({f[k], f[(k + 1) % 3]});
    std::map<int, int> next;
    for (const auto& e : directed)
        if (!directed.count({e.second, e.first})) next[e.first] = e.second;
    std::vector<std::vector<int>> loops;
    std::set<int> seen;
    for (const auto& [start, unused] : next) {
        if (seen.count(start)) continue;
        std::vector<int> loop;
        int v = start;
        while (!seen.count(v)) {
            seen.insert(v);
            loop.push_back(v);
            auto it = next.find(v);
            if (it == next.end()) fail("open boundary chain");
            v = it->second;
        }
        loops.push_back(loop);
    }
    return loops;
}

// ------------------------------------------------------------------ writer

void Writer::raw(const std::string& name, const void* data, size_t size)
{
    const std::string path = dir + "/" + name;
    // The name may contain subfolders, so the folder is cut from the joined path; the slash added
    // above guarantees a match.
    const size_t slash = path.rfind('/');
    std::system(("mkdir -p '" + path.substr(0, slash) + "'").c_str());
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    if (!out) fail("cannot write " + path);
    bytes += size;
    ++tables;
}

void Writer::vertices(const std::string& name, const Mesh* m)
{
    // Dumps the array as it lies in memory, without a header or count, so a reader must know the
    // point layout and derive the count from the file size.
    raw(name + ".vtx", m->vertices.data(), m->vertices.size() * sizeof(point));
}

void Writer::faces(const std::string& name, const Mesh* m)
{
    raw(name + ".tri", m->faces.data(), m->faces.size() * sizeof(Mesh::Face));
}

void Writer::closed(const std::string& name, const Mesh* m, int markers)
{
    // Checking first means a bad mesh ends the run before either of its tables is written.
    checkClosed(name, m, markers);
    vertices(name, m);
    faces(name, m);
}

void Writer::checkClosed(const std::string& name, const Mesh* m, int markers)
{
    const EdgeStats s = edgeStats(*m);
    const double v = signedVolume(*m);
    // Markers are vertices no face uses, and their number must match exactly. Writing the test as
    // !(v > 0) also rejects a NaN volume.
    if (s.boundary || s.nonManifold || s.degenerate || s.unused != markers || !(v > 0))
        fail(name + ": not a closed solid (boundary " + std::to_string(s.boundary) + ", non-manifold " +
             std::to_string(s.nonManifold) + ", degenerate " + std::to_string(s.degenerate) + ", unused " +
             std::to_string(s.unused) + ", volume " + std::to_string(v) + ")");
}

// A negative boundaryEdges accepts any nonzero count; otherwise it must match exactly. A gridSheet
// of 2 by 3 cells has 10 boundary edges.
void Writer::open(const std::string& name, const Mesh* m, int boundaryEdges, int markers)
{
    const EdgeStats s = edgeStats(*m);
    if (s.nonManifold || s.degenerate || s.unused != markers || s.boundary == 0 ||
        (boundaryEdges >= 0 && s.boundary != boundaryEdges))
        fail(name + ": bad open surface (boundary " + std::to_string(s.boundary) + ", non-manifold " +
             std::to_string(s.nonManifold) + ", degenerate " + std::to_string(s.degenerate) + ", unused " +
             std::to_string(s.unused) + ")");
    vertices(name, m);
    faces(name, m);
}

}  // namespace partgen
