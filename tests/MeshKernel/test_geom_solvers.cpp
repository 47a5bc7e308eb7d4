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
    // The larger grid takes the multi-threaded assembly and factorisation.
    for (const int n : {8, 130}) {
        SCOPED_TRACE(n);
        std::unique_ptr<meshkernel::Mesh> mesh(testmesh::grid(n));
        MatrixXd V;
        MatrixXi F;
        to_tables(*mesh, V, F);
        auto f = [&](long i) { return V(i, 0) * V(i, 0) + V(i, 1) * V(i, 1); };
        const double scale = 2.0 * n * n;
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
                EXPECT_LT(maxErr, 1e-9 * scale);
            else
                EXPECT_GT(maxErr, 1.0);  // the harmonic fill sags well below the paraboloid
        }
    }
    std::unique_ptr<meshkernel::Mesh> mesh(testmesh::grid(8));
    MatrixXd V;
    MatrixXi F;
    to_tables(*mesh, V, F);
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

TEST(GeomHarmonic, LocalSystemMatchesDenseWholeMeshSolve)
{
    // The split solve assembles only the triangles near the free vertices. Its
    // result must equal the k-harmonic minimiser built densely over the whole
    // mesh, for every power, and one factorisation must serve several sets of
    // boundary values.
    std::unique_ptr<meshkernel::Mesh> mesh(testmesh::sphere(1.0f, 24, 12));
    MatrixXd V;
    MatrixXi F;
    to_tables(*mesh, V, F);
    const long n = V.rows();
    // Free: a cap around the north pole plus a lone vertex near the equator.
    std::vector<int> fixedIdx, freeIdx;
    for (long i = 0; i < n; ++i) {
        if (V(i, 2) > 0.6 || i == 130)
            freeIdx.push_back(int(i));
        else
            fixedIdx.push_back(int(i));
    }
    ASSERT_GT(freeIdx.size(), 40u);
    VectorXi b = Eigen::Map<VectorXi>(fixedIdx.data(), long(fixedIdx.size()));
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1, 1);
    MatrixXd bc1(b.size(), 3), bc2(b.size(), 2);
    for (long r = 0; r < b.size(); ++r) {
        bc1.row(r) = V.row(b[r]) + Eigen::RowVector3d(u(rng), u(rng), u(rng)) * 0.1;
        bc2.row(r) = Eigen::RowVector2d(u(rng), u(rng));
    }
    const MatrixXd L = dense(cotmatrix(V, F));
    const VectorXd mass = VectorXd(massmatrix(V, F).diagonal());
    for (int k : {1, 2, 3}) {
        SCOPED_TRACE(k);
        MatrixXd Q = -L;
        for (int p = 1; p < k; ++p) Q = Q * mass.cwiseInverse().asDiagonal() * (-L);
        MatrixXd Quu(freeIdx.size(), freeIdx.size()), Quk(freeIdx.size(), b.size());
        for (size_t r = 0; r < freeIdx.size(); ++r) {
            for (size_t c = 0; c < freeIdx.size(); ++c) Quu(long(r), long(c)) = Q(freeIdx[r], freeIdx[c]);
            for (long c = 0; c < b.size(); ++c) Quk(long(r), c) = Q(freeIdx[r], b[c]);
        }
        const Eigen::LDLT<MatrixXd> ldlt(0.5 * (Quu + Quu.transpose()));
        HarmonicData data;
        ASSERT_TRUE(harmonic_precompute(V, F, b, k, data));
        for (const MatrixXd* bc : {&bc1, &bc2}) {
            const MatrixXd expectedFree = ldlt.solve(-Quk * *bc);
            MatrixXd W, W2;
            ASSERT_TRUE(harmonic_solve(data, *bc, W));
            ASSERT_TRUE(harmonic(V, F, b, *bc, k, W2));
            ASSERT_EQ(W.rows(), n);
            ASSERT_EQ(W.cols(), bc->cols());
            EXPECT_EQ(W, W2);
            for (long r = 0; r < b.size(); ++r) EXPECT_EQ(W.row(b[r]), bc->row(r));
            double err = 0;
            for (size_t r = 0; r < freeIdx.size(); ++r)
                err = std::max(err, (W.row(freeIdx[r]) - expectedFree.row(long(r))).cwiseAbs().maxCoeff());
            EXPECT_LT(err, 1e-8);
        }
    }
}

TEST(GeomHarmonic, SplitSolveRejectsBadInput)
{
    MatrixXd V;
    MatrixXi F;
    unit_square(V, F);
    VectorXi b(3);
    b << 0, 1, 2;
    VectorXi repeated(3), outside(3);
    repeated << 0, 1, 1;
    outside << 0, 1, 4;
    HarmonicData data;
    EXPECT_FALSE(harmonic_precompute(V, F, b, 0, data));
    EXPECT_FALSE(harmonic_precompute(V, F, repeated, 2, data));
    EXPECT_FALSE(harmonic_precompute(V, F, outside, 2, data));
    EXPECT_FALSE(harmonic_precompute(V.leftCols(2), F, b, 2, data));
    EXPECT_FALSE(data.ready);
    MatrixXd W;
    EXPECT_FALSE(harmonic_solve(data, MatrixXd::Zero(3, 1), W));  // not ready

    ASSERT_TRUE(harmonic_precompute(V, F, b, 2, data));
    EXPECT_FALSE(harmonic_solve(data, MatrixXd::Zero(2, 1), W));  // one value too few
    EXPECT_FALSE(harmonic_solve(data, MatrixXd::Zero(3, 0), W));  // no column
    MatrixXd bad = MatrixXd::Zero(3, 1);
    bad(1, 0) = NAN;
    EXPECT_FALSE(harmonic_solve(data, bad, W));
    MatrixXd bc(3, 1);
    bc << 1, 2, 3;
    ASSERT_TRUE(harmonic_solve(data, bc, W));
    EXPECT_TRUE(W.allFinite());
    EXPECT_EQ(W(2, 0), 3.0);
}

TEST(GeomMinQuadWithFixed, LargeDefiniteSystemsSolveExactly)
{
    // The definite path factorises in parallel above a size threshold; every
    // shape of elimination tree must give A z = -B to round-off: a long chain,
    // several disconnected blocks, the wide bi-Laplacian stencil and a small
    // unstructured matrix.
    using Trip = Eigen::Triplet<double>;
    auto grid_laplacian = [](int side, int offset, std::vector<Trip>& t) {
        auto id = [&](int i, int j) { return offset + j * side + i; };
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i) {
                t.emplace_back(id(i, j), id(i, j), 4.0 + 1e-3);
                if (i + 1 < side) {
                    t.emplace_back(id(i, j), id(i + 1, j), -1.0);
                    t.emplace_back(id(i + 1, j), id(i, j), -1.0);
                }
                if (j + 1 < side) {
                    t.emplace_back(id(i, j), id(i, j + 1), -1.0);
                    t.emplace_back(id(i, j + 1), id(i, j), -1.0);
                }
            }
    };
    struct Case {
        const char* name;
        Eigen::SparseMatrix<double> A;
    };
    std::vector<Case> cases;
    {
        const int n = 40000;
        std::vector<Trip> t;
        for (int i = 0; i < n; ++i) {
            t.emplace_back(i, i, 2.0 + 1e-6);
            if (i + 1 < n) {
                t.emplace_back(i, i + 1, -1.0);
                t.emplace_back(i + 1, i, -1.0);
            }
        }
        Eigen::SparseMatrix<double> A(n, n);
        A.setFromTriplets(t.begin(), t.end());
        cases.push_back({"chain", A});
    }
    {
        std::vector<Trip> t;
        for (int b = 0; b < 3; ++b) grid_laplacian(90, b * 8100, t);
        Eigen::SparseMatrix<double> A(3 * 8100, 3 * 8100);
        A.setFromTriplets(t.begin(), t.end());
        cases.push_back({"three blocks", A});
    }
    {
        std::vector<Trip> t;
        grid_laplacian(140, 0, t);
        Eigen::SparseMatrix<double> L(140 * 140, 140 * 140);
        L.setFromTriplets(t.begin(), t.end());
        Eigen::SparseMatrix<double> A = L * L;
        cases.push_back({"bi-Laplacian", A});
    }
    {
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> pick(0, 59);
        std::uniform_real_distribution<double> w(-1, 1);
        std::vector<Trip> t;
        for (int e = 0; e < 150; ++e) {
            const int i = pick(rng), j = pick(rng);
            if (i == j) continue;
            const double v = w(rng);
            t.emplace_back(i, j, v);
            t.emplace_back(j, i, v);
            t.emplace_back(i, i, std::abs(v) + 0.1);
            t.emplace_back(j, j, std::abs(v) + 0.1);
        }
        for (int i = 0; i < 60; ++i) t.emplace_back(i, i, 0.01);
        Eigen::SparseMatrix<double> A(60, 60);
        A.setFromTriplets(t.begin(), t.end());
        cases.push_back({"unstructured", A});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long n = c.A.rows();
        MinQuadWithFixedData data;
        ASSERT_TRUE(min_quad_with_fixed_precompute(c.A, VectorXi(), true, data));
        std::mt19937 rng(9);
        std::uniform_real_distribution<double> u(-1, 1);
        MatrixXd B(n, 3);
        for (long i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k) B(i, k) = u(rng);
        MatrixXd Z;
        ASSERT_TRUE(min_quad_with_fixed_solve(data, B, MatrixXd(0, 3), Z));
        const MatrixXd r = c.A * Z + B;
        EXPECT_LT(r.norm() / B.norm(), 1e-9);
        // An independent factorisation agrees.
        Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ref(c.A);
        const MatrixXd Zref = ref.solve(-B);
        EXPECT_LT((Z - Zref).norm() / Zref.norm(), 1e-8);

        // One negative pivot deep inside makes the matrix indefinite: refused.
        Eigen::SparseMatrix<double> bad = c.A;
        bad.coeffRef(n / 2, n / 2) = -10.0;
        EXPECT_FALSE(min_quad_with_fixed_precompute(bad, VectorXi(), true, data));
        EXPECT_FALSE(data.ready);
    }
}
