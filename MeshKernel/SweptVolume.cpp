// Swept volume of a mesh on the signed-distance mesher.
#include "SweptVolume.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "Mesh.h"
#include "SDF/sdf_entities.h"
#include "SDF/sdf_render.h"
#include "meshDistance.h"

namespace meshkernel {

namespace {

using Affine = Eigen::Transform<double, 3, Eigen::Affine>;

// Smallest signed distance to the sampled poses, less the offset; 1-Lipschitz
// inside the domain, so a box's values lie within its half diagonal of the value
// at its centre. Poses are visited in the order of a lower bound of their
// distance (from the rest pose's box: the distance to it outside, minus the
// distance to its boundary inside, since the surface separates an inner point
// from the box's boundary) and skipped once the bound reaches the best value.
class SweptField : public SDF_Base {
public:
    SweptField(const meshDistance& dist, const std::vector<Affine>& toRest, const Eigen::Vector3d& restLo,
               const Eigen::Vector3d& restHi, double offset, const dvec3& lo, const dvec3& hi)
        : dist(dist), toRest(toRest), restLo(restLo), restHi(restHi), offset(offset)
    {
        setDomain(lo, hi - lo);
    }

    double eval(const dvec3& p) const override
    {
        if (isOutside(p)) return 1.0;
        const Eigen::Vector3d q(p[0], p[1], p[2]);
        thread_local std::vector<std::pair<double, int>> order;
        thread_local std::vector<Eigen::Vector3d> local;
        order.clear();
        local.resize(toRest.size());
        for (size_t k = 0; k < toRest.size(); ++k) {
            local[k] = toRest[k] * q;
            order.push_back({lowerBound(local[k]), int(k)});
        }
        std::sort(order.begin(), order.end());
        double best = std::numeric_limits<double>::infinity();
        for (const auto& [bound, k] : order) {
            if (bound >= best) break;
            const Eigen::Vector3d& r = local[size_t(k)];
            best = std::min(best, double(dist.getSignedDistanceFrom(point(float(r.x()), float(r.y()), float(r.z())))));
        }
        return best - offset;
    }

    SDF_Range evalBounds(const dvec3& lo, const dvec3& hi) const override
    {
        return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
            const dvec3 c = (l + h) * 0.5;
            const double r = len(h - l) * 0.5;
            const double v = eval(c);
            if (!std::isfinite(v)) return SDF_Range::all();
            const double e = r + 1e-5 * (1.0 + std::fabs(v) + len(c));
            return SDF_Range{v - e, v + e};
        });
    }

private:
    double lowerBound(const Eigen::Vector3d& r) const
    {
        const Eigen::Vector3d below = restLo - r, above = r - restHi;
        const Eigen::Vector3d out = below.cwiseMax(above).cwiseMax(0.0);
        if (out.squaredNorm() > 0) return out.norm();
        return -std::min((r - restLo).minCoeff(), (restHi - r).minCoeff());
    }

    const meshDistance& dist;
    const std::vector<Affine>& toRest;
    Eigen::Vector3d restLo, restHi;
    double offset;
};

}  // namespace

Mesh* sweptVolume(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, const RigidMotion& motion, uint64_t steps,
                  uint64_t grid, uint64_t level)
{
    if (V.rows() == 0 || F.rows() == 0 || steps < 1 || grid < 2) return new Mesh();
    Mesh rest;
    rest.vertices.resize(size_t(V.rows()));
    for (Eigen::Index i = 0; i < V.rows(); ++i)
        rest.vertices[size_t(i)] = point(float(V(i, 0)), float(V(i, 1)), float(V(i, 2)));
    rest.faces.resize(size_t(F.rows()));
    for (Eigen::Index i = 0; i < F.rows(); ++i) rest.faces[size_t(i)] = Mesh::Face(F(i, 0), F(i, 1), F(i, 2));

    const Eigen::Vector3d boxLo = V.colwise().minCoeff().transpose(), boxHi = V.colwise().maxCoeff().transpose();
    std::vector<Affine> toRest;
    Eigen::Vector3d lo = Eigen::Vector3d::Constant(std::numeric_limits<double>::infinity()), hi = -lo;
    for (uint64_t k = 0; k < steps; ++k) {
        const double t = steps > 1 ? double(k) / double(steps - 1) : 0.0;
        const Affine pose = motion(t);
        const Affine back = pose.inverse(Eigen::Isometry);
        // Repeated poses (a motion that stands still) add nothing.
        if (std::none_of(toRest.begin(), toRest.end(), [&](const Affine& a) { return a.isApprox(back, 0.0); }))
            toRest.push_back(back);
        for (Eigen::Index i = 0; i < V.rows(); ++i) {
            const Eigen::Vector3d p = pose * Eigen::Vector3d(V.row(i).transpose());
            lo = lo.cwiseMin(p);
            hi = hi.cwiseMax(p);
        }
    }
    const double h = (hi - lo).maxCoeff() / double(grid - 1);
    if (!(h > 0) || !std::isfinite(h)) return new Mesh();
    const double pad = double(level + 1) * h;
    const dvec3 dlo(lo.x() - pad, lo.y() - pad, lo.z() - pad), dhi(hi.x() + pad, hi.y() + pad, hi.z() + pad);

    const meshDistance dist(&rest);
    const SweptField field(dist, toRest, boxLo, boxHi, double(level) * h, dlo, dhi);
    SDF_Render render;
    Mesh* out = render.march_cube_new(field, dvec3(h, h, h), 0.0);
    if (!out) return new Mesh();
    Mesh* result = new Mesh();
    result->vertices = std::move(out->vertices);
    result->faces = std::move(out->faces);
    delete out;
    result->need_normals(true);
    return result;
}

}  // namespace meshkernel
