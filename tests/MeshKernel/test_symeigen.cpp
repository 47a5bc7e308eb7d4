// Symmetric 3x3 eigen-decomposition: eigen-equation, orthonormality, ascending
// order, degenerate spectra and non-finite input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "SymEigen.h"

using meshkernel::eigen_decompose;

namespace {

// Wrapping the array in a struct lets a matrix be listed in an array and kept as the untouched
// original while eigen_decompose overwrites its own copy.
struct Mat {
    float a[3][3];
};

// Checks A v_j = d_j v_j, V^T V = I and d ascending, with a tolerance relative to
// the matrix's largest entry.
void expect_valid_decomposition(const Mat& A, const float V[3][3], const float d[3], float relTol)
{
    float scale = 0.0f;
    for (auto& r : A.a)
        for (float x : r) scale = std::max(scale, std::fabs(x));
    // The floor keeps the tolerance above zero for the all-zero matrix, where scale is 0. With
    // relTol 1e-5 and a largest entry of 5, tol is 5e-5.
    const float tol = relTol * std::max(scale, 1e-30f);
    // Equal neighbours pass, which repeated eigenvalues need.
    EXPECT_LE(d[0], d[1]);
    EXPECT_LE(d[1], d[2]);
    for (int j = 0; j < 3; ++j) {
        for (int r = 0; r < 3; ++r) {
            // Eigenvectors are the columns of V, so component k of vector j is V[k][j]; av is row
            // r of A times that column.
            float av = 0.0f;
            for (int k = 0; k < 3; ++k) av += A.a[r][k] * V[k][j];
            EXPECT_NEAR(av, d[j] * V[r][j], tol) << "column " << j << " row " << r;
        }
        // The case i == j checks unit length, the others perpendicularity. The tolerance is
        // absolute because these products don't grow with the entries of A.
        for (int i = 0; i < 3; ++i) {
            float dotp = 0.0f;
            for (int k = 0; k < 3; ++k) dotp += V[k][i] * V[k][j];
            EXPECT_NEAR(dotp, i == j ? 1.0f : 0.0f, 1e-5f) << "columns " << i << ", " << j;
        }
    }
}

}  // namespace

TEST(SymEigen, DiagonalMatrixSortsValuesWithTheirColumns)
{
    // C is both input and output: it goes in as the matrix and comes back holding the
    // eigenvectors.
    float C[3][3] = {{3, 0, 0}, {0, 1, 0}, {0, 0, 2}};
    float d[3];
    eigen_decompose(C, d);
    EXPECT_FLOAT_EQ(d[0], 1.0f);
    EXPECT_FLOAT_EQ(d[1], 2.0f);
    EXPECT_FLOAT_EQ(d[2], 3.0f);
    // Column 0 along y, column 1 along z, column 2 along x (up to sign).
    EXPECT_FLOAT_EQ(std::fabs(C[1][0]), 1.0f);
    EXPECT_FLOAT_EQ(std::fabs(C[2][1]), 1.0f);
    EXPECT_FLOAT_EQ(std::fabs(C[0][2]), 1.0f);
}

TEST(SymEigen, KnownSpectrum)
{
    // [[2, 1, 0], [1, 2, 0], [0, 0, 5]]: eigenvalues 1, 3, 5; eigenvector of 1 is (1, -1, 0)/sqrt 2.
    float C[3][3] = {{2, 1, 0}, {1, 2, 0}, {0, 0, 5}};
    // A second copy is needed because the call replaces C, and the check multiplies by the
    // original matrix.
    const Mat A{{{2, 1, 0}, {1, 2, 0}, {0, 0, 5}}};
    float d[3];
    eigen_decompose(C, d);
    EXPECT_NEAR(d[0], 1.0f, 1e-6f);
    EXPECT_NEAR(d[1], 3.0f, 1e-6f);
    EXPECT_NEAR(d[2], 5.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(C[0][0]), std::sqrt(0.5f), 1e-6f);
    // Opposite signs in the first two components fix the direction (1, -1, 0) while accepting
    // either overall sign.
    EXPECT_NEAR(C[0][0], -C[1][0], 1e-6f);
    expect_valid_decomposition(A, C, d, 1e-5f);
}

TEST(SymEigen, RandomSymmetricMatrices)
{
    std::mt19937 rng(7);
    // Scales from tiny to large, including rank-deficient outer products.
    for (float scale : {1e-6f, 1.0f, 1e3f, 1e6f}) {
        std::uniform_real_distribution<float> u(-scale, scale);
        for (int t = 0; t < 200; ++t) {
            Mat A;
            // Dividing by scale keeps the entries within scale, as p[r] * p[c] can reach scale
            // squared. Two eigenvalues are then zero up to rounding.
            if (t % 4 == 0) {  // rank 1: p p^T
                const float p[3] = {u(rng), u(rng), u(rng)};
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c) A.a[r][c] = p[r] * p[c] / scale;
            } else {
                // Drawing the upper triangle and mirroring it makes the matrix exactly symmetric.
                for (int r = 0; r < 3; ++r)
                    for (int c = r; c < 3; ++c) A.a[r][c] = A.a[c][r] = u(rng);
            }
            float C[3][3], d[3];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) C[r][c] = A.a[r][c];
            eigen_decompose(C, d);
            // The trace lasts until the end of the iteration, so it must precede the helper for
            // its failures to name the case.
            SCOPED_TRACE(testing::Message() << "scale " << scale << " case " << t);
            expect_valid_decomposition(A, C, d, 1e-5f);
        }
    }
}

TEST(SymEigen, DegenerateSpectra)
{
    // Repeated eigenvalues leave the eigenvectors free to turn within their shared space, so only
    // the general properties are checked, not particular vectors.
    const Mat cases[] = {
        {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {{{2, 0, 0}, {0, 2, 0}, {0, 0, 1}}},
        {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},     // eigenvalues 0, 0, 3
        {{{4, -2, 0}, {-2, 4, 0}, {0, 0, 2}}},   // eigenvalues 2, 2, 6
    };
    for (const Mat& A : cases) {
        float C[3][3], d[3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) C[r][c] = A.a[r][c];
        eigen_decompose(C, d);
        expect_valid_decomposition(A, C, d, 1e-5f);
    }
}

TEST(SymEigen, NonFiniteInputReturns)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The bad value sits in both mirrored off-diagonal entries, so the input keeps its symmetric
    // layout.
    for (float bad : {nan, inf}) {
        float C[3][3] = {{1, bad, 0}, {bad, 2, 0}, {0, 0, 3}};
        float d[3];
        eigen_decompose(C, d);  // must come back
        SUCCEED();
    }
}
