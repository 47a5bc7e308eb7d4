// The triangle mesh record of the kernel: positions, faces, optional per-vertex
// attributes, derived tables built on demand by the need_* operations, a local
// reference frame and two selection bitsets.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Color.h"
#include "Vec.h"

namespace meshkernel {

class Mesh {
public:
    // ------------------------------------------------------------------ types
    using Face = Vec<3, int>;

    struct BSphere {
        point center;
        float r = 0.0f;
        bool valid = false;
    };

    struct Edge {
        int from = -1;
        int to = -1;
        double value = 0.0;
        Edge() = default;
        Edge(int f, int t, double v) : from(f), to(t), value(v) {}
    };

    enum TstripRep { LENGTH_PREFIXED = 0, MINUS_ONE_TERMINATED = 1 };

    enum StatOp {
        StatOpMin = 0,
        StatOpMax = 1,
        StatOpMean = 2,
        StatOpMeanAbs = 3,
        StatOpRms = 4,
        StatOpMedian = 5,
        StatOpStdev = 6,
        StatOpSum = 7
    };
    enum StatVal {
        StatValValence = 0,
        StatValFaceArea = 1,
        StatValCornerAngle = 2,
        StatValDihedral = 3,
        StatValEdgeLength = 4,
        StatValX = 5,
        StatValY = 6,
        StatValZ = 7
    };

    // ------------------------------------------------------------------ data
    std::vector<point> vertices;
    std::vector<Face> faces;
    std::string textureFile;
    std::vector<vec2> texcoords;
    std::vector<int> tstrips;
    std::vector<int> grid;
    int gridWidth = -1;
    int gridHeight = -1;
    std::vector<Color> colors;
    std::vector<float> confidences;
    std::vector<unsigned int> flags;
    unsigned int flagCounter = 0;
    std::vector<point> normals;
    std::vector<point> principalDir1;
    std::vector<point> principalDir2;
    std::vector<float> principalCurv1;
    std::vector<float> principalCurv2;
    std::vector<vec4> dcurv;
    std::vector<point> cornerareas;
    std::vector<float> pointareas;
    std::vector<float> values;
    Box<3, float> bbox;
    BSphere bsphere;
    point xrefX = point(1, 0, 0);
    point xrefY = point(0, 1, 0);
    point xrefZ = point(0, 0, 1);
    point xrefO = point(0, 0, 0);
    point xrefCenterOfRotation = point(0, 0, 0);
    std::vector<std::vector<int>> neighbors;
    std::vector<std::vector<int>> adjacentfaces;
    std::vector<Face> across_edge;
    std::vector<Edge> edges;
    std::vector<bool> selectionVertices;
    std::vector<bool> selectionFaces;

    // ------------------------------------------------------------------ construction
    Mesh() = default;
    // Copy of a source mesh: full (positions, colours, confidences, normals, faces,
    // frame) or of the selected vertices (and faces) only. A null source gives an
    // empty mesh with a zero frame.
    Mesh(Mesh* source, bool verticesOnly, bool selectedOnly);
    // Sub-mesh of the vertices addressed by pointers into source->vertices (as
    // KD-tree queries return them) and the source faces among them.
    Mesh(Mesh* source, const std::vector<const float*>& points);
    Mesh(const Mesh&) = default;
    Mesh& operator=(const Mesh&) = default;
    ~Mesh() = default;

    // ------------------------------------------------------------------ clearing
    void clear();
    void removeAdditionalTopologicalData();
    void removeAdditionalData();

    // ------------------------------------------------------------------ selections
    void need_selectionFaces();
    void need_selectionVertices();
    void need_SelectionFlags();
    void cleanFacesSelection();
    void cleanVerticesSelection();
    void cleanSelectionFlag();
    void removeFacesSelection();
    void removeVerticesSelection();
    void removeSelectionFlags();
    void selectVerticesByFlag(unsigned int threshold, bool add);
    void selectFacesBySelectedVertices(bool any);

    // ------------------------------------------------------------------ local frame
    void setXref(const point& origin, const point& centerOfRotation, const point& x, const point& y,
                 const point& z);
    void setXrefO(const point& o) { xrefO = o; }
    void setCenterOfRotation(const point& c) { xrefCenterOfRotation = c; }
    void setOriginToBSphereCenter();
    point getXrefO() const { return xrefO; }
    point getXrefCenterOfRotation() const { return xrefCenterOfRotation; }
    point getXrefX() const { return xrefX; }
    point getXrefY() const { return xrefY; }
    point getXrefZ() const { return xrefZ; }

    // ------------------------------------------------------------------ adjacency
    void need_neighbors(bool recompute = false);
    void need_adjacentfaces(bool recompute = false);
    void need_across_edge(bool recompute = false);
    bool is_bdy(int v);
    bool isClosed();
    void flip();

    // ------------------------------------------------------------------ bounds
    void need_bbox(bool recompute = false);
    void bboxTransformed(const xform& xf, point& min, point& max);
    void need_bsphere(bool recompute = false);

    // ------------------------------------------------------------------ normals, areas, curvature
    void need_normals(bool recompute = false);
    void need_pointareas();
    void need_curvatures();
    void need_dcurv();

    // ------------------------------------------------------------------ measures
    float stat(StatOp op, StatVal val);
    point trinorm(int f) const;
    point centroid(int f) const;
    float area(int f) const;
    float cornerangle(int f, int corner) const;
    float dihedral(int f, int e);
    float fastdiedral(int f, int e) const;
    float feature_size();
    bool evalVolume(double& volume);
    void evalAreas(double& total, double& selected);
    point barycenter() const;
    // values[i] = a*x + b*y + c*z + d for every vertex (values sized to the vertex count).
    void setPlaneDistanceValues(float a, float b, float c, float d);

    // ------------------------------------------------------------------ strips and grids
    void need_tstrips();
    void convert_strips(TstripRep rep);
    void unpack_tstrips();
    void triangulate_grid(bool removeSlivers);

    // ------------------------------------------------------------------ edges
    void need_edges(bool dihedral = false);
    void clear_edges();
    void computeEdgeLengths();
    void findNonManifoldEdges();

    // ------------------------------------------------------------------ files
    static Mesh* read(const char* filename);
    static Mesh* read(const std::string& filename);
    static bool read_helper(const char* filename, Mesh* mesh);
    bool write(const char* filename);
    bool write(const std::string& filename);
    void swapByteOrder(bool floatColours);

    // ------------------------------------------------------------------ diagnostics
    static std::atomic<bool> verbose;
    static void (*dprintfHook)(const char*);
    static void (*eprintfHook)(const char*);
    static void set_verbose(bool v) { verbose = v; }
    static void set_dprintf_hook(void (*hook)(const char*)) { dprintfHook = hook; }
    static void set_eprintf_hook(void (*hook)(const char*)) { eprintfHook = hook; }
    static void dprintf(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;
    static void eprintf(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;

    // ------------------------------------------------------------------ lazy tables
    // Bits naming the lazily built tables, for lazy_build() and invalidate().
    enum LazyTable : uint32_t {
        LT_NEIGHBORS = 1u << 0,
        LT_ADJACENTFACES = 1u << 1,
        LT_ACROSS_EDGE = 1u << 2,
        LT_NORMALS = 1u << 3,
        LT_POINTAREAS = 1u << 4,
        LT_CURVATURES = 1u << 5,
        LT_DCURV = 1u << 6,
        LT_BBOX = 1u << 7,
        LT_BSPHERE = 1u << 8,
        LT_TSTRIPS = 1u << 9,
        LT_ALL = 0xffffffffu
    };

    // Forgets that the named tables were built by a need_* operation. Kernel code
    // that empties or edits a lazily built table by hand calls this before the mesh
    // is used from parallel readers again.
    void invalidate(uint32_t tables = LT_ALL) { lazyGuard.ready.fetch_and(~tables, std::memory_order_release); }

    // Runs build() unless the table is already present. Safe when several threads of a
    // parallel loop that only reads the mesh ask for the same table at once: the first
    // builds under the mesh's build lock, the others wait and then see the finished
    // table. present() tells, by the kernel's size / valid rules, whether the table is
    // there; build() is the whole need_* body (including the recompute handling).
    template <class Present, class Build>
    void lazy_build(uint32_t table, bool recompute, Present present, Build build)
    {
        if (!recompute && (lazyGuard.ready.load(std::memory_order_acquire) & table) && present()) return;
        std::lock_guard<std::recursive_mutex> lock(lazyGuard.mutex);
        if (!recompute && present()) {
            lazyGuard.ready.fetch_or(table, std::memory_order_release);
            return;
        }
        lazyGuard.ready.fetch_and(~table, std::memory_order_release);
        build();
        if (present()) lazyGuard.ready.fetch_or(table, std::memory_order_release);
    }

private:
    // Build lock and "built" bits of the lazy tables. Copies of a mesh start with
    // their own lock and no bits set.
    struct LazyGuard {
        std::recursive_mutex mutex;
        std::atomic<uint32_t> ready{0};
        LazyGuard() = default;
        LazyGuard(const LazyGuard&) {}
        LazyGuard& operator=(const LazyGuard&)
        {
            ready.store(0, std::memory_order_release);
            return *this;
        }
    };
    LazyGuard lazyGuard;
};

}  // namespace meshkernel

// Unit vector along the part of n perpendicular to t; (1, 0, 0) when n is parallel
// to t or either is zero.
meshkernel::point n_orth_t(const meshkernel::point& n, const meshkernel::point& t);
