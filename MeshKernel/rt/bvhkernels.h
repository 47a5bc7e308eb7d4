// The ray queries of the hierarchy, compiled once for every instruction set the
// library carries (SSE2, the x86-64 baseline, and AVX2 where the compiler can
// target it): bvh.cpp picks at run time the widest one the processor runs. Every
// set does the same float operations in the same order on each triangle, so all
// of them give the same answers bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rt/bvh.h"

namespace meshkernel::bvh::detail {

// What the queries read of a built hierarchy.
// What the queries read of a built hierarchy: its storage, in which a child
// number c addresses the record at byte kTreeUnit * c (the root at 0).
struct TreeView {
    const unsigned char* base = nullptr;
};

// The storage of a built hierarchy (what TriangleBvh hands its kernels).
struct TreeAccess {
    static TreeView view(const TriangleBvh& tree)
    {
        return TreeView{reinterpret_cast<const unsigned char*>(tree.pool_.get())};
    }
};

// Receives each hit of an all-hits query, in no particular order; may throw
// std::bad_alloc, which ends the query.
using HitSink = void (*)(void* context, const Hit& hit);

struct Kernels {
    // Nearest hit as TriangleBvh::nearest (hit is already reset to "none").
    bool (*nearest)(const TreeView& tree, const Ray& ray, const TraceOptions& options, Hit& hit);
    // Every hit, handed to sink; returns their number.
    size_t (*allHits)(const TreeView& tree, const Ray& ray, const TraceOptions& options, HitSink sink,
                      void* context);
};

// The kernels of each set; avx2Kernels() is null when the library was built
// without them.
Kernels baselineKernels();
const Kernels* avx2Kernels();

}  // namespace meshkernel::bvh::detail
