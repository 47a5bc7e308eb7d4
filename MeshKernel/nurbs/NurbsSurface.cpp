/*
 * Evaluates a tensor-product NURBS surface, turns it into triangle meshes and builds one through a
 * row of section curves. Control points, weights and net vertices share one layout, the v index
 * running fastest, and eval(), vertexNet(), appendGridFaces() and skin() depend on it. The
 * tolerance-driven getTessellation() samples through vertexNet(), which estimates the bending on a
 * pilot grid, then adds the faces and welds the result; the stepped one walks the knot range
 * directly. skin() brings the sections to one knot vector, solves for the control points across
 * them and hands them to set().
 */
#include "nurbs/NurbsSurface.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Mesh.h"
#include "cleaner.h"

namespace meshkernel::nurbs {

using std::size_t;

namespace {

bool finiteVector(const Eigen::Vector3d& p) { return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()); }

// Distinct interior knots of a vector (strictly inside its domain).
std::vector<double> interiorKnots(const KnotVector& k, int degree, int count)
{
    std::vector<double> out;
    const double lo = k[degree], hi = k[count];
    // Comparing with the last entry is enough to drop repeats because knots are sorted: 0 0 0 0.5
    // 0.5 1 1 1 with degree 2 and 5 control points yields just 0.5.
    for (int i = degree + 1; i < count; ++i) {
        const double t = k[i];
        if (t > lo && t < hi && (out.empty() || t != out.back())) out.push_back(t);
    }
    return out;
}

// Evenly spaced parameters over [lo, hi] (segments pieces) merged with the
// interior knots.
std::vector<double> netParameters(double lo, double hi, int segments, const std::vector<double>& knots)
{
    std::vector<double> t;
    t.reserve(size_t(segments) + 1 + knots.size());
    // Four segments on [0, 1] with a knot at 0.3 give 0, 0.25, 0.3, 0.5, 0.75, 1. Smoothness can
    // drop at a knot, so a line of the net has to run along it.
    for (int i = 0; i <= segments; ++i) t.push_back(i == segments ? hi : lo + (hi - lo) * double(i) / segments);
    t.insert(t.end(), knots.begin(), knots.end());
    std::sort(t.begin(), t.end());
    const double eps = (hi - lo) * 1e-12;
    std::vector<double> out;
    for (double x : t)
        if (out.empty() || x - out.back() > eps) out.push_back(x);
    return out;
}

constexpr int kMaxNetSize = 4096;

}  // namespace

bool NurbsSurface::set(int degreeU, int degreeV, KnotVector knotsU, KnotVector knotsV, int countU, int countV,
                       std::vector<Eigen::Vector3d> controlPoints, std::vector<double> weights)
{
    clear();
    if (countU < 1 || countV < 1 || !knotsU.validFor(degreeU, countU) || !knotsV.validFor(degreeV, countV))
        return false;
    // Control point (i, j) sits at i * countV + j, the order eval() reads. The product is formed
    // in size_t because two large int counts could overflow.
    const size_t n = size_t(countU) * size_t(countV);
    if (controlPoints.size() != n) return false;
    for (const auto& p : controlPoints)
        if (!finiteVector(p)) return false;
    if (weights.empty()) {
        weights.assign(n, 1.0);
    } else {
        if (weights.size() != n) return false;
        for (double w : weights)
            if (!(w > 0.0) || !std::isfinite(w)) return false;
    }
    degreeU_ = degreeU;
    degreeV_ = degreeV;
    countU_ = countU;
    countV_ = countV;
    knotsU_ = std::move(knotsU);
    knotsV_ = std::move(knotsV);
    ctrl_ = std::move(controlPoints);
    weights_ = std::move(weights);
    return true;
}

void NurbsSurface::clear()
{
    degreeU_ = degreeV_ = 0;
    countU_ = countV_ = 0;
    knotsU_ = KnotVector();
    knotsV_ = KnotVector();
    ctrl_.clear();
    weights_.clear();
}

Eigen::Vector3d NurbsSurface::eval(double u, double v) const
{
    if (!isValid()) return Eigen::Vector3d::Zero();
    u = std::clamp(u, firstParamU(), lastParamU());
    v = std::clamp(v, firstParamV(), lastParamV());
    // std::clamp passes a NaN through, so it is replaced here by the first parameter and the
    // result stays a point of the surface. NurbsCurve, by contrast, returns NaN coordinates.
    if (std::isnan(u)) u = firstParamU();
    if (std::isnan(v)) v = firstParamV();
    const int p = degreeU_, q = degreeV_;
    const int su = findSpan(knotsU_, p, countU_, u);
    const int sv = findSpan(knotsV_, q, countV_, v);
    double Nu[32], Nv[32];
    std::vector<double> bu, bv;
    double* nu = Nu;
    double* nv = Nv;
    if (p + 1 > 32) {
        bu.resize(size_t(p) + 1);
        nu = bu.data();
    }
    if (q + 1 > 32) {
        bv.resize(size_t(q) + 1);
        nv = bv.data();
    }
    basisFunctions(knotsU_, su, p, u, nu);
    basisFunctions(knotsV_, sv, q, v, nv);
    Eigen::Vector3d sum = Eigen::Vector3d::Zero();
    double wsum = 0.0;
    for (int a = 0; a <= p; ++a) {
        const size_t row = size_t(su - p + a) * size_t(countV_);
        for (int b = 0; b <= q; ++b) {
            const size_t k = row + size_t(sv - q + b);
            const double f = nu[a] * nv[b] * weights_[k];
            sum += f * ctrl_[k];
            wsum += f;
        }
    }
    return wsum != 0.0 ? Eigen::Vector3d(sum / wsum) : sum;
}

VertexNet NurbsSurface::vertexNet(double tolerance) const
{
    VertexNet net;
    if (!isValid()) return net;
    const double u0 = firstParamU(), u1 = lastParamU(), v0 = firstParamV(), v1 = lastParamV();
    // Size of the control net, to keep a tolerance of zero from asking for an
    // endless net.
    Eigen::Vector3d lo = ctrl_[0], hi = ctrl_[0];
    for (const auto& c : ctrl_) {
        lo = lo.cwiseMin(c);
        hi = hi.cwiseMax(c);
    }
    const double diag = (hi - lo).norm();
    double tol = tolerance;
    // The negated test also catches a negative or NaN tolerance. The 1e-12 floor serves a control
    // net shrunk to one point, where diag is 0 and segments() would divide by zero.
    if (!(tol > diag * 1e-7)) tol = std::max(diag * 1e-7, 1e-12);

    // Pilot grid: a few samples per knot span in each direction.
    const std::vector<double> ku = interiorKnots(knotsU_, degreeU_, countU_);
    const std::vector<double> kv = interiorKnots(knotsV_, degreeV_, countV_);
    const int pu = std::min(256, 4 * (degreeU_ + 1) * int(ku.size() + 1));
    const int pv = std::min(256, 4 * (degreeV_ + 1) * int(kv.size() + 1));
    std::vector<Eigen::Vector3d> pilot(size_t(pu + 1) * size_t(pv + 1));
#pragma omp parallel for if (pu * pv > 4096)
    for (int i = 0; i <= pu; ++i)
        for (int j = 0; j <= pv; ++j)
            pilot[size_t(i) * size_t(pv + 1) + size_t(j)] =
                eval(u0 + (u1 - u0) * double(i) / pu, v0 + (v1 - v0) * double(j) / pv);
    auto P = [&](int i, int j) -> const Eigen::Vector3d& { return pilot[size_t(i) * size_t(pv + 1) + size_t(j)]; };
    // Largest second difference per direction, as a second derivative over the
    // parameter: the chord of a step h then deviates by at most M h^2 / 8, and
    // each direction gets half of the tolerance.
    double mu = 0.0, mv = 0.0;
    const double hu = (u1 - u0) / pu, hv = (v1 - v0) / pv;
    for (int i = 0; i <= pu; ++i)
        for (int j = 0; j <= pv; ++j) {
            if (i > 0 && i < pu) mu = std::max(mu, (P(i - 1, j) - 2 * P(i, j) + P(i + 1, j)).norm() / (hu * hu));
            if (j > 0 && j < pv) mv = std::max(mv, (P(i, j - 1) - 2 * P(i, j) + P(i, j + 1)).norm() / (hv * hv));
        }
    auto segments = [&](double m, double range, size_t knots) {
        // Solving M h^2 / 8 = tol / 2 for h gives n = range * sqrt(M / (4 tol)): with M = 8, range
        // 1 and tol 0.02 that is 10 segments. A flat direction has M = 0 and ends up with one.
        double n = range * std::sqrt(m / (4.0 * tol));
        if (!std::isfinite(n)) n = kMaxNetSize;
        int s = int(std::ceil(std::min(n, double(kMaxNetSize))));
        s = std::max(s, 1);
        // Leaves room for the interior knots that netParameters() merges in: with 10 of them at
        // most 4085 segments remain, so the direction has no more than 4096 parameters.
        return std::min(s, kMaxNetSize - 1 - int(std::min<size_t>(knots, kMaxNetSize / 2)));
    };
    const std::vector<double> tu = netParameters(u0, u1, segments(mu, u1 - u0, ku.size()), ku);
    const std::vector<double> tv = netParameters(v0, v1, segments(mv, v1 - v0, kv.size()), kv);
    net.sizeU = int(tu.size());
    net.sizeV = int(tv.size());
    net.vertices.resize(tu.size() * tv.size());
#pragma omp parallel for if (tu.size() * tv.size() > 4096)
    for (int i = 0; i < net.sizeU; ++i)
        for (int j = 0; j < net.sizeV; ++j)
            net.vertices[size_t(i) * tv.size() + size_t(j)] = eval(tu[size_t(i)], tv[size_t(j)]);
    return net;
}

// Splits each grid cell into two triangles of the same winding that share the diagonal from a + 1
// to b. In a grid of 2 rows and 3 columns the first cell gives (0, 1, 3) and (1, 4, 3). Indices
// count from 0, so the grid has to be the first vertices of the mesh, row by row. With rows along
// u, the normals point along dS/dv x dS/du.
void appendGridFaces(Mesh* mesh, int rows, int columns)
{
    if (!mesh || rows < 2 || columns < 2) return;
    mesh->faces.reserve(mesh->faces.size() + 2 * size_t(rows - 1) * size_t(columns - 1));
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < columns; ++c) {
            const int a = r * columns + c, b = (r + 1) * columns + c;
            mesh->faces.emplace_back(a, a + 1, b);
            mesh->faces.emplace_back(a + 1, b + 1, b);
        }
}

Mesh* NurbsSurface::getTessellation(double tolerance) const
{
    const VertexNet net = vertexNet(tolerance);
    Mesh* mesh = new Mesh;
    mesh->vertices.reserve(net.vertices.size());
    for (const auto& p : net.vertices) mesh->vertices.emplace_back(float(p.x()), float(p.y()), float(p.z()));
    appendGridFaces(mesh, net.sizeU, net.sizeV);
    // Seams and collapsed edges repeat points whose coordinates may differ in
    // the last bits: merge by distance.
    if (Mesh* welded = gluedMeshByRadius(mesh, false, false, 1e-6f)) {
        // Welding hands back a separate mesh, so the unwelded one is freed; on a null result the
        // unwelded one is returned. The caller owns whichever comes back.
        delete mesh;
        mesh = welded;
    }
    return mesh;
}

// Unusable input yields an empty mesh, not null, and the caller owns the result in both cases. No
// welding takes place, so points repeated along a seam stay separate vertices.
Mesh* NurbsSurface::getTessellation(int stepsU, int stepsV) const
{
    Mesh* mesh = new Mesh;
    if (!isValid() || stepsU < 1 || stepsV < 1) return mesh;
    const double umin = knotsU_.min(), umax = knotsU_.max(), vmin = knotsV_.min(), vmax = knotsV_.max();
    const double du = (umax - umin) / stepsU, dv = (vmax - vmin) / stepsV;
    if (!(du > 0.0) || !(dv > 0.0)) return mesh;
    int rows = 0, columns = 0;
    for (double u = umin; u <= umax; u += du) {
        int c = 0;
        for (double v = vmin; v <= vmax; v += dv) {
            const Eigen::Vector3d p = eval(u, v);
            mesh->vertices.emplace_back(float(p.x()), float(p.y()), float(p.z()));
            ++c;
        }
        // Counting while the vertices are emitted keeps the face indices in line with them. Each
        // row runs the same v loop, so the count of the last row holds for all.
        columns = c;
        ++rows;
    }
    Mesh::dprintf("%d%d", columns, rows);
    appendGridFaces(mesh, rows, columns);
    return mesh;
}

// ------------------------------------------------------------------ skinning

namespace {

// A section in homogeneous form on a knot vector mapped onto [0, 1].
struct Section {
    int degree = 0;
    std::vector<double> knots;
    std::vector<Eigen::Vector4d> ctrl;  // (w x, w y, w z, w)
};

// Inserts the knot t once (the span rule keeps the curve unchanged).
void insertKnot(Section& s, double t)
{
    const int p = s.degree;
    const int n = int(s.ctrl.size());
    // k is the last knot not above t, so t has to lie inside the domain. New points k - p + 1 to k
    // are blends; those before stay and those after move up by one. Degree 2 on 0 0 0 1 1 1 with t
    // = 0.5 gives k = 2 and the points P0, (P0 + P1) / 2, (P1 + P2) / 2, P2.
    const int k = int(std::upper_bound(s.knots.begin(), s.knots.end(), t) - s.knots.begin()) - 1;
    std::vector<Eigen::Vector4d> q(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        if (i <= k - p) {
            q[size_t(i)] = s.ctrl[size_t(i)];
        } else if (i > k) {
            q[size_t(i)] = s.ctrl[size_t(i - 1)];
        } else {
            const double den = s.knots[size_t(i + p)] - s.knots[size_t(i)];
            const double a = den != 0.0 ? (t - s.knots[size_t(i)]) / den : 0.0;
            q[size_t(i)] = a * s.ctrl[size_t(i)] + (1.0 - a) * s.ctrl[size_t(i - 1)];
        }
    }
    s.ctrl = std::move(q);
    s.knots.insert(s.knots.begin() + k + 1, t);
}

}  // namespace

// Interpolates the sections' homogeneous control points across v, so the surface passes through
// each section at its parameter v[k]. A failure at any step returns false and leaves out empty,
// because out is filled by the last call alone.
bool skin(const std::vector<NurbsCurve>& sections, int degreeV, NurbsSurface& out)
{
    out.clear();
    const int K = int(sections.size());
    if (K < 2) return false;
    const int p = sections[0].degree();
    for (const NurbsCurve& c : sections)
        if (!c.isValid() || c.degree() != p) return false;

    // Homogeneous sections on [0, 1].
    std::vector<Section> s(static_cast<size_t>(K));
    for (int k = 0; k < K; ++k) {
        const NurbsCurve& c = sections[size_t(k)];
        const double lo = c.firstParam(), hi = c.lastParam();
        Section& sec = s[size_t(k)];
        sec.degree = p;
        for (double t : c.knots().values()) sec.knots.push_back((t - lo) / (hi - lo));
        for (size_t i = 0; i < c.controlPoints().size(); ++i) {
            // In homogeneous form knot insertion and the solve are linear operations, which they
            // are not on the projected points with their weights apart.
            const double w = c.weights()[i];
            const Eigen::Vector3d& x = c.controlPoints()[i];
            sec.ctrl.emplace_back(w * x.x(), w * x.y(), w * x.z(), w);
        }
    }
    // One knot vector for all: every interior knot with its largest multiplicity.
    std::vector<std::pair<double, int>> merged;
    const double eps = 1e-10;
    for (const Section& sec : s) {
        std::vector<std::pair<double, int>> mult;
        for (size_t i = size_t(p) + 1; i + size_t(p) + 1 < sec.knots.size(); ++i) {
            const double t = sec.knots[i];
            if (!mult.empty() && std::abs(mult.back().first - t) <= eps)
                ++mult.back().second;
            else
                mult.emplace_back(t, 1);
        }
        // If one section has 0.5 once and another has 0.5 twice and 0.7 once, merged holds 0.5
        // twice and 0.7 once, and the first section later receives one more 0.5 and one 0.7.
        for (const std::pair<double, int>& km : mult) {
            const double t = km.first;
            const int m = km.second;
            auto it = std::find_if(merged.begin(), merged.end(),
                                   [&](const std::pair<double, int>& e) { return std::abs(e.first - t) <= eps; });
            if (it == merged.end())
                merged.emplace_back(t, m);
            else
                it->second = std::max(it->second, m);
        }
    }
    std::sort(merged.begin(), merged.end());
    for (Section& sec : s) {
        for (const auto& [t, m] : merged) {
            int have = 0;
            for (size_t i = size_t(p) + 1; i + size_t(p) + 1 < sec.knots.size(); ++i)
                if (std::abs(sec.knots[i] - t) <= eps) ++have;
            for (int r = have; r < m; ++r) insertKnot(sec, t);
        }
    }
    // Unclamped sections whose end knots differ cannot share one vector.
    const int n = int(s[0].ctrl.size());
    for (const Section& sec : s) {
        if (int(sec.ctrl.size()) != n || sec.knots.size() != s[0].knots.size()) return false;
        for (size_t i = 0; i < sec.knots.size(); ++i)
            if (std::abs(sec.knots[i] - s[0].knots[i]) > eps) return false;
    }

    // Section parameters: chord lengths between the sections' control points,
    // averaged over the control points.
    std::vector<double> v(size_t(K), 0.0);
    int used = 0;
    for (int i = 0; i < n; ++i) {
        std::vector<double> d(size_t(K), 0.0);
        for (int k = 1; k < K; ++k) {
            const Eigen::Vector4d& a = s[size_t(k - 1)].ctrl[size_t(i)];
            const Eigen::Vector4d& b = s[size_t(k)].ctrl[size_t(i)];
            d[size_t(k)] = d[size_t(k - 1)] + (b.head<3>() / b.w() - a.head<3>() / a.w()).norm();
        }
        // A control point that stays put in all sections has no chord length to divide by and
        // takes no part in the average. If that holds for all of them, the parameters are spaced
        // evenly instead.
        if (!(d.back() > 0.0)) continue;
        for (int k = 0; k < K; ++k) v[size_t(k)] += d[size_t(k)] / d.back();
        ++used;
    }
    for (int k = 0; k < K; ++k) v[size_t(k)] = used ? v[size_t(k)] / used : double(k) / (K - 1);
    v.front() = 0.0;
    v.back() = 1.0;

    const int q = std::max(1, std::min(degreeV, K - 1));
    KnotVector V = KnotVector::averaged(v, q);
    if (V.empty()) return false;
    Eigen::MatrixXd A = Eigen::MatrixXd::Zero(K, K);
    std::vector<double> N(size_t(q) + 1);
    for (int k = 0; k < K; ++k) {
        const int span = findSpan(V, q, K, v[size_t(k)]);
        basisFunctions(V, span, q, v[size_t(k)], N.data());
        for (int j = 0; j <= q; ++j) A(k, span - q + j) = N[size_t(j)];
    }
    Eigen::MatrixXd B(K, 4 * n);
    for (int k = 0; k < K; ++k)
        for (int i = 0; i < n; ++i) B.block<1, 4>(k, 4 * i) = s[size_t(k)].ctrl[size_t(i)].transpose();
    const Eigen::PartialPivLU<Eigen::MatrixXd> lu(A);
    const Eigen::MatrixXd X = lu.solve(B);
    // Sections with equal parameters can make A singular, which this factorization does not
    // report; comparing A X with B finds a solution that does not fit.
    if (!X.allFinite() || !(A * X).isApprox(B, 1e-8)) return false;

    std::vector<Eigen::Vector3d> ctrl(size_t(n) * size_t(K));
    std::vector<double> w(size_t(n) * size_t(K));
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < K; ++k) {
            const Eigen::Vector4d h = X.block<1, 4>(k, 4 * i).transpose();
            // The solve can turn positive section weights into a control weight that is zero or
            // negative; set() would refuse it, and the division needs it non-zero.
            if (!(h.w() > 0.0)) return false;
            ctrl[size_t(i) * size_t(K) + size_t(k)] = h.head<3>() / h.w();
            w[size_t(i) * size_t(K) + size_t(k)] = h.w();
        }
    return out.set(p, q, KnotVector(s[0].knots), std::move(V), n, K, std::move(ctrl), std::move(w));
}

}  // namespace meshkernel::nurbs
