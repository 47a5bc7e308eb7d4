// Parallel face loops that accumulate per-vertex sums without atomic operations.
// Each thread owns a contiguous range of vertex indices and visits, in ascending
// order, every face with a corner in its range; the loop body adds only to the
// corners it owns. So every vertex receives its contributions in face order,
// whatever the number of threads: the sums are the same, bit for bit, as those
// of a serial loop over the faces, and no two threads write the same entry.
#pragma once

#include <omp.h>

#include <vector>

#include "Mesh.h"

namespace meshkernel {

// body(faceIndex, lo, hi) is called for every face that has a corner v with
// lo <= v < hi; the body must add only to such corners. Corner indices outside
// 0..nv-1 belong to no range. Then each thread calls finish(lo, hi) for its own
// range (e.g. to normalise the sums it alone wrote), without waiting for the
// others. Runs on one thread inside an active parallel region.
template <class Body, class Finish>
void for_faces_by_vertex_range(const std::vector<Mesh::Face>& faces, int nv, Body body, Finish finish)
{
    const long nf = long(faces.size());
    const int maxThreads = omp_in_parallel() ? 1 : omp_get_max_threads();
    // Small meshes are not worth waking the thread team for.
    const int nt = nf < 20000 ? 1 : maxThreads;
#pragma omp parallel num_threads(nt)
    {
        const long T = omp_get_num_threads(), t = omp_get_thread_num();
        const int lo = int(long(nv) * t / T), hi = int(long(nv) * (t + 1) / T);
        const unsigned ulo = unsigned(lo), span = unsigned(hi - lo);
        for (long f = 0; f < nf; ++f) {
            const Mesh::Face& F = faces[size_t(f)];
            // v in [lo, hi) exactly when unsigned(v) - lo < span (wrapping).
            if (unsigned(F[0]) - ulo < span || unsigned(F[1]) - ulo < span || unsigned(F[2]) - ulo < span)
                body(f, lo, hi);
        }
        finish(lo, hi);
    }
}

template <class Body>
void for_faces_by_vertex_range(const std::vector<Mesh::Face>& faces, int nv, Body body)
{
    for_faces_by_vertex_range(faces, nv, body, [](int, int) {});
}

inline bool owns(int v, int lo, int hi) { return v >= lo && v < hi; }

}  // namespace meshkernel
