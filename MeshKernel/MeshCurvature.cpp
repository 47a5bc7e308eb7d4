// Principal curvatures and curvature derivatives per vertex, estimated per face
// from the variation of the normals (or of the curvature tensor) along the face's
// edges and accumulated at the vertices weighted by corner area. The sums are
// gathered per vertex range in face order, so the results do not depend on the
// number of threads.
#include <cmath>
#include <vector>

#include "Curvature.h"
#include "FaceLoops.h"
#include "Mesh.h"

namespace meshkernel {

namespace {

// Solves the symmetric system A x = b by an LDL^T decomposition. Returns false,
// leaving x untouched, when a pivot of D is <= 0 (a NaN pivot does not stop it).
template <int N>
bool ldlt_solve(const float A[N][N], const float b[N], float x[N])
{
    // Only the lower triangle of A is read and only the entries of L below its diagonal are
    // stored; the ones on that diagonal are implied. The steps below leave them out.
    float L[N][N] = {};
    float D[N];
    for (int j = 0; j < N; ++j) {
        float dj = A[j][j];
        for (int k = 0; k < j; ++k) dj -= L[j][k] * L[j][k] * D[k];
        // A singular matrix stops here. For rows (4, 2) and (2, 1), D[0] is 4 and L[1][0] is 0.5,
        // so the second pivot is 1 - 0.5 * 0.5 * 4 = 0. Since x is written only in the last loop,
        // it still holds the caller's values.
        if (dj <= 0.0f) return false;
        D[j] = dj;
        for (int i = j + 1; i < N; ++i) {
            float s = A[i][j];
            for (int k = 0; k < j; ++k) s -= L[i][k] * L[j][k] * D[k];
            L[i][j] = s / dj;
        }
    }
    float y[N];
    for (int i = 0; i < N; ++i) {
        float s = b[i];
        for (int k = 0; k < i; ++k) s -= L[i][k] * y[k];
        y[i] = s;
    }
    // No division by zero can happen here, because the factorisation returned early on a zero
    // pivot.
    for (int i = 0; i < N; ++i) y[i] /= D[i];
    // Back substitution with the transpose of L, hence L[k][i]. It runs from the last unknown down
    // because x[i] needs every later x[k].
    for (int i = N - 1; i >= 0; --i) {
        float s = y[i];
        for (int k = i + 1; k < N; ++k) s -= L[k][i] * x[k];
        x[i] = s;
    }
    return true;
}

// Edges and tangent frame (t, b) of a face.
struct FaceFrame {
    // e[j] is the edge opposite corner j. The three edges run head to tail around the face, so
    // they sum to zero.
    point e[3];
    point t, b;
};

inline FaceFrame face_frame(const Mesh& m, const Mesh::Face& f)
{
    FaceFrame fr;
    const point& p0 = m.vertices[f[0]];
    const point& p1 = m.vertices[f[1]];
    const point& p2 = m.vertices[f[2]];
    fr.e[0] = p2 - p1;
    fr.e[1] = p0 - p2;
    fr.e[2] = p1 - p0;
    fr.t = normalized(fr.e[0]);
    // This normal follows the winding: it points to the side from which the corners run
    // counterclockwise. Its length does not matter, as b is normalised.
    const point n = cross(fr.e[0], fr.e[1]);
    fr.b = normalized(cross(n, fr.t));
    return fr;
}

}  // namespace

// ---------------------------------------------------------------- tensor algebra

void align_tangent_frame(const point& old_u, const point& old_v, const point& new_norm, point& new_u, point& new_v)
{
    // Both inputs are copied first, so a caller may pass the same variables as input and output.
    point u = old_u, v = old_v;
    const point old_norm = cross(old_u, old_v);
    const float d = dot(old_norm, new_norm);
    // With opposite normals the factor 1 / (1 + d) below would divide by zero, and no single
    // smallest rotation exists. Negating both vectors keeps them in the shared plane.
    if (d <= -1.0f) {
        new_u = -u;
        new_v = -v;
        return;
    }
    const point perp_old = new_norm - old_norm * d;
    // Together with perp_old this applies the smallest rotation that takes old_norm to new_norm,
    // given unit, perpendicular inputs. For u = (1,0,0), v = (0,1,0) and new_norm = (1,0,0), d is
    // 0 and dperp is (1,0,1), so u becomes (0,0,-1) and v stays.
    const point dperp = (old_norm + new_norm) * (1.0f / (1.0f + d));
    u = u - dperp * dot(u, perp_old);
    v = v - dperp * dot(v, perp_old);
    new_u = u;
    new_v = v;
}

void proj_curv(const point& old_u, const point& old_v, float old_ku, float old_kuv, float old_kv,
               const point& new_u, const point& new_v, float& new_ku, float& new_kuv, float& new_kv)
{
    point r_u, r_v;
    // The new frame is turned into the old plane, not the reverse, so the dot products below are
    // the pure in-plane rotation between the two frames.
    align_tangent_frame(new_u, new_v, cross(old_u, old_v), r_u, r_v);
    const float x1 = dot(r_u, old_u), y1 = dot(r_u, old_v);
    const float x2 = dot(r_v, old_u), y2 = dot(r_v, old_v);
    // Change of basis of a symmetric 2x2 tensor. A quarter turn (new_u = old_v, new_v = -old_u)
    // gives x1 = 0, y1 = 1, x2 = -1, y2 = 0, so ku and kv trade places and kuv changes sign.
    const float ku = old_ku * x1 * x1 + old_kuv * (2.0f * x1 * y1) + old_kv * y1 * y1;
    const float kuv = old_ku * x1 * x2 + old_kuv * (x1 * y2 + x2 * y1) + old_kv * y1 * y2;
    const float kv = old_ku * x2 * x2 + old_kuv * (2.0f * x2 * y2) + old_kv * y2 * y2;
    new_ku = ku;
    new_kuv = kuv;
    new_kv = kv;
}

void proj_dcurv(const point& old_u, const point& old_v, const Vec<4, float> old_dcurv, const point& new_u,
                const point& new_v, Vec<4, float>& new_dcurv)
{
    point r_u, r_v;
    align_tangent_frame(new_u, new_v, cross(old_u, old_v), r_u, r_v);
    const float x1 = dot(r_u, old_u), y1 = dot(r_u, old_v);
    const float x2 = dot(r_v, old_u), y2 = dot(r_v, old_v);
    const float d0 = old_dcurv[0], d1 = old_dcurv[1], d2 = old_dcurv[2], d3 = old_dcurv[3];
    Vec<4, float> r;
    // The derivative is a symmetric cubic form with four distinct coefficients, ordered uuu, uuv,
    // uvv, vvv. The factors 2 and 3 count the equal mixed terms. The quarter turn above maps (d0,
    // d1, d2, d3) to (d3, -d2, d1, -d0).
    r[0] = d0 * x1 * x1 * x1 + 3.0f * d1 * x1 * x1 * y1 + 3.0f * d2 * x1 * y1 * y1 + d3 * y1 * y1 * y1;
    r[1] = d0 * x1 * x1 * x2 + d1 * (x1 * x1 * y2 + 2.0f * x1 * x2 * y1) + d2 * (x2 * y1 * y1 + 2.0f * x1 * y1 * y2) +
           d3 * y1 * y1 * y2;
    r[2] = d0 * x1 * x2 * x2 + d1 * (x2 * x2 * y1 + 2.0f * x1 * x2 * y2) + d2 * (x1 * y2 * y2 + 2.0f * x2 * y1 * y2) +
           d3 * y1 * y2 * y2;
    r[3] = d0 * x2 * x2 * x2 + 3.0f * d1 * x2 * x2 * y2 + 3.0f * d2 * x2 * y2 * y2 + d3 * y2 * y2 * y2;
    new_dcurv = r;
}

void diagonalize_curv(const point& old_u, const point& old_v, float ku, float kuv, float kv, const point& new_norm,
                      point& pdir1, point& pdir2, float& k1, float& k2)
{
    const point n = new_norm;  // the outputs may alias the inputs
    point r_u, r_v;
    align_tangent_frame(old_u, old_v, n, r_u, r_v);

    float c = 1.0f, s = 0.0f, tt = 0.0f;
    // A tensor that is already diagonal keeps the identity rotation, which also avoids dividing by
    // kuv.
    if (kuv != 0.0f) {
        const float h = 0.5f * (kv - ku) / kuv;
        // One Jacobi rotation: tt is the tangent of the angle that cancels the off-diagonal term.
        // Taking the root of smaller magnitude keeps |tt| <= 1. For ku = kv = 2 and kuv = 1, h is
        // 0 and tt is 1, which gives a = 1 and b = 3.
        tt = (h < 0.0f) ? 1.0f / (h - std::sqrt(1.0f + h * h)) : 1.0f / (h + std::sqrt(1.0f + h * h));
        c = 1.0f / std::sqrt(1.0f + tt * tt);
        s = tt * c;
    }
    float a = ku - tt * kuv;
    float b = kv + tt * kuv;
    point d1;
    // k1 is the curvature of larger magnitude, not the larger signed value: 3 and -5 come out as
    // k1 = -5, k2 = 3. The direction is switched together with the values.
    if (std::fabs(a) >= std::fabs(b)) {
        d1 = r_u * c - r_v * s;
    } else {
        std::swap(a, b);
        d1 = r_u * s + r_v * c;
    }
    k1 = a;
    k2 = b;
    pdir1 = d1;
    pdir2 = cross(n, d1);
}

// ---------------------------------------------------------------- per-vertex tables

void Mesh::need_curvatures()
{
    lazy_build(
        LT_CURVATURES, false, [this] { return principalCurv1.size() == vertices.size(); },
        [this] {
            // The length of the table decides, not its contents: principalCurv1 must be emptied
            // before this function computes again for the same number of vertices.
            if (principalCurv1.size() == vertices.size()) return;
            need_normals(false);
            need_pointareas();
            dprintf("Computing curvatures... ");

            const size_t nv = vertices.size();
            principalCurv1.assign(nv, 0.0f);
            principalCurv2.assign(nv, 0.0f);
            principalDir1.assign(nv, point());
            principalDir2.assign(nv, point());
            // Until the final loop, principalCurv1, curv12 and principalCurv2 hold the sums of ku,
            // kuv and kv, and principalDir1 and principalDir2 hold an arbitrary tangent frame
            // rather than principal directions.
            std::vector<float> curv12(nv, 0.0f);

            // Initial tangent per vertex: along an edge of the last face using it.
            for (const Face& f : faces) {
                principalDir1[f[0]] = vertices[f[1]] - vertices[f[0]];
                principalDir1[f[1]] = vertices[f[2]] - vertices[f[1]];
                principalDir1[f[2]] = vertices[f[0]] - vertices[f[2]];
            }
            const long n = long(nv);
#pragma omp parallel for schedule(static)
            for (long i = 0; i < n; ++i) {
                principalDir1[i] = normalized(cross(principalDir1[i], normals[i]));
                // This order makes cross(principalDir1, principalDir2) equal the normal, which
                // proj_curv relies on when it derives a normal from a frame.
                principalDir2[i] = cross(normals[i], principalDir1[i]);
            }

            // Face tensors, accumulated at the corners weighted by corner area. The
            // sums are gathered per vertex range (FaceLoops.h): face order, no atomics.
            for_faces_by_vertex_range(faces, int(nv), [&](long fi, int lo, int hi) {
                const Face& f = faces[size_t(fi)];
                const FaceFrame fr = face_frame(*this, f);
                // dn[j] must use the same corners in the same direction as e[j], or the fitted
                // curvature changes sign.
                const point dn[3] = {normals[f[2]] - normals[f[1]], normals[f[0]] - normals[f[2]],
                                     normals[f[1]] - normals[f[0]]};
                // Least squares for (ku, kuv, kv): each edge (u, v) asks that ku * u + kuv * v =
                // dnu and kuv * u + kv * v = dnv, six equations in all. On a sphere of radius 2
                // with outward normals dn is e / 2, which gives ku = kv = 0.5 and kuv = 0.
                float w[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
                float m[3] = {0, 0, 0};
                for (int j = 0; j < 3; ++j) {
                    const float u = dot(fr.e[j], fr.t);
                    const float v = dot(fr.e[j], fr.b);
                    w[0][0] += u * u;
                    w[0][1] += u * v;
                    w[2][2] += v * v;
                    const float dnu = dot(dn[j], fr.t);
                    const float dnv = dot(dn[j], fr.b);
                    m[0] += dnu * u;
                    m[1] += dnu * v + dnv * u;
                    m[2] += dnv * v;
                }
                // kuv appears in both equations of an edge, so its diagonal entry collects u * u
                // as well as v * v.
                w[1][1] = w[0][0] + w[2][2];
                w[1][2] = w[0][1];
                w[1][0] = w[0][1];
                w[2][1] = w[0][1];
                float x[3];
                // A face without a usable fit adds nothing to its corners, and the weights of the
                // other faces are not rescaled to make up for it.
                if (!ldlt_solve<3>(w, m, x)) return;
                for (int j = 0; j < 3; ++j) {
                    const int vj = f[j];
                    // Writing only to vertices in this call's range keeps threads working on
                    // different ranges from adding to the same entry.
                    if (!owns(vj, lo, hi)) continue;
                    float c1, c12, c2;
                    // Tensors can only be summed in a common frame, so each face's result is first
                    // expressed in the frame of the receiving vertex.
                    proj_curv(fr.t, fr.b, x[0], x[1], x[2], principalDir1[vj], principalDir2[vj], c1, c12, c2);
                    const float wt = cornerareas[fi][j] / pointareas[vj];
                    principalCurv1[vj] += wt * c1;
                    curv12[vj] += wt * c12;
                    principalCurv2[vj] += wt * c2;
                }
            });

#pragma omp parallel for schedule(static)
            // Input and output are the same entries here. This works because diagonalize_curv
            // takes the tensor by value and has finished with the old frame before it writes the
            // directions.
            for (long i = 0; i < n; ++i)
                diagonalize_curv(principalDir1[i], principalDir2[i], principalCurv1[i], curv12[i], principalCurv2[i],
                                 normals[i], principalDir1[i], principalDir2[i], principalCurv1[i], principalCurv2[i]);
            dprintf("Done.\n");
        });
}

// Fits, per face, how the curvature tensor changes across it, then averages the fits at the
// vertices in the frame of their principal directions.
void Mesh::need_dcurv()
{
    lazy_build(
        LT_DCURV, false, [this] { return dcurv.size() == vertices.size(); },
        [this] {
            if (dcurv.size() == vertices.size()) return;
            // This must come first: the fits compare the finished principal curvatures of
            // neighbouring vertices.
            need_curvatures();
            dprintf("Computing dcurv... ");
            dcurv.assign(vertices.size(), Vec<4, float>());

            // Per-face fits of the tensor derivative, accumulated at the corners
            // weighted by corner area (per vertex range, in face order, no atomics).
            for_faces_by_vertex_range(faces, int(vertices.size()), [&](long fi, int lo, int hi) {
                const Face& f = faces[size_t(fi)];
                const FaceFrame fr = face_frame(*this, f);
                float fc[3][3];  // vertex tensors (ku, kuv, kv) in the face frame
                for (int j = 0; j < 3; ++j) {
                    const int vj = f[j];
                    // The middle term is zero because a tensor is diagonal in its own principal
                    // directions. The corners have different frames, so their tensors are
                    // comparable only once moved into the face frame.
                    proj_curv(principalDir1[vj], principalDir2[vj], principalCurv1[vj], 0.0f, principalCurv2[vj],
                              fr.t, fr.b, fc[j][0], fc[j][1], fc[j][2]);
                }
                float a = 0, b = 0, c = 0;
                float m[4] = {0, 0, 0, 0};
                for (int j = 0; j < 3; ++j) {
                    const float u = dot(fr.e[j], fr.t);
                    const float v = dot(fr.e[j], fr.b);
                    a += u * u;
                    b += v * v;
                    c += u * v;
                    // Tensor difference along edge j (from corner j+1 to corner j+2).
                    const int from = (j + 1) % 3, to = (j + 2) % 3;
                    // The corner order matches e[j]: for j = 2 the difference runs from corner 0
                    // to corner 1, as e[2] = p1 - p0 does.
                    const float dku = fc[to][0] - fc[from][0];
                    const float dkuv = fc[to][1] - fc[from][1];
                    const float dkv = fc[to][2] - fc[from][2];
                    m[0] += dku * u;
                    // kuv fills two entries of the symmetric tensor, so its difference counts
                    // twice, here and in the matrix below.
                    m[1] += dku * v + 2.0f * dkuv * u;
                    m[2] += 2.0f * dkuv * v + dkv * u;
                    m[3] += dkv * v;
                }
                // Normal equations of dku = x0 * u + x1 * v, dkuv = x1 * u + x2 * v and dkv = x2 *
                // u + x3 * v over the three edges. An edge with u = 2, v = 0 and dku = 1 adds 4 to
                // a and 2 to m[0], pulling x0 towards 0.5.
                const float w[4][4] = {{a, c, 0, 0}, {c, 2 * a + b, 2 * c, 0}, {0, 2 * c, a + 2 * b, c}, {0, 0, c, b}};
                float x[4];
                if (!ldlt_solve<4>(w, m, x)) return;
                const Vec<4, float> xv(x[0], x[1], x[2], x[3]);
                for (int j = 0; j < 3; ++j) {
                    const int vj = f[j];
                    if (!owns(vj, lo, hi)) continue;
                    Vec<4, float> dc;
                    proj_dcurv(fr.t, fr.b, xv, principalDir1[vj], principalDir2[vj], dc);
                    const float wt = cornerareas[fi][j] / pointareas[vj];
                    dcurv[vj] = dcurv[vj] + dc * wt;
                }
            });
            dprintf("Done.\n");
        });
}

}  // namespace meshkernel
