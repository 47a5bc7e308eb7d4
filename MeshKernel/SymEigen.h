// Eigen-decomposition of small symmetric matrices: Householder reduction to
// tridiagonal form, then the QL method with implicit shifts.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

namespace meshkernel {

// Decomposes the symmetric N x N matrix V (row index first). On return d holds the
// eigenvalues in ascending order (ties keep the lower index) and V the matching
// unit eigenvectors as columns. eps is the relative size below which an
// off-diagonal element counts as zero. Each eigenvalue gets at most 64 QL sweeps.
// Returns false when the input or the result is not finite or a sweep limit was
// reached; V and d then hold whatever the iteration produced (not finite for
// non-finite input).
template <class T, int N>
bool sym_eigen(T (&V)[N][N], T (&d)[N], T eps)
{
    bool ok = true;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            if (!std::isfinite(V[i][j])) ok = false;
    T e[N];
    // --- tridiagonalisation
    for (int j = 0; j < N; ++j) d[j] = V[N - 1][j];
    for (int i = N - 1; i > 0; --i) {
        T scale = 0, h = 0;
        for (int k = 0; k < i; ++k) scale += std::fabs(d[k]);
        if (scale == T(0)) {
            e[i] = d[i - 1];
            for (int j = 0; j < i; ++j) {
                d[j] = V[i - 1][j];
                V[i][j] = 0;
                V[j][i] = 0;
            }
        } else {
            for (int k = 0; k < i; ++k) {
                d[k] /= scale;
                h += d[k] * d[k];
            }
            T f = d[i - 1];
            T g = std::sqrt(h);
            if (f > 0) g = -g;
            e[i] = scale * g;
            h -= f * g;
            d[i - 1] = f - g;
            for (int j = 0; j < i; ++j) e[j] = 0;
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
            f = 0;
            for (int j = 0; j < i; ++j) {
                e[j] /= h;
                f += e[j] * d[j];
            }
            const T hh = f / (h + h);
            for (int j = 0; j < i; ++j) e[j] -= hh * d[j];
            for (int j = 0; j < i; ++j) {
                f = d[j];
                g = e[j];
                for (int k = j; k <= i - 1; ++k) V[k][j] -= (f * e[k] + g * d[k]);
                d[j] = V[i - 1][j];
                V[i][j] = 0;
            }
        }
        d[i] = h;
    }
    for (int i = 0; i < N - 1; ++i) {
        V[N - 1][i] = V[i][i];
        V[i][i] = 1;
        const T h = d[i + 1];
        if (h != T(0)) {
            for (int k = 0; k <= i; ++k) d[k] = V[k][i + 1] / h;
            for (int j = 0; j <= i; ++j) {
                T g = 0;
                for (int k = 0; k <= i; ++k) g += V[k][i + 1] * V[k][j];
                for (int k = 0; k <= i; ++k) V[k][j] -= g * d[k];
            }
        }
        for (int k = 0; k <= i; ++k) V[k][i + 1] = 0;
    }
    for (int j = 0; j < N; ++j) {
        d[j] = V[N - 1][j];
        V[N - 1][j] = 0;
    }
    V[N - 1][N - 1] = 1;
    e[0] = 0;

    // --- implicit QL
    for (int i = 1; i < N; ++i) e[i - 1] = e[i];
    e[N - 1] = 0;
    T f = 0, tst1 = 0;
    for (int l = 0; l < N; ++l) {
        tst1 = std::max(tst1, std::fabs(d[l]) + std::fabs(e[l]));
        int m = l;
        while (m < N - 1 && !(std::fabs(e[m]) <= eps * tst1)) ++m;
        if (m > l) {
            // A cap instead of an endless loop on values the arithmetic cannot settle.
            int sweeps = 0;
            do {
                T g = d[l];
                T p = (d[l + 1] - g) / (T(2) * e[l]);
                T r = std::hypot(p, T(1));
                if (p < 0) r = -r;
                d[l] = e[l] / (p + r);
                d[l + 1] = e[l] * (p + r);
                const T dl1 = d[l + 1];
                T h = g - d[l];
                for (int i = l + 2; i < N; ++i) d[i] -= h;
                f += h;
                p = d[m];
                T c = 1, c2 = 1, c3 = 1;
                const T el1 = e[l + 1];
                T s = 0, s2 = 0;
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
            } while (std::fabs(e[l]) > eps * tst1 && ++sweeps < 64);
            if (std::fabs(e[l]) > eps * tst1) ok = false;
        }
        d[l] += f;
        e[l] = 0;
    }
    for (int i = 0; i < N; ++i)
        if (!std::isfinite(d[i])) ok = false;

    // --- ascending order: the smallest remaining value to the front, first of ties.
    for (int i = 0; i < N - 1; ++i) {
        int k = i;
        for (int j = i + 1; j < N; ++j)
            if (d[j] < d[k]) k = j;
        if (k != i) {
            std::swap(d[i], d[k]);
            for (int r = 0; r < N; ++r) std::swap(V[r][i], V[r][k]);
        }
    }
    return ok;
}

// The 3 x 3 single-precision form used by the curvature and principal-axis code.
void eigen_decompose(float C[3][3], float d[3]);

}  // namespace meshkernel
