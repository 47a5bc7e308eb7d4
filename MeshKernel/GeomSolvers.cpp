#include "GeomSolvers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace meshkernel::geom {

namespace {

using SpMat = Eigen::SparseMatrix<double>;
using Triplet = Eigen::Triplet<double>;

// Per-triangle quantities shared by the operators. Corner c is vertex F(f, c);
// "opposite edge of c" joins corners c+1 and c+2.
struct FaceGeom {
    bool ok = false;          // usable (not degenerate)
    int v[3] = {0, 0, 0};     // vertex indices
    double cot[3] = {0, 0, 0};  // cotangent of the angle at each corner
    double l2[3] = {0, 0, 0};   // squared length of the edge opposite each corner
    double area = 0;
    Eigen::Vector3d cross = Eigen::Vector3d::Zero();  // (p1 - p0) x (p2 - p0), 2 * area * unit normal
};

FaceGeom face_geom(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, Eigen::Index f)
{
    FaceGeom g;
    const Eigen::Index n = V.rows();
    for (int c = 0; c < 3; ++c) {
        const int i = F(f, c);
        if (i < 0 || i >= n) return g;
        g.v[c] = i;
    }
    if (g.v[0] == g.v[1] || g.v[1] == g.v[2] || g.v[0] == g.v[2]) return g;
    Eigen::Vector3d p[3];
    for (int c = 0; c < 3; ++c) p[c] = V.row(g.v[c]).head<3>().transpose();
    if (!p[0].allFinite() || !p[1].allFinite() || !p[2].allFinite()) return g;
    g.cross = (p[1] - p[0]).cross(p[2] - p[0]);
    const double twiceArea = g.cross.norm();
    double maxl2 = 0;
    for (int c = 0; c < 3; ++c) {
        g.l2[c] = (p[(c + 2) % 3] - p[(c + 1) % 3]).squaredNorm();
        maxl2 = std::max(maxl2, g.l2[c]);
    }
    // Needles and caps whose sine of the smallest angle is below round-off have no
    // meaningful angles; their cotangents would be astronomically large or infinite.
    if (!(twiceArea > std::numeric_limits<double>::epsilon() * maxl2) || !std::isfinite(twiceArea)) {
        g.cross.setZero();
        return g;
    }
    for (int c = 0; c < 3; ++c) {
        const Eigen::Vector3d a = p[(c + 1) % 3] - p[c];
        const Eigen::Vector3d b = p[(c + 2) % 3] - p[c];
        g.cot[c] = a.dot(b) / twiceArea;
    }
    g.area = 0.5 * twiceArea;
    g.ok = true;
    return g;
}

// Whether the tables have the columns the routines read.
bool usable_tables(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F) { return V.cols() >= 3 && F.cols() >= 3; }

// Symmetric part of a square sparse matrix.
SpMat symmetric_part(const SpMat& A)
{
    SpMat At = A.transpose();
    SpMat S = 0.5 * (A + At);
    return S;
}

// True when every connected part of the sparsity graph of L (an explicit entry
// (i, j) joins i and j) that contains a vertex not listed in b contains one listed
// in b. Indices in b are assumed valid (checked later by the solver).
bool every_free_part_is_anchored(const SpMat& L, const Eigen::VectorXi& b)
{
    const int n = int(L.rows());
    std::vector<int> parent(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) parent[size_t(i)] = i;
    auto find = [&parent](int i) {
        while (parent[size_t(i)] != i) {
            parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
            i = parent[size_t(i)];
        }
        return i;
    };
    for (int col = 0; col < L.outerSize(); ++col)
        for (SpMat::InnerIterator it(L, col); it; ++it) {
            const int a = find(int(it.row())), c = find(col);
            if (a != c) parent[size_t(std::max(a, c))] = std::min(a, c);
        }
    std::vector<char> anchored(static_cast<size_t>(n), 0);
    for (Eigen::Index r = 0; r < b.size(); ++r)
        if (b[r] >= 0 && b[r] < n) anchored[size_t(find(b[r]))] = 1;
    for (int i = 0; i < n; ++i)
        if (!anchored[size_t(find(i))]) return false;
    return true;
}

}  // namespace

Eigen::SparseMatrix<double> cotmatrix(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F)
{
    try {
        const Eigen::Index n = V.rows();
        if (n == 0) return SpMat();
        const long m = usable_tables(V, F) ? long(F.rows()) : 0;
        // Off-diagonal weights (six per face, written in parallel; an unusable
        // face writes zeros into slot (0, 0)) plus an explicit diagonal slot per
        // vertex; the diagonal is filled afterwards as minus the column (= row) sum.
        std::vector<Triplet> t(static_cast<size_t>(n) + static_cast<size_t>(m) * 6);
        for (Eigen::Index i = 0; i < n; ++i) t[size_t(i)] = Triplet(int(i), int(i), 0.0);
#pragma omp parallel for schedule(static)
        for (long f = 0; f < m; ++f) {
            const FaceGeom g = face_geom(V, F, f);
            Triplet* out = &t[size_t(n) + size_t(f) * 6];
            for (int c = 0; c < 3; ++c) {
                if (!g.ok) {
                    out[2 * c] = out[2 * c + 1] = Triplet(0, 0, 0.0);
                    continue;
                }
                const int i = g.v[(c + 1) % 3], j = g.v[(c + 2) % 3];
                const double w = 0.5 * g.cot[c];
                out[2 * c] = Triplet(i, j, w);
                out[2 * c + 1] = Triplet(j, i, w);
            }
        }
        SpMat L(n, n);
        L.setFromTriplets(t.begin(), t.end());
        const long cols = long(L.outerSize());
#pragma omp parallel for schedule(static)
        for (long col = 0; col < cols; ++col) {
            double sum = 0;
            double* diag = nullptr;
            for (SpMat::InnerIterator it(L, col); it; ++it) {
                if (it.row() == col)
                    diag = &it.valueRef();
                else
                    sum += it.value();
            }
            if (diag) *diag = -sum;
        }
        return L;
    } catch (const std::bad_alloc&) {
        return SpMat();
    }
}

Eigen::SparseMatrix<double> massmatrix(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, MassMatrixType type)
{
    try {
        const Eigen::Index n = V.rows();
        const long m = usable_tables(V, F) ? long(F.rows()) : 0;
        Eigen::VectorXd d = Eigen::VectorXd::Zero(n);
        for (long f = 0; f < m; ++f) {
            const FaceGeom g = face_geom(V, F, f);
            if (!g.ok) continue;
            double a[3];
            if (type == MassMatrixType::Barycentric) {
                a[0] = a[1] = a[2] = g.area / 3.0;
            } else {
                int obtuse = -1;
                for (int c = 0; c < 3; ++c)
                    if (g.l2[c] > g.l2[(c + 1) % 3] + g.l2[(c + 2) % 3]) obtuse = c;
                if (obtuse >= 0) {
                    // The circumcentre lies outside: the Voronoi cells are not
                    // usable, split the area instead.
                    for (int c = 0; c < 3; ++c) a[c] = (c == obtuse) ? g.area / 2 : g.area / 4;
                } else {
                    // Voronoi cell of corner c: the two half-edges at c times their
                    // distance to the circumcentre.
                    for (int c = 0; c < 3; ++c) {
                        const int c1 = (c + 1) % 3, c2 = (c + 2) % 3;
                        a[c] = (g.l2[c1] * g.cot[c1] + g.l2[c2] * g.cot[c2]) / 8.0;
                    }
                }
            }
            for (int c = 0; c < 3; ++c) d[g.v[c]] += a[c];
        }
        SpMat M(n, n);
        M.reserve(Eigen::VectorXi::Constant(n, 1));
        for (Eigen::Index i = 0; i < n; ++i) M.insert(i, i) = d[i];
        M.makeCompressed();
        return M;
    } catch (const std::bad_alloc&) {
        return SpMat();
    }
}

Eigen::MatrixXd per_face_normals(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F)
{
    const long m = usable_tables(V, F) ? long(F.rows()) : 0;
    Eigen::MatrixXd N = Eigen::MatrixXd::Zero(F.rows(), 3);
#pragma omp parallel for schedule(static)
    for (long f = 0; f < m; ++f) {
        const FaceGeom g = face_geom(V, F, f);
        if (g.ok) N.row(f) = g.cross.normalized().transpose();
    }
    return N;
}

Eigen::MatrixXd per_vertex_normals(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F)
{
    const long m = usable_tables(V, F) ? long(F.rows()) : 0;
    const long n = long(V.rows());
    Eigen::MatrixXd N = Eigen::MatrixXd::Zero(n, 3);
    // The cross product is twice the area times the unit normal: summing it is
    // exactly the area weighting.
    for (long f = 0; f < m; ++f) {
        const FaceGeom g = face_geom(V, F, f);
        if (g.ok)
            for (int c = 0; c < 3; ++c) N.row(g.v[c]) += g.cross.transpose();
    }
#pragma omp parallel for schedule(static)
    for (long i = 0; i < n; ++i) {
        const double len = N.row(i).norm();
        if (len > 0 && std::isfinite(len))
            N.row(i) /= len;
        else
            N.row(i).setZero();
    }
    return N;
}

bool min_quad_with_fixed_precompute(const Eigen::SparseMatrix<double>& A, const Eigen::VectorXi& known, bool pd,
                                    MinQuadWithFixedData& data)
{
    data = MinQuadWithFixedData();
    try {
        if (A.rows() != A.cols()) return false;
        const int n = int(A.rows());
        std::vector<char> isKnown(static_cast<size_t>(n), 0);
        for (Eigen::Index r = 0; r < known.size(); ++r) {
            const int k = known[r];
            if (k < 0 || k >= n || isKnown[size_t(k)]) return false;
            isKnown[size_t(k)] = 1;
        }
        data.n = n;
        data.pd = pd;
        data.known = known;
        data.unknown.resize(n - known.size());
        // Column of each index in the reduced (free) or fixed block.
        std::vector<int> slot(static_cast<size_t>(n));
        for (int i = 0, u = 0; i < n; ++i)
            if (!isKnown[size_t(i)]) {
                data.unknown[u] = i;
                slot[size_t(i)] = u++;
            }
        for (Eigen::Index r = 0; r < known.size(); ++r) slot[size_t(known[r])] = int(r);

        const SpMat S = symmetric_part(A);
        const int nu = int(data.unknown.size());
        std::vector<Triplet> tuu, tuk;
        for (int col = 0; col < S.outerSize(); ++col)
            for (SpMat::InnerIterator it(S, col); it; ++it) {
                const int row = int(it.row());
                if (isKnown[size_t(row)]) continue;
                if (isKnown[size_t(col)])
                    tuk.emplace_back(slot[size_t(row)], slot[size_t(col)], it.value());
                else
                    tuu.emplace_back(slot[size_t(row)], slot[size_t(col)], it.value());
            }
        data.Auu.resize(nu, nu);
        data.Auu.setFromTriplets(tuu.begin(), tuu.end());
        data.Auk.resize(nu, known.size());
        data.Auk.setFromTriplets(tuk.begin(), tuk.end());

        if (nu > 0) {
            if (pd) {
                data.ldlt = std::make_shared<Eigen::SimplicialLDLT<SpMat>>();
                data.ldlt->compute(data.Auu);
                if (data.ldlt->info() != Eigen::Success) return false;
                // LDLT also succeeds on indefinite matrices: insist on positive pivots.
                const Eigen::VectorXd D = data.ldlt->vectorD();
                if (!D.allFinite() || !(D.minCoeff() > 0)) return false;
            } else {
                data.lu = std::make_shared<Eigen::SparseLU<SpMat>>();
                data.Auu.makeCompressed();
                data.lu->compute(data.Auu);
                if (data.lu->info() != Eigen::Success) return false;
            }
        }
        data.ready = true;
        return true;
    } catch (const std::exception&) {
        data.ready = false;
        return false;
    }
}

bool min_quad_with_fixed_solve(const MinQuadWithFixedData& data, const Eigen::MatrixXd& B, const Eigen::MatrixXd& Y,
                               Eigen::MatrixXd& Z)
{
    try {
        if (!data.ready) return false;
        const Eigen::Index nk = data.known.size(), nu = data.unknown.size();
        if (Y.rows() != nk) return false;
        // With no fixed values the number of columns comes from B.
        const Eigen::Index cols = nk > 0 ? Y.cols() : B.cols();
        if (cols <= 0) return false;
        const bool zeroB = B.size() == 0;
        if (!zeroB && (B.rows() != data.n || B.cols() != cols)) return false;
        if (nk > 0 && !Y.allFinite()) return false;

        Eigen::MatrixXd rhs = Eigen::MatrixXd::Zero(nu, cols);
        if (nk > 0) rhs.noalias() -= data.Auk * Y;
        if (!zeroB)
            for (Eigen::Index u = 0; u < nu; ++u) rhs.row(u) -= B.row(data.unknown[u]);

        Eigen::MatrixXd zu;
        if (nu > 0) {
            if (data.pd)
                zu = data.ldlt->solve(rhs);
            else
                zu = data.lu->solve(rhs);
            if (!zu.allFinite()) return false;
        }
        Z.resize(data.n, cols);
        for (Eigen::Index u = 0; u < nu; ++u) Z.row(data.unknown[u]) = zu.row(u);
        for (Eigen::Index r = 0; r < nk; ++r) Z.row(data.known[r]) = Y.row(r);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool harmonic(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, const Eigen::VectorXi& b, const Eigen::MatrixXd& bc,
              int k, Eigen::MatrixXd& W)
{
    try {
        if (k < 1 || bc.rows() != b.size() || V.cols() < 3 || (F.rows() > 0 && F.cols() < 3)) return false;
        const Eigen::Index n = V.rows();
        const SpMat L = cotmatrix(V, F);
        if (L.rows() != n) return false;
        SpMat Q = -L;
        if (k > 1) {
            const SpMat M = massmatrix(V, F, MassMatrixType::Default);
            if (M.rows() != n) return false;
            // Inverse of the lumped mass; a vertex without area has an empty
            // Laplacian row as well, so its zero inverse loses nothing.
            Eigen::VectorXd minv(n);
            for (Eigen::Index i = 0; i < n; ++i) {
                const double m = M.coeff(i, i);
                minv[i] = (m > 0 && std::isfinite(m)) ? 1.0 / m : 0.0;
            }
            const SpMat negLScaled = minv.asDiagonal() * (-L);  // M^-1 (-L)
            for (int p = 1; p < k; ++p) {
                SpMat next = Q * negLScaled;
                Q = next;
            }
        }
        // Q is positive semi-definite with the same kernel as L: functions that are
        // constant on each connected part of the usable triangles. The reduced
        // system is therefore regular exactly when every part holding a free
        // vertex also holds a fixed one. Round-off makes the factorisation of a
        // singular system succeed with a tiny last pivot, so check the parts here.
        if (!every_free_part_is_anchored(L, b)) return false;
        MinQuadWithFixedData data;
        if (!min_quad_with_fixed_precompute(Q, b, true, data)) return false;
        return min_quad_with_fixed_solve(data, Eigen::MatrixXd(), bc, W);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace meshkernel::geom
