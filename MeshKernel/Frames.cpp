// Frames, planes and rigid fits.
#include "Frames.h"

#include <Eigen/Core>
#include <Eigen/Eigenvalues>
#include <Eigen/SVD>

#include <algorithm>
#include <cmath>

#include "MeshRemove.h"

namespace meshkernel {

namespace {

// Point sets whose second principal spread is below this share of the first are
// treated as collinear: a plane or a rotation about their line is undetermined.
constexpr double kCollinearRatio = 1e-8;

bool finitePoint(const point& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

bool allFinite(const std::vector<point>& pts)
{
    for (const point& p : pts)
        if (!finitePoint(p)) return false;
    return true;
}

// Float centroid: sum in float, one division by the count.
point floatCentroid(const std::vector<point>& pts)
{
    // pts must not be empty, as its size divides the sum; the callers check that first.
    point c(0, 0, 0);
    for (const point& p : pts) c += p;
    return c / float(pts.size());
}

// Unit vector in float; a zero vector becomes (1, 0, 0).
point unitOrX(const Eigen::Vector3d& v)
{
    const double l = v.norm();
    if (!(l > 0.0)) return point(1, 0, 0);
    return point(float(v[0] / l), float(v[1] / l), float(v[2] / l));
}

xform fromRt(const Eigen::Matrix3d& R, const Eigen::Vector3d& t)
{
    xform xf;
    // xform is filled column by column: R(r, c) goes to 4 * c + r and the translation to 12..14.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) xf[4 * c + r] = R(r, c);
    xf[3] = xf[7] = xf[11] = 0.0;
    xf[12] = t[0];
    xf[13] = t[1];
    xf[14] = t[2];
    xf[15] = 1.0;
    return xf;
}

// Least-squares rotation R and translation t with R * src[i] + t ~ dst[i] (no
// scale, proper rotation). False for fewer than 3 pairs, non-finite input or a
// cross-covariance of rank below 2 (collinear points).
bool rigidFit(const std::vector<point>& src, const std::vector<point>& dst, Eigen::Matrix3d& R, Eigen::Vector3d& t)
{
    const size_t n = src.size();
    if (n < 3 || dst.size() != n || !allFinite(src) || !allFinite(dst)) return false;
    const point cs = floatCentroid(src), ct = floatCentroid(dst);
    // H = sum (s - cs)(t - ct)^T, accumulated in double for a reliable rank test.
    Eigen::Matrix3d H = Eigen::Matrix3d::Zero();
    for (size_t i = 0; i < n; ++i) {
        const point a = src[i] - cs, b = dst[i] - ct;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) H(r, c) += double(a[r]) * double(b[c]);
    }
    Eigen::JacobiSVD<Eigen::Matrix3d> svd(H, Eigen::ComputeFullU | Eigen::ComputeFullV);
    const Eigen::Vector3d sv = svd.singularValues();
    // Singular values come in descending order, so comparing the second with the first tests for
    // rank 2. The third may be zero: flat point sets still fix a proper rotation.
    if (!(sv[0] > 0.0) || !(sv[1] > kCollinearRatio * sv[0])) return false;
    Eigen::Matrix3d U = svd.matrixU(), V = svd.matrixV();
    // Opposite signs would make V * U^T a reflection. Flipping the column of the smallest singular
    // value restores a rotation at the least cost in fit.
    if (U.determinant() * V.determinant() < 0.0) V.col(2) = -V.col(2);
    R = V * U.transpose();
    const Eigen::Vector3d csd(cs[0], cs[1], cs[2]), ctd(ct[0], ct[1], ct[2]);
    t = ctd - R * csd;
    return R.allFinite() && t.allFinite();
}

// Rotation matrix of a unit quaternion (w, x, y, z).
Eigen::Matrix3d quatToMatrix(double w, double x, double y, double z)
{
    Eigen::Matrix3d R;
    R << 1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w),
        2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
        2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y);
    return R;
}

}  // namespace

// Maps frame 1 onto frame 2: o1 goes to o2, X1 to X2, Y1 to Y2 and their cross products likewise.
// The axes are not normalised, so differences in their lengths or angle become scale or shear. On
// failure a default xform comes back.
xform WCStoWCS(const point& o1, const point& x1, const point& y1, const point& o2, const point& x2, const point& y2,
               bool* ok)
{
    if (ok) *ok = false;
    const dvec3 O1(o1[0], o1[1], o1[2]), X1(x1[0], x1[1], x1[2]), Y1(y1[0], y1[1], y1[2]);
    const dvec3 O2(o2[0], o2[1], o2[2]), X2(x2[0], x2[1], x2[2]), Y2(y2[0], y2[1], y2[2]);
    const dvec3 Z1 = cross(X1, Y1), Z2 = cross(X2, Y2);

    // A = [X1 Y1 Z1] (columns); inverse by cofactors. The determinant equals |Z1|^2.
    const double a[3][3] = {{X1[0], Y1[0], Z1[0]}, {X1[1], Y1[1], Z1[1]}, {X1[2], Y1[2], Z1[2]}};
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    if (!(det > 0.0) || !std::isfinite(det)) return xform();  // parallel or zero axes
    const double id = 1.0 / det;
    double ai[3][3];
    ai[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * id;
    ai[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * id;
    ai[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * id;
    ai[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * id;
    ai[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * id;
    ai[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * id;
    ai[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * id;
    ai[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * id;
    ai[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * id;

    const double b[3][3] = {{X2[0], Y2[0], Z2[0]}, {X2[1], Y2[1], Z2[1]}, {X2[2], Y2[2], Z2[2]}};
    double L[3][3];
    // L = B * A^-1, so L takes each column of A to the same column of B.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) L[r][c] = b[r][0] * ai[0][c] + b[r][1] * ai[1][c] + b[r][2] * ai[2][c];

    xform xf;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) xf[4 * c + r] = L[r][c];
    for (int r = 0; r < 3; ++r) xf[12 + r] = O2[r] - (L[r][0] * O1[0] + L[r][1] * O1[1] + L[r][2] * O1[2]);
    xf[3] = xf[7] = xf[11] = 0.0;
    xf[15] = 1.0;
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(xf[i])) return xform();
    if (ok) *ok = true;
    return xf;
}

// Gives the part s of the motion T, from none at s = 0 to all of it at s = 1. The rotation is
// blended as a quaternion, while the translation scales linearly on its own. The upper 3x3 of T
// must be a pure rotation, since scale or shear does not survive the quaternion.
xform interpolateXform(const xform& T, double s)
{
    xform out;
    const double m00 = T(0, 0), m01 = T(0, 1), m02 = T(0, 2);
    const double m10 = T(1, 0), m11 = T(1, 1), m12 = T(1, 2);
    const double m20 = T(2, 0), m21 = T(2, 1), m22 = T(2, 2);
    double qx, qy, qz, qw;
    const double trace = m00 + m11 + m22;
    if (trace > 0.0) {
        const double r = std::sqrt(trace + 1.0);
        qw = 0.5 * r;
        const double f = 0.5 / r;
        qx = (m21 - m12) * f;
        qy = (m02 - m20) * f;
        qz = (m10 - m01) * f;
    } else {
        // Led by the largest diagonal entry i; j and k follow it cyclically.
        const int i = (m00 >= m11 && m00 >= m22) ? 0 : (m11 >= m22 ? 1 : 2);
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        const int lo = std::min(j, k), hi = std::max(j, k);  // subtracted in index order
        // Choosing the largest diagonal entry keeps r well away from zero. A half turn about X,
        // diagonal (1, -1, -1), has i = 0, r = 2 and f = 0.25, so q = (1, 0, 0) and qw = 0.
        const double r = std::sqrt(1.0 + T(i, i) - T(lo, lo) - T(hi, hi));
        const double f = 0.5 / r;
        double q[3];
        q[i] = 0.5 * r;
        q[j] = (T(i, j) + T(j, i)) * f;
        q[k] = (T(i, k) + T(k, i)) * f;
        qw = (T(k, j) - T(j, k)) * f;
        qx = q[0], qy = q[1], qz = q[2];
    }
    const double ql = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (!(ql > 0.0) || !std::isfinite(ql)) return out;
    qx /= ql, qy /= ql, qz /= ql, qw /= ql;

    // Slerp from (0, 0, 0, 1) to q, along the shorter arc.
    const double d = qw;
    const double ad = std::fabs(d);
    double w0, w1;
    // Near the identity sin(th) tends to zero, so linear weights replace the division; the result
    // is normalised below.
    if (ad >= 1.0 - 2.220446049250313e-16) {
        w0 = 1.0 - s;
        w1 = s;
    } else {
        const double th = std::acos(ad);
        const double sn = std::sin(th);
        // For a half turn with s = 0.5, th is pi / 2 and both weights are 0.7071, which gives a
        // quarter turn.
        w0 = std::sin((1.0 - s) * th) / sn;
        w1 = std::sin(s * th) / sn;
    }
    // q and -q are the same rotation; for a negative qw this sign change, together with the
    // absolute value in ad, picks the shorter way.
    if (d < 0.0) w1 = -w1;
    double rx = w1 * qx, ry = w1 * qy, rz = w1 * qz, rw = w0 + w1 * qw;
    const double rl = std::sqrt(rx * rx + ry * ry + rz * rz + rw * rw);
    if (rl > 0.0) rx /= rl, ry /= rl, rz /= rl, rw /= rl;
    const Eigen::Matrix3d R = quatToMatrix(rw, rx, ry, rz);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[4 * c + r] = R(r, c);
    out[12] = s * T[12];
    out[13] = s * T[13];
    out[14] = s * T[14];
    return out;
}

// A true distance only if planeNormal has unit length; positive on the side it points to.
float signedDistanceToPlane(point planePoint, point planeNormal, point p)
{
    return dot(p - planePoint, planeNormal);
}

point projectPointOnPlane(point planePoint, point planeNormal, point p)
{
    return p - dot(p - planePoint, planeNormal) * planeNormal;
}

// planeNormal must have unit length here, as in projectPointOnPlane, because it enters twice. With
// (0, 0, 1) a point at height 3 goes to -3; with (0, 0, 2) it would go to 3 - 2 * 6 * 2 = -21.
point mirrorPointOnPlane(point planePoint, point planeNormal, point p)
{
    return p - 2.0f * dot(p - planePoint, planeNormal) * planeNormal;
}

// Takes the principal axes of the scatter about the centroid: least spread gives the normal, most
// spread axis1. The outputs are written only at the end, so false leaves them untouched.
bool fitPlane(const std::vector<point>& pts, point& normal, point& axis1, point& axis2, point& centroid,
              float& radius, double& residual)
{
    const uint32_t n = uint32_t(pts.size());
    if (pts.size() <= 2 || !allFinite(pts)) return false;
    const point c = floatCentroid(pts);
    Eigen::Matrix3d S = Eigen::Matrix3d::Zero();
    for (const point& p : pts) {
        const point d = p - c;
        for (int i = 0; i < 3; ++i)
            for (int j = i; j < 3; ++j) S(i, j) += double(d[i] * d[j]);
    }
    S(1, 0) = S(0, 1);
    S(2, 0) = S(0, 2);
    S(2, 1) = S(1, 2);
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> es(S);
    if (es.info() != Eigen::Success) return false;
    const Eigen::Vector3d ev = es.eigenvalues();  // ascending
    // All points equal, or all on one line: no plane is defined.
    if (!(ev[2] > 0.0) || !(ev[1] > kCollinearRatio * ev[2])) return false;

    point nrm = unitOrX(es.eigenvectors().col(0));
    const point a = pts.front() - c, b = pts[n - 1] - c;
    // The solver leaves the sign open, so the first and last points settle it: with offsets along
    // +X and +Y the normal gets a positive z. If the two offsets are parallel, the product is zero
    // and the solver's sign stays.
    if (dot(nrm, cross(a, b)) < 0.0f) nrm = -nrm;
    const point ax1 = unitOrX(es.eigenvectors().col(2));

    float r = 0.0f;
    for (const point& p : pts) r = std::max(r, len(p - c));

    normal = nrm;
    axis1 = ax1;
    // This order makes axis1, axis2 and normal a right-handed set.
    axis2 = cross(nrm, ax1);
    centroid = c;
    radius = r;
    // The smallest eigenvalue is the sum of squared distances to the plane, neither averaged nor
    // rooted; rounding can push it just below zero, hence the clamp.
    residual = std::max(0.0, ev[0]);
    return true;
}

bool fitRigidTransform(const std::vector<point>& source, const std::vector<point>& target, xform& xf)
{
    Eigen::Matrix3d R;
    Eigen::Vector3d t;
    if (!rigidFit(source, target, R, t)) return false;
    xf = fromRt(R, t);
    return true;
}

bool fitRigidTransformSampled(const Mesh* mesh, const std::vector<point>& target, xform& xf, int step)
{
    // Reset up front, so a failed fit leaves a default xform here, whereas fitRigidTransform
    // leaves xf as it was.
    xf = xform();
    if (!mesh || step <= 0) return false;
    const uint32_t count = uint32_t(mesh->vertices.size());
    if (mesh->vertices.size() != target.size() || count < 3) return false;
    // Caps the stride so that at least three pairs remain: 10 vertices with step 8 give a stride
    // of 3 and the samples 0, 3 and 6.
    uint32_t st = std::min(uint32_t(step), count / 3);
    const uint32_t used = count / st;
    std::vector<point> src, dst;
    src.reserve(used);
    dst.reserve(used);
    for (uint32_t k = 0; k < used; ++k) {
        src.push_back(mesh->vertices[size_t(k) * st]);
        dst.push_back(target[size_t(k) * st]);
    }
    Eigen::Matrix3d R;
    Eigen::Vector3d t;
    if (!rigidFit(src, dst, R, t)) return false;
    xf = fromRt(R, t);
    return true;
}

// The rotation best aligns the three vectors of the first set with those of the second, and the
// translation then takes origin1 to origin2. a, b and c are used as directions, without
// subtracting an origin, and longer ones weigh more.
xform fitFrameToFrame(const point& origin1, const point& a1, const point& b1, const point& c1, const point& origin2,
                      const point& a2, const point& b2, const point& c2)
{
    const point from[3] = {a1, b1, c1}, to[3] = {a2, b2, c2};
    Eigen::Matrix3d M = Eigen::Matrix3d::Zero();
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) M(r, c) += double(from[k][r]) * double(to[k][c]);
    if (!M.allFinite()) return xform();
    const double Sxx = M(0, 0), Sxy = M(0, 1), Sxz = M(0, 2), Syx = M(1, 0), Syy = M(1, 1), Syz = M(1, 2),
                 Szx = M(2, 0), Szy = M(2, 1), Szz = M(2, 2);
    // The best unit quaternion (w, x, y, z) is this matrix's eigenvector for the largest
    // eigenvalue. Its sign is free, since both signs give the same rotation.
    Eigen::Matrix4d N;
    N << Sxx + Syy + Szz, Syz - Szy, Szx - Sxz, Sxy - Syx,
        Syz - Szy, Sxx - Syy - Szz, Sxy + Syx, Szx + Sxz,
        Szx - Sxz, Sxy + Syx, -Sxx + Syy - Szz, Syz + Szy,
        Sxy - Syx, Szx + Sxz, Syz + Szy, -Sxx - Syy + Szz;
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix4d> es(N);
    Eigen::Vector4d q = es.eigenvectors().col(3);  // largest eigenvalue
    const double ql = q.norm();
    if (ql > 0.0) q /= ql;
    else q = Eigen::Vector4d(1, 0, 0, 0);
    const Eigen::Matrix3d R = quatToMatrix(q[0], q[1], q[2], q[3]);
    const Eigen::Vector3d o1(origin1[0], origin1[1], origin1[2]), o2(origin2[0], origin2[1], origin2[2]);
    return fromRt(R, o2 - R * o1);
}

void pointsCentroid(const std::vector<point>& pts, point& c)
{
    c = point(0, 0, 0);
    if (!pts.empty()) c = floatCentroid(pts);
}

// Moves the faces whose three corners are selected into a new mesh. Every selected vertex is
// copied, with or without a face, and vertices shared with faces that stay exist in both meshes
// afterwards. The source's flags are overwritten even if no face moves.
Mesh* extractSelectedPart(Mesh* mesh)
{
    if (!mesh) return nullptr;
    Mesh* out = new Mesh;
    const size_t nv = mesh->vertices.size();
    // Vertices beyond the end of a shorter selection list count as unselected.
    const size_t nsel = std::min(nv, mesh->selectionVertices.size());
    auto selected = [&](int v) { return v >= 0 && size_t(v) < nsel && mesh->selectionVertices[size_t(v)]; };

    std::vector<bool> moved(mesh->faces.size(), false);
    bool anyMoved = false;
    for (size_t f = 0; f < mesh->faces.size(); ++f) {
        const Mesh::Face& F = mesh->faces[f];
        moved[f] = selected(F[0]) && selected(F[1]) && selected(F[2]);
        anyMoved = anyMoved || moved[f];
    }

    const bool withNormals = mesh->normals.size() == nv;
    // flags serves as the map from old to new vertex index, so the faces must be copied before the
    // removals below. The zeros of unselected vertices are not read, since a moved face has only
    // selected corners.
    mesh->flags.assign(nv, 0u);
    mesh->invalidate();
    for (size_t v = 0; v < nsel; ++v) {
        if (!mesh->selectionVertices[v]) continue;
        mesh->flags[v] = (unsigned int)out->vertices.size();
        out->vertices.push_back(mesh->vertices[v]);
        if (withNormals) out->normals.push_back(mesh->normals[v]);
    }
    for (size_t f = 0; f < mesh->faces.size(); ++f) {
        if (!moved[f]) continue;
        const Mesh::Face& F = mesh->faces[f];
        out->faces.push_back(Mesh::Face(int(mesh->flags[F[0]]), int(mesh->flags[F[1]]), int(mesh->flags[F[2]])));
    }
    if (anyMoved) {
        remove_faces(mesh, moved);
        remove_unused_vertices(mesh);
    }
    return out;
}

}  // namespace meshkernel
