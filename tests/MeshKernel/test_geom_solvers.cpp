// Cotangent Laplacian, mass matrices, normals and the constrained quadratic
// solves of GeomSolvers, checked against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "GeomSolvers.h"
#include "TestMeshes.h"

using namespace meshkernel::geom;
using Eigen::MatrixXd;
using Eigen::MatrixXi;
using Eigen::VectorXd;
using Eigen::VectorXi;

namespace {

MatrixXd dense(const Eigen::SparseMatrix<double>& A) { return MatrixXd(A); }

void to_tables(const meshkernel::Mesh& m, MatrixXd& V, MatrixXi& F)
{
    V.resize(long(m.vertices.size()), 3);
    F.resize(long(m.faces.size()), 3);
    for (size_t i = 0; i < m.vertices.size(); ++i)
        for (int c = 0; c < 3; ++c) V(long(i), c) = m.vertices[i][c];
    for (size_t f = 0; f < m.faces.size(); ++f)
        for (int c = 0; c < 3; ++c) F(long(f), c) = m.faces[f][c];
}

// Right triangle (0,0,0), (1,0,0), (0,1,0): angles 90, 45, 45 degrees.
void right_triangle(MatrixXd& V, MatrixXi& F)
{
    V.resize(3, 3);
    V << 0, 0, 0, 1, 0, 0, 0, 1, 0;
    F.resize(1, 3);
    F << 0, 1, 2;
}

// Obtuse triangle (0,0,0), (4,0,0), (2,1,0): area 2, cot at the corners 2, 2, -3/4.
void obtuse_triangle(MatrixXd& V, MatrixXi& F)
{
    V.resize(3, 3);
    V << 0, 0, 0, 4, 0, 0, 2, 1, 0;
    F.resize(1, 3);
    F << 0, 1, 2;
}

// Unit square split along the diagonal 0-2.
void unit_square(MatrixXd& V, MatrixXi& F)
{
    V.resize(4, 3);
    V << 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0;
    F.resize(2, 3);
    F << 0, 1, 2, 0, 2, 3;
}

// n x n unit grid, vertex (i, j) at index j * (n + 1) + i; ring = distance in
// grid steps to the border.
int grid_ring(int n, int idx)
{
    const int i = idx % (n + 1), j = idx / (n + 1);
    return std::min(std::min(i, j), std::min(n - i, n - j));
}

}  // namespace

TEST(GeomCotmatrix, HandComputedTables)
{
    struct Case {
        const char* name;
        void (*build)(MatrixXd&, MatrixXi&);
        MatrixXd expected;
    };
    MatrixXd tri(3, 3), obt(3, 3), sq(4, 4);
    tri << -1, 0.5, 0.5,  //
        0.5, -0.5, 0,     //
        0.5, 0, -0.5;
    // Edge 0-1 sees the obtuse corner (cot -3/4): a negative weight.
    obt << -0.625, -0.375, 1,  //
        -0.375, -0.625, 1,     //
        1, 1, -2;
    // The diagonal 0-2 faces two right angles: weight 0; sides 1/2.
    sq << -1, 0.5, 0, 0.5,  //
        0.5, -1, 0.5, 0,    //
        0, 0.5, -1, 0.5,    //
        0.5, 0, 0.5, -1;
    const Case cases[] = {{"right triangle", right_triangle, tri},
                          {"obtuse triangle", obtuse_triangle, obt},
                          {"square", unit_square, sq}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatrixXd V;
        MatrixXi F;
        c.build(V, F);
        const MatrixXd L = dense(cotmatrix(V, F));
        ASSERT_EQ(L.rows(), c.expected.rows());
        EXPECT_LT((L - c.expected).cwiseAbs().maxCoeff(), 1e-12) << L;
    }
}

TEST(GeomMassmatrix, HandComputedDiagonals)
{
    struct Case {
        const char* name;
        void (*build)(MatrixXd&, MatrixXi&);
        MassMatrixType type;
        std::vector<double> expected;
    };
    const Case cases[] = {
        // Right angle corner 1/4, the others 1/8 (the Voronoi cells meet at the
        // hypotenuse midpoint).
        {"right triangle voronoi", right_triangle, MassMatrixType::Voronoi, {0.25, 0.125, 0.125}},
        {"right triangle default", right_triangle, MassMatrixType::Default, {0.25, 0.125, 0.125}},
        {"right triangle barycentric", right_triangle, MassMatrixType::Barycentric, {1 / 6.0, 1 / 6.0, 1 / 6.0}},
        // Obtuse at corner 2: half the area there, a quarter at the others.
        {"obtuse voronoi", obtuse_triangle, MassMatrixType::Voronoi, {0.5, 0.5, 1.0}},
        {"obtuse barycentric", obtuse_triangle, MassMatrixType::Barycentric, {2 / 3.0, 2 / 3.0, 2 / 3.0}},
        {"square voronoi", unit_square, MassMatrixType::Voronoi, {0.25, 0.25, 0.25, 0.25}},
        {"square barycentric", unit_square, MassMatrixType::Barycentric, {1 / 3.0, 1 / 6.0, 1 / 3.0, 1 / 6.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatrixXd V;
        MatrixXi F;
        c.build(V, F);
        const Eigen::SparseMatrix<double> M = massmatrix(V, F, c.type);
        ASSERT_EQ(M.rows(), long(c.expected.size()));
        EXPECT_EQ(M.nonZeros(), long(c.expected.size()));  // diagonal only
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(M.coeff(long(i), long(i)), c.expected[i], 1e-12);
    }
}

TEST(GeomOperators, SphereProperties)
{
    std::unique_ptr<meshkernel::Mesh> mesh(testmesh::sphere(1.0f, 48, 24));
    MatrixXd V;
    MatrixXi F;
    to_tables(*mesh, V, F);
    const long n = V.rows();
    const Eigen::SparseMatrix<double> L = cotmatrix(V, F);
    ASSERT_EQ(L.rows(), n);

    // Symmetric, constants in the kernel, negative semi-definite.
    const Eigen::SparseMatrix<double> Lt = L.transpose();
    EXPECT_LT(dense(L - Lt).cwiseAbs().maxCoeff(), 1e-14);
    EXPECT_LT((L * VectorXd::Ones(n)).cwiseAbs().maxCoeff(), 1e-12);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int t = 0; t < 5; ++t) {
        VectorXd x(n);
        for (long i = 0; i < n; ++i) x[i] = u(rng);
        EXPECT_LE(x.dot(L * x), 1e-12);
    }

    // Both lumpings sum to the surface area.
    double area = 0;
    for (long f = 0; f < F.rows(); ++f) {
        const Eigen::Vector3d a = (V.row(F(f, 1)) - V.row(F(f, 0))).transpose();
        const Eigen::Vector3d c = (V.row(F(f, 2)) - V.row(F(f, 0))).transpose();
        area += 0.5 * a.cross(c).norm();
    }
    for (MassMatrixType type : {MassMatrixType::Voronoi, MassMatrixType::Barycentric}) {
        const Eigen::SparseMatrix<double> M = massmatrix(V, F, type);
        EXPECT_NEAR(VectorXd(M.diagonal()).sum(), area, 1e-9 * area);
        EXPECT_GT(VectorXd(M.diagonal()).minCoeff(), 0.0);
    }

    // Sign and scale together: on the unit sphere the Laplace-Beltrami operator
    // maps each coordinate function to -2 times itself, so M^-1 L V ~ -2 V.
    const Eigen::SparseMatrix<double> M = massmatrix(V, F);
    const MatrixXd LV = L * V;
    double err = 0;
    for (long i = 0; i < n; ++i) err += (LV.row(i) / M.coeff(i, i) + 2 * V.row(i)).norm();
    EXPECT_LT(err / double(n), 0.05);

    // Area-weighted vertex normals of the sphere point outwards, along the position.
    const MatrixXd N = per_vertex_normals(V, F);
    for (long i = 0; i < n; ++i) EXPECT_GT(N.row(i).dot(V.row(i).normalized()), 0.99) << i;
}

TEST(GeomNormals, FaceAndAreaWeightedVertexNormals)
{
    // Two faces sharing edge 0-2: face 0 in z = 0 with area 2 (normal +z),
    // face 1 in x = 0 with area 1 (normal +x); vertex 4 is used by no face.
    MatrixXd V(5, 3);
    V << 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 2, 9, 9, 9;
    MatrixXi F(2, 3);
    F << 0, 1, 2, 0, 2, 3;

    const MatrixXd FN = per_face_normals(V, F);
    ASSERT_EQ(FN.rows(), 2);
    EXPECT_LT((FN.row(0) - Eigen::RowVector3d(0, 0, 1)).norm(), 1e-15);
    EXPECT_LT((FN.row(1) - Eigen::RowVector3d(1, 0, 0)).norm(), 1e-15);

    // Shared vertices: (2 * (0,0,1) + 1 * (1,0,0)) normalised; angle or uniform
    // weighting would give (1,0,1)/sqrt(2) instead.
    const MatrixXd N = per_vertex_normals(V, F);
    ASSERT_EQ(N.rows(), 5);
    const Eigen::RowVector3d shared = Eigen::RowVector3d(1, 0, 2) / std::sqrt(5.0);
    EXPECT_LT((N.row(0) - shared).norm(), 1e-15);
    EXPECT_LT((N.row(2) - shared).norm(), 1e-15);
    EXPECT_LT((N.row(1) - Eigen::RowVector3d(0, 0, 1)).norm(), 1e-15);
    EXPECT_LT((N.row(3) - Eigen::RowVector3d(1, 0, 0)).norm(), 1e-15);
    EXPECT_EQ(N.row(4), Eigen::RowVector3d::Zero());
}

TEST(GeomMinQuadWithFixed, SmallSystems)
{
    // 0.5 z^T A z + z^T B with z0, z2 fixed: the free row reads
    // A10 z0 + A11 z1 + A12 z2 + B1 = 0.
    Eigen::SparseMatrix<double> A(3, 3);
    MatrixXd Ad(3, 3);
    Ad << 2, -1, 0, -1, 2, -1, 0, -1, 2;
    A = Ad.sparseView();
    VectorXi known(2);
    known << 0, 2;
    MatrixXd Y(2, 2);
    Y << 1, 10, 3, 20;  // two right-hand sides at once

    for (bool pd : {true, false}) {
        SCOPED_TRACE(pd ? "LDLT" : "LU");
        MinQuadWithFixedData data;
        ASSERT_TRUE(min_quad_with_fixed_precompute(A, known, pd, data));
        MatrixXd Z;
        ASSERT_TRUE(min_quad_with_fixed_solve(data, MatrixXd(), Y, Z));
        ASSERT_EQ(Z.rows(), 3);
        ASSERT_EQ(Z.cols(), 2);
        EXPECT_DOUBLE_EQ(Z(0, 0), 1);
        EXPECT_DOUBLE_EQ(Z(2, 0), 3);
        EXPECT_NEAR(Z(1, 0), 2, 1e-14);   // (1 + 3) / 2
        EXPECT_NEAR(Z(1, 1), 15, 1e-14);  // (10 + 20) / 2
        MatrixXd B = MatrixXd::Zero(3, 2);
        B(1, 0) = 4;
        B(1, 1) = -2;
        ASSERT_TRUE(min_quad_with_fixed_solve(data, B, Y, Z));
        EXPECT_NEAR(Z(1, 0), 0, 1e-14);   // (1 + 3 - 4) / 2
        EXPECT_NEAR(Z(1, 1), 16, 1e-14);  // (10 + 20 + 2) / 2
    }

    // Only the symmetric part counts: moving A01 into A10 changes nothing.
    MatrixXd An = Ad;
    An(0, 1) = 0;
    An(1, 0) = -2;
    MinQuadWithFixedData data;
    ASSERT_TRUE(min_quad_with_fixed_precompute(An.sparseView(), known, true, data));
    MatrixXd Z;
    ASSERT_TRUE(min_quad_with_fixed_solve(data, MatrixXd(), Y, Z));
    EXPECT_NEAR(Z(1, 0), 2, 1e-14);

    // Everything fixed: the fixed values come straight back.
    VectorXi all(3);
    all << 2, 0, 1;
    MatrixXd Yall(3, 1);
    Yall << 7, 5, 6;
    ASSERT_TRUE(min_quad_with_fixed_precompute(A, all, true, data));
    ASSERT_TRUE(min_quad_with_fixed_solve(data, MatrixXd(), Yall, Z));
    EXPECT_EQ(Z(0, 0), 5);
    EXPECT_EQ(Z(1, 0), 6);
    EXPECT_EQ(Z(2, 0), 7);
}

TEST(GeomMinQuadWithFixed, RejectsBadInput)
{
    MatrixXd Ad(3, 3);
    Ad << 2, -1, 0, -1, 2, -1, 0, -1, 2;
    const Eigen::SparseMatrix<double> A = Ad.sparseView();
    MinQuadWithFixedData data;
    VectorXi repeated(2), outside(1), ok(1);
    repeated << 1, 1;
    outside << 3;
    ok << 0;
    EXPECT_FALSE(min_quad_with_fixed_precompute(A, repeated, true, data));
    EXPECT_FALSE(min_quad_with_fixed_precompute(A, outside, true, data));
    EXPECT_FALSE(min_quad_with_fixed_precompute(Eigen::SparseMatrix<double>(3, 2), ok, true, data));
    EXPECT_FALSE(data.ready);

    // An indefinite matrix on the definite path, and an exactly singular matrix (an empty row and column) fails on both paths.
    MatrixXd Ds = Ad;
    Ds.row(1).setZero();
    Ds.col(1).setZero();
    EXPECT_FALSE(min_quad_with_fixed_precompute((-Ad).sparseView(), ok, true, data));
    EXPECT_FALSE(min_quad_with_fixed_precompute(Ds.sparseView(), ok, true, data));
    EXPECT_FALSE(min_quad_with_fixed_precompute(Ds.sparseView(), ok, false, data));

    // Solving with the wrong sizes or a failed precompute.
    MatrixXd Z;
    EXPECT_FALSE(min_quad_with_fixed_solve(data, MatrixXd(), MatrixXd::Zero(1, 1), Z));
    ASSERT_TRUE(min_quad_with_fixed_precompute(A, ok, true, data));
    EXPECT_FALSE(min_quad_with_fixed_solve(data, MatrixXd(), MatrixXd::Zero(2, 1), Z));
    EXPECT_FALSE(min_quad_with_fixed_solve(data, MatrixXd::Zero(2, 1), MatrixXd::Zero(1, 1), Z));
    EXPECT_FALSE(min_quad_with_fixed_solve(data, MatrixXd(), MatrixXd::Constant(1, 1, NAN), Z));
    EXPECT_TRUE(min_quad_with_fixed_solve(data, MatrixXd(), MatrixXd::Zero(1, 1), Z));
}

TEST(GeomHarmonic, HarmonicReproducesLinearOnJitteredGrid)
{
    // The cotangent Laplacian of any flat triangulation is exact on linear
    // functions, so the harmonic (and the biharmonic with two fixed rings)
    // interpolant of linear boundary data is that linear function.
    const int n = 8;
    std::unique_ptr<meshkernel::Mesh> mesh(testmesh::grid(n));
    MatrixXd V;
    MatrixXi F;
    to_tables(*mesh, V, F);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-0.2, 0.2);
    for (long i = 0; i < V.rows(); ++i)
        if (grid_ring(n, int(i)) > 0) {
            V(i, 0) += u(rng);
            V(i, 1) += u(rng);
        }
    auto f = [&](long i) { return Eigen::RowVector2d(2 * V(i, 0) - 3 * V(i, 1) + 1, -V(i, 0) + 0.5 * V(i, 1)); };

    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        std::vector<int> b;
        for (long i = 0; i < V.rows(); ++i)
            if (grid_ring(n, int(i)) < k) b.push_back(int(i));
        VectorXi bi = Eigen::Map<VectorXi>(b.data(), long(b.size()));
        MatrixXd bc(bi.size(), 2);
        for (long r = 0; r < bi.size(); ++r) bc.row(r) = f(bi[r]);
        MatrixXd W;
        ASSERT_TRUE(harmonic(V, F, bi, bc, k, W));
        ASSERT_EQ(W.rows(), V.rows());
        for (long i = 0; i < V.rows(); ++i) EXPECT_LT((W.row(i) - f(i)).norm(), 1e-10) << i;
    }
}

TEST(GeomHarmonic, BiharmonicReproducesParaboloidHarmonicDoesNot)
{
    // On the regular grid the Laplacian is the 5-point stencil and every interior
    // vertex has mass 1, so x^2 + y^2 (Laplacian 4 everywhere inside) is
    // biharmonic: with two rings fixed the order-2 solve returns it exactly, the
    // order-1 solve (one ring fixed) must not.
    const int n = 8;
    std::unique_ptr<meshkernel::Mesh> mesh(testmesh::grid(n));
    MatrixXd V;
    MatrixXi F;
    to_tables(*mesh, V, F);
    auto f = [&](long i) { return V(i, 0) * V(i, 0) + V(i, 1) * V(i, 1); };
    for (int k : {1, 2}) {
        std::vector<int> b;
        for (long i = 0; i < V.rows(); ++i)
            if (grid_ring(n, int(i)) < k) b.push_back(int(i));
        VectorXi bi = Eigen::Map<VectorXi>(b.data(), long(b.size()));
        MatrixXd bc(bi.size(), 1);
        for (long r = 0; r < bi.size(); ++r) bc(r, 0) = f(bi[r]);
        MatrixXd W;
        ASSERT_TRUE(harmonic(V, F, bi, bc, k, W));
        double maxErr = 0;
        for (long i = 0; i < V.rows(); ++i) maxErr = std::max(maxErr, std::abs(W(i, 0) - f(i)));
        if (k == 2)
            EXPECT_LT(maxErr, 1e-9);
        else
            EXPECT_GT(maxErr, 1.0);  // the harmonic fill sags well below the paraboloid
    }
    MatrixXd W;
    VectorXi b0(1);
    b0 << 0;
    EXPECT_FALSE(harmonic(V, F, b0, MatrixXd::Zero(1, 1), 0, W));  // order below 1
    EXPECT_FALSE(harmonic(V, F, b0, MatrixXd::Zero(2, 1), 2, W));  // values do not match indices
}

TEST(GeomDegenerate, CollapsedTrianglesContributeNothing)
{
    // Unit square plus: a flat triangle 0-1-4 with vertex 4 on edge 0-1, a
    // triangle repeating a vertex and one with an index out of range. The
    // usable part must give exactly the square's operators, and nothing non-finite.
    MatrixXd V(6, 3);
    V << 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5, 0, 0, 0.5, 1e-30, 0;
    MatrixXi F(6, 3);
    F << 0, 1, 2,  //
        0, 2, 3,   //
        0, 4, 1,   // zero area
        0, 5, 1,   // needle: height 1e-30
        2, 2, 3,   // repeated vertex
        1, 2, 7;   // index out of range
    const MatrixXd L = dense(cotmatrix(V, F));
    const MatrixXd M = dense(massmatrix(V, F));
    ASSERT_EQ(L.rows(), 6);
    EXPECT_TRUE(L.allFinite());
    EXPECT_TRUE(M.allFinite());
    MatrixXd Vs;
    MatrixXi Fs;
    unit_square(Vs, Fs);
    EXPECT_LT((L.topLeftCorner(4, 4) - dense(cotmatrix(Vs, Fs))).cwiseAbs().maxCoeff(), 1e-12);
    EXPECT_EQ(L.row(4).cwiseAbs().sum() + L.row(5).cwiseAbs().sum(), 0.0);
    EXPECT_EQ(M(4, 4), 0.0);
    EXPECT_NEAR(M.trace(), 1.0, 1e-12);

    const MatrixXd FN = per_face_normals(V, F);
    EXPECT_TRUE(FN.allFinite());
    for (int f = 2; f < 6; ++f) EXPECT_EQ(FN.row(f).norm(), 0.0) << f;
    const MatrixXd N = per_vertex_normals(V, F);
    EXPECT_TRUE(N.allFinite());
    EXPECT_EQ(N.row(4).norm(), 0.0);

    // Biharmonic solve with the isolated vertices fixed: their zero mass does not
    // poison the operator. With one of them free the system is singular: failure,
    // not NaN.
    VectorXi b(5);
    b << 0, 1, 3, 4, 5;
    MatrixXd bc = MatrixXd::Zero(5, 1);
    bc(2, 0) = 1;
    MatrixXd W;
    ASSERT_TRUE(harmonic(V, F, b, bc, 2, W));
    EXPECT_TRUE(W.allFinite());
    VectorXi b2(4);
    b2 << 0, 1, 2, 3;
    EXPECT_FALSE(harmonic(V, F, b2, MatrixXd::Zero(4, 1), 2, W));
}

TEST(GeomHarmonic, EveryFreePartNeedsAFixedVertex)
{
    // Two separate unit squares. The second one has no fixed vertex: its block of
    // the system is singular (round-off would let the factorisation pass), so the
    // solve is refused. One fixed vertex there makes the part constant.
    MatrixXd V(8, 3);
    MatrixXi F(4, 3);
    V << 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0,  //
        3, 0, 0, 4, 0, 0, 4, 1, 0, 3, 1, 0;
    F << 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7;
    VectorXi b(3);
    b << 0, 1, 3;
    MatrixXd bc(3, 1);
    bc << 0, 1, 1;
    MatrixXd W;
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(harmonic(V, F, b, bc, k, W));
        VectorXi b2(4);
        b2 << 0, 1, 3, 6;
        MatrixXd bc2(4, 1);
        bc2 << 0, 1, 1, 5;
        ASSERT_TRUE(harmonic(V, F, b2, bc2, k, W));
        for (int i = 4; i < 8; ++i) EXPECT_NEAR(W(i, 0), 5.0, 1e-12) << i;
        EXPECT_TRUE(W.allFinite());
    }
}
