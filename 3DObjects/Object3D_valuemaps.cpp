// Value maps: per-vertex colours computed from one number per vertex (signed
// distance to another object, scan confidence, selection, curvature, rings from
// the boundary, neighbourhoods of points). Each map writes the mesh's colours,
// turns the colour display on and rebuilds the buffers.
//
// Hues are radians for Color::hsv: 0 red, 2 green, 4 blue.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "KDtree.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "diffuse.h"
#include "specialtools.h"

using meshkernel::Color;
using meshkernel::Mesh;
using meshkernel::point;

// Makes the range symmetric about 0, so that zero distance falls in the middle of the ramp. Both
// (-2, 5) and (-5, 2) give -5 to 5. If both inputs are the same positive number, the second branch
// returns an empty range, which rampPosition turns into the middle.
void Object3D::mirroredRange(float minimum, float maximum, float& lo, float& hi)
{
    const float m = std::fabs(minimum);
    if (maximum > m) {
        lo = -maximum;
        hi = maximum;
    } else {
        lo = minimum;
        hi = m;
    }
}

Color Object3D::rampColor(float t, bool reverse)
{
    // The reversed ramp at t equals the plain ramp at 1 - t. Plain runs from full red at 0 to a
    // paler, darker blue at 1, with saturation and value falling from 1 to 0.7.
    if (reverse) return Color::hsv(4.0f * (1.0f - t), 0.7f + 0.3f * t, 0.7f + 0.3f * t);
    return Color::hsv(4.0f * t, 0.7f + 0.3f * (1.0f - t), 0.7f + 0.3f * (1.0f - t));
}

bool Object3D::getDistanceMapRange(float& lo, float& hi) const
{
    // Before mapDistances has run there is no range; lo and hi are then left untouched and the
    // caller must check the result.
    if (!distanceMapRangeSet) return false;
    lo = distanceMapLow;
    hi = distanceMapHigh;
    return true;
}

float Object3D::rampPosition(float value, float lo, float range)
{
    // All values equal (an object against an identical copy): the middle.
    if (!(range > 0.0f) || !std::isfinite(range)) return 0.5f;
    // With lo -5 and range 10, a value of 2 gives 0.7.
    const float t = (value - lo) / range;
    // Written as a negated comparison so that NaN also ends up at 0 instead of passing through.
    if (!(t > 0.0f)) return 0.0f;
    return t < 1.0f ? t : 1.0f;
}

void Object3D::mapDistances(Object3D* target, float maxDistance)
{
    if (!mesh || !target || !target->mesh) return;
    Mesh* tmesh = target->mesh;
    const size_t n = mesh->vertices.size();
    mesh->values.resize(n, 0.0f);
    showingColors = true;
    hasColors = true;

    // Built once and only queried afterwards, so all threads share it.
    const meshkernel::KDtree tree(tmesh->vertices);
    tmesh->need_adjacentfaces(false);
    // The normals must be ready before the parallel loop, which reads one for each vertex it finds
    // a match for.
    mesh->need_normals(false);
    mesh->colors.resize(n, Color(1.0f, 1.0f, 1.0f));

    // The search takes its limit as a squared distance.
    const float maxDist2 = maxDistance * maxDistance;
    // Summed in double, because adding very many floats would lose the small terms.
    double sum = 0.0;
    float vmax = -FLT_MAX, vmin = FLT_MAX;
    const long nl = long(n);
#pragma omp parallel for schedule(static) reduction(+ : sum) reduction(max : vmax) reduction(min : vmin)
    for (long i = 0; i < nl; ++i) {
        const point& v = mesh->vertices[size_t(i)];
        point c;
        if (meshkernel::closestPointOnMesh(tmesh, &tree, v, c, maxDist2)) {
            // The offset to the closest point, projected on the vertex normal. It is positive when
            // the target lies on the side the normal points to: normal (0, 0, 1) and offset (0, 0,
            // -2) give -2. A sideways offset adds nothing.
            const float d = meshkernel::dot(c - v, mesh->normals[size_t(i)]);
            mesh->values[size_t(i)] = d;
            sum += d;
        }
        vmax = std::max(vmax, mesh->values[size_t(i)]);
        vmin = std::min(vmin, mesh->values[size_t(i)]);
    }
    const float mean = n ? float(sum / double(n)) : 0.0f;

    float lo = 0.0f, hi = 0.0f;
    mirroredRange(vmin, vmax, lo, hi);
    const float range = hi - lo;
    // Kept so that getDistanceMapRange can report the limits these colours were made with.
    distanceMapRangeSet = true;
    distanceMapLow = lo;
    distanceMapHigh = hi;
    Mesh::dprintf("Mirrored Range distances %f - %f : %f - mean %f\n", double(lo), double(hi), double(range),
                  double(mean));

#pragma omp parallel for schedule(static)
    // A second pass is needed because the range is known only once all distances have been
    // measured.
    for (long i = 0; i < nl; ++i)
        mesh->colors[size_t(i)] = rampColor(rampPosition(mesh->values[size_t(i)], lo, range), false);

    initGeometry(true);
}

void Object3D::remapDistances(float upper, float lower, bool mirrored)
{
    // Recolours from the stored values without searching for distances again, so a map must have
    // filled them before.
    if (!mesh || mesh->values.empty()) return;
    hasColors = true;
    const size_t n = mesh->vertices.size();
    mesh->colors.resize(n, Color(1.0f, 1.0f, 1.0f));
    // A value table of another length (left from before an edit) is not read
    // past its end: missing values count as 0.
    const std::vector<float>& values = mesh->values;
    auto value = [&values](long i) { return size_t(i) < values.size() ? values[size_t(i)] : 0.0f; };
    const long nl = long(n);
    if (mirrored) {
        float lo = 0.0f, hi = 0.0f;
        // The parameters arrive as upper then lower, while mirroredRange wants the minimum first.
        // Lower -1 and upper 3 give -3 to 3.
        mirroredRange(lower, upper, lo, hi);
        const float range = hi - lo;
        Mesh::dprintf("Mirrored Range distances %f - %f : %f\n", double(lo), double(hi), double(range));
#pragma omp parallel for schedule(static)
        for (long i = 0; i < nl; ++i)
            mesh->colors[size_t(i)] = rampColor(rampPosition(value(i), lo, range), true);
    } else {
#pragma omp parallel for schedule(static)
        for (long i = 0; i < nl; ++i) {
            const float v = value(i);
            // Three flat bands instead of a gradient. On the reversed ramp, values under lower
            // turn blue, values over upper turn red, and those between, limits included, get t =
            // 0.5, which is green.
            const float t = v < lower ? 0.0f : (v > upper ? 1.0f : 0.5f);
            mesh->colors[size_t(i)] = rampColor(t, true);
        }
    }
    initGeometry(false);
}

void Object3D::mapConfidence(bool bySelection)
{
    if (!mesh) return;
    showingColors = true;
    hasColors = true;
    const size_t n = mesh->vertices.size();
    mesh->colors.resize(n, Color(1.0f, 1.0f, 1.0f));
    const long nl = long(n);
    if (bySelection) {
        const std::vector<bool>& sel = mesh->selectionVertices;
        // std::vector<bool> packs bits into shared words: reads only, in parallel.
#pragma omp parallel for schedule(static)
        for (long i = 0; i < nl; ++i) {
            // Vertices beyond the end of the selection table count as not selected.
            const bool s = size_t(i) < sel.size() && sel[size_t(i)];
            mesh->colors[size_t(i)] = s ? Color(1.0f, 0.67f, 0.78f) : Color(1.0f, 1.0f, 0.941f);
        }
    } else {
        // Vertices without a confidence entry count as confidence 0.
        const std::vector<float>& conf = mesh->confidences;
        auto confidence = [&conf](long i) { return size_t(i) < conf.size() ? conf[size_t(i)] : 0.0f; };
        float vmax = -FLT_MAX, vmin = FLT_MAX;
#pragma omp parallel for schedule(static) reduction(max : vmax) reduction(min : vmin)
        for (long i = 0; i < nl; ++i) {
            vmax = std::max(vmax, confidence(i));
            vmin = std::min(vmin, confidence(i));
        }
        const float range = vmax - vmin;
        Mesh::dprintf("Range distances %f - %f : %f\n", double(vmin), double(vmax), double(range));
        // Equal confidences everywhere give no spread to show: one colour.
        const bool flat = !(range > 0.0f) || !std::isfinite(range);
#pragma omp parallel for schedule(static)
        for (long i = 0; i < nl; ++i) {
            const float f = flat ? 0.0f : 1.0f - confidence(i) / range;
            mesh->colors[size_t(i)] = Color::hsv(4.0f * (1.0f - f), 0.7f + 0.3f * f, 0.7f + 0.3f * f);
        }
    }
    initGeometry(true);
}

float Object3D::typicalScale()
{
    if (!mesh) return 0.0f;
    // A point cloud has no curvature to sample, so 1% of the bounding sphere's radius serves as
    // the scale.
    if (mesh->faces.empty()) {
        mesh->need_bsphere(false);
        return 0.01f * mesh->bsphere.r;
    }
    mesh->need_curvatures();
    const size_t N = mesh->principalCurv1.size();
    // At most 500 draws keep the cost fixed on large meshes. At least one draw keeps the sample
    // list from being empty, so the element read below exists.
    const size_t S = std::max<size_t>(1, std::min<size_t>(N, 500));
    std::vector<float> samples;
    samples.reserve(2 * S);
    for (size_t k = 0; k < S; ++k) {
        size_t idx = size_t(meshkernel::tinyrnd() * float(N));
        // A draw of exactly 1 would index one past the end.
        if (idx >= N) idx = N ? N - 1 : 0;
        // Zeros stand in for missing curvatures; they make q 0 and lead to the same sphere
        // fallback as a point cloud.
        if (N == 0) {
            samples.push_back(0.0f);
            samples.push_back(0.0f);
            continue;
        }
        // Magnitudes only, since bending inwards and outwards count alike for the scale.
        samples.push_back(std::fabs(mesh->principalCurv1[idx]));
        samples.push_back(std::fabs(mesh->principalCurv2[idx]));
    }
    // Index of the 10% quantile. With 500 draws there are 1000 samples and this is 100, so most
    // samples are at least as curved as q.
    const size_t which = size_t(0.1 * double(samples.size()));
    // A full sort is not needed: this puts just the wanted element in its sorted place.
    std::nth_element(samples.begin(), samples.begin() + long(which), samples.end());
    const float q = samples[which];
    float scale;
    if (q == 0.0f) {
        mesh->need_bsphere(false);
        scale = 0.01f * mesh->bsphere.r;
    } else {
        // Curvature is one over a length, so its inverse is a length again: q = 0.5 gives 0.02.
        scale = 0.01f / q;
    }
    Mesh::dprintf("Typical scale = %f\n", double(scale));
    return scale;
}

void Object3D::mapCurvature(bool on, float scaleFactor, float smoothing)
{
    if (!mesh) return;
    hasColors = on;
    showingColors = on;
    // Switching off drops the curvatures along with the colours, so values smoothed by an earlier
    // call are not reused.
    if (!on) {
        mesh->colors.clear();
        mesh->principalCurv1.clear();
        mesh->principalCurv2.clear();
        mesh->invalidate(Mesh::LT_CURVATURES);
        initGeometry(true);
        return;
    }
    mesh->need_curvatures();
    const size_t n = mesh->vertices.size();
    mesh->colors.resize(n, Color(1.0f, 1.0f, 1.0f));
    // Smoothing is given in multiples of the mesh's feature size. It has to come before
    // typicalScale, which samples the curvatures it changes.
    if (smoothing > 0.0f) meshkernel::diffuse_curv(mesh, smoothing * mesh->feature_size());

    const float scale = typicalScale() * scaleFactor * 10.0f;
    Mesh::dprintf("Using scale = %f\n", double(scale));
    // The curvature term below is one over a length squared; multiplying by the squared scale
    // makes the colour independent of the model's units.
    const float s2 = scale * scale;
    const std::vector<float>& c1 = mesh->principalCurv1;
    const std::vector<float>& c2 = mesh->principalCurv2;
    const long nl = long(n);
#pragma omp parallel for schedule(static)
    for (long i = 0; i < nl; ++i) {
        // A point cloud has no curvature: it reads as flat.
        const float k1 = size_t(i) < c1.size() ? c1[size_t(i)] : 0.0f;
        const float k2 = size_t(i) < c2.size() ? c2[size_t(i)] : 0.0f;
        const float H = 0.5f * (k1 + k2);
        const float K = k1 * k2;
        // Positive, negative or zero mean curvature. The zero case matters for flat points and
        // balanced saddles, where the second argument of atan2 becomes 0.
        const float sign = H > 0.0f ? 1.0f : (H < 0.0f ? -1.0f : 0.0f);
        // Hue tells the kind of shape. Curvatures (2, 2) give atan2(0, 4) = 0, red; (1, -1) gives
        // a quarter turn and about 2.09, green; (-2, -2) gives half a turn and about 4.19, blue.
        const float h = std::fabs(std::atan2(H * H - K, sign * H * H)) * 1.3333334f;
        // Saturation tells how strongly the surface bends. 2H² - K equals half the sum of the
        // squared curvatures, so it is not negative, and the factor 2/π brings the arctangent into
        // 0 to 1. Flat points come out white.
        const float s = std::atan((2.0f * H * H - K) * s2) * 0.63661975f;
        mesh->colors[size_t(i)] = Color::hsv(h, s, 1.0f);
    }
    initGeometry(true);
}

void Object3D::mapDistanceToBounds(int32_t rings)
{
    if (!mesh) return;
    // A negative ring count would divide by zero (or below) in the colour step.
    if (rings < 0) rings = 0;
    showingColors = true;
    hasColors = true;
    const size_t n = mesh->vertices.size();
    mesh->colors.resize(n, Color(1.0f, 1.0f, 1.0f));
    mesh->need_neighbors(false);
    mesh->flags.resize(n, 0u);
    // One more than the largest ring counted, so it marks vertices not reached and is at least 1
    // as the divisor below.
    const unsigned far = unsigned(rings) + 1u;
    // Boundary vertices are the seeds at 0; the rest start as not reached.
    for (size_t i = 0; i < n; ++i) mesh->flags[i] = mesh->is_bdy(int(i)) ? 0u : far;

    std::vector<unsigned>& flags = mesh->flags;
    // Each pass lowers a vertex to one more than its lowest neighbour, so after as many passes as
    // rings, every count up to that limit is settled. A lowered value may be used within the same
    // pass, which only speeds this up. The loop is serial because it reads neighbours that it also
    // writes.
    for (int32_t pass = 0; pass < rings; ++pass)
        for (size_t j = 0; j < n && j < mesh->neighbors.size(); ++j)
            for (int k : mesh->neighbors[j])
                if (flags[size_t(k)] + 1u < flags[j]) flags[j] = flags[size_t(k)] + 1u;

    const long nl = long(n);
#pragma omp parallel for schedule(static)
    for (long i = 0; i < nl; ++i) {
        // Red at the boundary, fading to white. With 3 rings the divisor is 4, so the first ring
        // gets 0.25 and vertices not reached get 1.
        const float x = float(flags[size_t(i)]) / float(far);
        mesh->colors[size_t(i)] = Color(1.0f, x, x);
    }
    initGeometry(true);
}

void Object3D::mapPointsAround(QList<std::pair<Vec3, float>> const& points)
{
    if (!mesh) return;
    showingColors = true;
    hasColors = true;
    const size_t n = mesh->vertices.size();
    mesh->colors.resize(n, Color(1.0f, 1.0f, 1.0f));
    mesh->flags.resize(n, 0u);

    // Built over the mesh's own vertices, so the indices it returns can be used directly on flags
    // and colours.
    const meshkernel::KDtree tree(mesh->vertices);
    std::vector<const float*> found;
    for (const auto& [p, radius] : points) {
        // A radius of 0 or less would mean "the whole tree" to the KD-tree; no
        // vertex is closer than it.
        if (!(radius > 0.0f) || n == 0) continue;
        // The list is reused from point to point, so the previous point's vertices must be cleared
        // first.
        found.clear();
        tree.find_n_closest_to_pt(found, p, radius);
        // Only the vertices found here turn red: flags left at 1 by an earlier map
        // (the first ring of the boundary map) are not this map's points.
        for (const float* v : found) {
            // The tree returns pointers to coordinates; getIndex turns each back into a vertex
            // number.
            const size_t i = size_t(tree.getIndex(v));
            // A vertex near several points is simply set again to the same values, so overlaps do
            // no harm.
            mesh->flags[i] = 1u;
            mesh->colors[i] = Color(1.0f, 0.0f, 0.0f);
        }
    }
    initGeometry(true);
}
