// Ray casters over one mesh: rtCore on our hierarchy, rtEmbree on Embree 3.
#include "rt/basicraytracing.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <tuple>
#include <vector>

#include "TimeMeasure.h"
#include "rt/bvh.h"

namespace meshkernel {

namespace {

// Copies shorter than this are not worth waking a thread team.
constexpr long kParallelCopy = 16384;

bool finitePoint(const point& p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// A ray both casters can trace: finite origin, finite non-zero direction and
// bounds that are not NaN.
bool usableRay(const point& origin, const point& direction, float t0, float t1)
{
    if (!finitePoint(origin) || !finitePoint(direction)) return false;
    if (direction[0] == 0.0f && direction[1] == 0.0f && direction[2] == 0.0f) return false;
    return !std::isnan(t0) && !std::isnan(t1);
}

// Faces of the mesh that can be hit: indices in range and a usable triangle.
bool usableFace(const Mesh& m, const Mesh::Face& f)
{
    const long nv = long(m.vertices.size());
    for (int k = 0; k < 3; ++k)
        if (f[k] < 0 || f[k] >= nv) return false;
    return bvh::usableTriangle(m.vertices[size_t(f[0])].v, m.vertices[size_t(f[1])].v, m.vertices[size_t(f[2])].v);
}

}  // namespace

// ---------------------------------------------------------------------------- rtCore

class rtCoreImpl {
public:
    // The hierarchy; empty when the mesh has no face that can be hit.
    bvh::TriangleBvh accelerator;
    // Flat copies of the positions (3 floats per vertex) and faces (3 indices each).
    std::vector<float> vertexCopy;
    std::vector<uint32_t> faceCopy;
    // Source mesh (not owned); inside() reads the hit face's corners from it.
    const Mesh* mesh = nullptr;
    // Trace options and the nearest hit of the last query.
    bvh::TraceOptions options;
    float distance = 0.0f;
    int face = -1;
};

rtCore::rtCore(const Mesh* mesh) : impl(new rtCoreImpl)
{
    TimeMeasure timer;
    impl->mesh = mesh;
    if (!mesh || mesh->faces.empty()) return;

    try {
        const long nv = long(mesh->vertices.size());
        const long nf = long(mesh->faces.size());
        impl->vertexCopy.resize(3 * size_t(nv));
        impl->faceCopy.resize(3 * size_t(nf));
        float* vdst = impl->vertexCopy.data();
        uint32_t* fdst = impl->faceCopy.data();
#pragma omp parallel for schedule(static) if (nv >= kParallelCopy)
        for (long i = 0; i < nv; ++i)
            for (int a = 0; a < 3; ++a) vdst[3 * i + a] = mesh->vertices[size_t(i)][a];
#pragma omp parallel for schedule(static) if (nf >= kParallelCopy)
        for (long i = 0; i < nf; ++i)
            for (int k = 0; k < 3; ++k) fdst[3 * i + k] = uint32_t(mesh->faces[size_t(i)][k]);
    } catch (const std::bad_alloc&) {
        impl->vertexCopy.clear();
        impl->faceCopy.clear();
        return;
    }

    // Faces with an index out of range or a degenerate shape are left out of the
    // hierarchy (a negative index became a huge unsigned one above).
    impl->accelerator.build(impl->vertexCopy.data(), impl->vertexCopy.size() / 3, impl->faceCopy.data(),
                            impl->faceCopy.size() / 3);
    impl->options = bvh::TraceOptions();
    timer.notify("rtCore build time", false);
}

rtCore::~rtCore() = default;

rtCore::rtCore(rtCore&& other) noexcept = default;

rtCore& rtCore::operator=(rtCore&& other) noexcept
{
    if (this != &other) impl = std::move(other.impl);
    return *this;
}

bool rtCore::hit(const point& origin, const point& direction, float tmin, float tmax, bool cullBackFaces)
{
    if (!impl) return false;
    impl->distance = tmax;
    impl->face = -1;
    if (impl->accelerator.empty() || !usableRay(origin, direction, tmin, tmax)) return false;

    bvh::Ray ray;
    for (int a = 0; a < 3; ++a) {
        ray.org[a] = origin[a];
        ray.dir[a] = direction[a];
    }
    ray.tmin = tmin;
    ray.tmax = tmax;
    impl->options = bvh::TraceOptions();
    impl->options.cullBackFaces = cullBackFaces;
    bvh::Hit h;
    if (!impl->accelerator.nearest(ray, impl->options, h)) return false;
    impl->distance = h.t;
    impl->face = h.face;
    return true;
}

int rtCore::getFace() const { return impl ? impl->face : -1; }

float rtCore::getDistance() const { return impl ? impl->distance : 0.0f; }

unsigned rtCore::multiHits(const point& origin, const point& direction, bool cullBackFaces, float tmin, float tmax)
{
    if (!impl) return 0;
    // A line crosses each face's plane at most once, so a count beyond the face
    // count can only come from not moving on.
    const size_t limit = impl->accelerator.triangleCount();
    unsigned count = 0;
    point o = origin;
    while (count < limit && hit(o, direction, tmin, tmax, cullBackFaces)) {
        ++count;
        const float step = impl->distance + 1e-5f;
        const point next = o + direction * step;
        // With tmin below -1e-5 the face just passed is found again behind the new
        // origin, and far from the origin a small step may not change it: stop
        // rather than count the same face forever.
        if (!(step > 0.0f) || next == o) break;
        o = next;
    }
    return count;
}

float rtCore::inside(const point& origin, const point& direction, float tmin, float tmax)
{
    if (!hit(origin, direction, tmin, tmax, false)) return 1.0f;
    const int f = impl->face;
    point p[3];
    const Mesh* m = impl->mesh;
    if (m && size_t(f) < m->faces.size() && usableFace(*m, m->faces[size_t(f)])) {
        for (int k = 0; k < 3; ++k) p[k] = m->vertices[size_t(m->faces[size_t(f)][k])];
    } else {
        // The mesh changed since the build: fall back on the copies, which hold
        // the face that was hit.
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = impl->faceCopy[3 * size_t(f) + size_t(k)];
            p[k] = point(impl->vertexCopy.data() + 3 * size_t(v));
        }
    }
    point n = cross(p[1] - p[0], p[2] - p[0]);
    normalize(n);
    return dot(direction, n) > 0.0f ? -1.0f : 1.0f;
}

// ---------------------------------------------------------------------------- rtEmbree

namespace {

void embreeError(void*, RTCError code, const char* message)
{
    Mesh::dprintf("error %d %s\n", int(code), message ? message : "");
}

// One crossing gathered by inside(): distance, face, geometry and instance ids.
struct Crossing {
    float t;
    unsigned prim, geom, inst;
    bool operator<(const Crossing& o) const
    {
        return std::tie(t, inst, geom, prim) < std::tie(o.t, o.inst, o.geom, o.prim);
    }
    bool operator!=(const Crossing& o) const { return t != o.t || prim != o.prim || geom != o.geom || inst != o.inst; }
};

constexpr size_t kMaxCrossings = 16384;
constexpr size_t kMaxCounted = 128;

// Intersect context that records every candidate hit and rejects it, so that the
// traversal goes on through the whole scene.
struct CrossingContext {
    RTCIntersectContext base;  // first member: Embree hands the filter this pointer
    std::vector<Crossing>* crossings;
};

void gatherCrossings(const RTCFilterFunctionNArguments* args)
{
    auto* ctx = reinterpret_cast<CrossingContext*>(args->context);
    for (unsigned i = 0; i < args->N; ++i) {
        if (args->valid[i] != -1) continue;
        if (ctx->crossings->size() < kMaxCrossings) {
            Crossing c;
            c.t = RTCRayN_tfar(args->ray, args->N, i);
            c.prim = RTCHitN_primID(args->hit, args->N, i);
            c.geom = RTCHitN_geomID(args->hit, args->N, i);
            c.inst = RTCHitN_instID(args->hit, args->N, i, 0);
            try {
                ctx->crossings->push_back(c);
            } catch (const std::bad_alloc&) {
                // Nothing may be thrown through Embree: the list just stops growing.
            }
        }
        args->valid[i] = 0;
    }
}

// Embree asserts that origin and direction coordinates stay below about 1.8e18.
bool withinEmbreeLimits(const point& origin, const point& direction)
{
    for (int a = 0; a < 3; ++a)
        if (!(std::fabs(origin[a]) <= 1e18f) || !(std::fabs(direction[a]) <= 1e18f)) return false;
    return true;
}

void fillRay(RTCRayHit& rh, const point& origin, const point& direction, float tnear, float tfar)
{
    rh.ray.org_x = origin[0];
    rh.ray.org_y = origin[1];
    rh.ray.org_z = origin[2];
    rh.ray.tnear = tnear;
    rh.ray.dir_x = direction[0];
    rh.ray.dir_y = direction[1];
    rh.ray.dir_z = direction[2];
    rh.ray.time = 0.0f;
    rh.ray.tfar = tfar;
    rh.ray.mask = 0xffffffffu;
    rh.ray.id = 0;
    rh.ray.flags = 0;
    rh.hit.Ng_x = rh.hit.Ng_y = rh.hit.Ng_z = 0.0f;
    rh.hit.u = rh.hit.v = 0.0f;
    rh.hit.primID = RTC_INVALID_GEOMETRY_ID;
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    for (unsigned l = 0; l < RTC_MAX_INSTANCE_LEVEL_COUNT; ++l) rh.hit.instID[l] = RTC_INVALID_GEOMETRY_ID;
}

}  // namespace

rtEmbree::rtEmbree(const Mesh* mesh)
{
    RTCDevice dev = rtcNewDevice(nullptr);
    if (!dev) {
        Mesh::dprintf("error %d : cannot create device.\n", int(rtcGetDeviceError(nullptr)));
        return;
    }
    device = dev;
    rtcSetDeviceErrorFunction(dev, embreeError, nullptr);

    RTCScene sc = rtcNewScene(dev);
    if (!sc) return;
    scene = sc;
    // inside() gathers crossings through a filter carried by its context.
    rtcSetSceneFlags(sc, RTC_SCENE_FLAG_CONTEXT_FILTER_FUNCTION);

    if (mesh && !mesh->faces.empty() && !mesh->vertices.empty()) {
        try {
            // Faces that cannot be hit are not handed to Embree (an index out of
            // range would make it read outside the vertex buffer).
            std::vector<uint32_t> kept;
            kept.reserve(3 * mesh->faces.size());
            point lo, hi;
            for (const Mesh::Face& f : mesh->faces) {
                if (!usableFace(*mesh, f)) continue;
                for (int k = 0; k < 3; ++k) {
                    const point& p = mesh->vertices[size_t(f[k])];
                    if (kept.empty()) lo = hi = p;
                    for (int a = 0; a < 3; ++a) {
                        lo[a] = std::min(lo[a], p[a]);
                        hi[a] = std::max(hi[a], p[a]);
                    }
                    kept.push_back(uint32_t(f[k]));
                }
            }
            const size_t nf = kept.size() / 3, nv = mesh->vertices.size();
            if (nf > 0) {
                sceneCenter = lo * 0.5f + hi * 0.5f;
                sceneRadius = len(hi * 0.5f - lo * 0.5f);
            }
            if (nf > 0) {
                RTCGeometry geom = rtcNewGeometry(dev, RTC_GEOMETRY_TYPE_TRIANGLE);
                if (geom) {
                    auto* vb = static_cast<float*>(
                        rtcSetNewGeometryBuffer(geom, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 12, nv));
                    auto* ib = static_cast<uint32_t*>(
                        rtcSetNewGeometryBuffer(geom, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 12, nf));
                    if (vb && ib) {
                        const long lnv = long(nv), lnf = long(nf);
#pragma omp parallel for schedule(static) if (lnv >= kParallelCopy)
                        for (long i = 0; i < lnv; ++i)
                            for (int a = 0; a < 3; ++a) vb[3 * i + a] = mesh->vertices[size_t(i)][a];
#pragma omp parallel for schedule(static) if (lnf >= kParallelCopy)
                        for (long i = 0; i < 3 * lnf; ++i) ib[i] = kept[size_t(i)];
                        rtcCommitGeometry(geom);
                        rtcAttachGeometry(sc, geom);
                    }
                    rtcReleaseGeometry(geom);
                }
            }
        } catch (const std::bad_alloc&) {
            // Nothing attached: every query misses.
        }
    }
    rtcCommitScene(sc);
}

rtEmbree::~rtEmbree()
{
    if (scene) rtcReleaseScene(static_cast<RTCScene>(scene));
    if (device) rtcReleaseDevice(static_cast<RTCDevice>(device));
}

bool rtEmbree::hit(const point& origin, const point& direction, float tnear, float tfar, bool unused) const
{
    point ignored;
    return hit(origin, direction, ignored, tnear, tfar, unused);
}

bool rtEmbree::hit(const point& origin, const point& direction, point& hitPoint, float tnear, float tfar,
                   bool) const
{
    if (!scene || !usableRay(origin, direction, tnear, tfar) || !withinEmbreeLimits(origin, direction)) return false;
    if (!(tnear <= tfar)) return false;
    // Embree refuses (asserts on) a negative tnear: a window reaching behind the
    // origin is traced from an origin moved back along the ray, no farther than
    // the scene reaches.
    point o = origin;
    if (tnear < 0.0f) {
        const float reach = (dist(origin, sceneCenter) + sceneRadius) / len(direction);
        const float shift = std::max(tnear, -reach);
        o = origin + direction * shift;
        tnear = std::max(tnear - shift, 0.0f);
        tfar -= shift;
        if (!(tfar >= tnear) || !withinEmbreeLimits(o, direction)) return false;
    }
    RTCIntersectContext ctx;
    rtcInitIntersectContext(&ctx);
    RTCRayHit rh;
    fillRay(rh, o, direction, tnear, tfar);
    rtcIntersect1(static_cast<RTCScene>(scene), &ctx, &rh);
    if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) return false;
    hitPoint = o + direction * rh.ray.tfar;
    return true;
}

int rtEmbree::inside(const point& origin, const point& direction) const
{
    if (!scene || !usableRay(origin, direction, 0.0f, 0.0f) || !withinEmbreeLimits(origin, direction)) return 1;
    std::vector<Crossing> crossings;
    CrossingContext ctx;
    rtcInitIntersectContext(&ctx.base);
    ctx.base.filter = gatherCrossings;
    ctx.crossings = &crossings;
    RTCRayHit rh;
    fillRay(rh, origin, direction, 0.0f, std::numeric_limits<float>::infinity());
    rtcIntersect1(static_cast<RTCScene>(scene), &ctx.base, &rh);

    std::sort(crossings.begin(), crossings.end());
    size_t distinct = 0;
    for (size_t i = 0; i < crossings.size(); ++i)
        if (i == 0 || crossings[i] != crossings[i - 1]) ++distinct;
    const size_t n = std::min(distinct, kMaxCounted);
    return (n % 2 == 1) ? -1 : 1;
}

}  // namespace meshkernel
