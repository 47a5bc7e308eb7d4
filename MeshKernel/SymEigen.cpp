// Symmetric 3x3 eigen-decomposition: Householder reduction to tridiagonal form,
// then the QL method with implicit shifts, all in float.
#include "SymEigen.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace meshkernel {

namespace {

constexpr int N = 3;
// Relative convergence threshold of the QL iteration (the float epsilon).
constexpr float kEps = 1.1920929e-07f;  // 2^-23
// Safety net: the iteration has no natural bound in float arithmetic. Finite
// input converges in a handful of sweeps per eigenvalue.
constexpr int kMaxSweeps = 64;

// Householder reduction of the symmetric matrix V to tridiagonal form. On return
// d is the diagonal, e[1..N-1] the sub-diagonal (e[0] = 0) and V the orthogonal
// matrix of the accumulated transformations.
void tridiagonalize(float V[N][N], float d[N], float e[N])
{
    for (int j = 0; j < N; ++j) d[j] = V[N - 1][j];

    for (int i = N - 1; i > 0; --i) {
        float scale = 0.0f;
        float h = 0.0f;
        for (int k = 0; k < i; ++k) scale += std::fabs(d[k]);
        if (scale == 0.0f) {
            e[i] = d[i - 1];
            for (int j = 0; j < i; ++j) {
                d[j] = V[i - 1][j];
                V[i][j] = 0.0f;
                V[j][i] = 0.0f;
            }
        } else {
            for (int k = 0; k < i; ++k) {
                d[k] /= scale;
                h += d[k] * d[k];
            }
            float f = d[i - 1];
            float g = std::sqrt(h);
            if (f > 0.0f) g = -g;
            e[i] = scale * g;
            h -= f * g;
            d[i - 1] = f - g;
            for (int j = 0; j < i; ++j) e[j] = 0.0f;

            for (int j = 0; j < i; ++j) {
                f = d[j];
                V[j][i] = f;
                g = e[j] + V[j][j] * f;
                for (int k = j + 1; k <= i - 1; ++k) {
                    g += V[k][j] * d[k];
                    e[k] += V[k][j] * f;
                }
                e[j] = g;
            }
            f = 0.0f;
            for (int j = 0; j < i; ++j) {
                e[j] /= h;
                f += e[j] * d[j];
            }
            const float hh = f / (h + h);
            for (int j = 0; j < i; ++j) e[j] -= hh * d[j];
            for (int j = 0; j < i; ++j) {
                f = d[j];
                g = e[j];
                for (int k = j; k <= i - 1; ++k) V[k][j] -= (f * e[k] + g * d[k]);
                d[j] = V[i - 1][j];
                V[i][j] = 0.0f;
            }
        }
        d[i] = h;
    }

    // Accumulate the transformations.
    for (int i = 0; i < N - 1; ++i) {
        V[N - 1][i] = V[i][i];
        V[i][i] = 1.0f;
        const float h = d[i + 1];
        if (h != 0.0f) {
            for (int k = 0; k <= i; ++k) d[k] = V[k][i + 1] / h;
            for (int j = 0; j <= i; ++j) {
                float g = 0.0f;
                for (int k = 0; k <= i; ++k) g += V[k][i + 1] * V[k][j];
                for (int k = 0; k <= i; ++k) V[k][j] -= g * d[k];
            }
        }
        for (int k = 0; k <= i; ++k) V[k][i + 1] = 0.0f;
    }
    for (int j = 0; j < N; ++j) {
        d[j] = V[N - 1][j];
        V[N - 1][j] = 0.0f;
    }
    V[N - 1][N - 1] = 1.0f;
    e[0] = 0.0f;
}

// QL iteration with implicit shifts on the tridiagonal matrix (d, e), rotating
// the columns of V along.
void ql_implicit(float V[N][N], float d[N], float e[N])
{
    for (int i = 1; i < N; ++i) e[i - 1] = e[i];
    e[N - 1] = 0.0f;

    float f = 0.0f;
    float tst1 = 0.0f;
    for (int l = 0; l < N; ++l) {
        tst1 = std::max(tst1, std::fabs(d[l]) + std::fabs(e[l]));
        int m = l;
        // e[N-1] is zero, so the search ends at the last index at the latest
        // (also when tst1 is not a number).
        while (m < N - 1) {
            if (std::fabs(e[m]) <= kEps * tst1) break;
            ++m;
        }
        if (m > l) {
            int sweeps = 0;
            do {
                float g = d[l];
                float p = (d[l + 1] - g) / (2.0f * e[l]);
                float r = std::hypot(p, 1.0f);
                if (p < 0.0f) r = -r;
                d[l] = e[l] / (p + r);
                d[l + 1] = e[l] * (p + r);
                const float dl1 = d[l + 1];
                float h = g - d[l];
                for (int i = l + 2; i < N; ++i) d[i] -= h;
                f += h;

                p = d[m];
                float c = 1.0f, c2 = c, c3 = c;
                const float el1 = e[l + 1];
                float s = 0.0f, s2 = 0.0f;
                for (int i = m - 1; i >= l; --i) {
                    c3 = c2;
                    c2 = c;
                    s2 = s;
                    g = c * e[i];
                    h = c * p;
                    r = std::hypot(p, e[i]);
                    e[i + 1] = s * r;
                    s = e[i] / r;
                    c = p / r;
                    p = c * d[i] - s * g;
                    d[i + 1] = h + s * (c * g + s * d[i]);
                    for (int k = 0; k < N; ++k) {
                        h = V[k][i + 1];
                        V[k][i + 1] = s * V[k][i] + c * h;
                        V[k][i] = c * V[k][i] - s * h;
                    }
                }
                p = -s * s2 * c3 * el1 * e[l] / dl1;
                e[l] = s * p;
                d[l] = c * p;
            } while (std::fabs(e[l]) > kEps * tst1 && ++sweeps < kMaxSweeps);
        }
        d[l] = d[l] + f;
        e[l] = 0.0f;
    }
}

void swap_pair(float V[N][N], float d[N], int a, int b)
{
    std::swap(d[a], d[b]);
    for (int k = 0; k < N; ++k) std::swap(V[k][a], V[k][b]);
}

}  // namespace

void eigen_decompose(float C[3][3], float d[3])
{
    float e[N];
    tridiagonalize(C, d, e);
    ql_implicit(C, d, e);

    // Ascending order: the smallest into place 0 (the lower index stays on ties),
    // then order places 1 and 2.
    int smallest = 0;
    if (d[1] < d[smallest]) smallest = 1;
    if (d[2] < d[smallest]) smallest = 2;
    if (smallest != 0) swap_pair(C, d, 0, smallest);
    if (d[1] > d[2]) swap_pair(C, d, 1, 2);
}

}  // namespace meshkernel
