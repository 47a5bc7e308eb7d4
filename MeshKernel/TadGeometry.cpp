#include "TadGeometry.h"

#include <cmath>
#include <memory>

#include "EntityConstructor.h"
#include "MeshBooleans.h"
#include "MeshComponents.h"
#include "MeshRemove.h"
#include "MeshTransforms.h"
#include "RotationBetween.h"
#include "cleaner.h"
#include "specialtools.h"
#include "subdiv.h"

namespace meshkernel {

Mesh* subMesh(Mesh* source, int seedVertex, point centre)
{
    if (!source || seedVertex < 0 || size_t(seedVertex) >= source->vertices.size()) return nullptr;
    source->need_neighbors();
    const size_t nv = source->vertices.size();
    std::vector<char> visited(nv, 0);
    std::vector<int> stack{seedVertex};
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        if (visited[size_t(v)]) continue;
        visited[size_t(v)] = 1;
        for (int w : source->neighbors[size_t(v)])
            if (w >= 0 && size_t(w) < nv && !visited[size_t(w)] && dist2(source->vertices[size_t(w)], centre) <= 100.0f)
                stack.push_back(w);
    }

    // Faces with a reached corner, kept whole; the vertices they use, in order.
    const ptrdiff_t nf = ptrdiff_t(source->faces.size());
    std::vector<char> keep(size_t(nf), 0);
#pragma omp parallel for schedule(static)
    for (ptrdiff_t f = 0; f < nf; ++f) {
        const Mesh::Face& face = source->faces[size_t(f)];
        bool any = false;
        for (int k = 0; k < 3; ++k) {
            const int v = face[k];
            any = any || (v >= 0 && size_t(v) < nv && visited[size_t(v)]);
        }
        keep[size_t(f)] = any ? 1 : 0;
    }
    std::vector<int> index(nv, -1);
    auto* region = new Mesh;
    const bool withNormals = source->normals.size() == nv;
    for (ptrdiff_t f = 0; f < nf; ++f) {
        if (!keep[size_t(f)]) continue;
        Mesh::Face face = source->faces[size_t(f)];
        bool valid = true;
        for (int k = 0; k < 3; ++k) valid = valid && face[k] >= 0 && size_t(face[k]) < nv;
        if (!valid) continue;
        for (int k = 0; k < 3; ++k) index[size_t(face[k])] = 0;
        region->faces.push_back(face);
    }
    int next = 0;
    for (size_t v = 0; v < nv; ++v)
        if (index[v] == 0) {
            index[v] = next++;
            region->vertices.push_back(source->vertices[v]);
            if (withNormals) region->normals.push_back(source->normals[v]);
        }
    for (Mesh::Face& face : region->faces)
        for (int k = 0; k < 3; ++k) face[k] = index[size_t(face[k])];
    cleanAllSingularVertices(region);
    subdiv(region, 1);
    subdiv(region, 1);
    return region;
}

xform seatTemplate(const point& pRef, const point& nRef, const point& p, const point& n)
{
    const xform R = rotationBetween(nRef[0], nRef[1], nRef[2], n[0], n[1], n[2], 1e-6);
    return xform::translation(double(p[0]), double(p[1]), double(p[2])) * R *
           xform::translation(-double(pRef[0]), -double(pRef[1]), -double(pRef[2]));
}

namespace {

// One batch of up to 30 runs from `pose`, each from the pose the previous run
// left (a failed run leaves it as it was); the best pose and residual are
// kept. The batch ends once the best residual is below 1e-7 (an exact fit) or
// below `enough`.
//
// A run is a function of the pose it starts from alone (same meshes, trees and
// random sequence every time). So once a run fails (the pose stays) or leaves
// the pose exactly as it found it, every later run would repeat it to the bit:
// the batch ends there with the same result as the 30 runs. A pick where no
// template fits used to spend most of its time on such repeats.
TemplateFit icpBatch(Mesh* region, Mesh* templ, const KDtree* kdRegion, const KDtree* kdTempl, xform pose,
                     float enough)
{
    const xform fixed;
    TemplateFit fit;
    bool found = false;
    for (int run = 0; run < 30 && fit.residual >= 1e-7f && !(found && fit.residual < enough); ++run) {
        float r = 0.0f;
        const xform before = pose;
        if (!icpAlignMeshes(region, templ, kdRegion, kdTempl, &fixed, &pose, &r, false, false, 0, false)) break;
        found = true;
        if (r < fit.residual) {
            fit.residual = r;
            fit.pose = pose;
        }
        if (pose == before) break;
    }
    return fit;
}

// Everything ICP builds lazily on a mesh, built before the batches share it.
void prepareForIcp(Mesh* m)
{
    m->need_normals(false);
    if (!m->faces.empty() || !m->tstrips.empty()) {
        m->need_neighbors(false);
        m->need_adjacentfaces(false);
    }
}

}  // namespace

std::vector<TemplateFit> fitTemplates(Mesh* region, const std::vector<TemplateStart>& templates, bool halfTurn,
                                      float enough)
{
    std::vector<TemplateFit> result(templates.size());
    if (!region || region->vertices.empty()) return result;
    const size_t starts = halfTurn ? 2 : 1;
    // The trees and the lazily built tables first, so that the batches only read
    // the meshes.
    prepareForIcp(region);
    const KDtree kdRegion(region->vertices);
    std::vector<std::unique_ptr<KDtree>> kdTempl(templates.size());
    for (size_t t = 0; t < templates.size(); ++t) {
        Mesh* templ = templates[t].templ;
        if (!templ || templ->vertices.empty()) continue;
        prepareForIcp(templ);
        kdTempl[t] = std::make_unique<KDtree>(templ->vertices);
    }
    // Batch k: template k / starts, from its start (k % starts == 0) or from the
    // start turned half round about the template's own Y axis.
    const ptrdiff_t batches = ptrdiff_t(templates.size() * starts);
    std::vector<TemplateFit> found(static_cast<size_t>(batches));
#pragma omp parallel for schedule(dynamic, 1) if (batches > 1)
    for (ptrdiff_t k = 0; k < batches; ++k) {
        const size_t t = size_t(k) / starts;
        if (!kdTempl[t]) continue;
        xform start = templates[t].start;
        if (size_t(k) % starts == 1) start = start * xform::rotation(M_PI, 0.0, 1.0, 0.0);
        found[size_t(k)] = icpBatch(region, templates[t].templ, &kdRegion, kdTempl[t].get(), start, enough);
    }
    for (size_t t = 0; t < templates.size(); ++t)
        for (size_t s = 0; s < starts; ++s)
            if (found[t * starts + s].residual < result[t].residual) result[t] = found[t * starts + s];
    return result;
}

xform fitTemplate(Mesh* region, Mesh* templ, float* residual, bool halfTurn, xform initial)
{
    const TemplateFit fit = fitTemplates(region, {{templ, initial}}, halfTurn).front();
    if (residual) *residual = fit.residual;
    return fit.pose;
}

xform fitTemplateOnce(Mesh* region, Mesh* templ, float* residual, xform initial)
{
    return fitTemplate(region, templ, residual, false, initial);
}

Mesh* makeRing(float outerRadius, float innerRadius, float height)
{
    const float h = 0.5f * height;
    const std::vector<point> profile = {point(outerRadius, 0, h), point(innerRadius, 0, h),
                                        point(innerRadius, 0, -h), point(outerRadius, 0, -h),
                                        point(outerRadius, 0, h)};
    const EntityConstructor ec;
    Mesh* ring = ec.make_solid_of_revolution(60, profile);
    if (!ring) return nullptr;
    // The profile's last point repeats its first: joined, the ring is closed.
    // A flat ring would fold its two faces onto each other and stays as built.
    if (height > 0.0f) ring = weldMesh(ring, false, false, 1e-6f);
    ring->need_normals(true);
    return ring;
}

Mesh* makeScrewPin(float baseRadius, float shaftRadius, float baseHeight)
{
    const float b = baseHeight;
    std::vector<point> profile = {point(0, 0, 0), point(baseRadius, 0, 0), point(baseRadius, 0, b),
                                  point(shaftRadius, 0, b)};
    for (int k = 1; k <= 9; ++k) profile.push_back(point(shaftRadius, 0, b + 0.25f * float(k)));
    profile.push_back(point(0, 0, b + 2.5f));
    const EntityConstructor ec;
    Mesh* pin = ec.make_solid_of_revolution(30, profile);
    if (!pin) return nullptr;
    pin->need_normals(true);
    // The two axis points repeat once per step: the weld always merges them.
    return weldMesh(pin, false, false, 1e-6f);
}

float distanceRMS(Mesh* moving, const xform& xf, Mesh* fixed, const KDtree* fixedTree)
{
    if (!moving || !fixed || !fixedTree || moving->vertices.empty()) return 0.0f;
    fixed->need_normals(false);
    fixed->need_adjacentfaces(false);
    const ptrdiff_t n = ptrdiff_t(moving->vertices.size());
    std::vector<float> value(size_t(n), 0.0f);
#pragma omp parallel for schedule(static)
    for (ptrdiff_t v = 0; v < n; ++v) {
        const point p = xf * moving->vertices[size_t(v)];
        point q;
        const point* nearest = closestPointOnMesh(fixed, fixedTree, p, q, 0.0f);
        if (!nearest) continue;
        const size_t i = size_t(nearest - fixed->vertices.data());
        if (i < fixed->normals.size()) value[size_t(v)] = dot(p - q, fixed->normals[i]);
    }
    double sum = 0.0;
    for (float d : value) sum += double(d) * double(d);
    return float(std::sqrt(sum / double(n)));
}

Mesh* uniteMeshes(std::vector<Mesh*> meshes, bool* failed)
{
    if (failed) *failed = false;
    if (meshes.empty()) return nullptr;
    Mesh* r = meshes.front();
    for (size_t i = 1; i < meshes.size(); ++i) {
        Mesh* m = meshes[i];
        std::vector<Mesh*> pieces = booleanMeshes(BOOL_UNION, r, nullptr, m, nullptr);
        if (pieces.empty()) {
            if (failed) *failed = true;
            delete m;
            continue;
        }
        auto* joined = new Mesh;
        catMeshes(joined, pieces, true);
        delete r;
        delete m;
        r = joined;
    }
    return r;
}

}  // namespace meshkernel
