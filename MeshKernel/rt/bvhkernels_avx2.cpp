// The ray query kernels for AVX2 processors (the build compiles this file for
// AVX2 where the compiler can; bvh.cpp uses them only on a processor that has it).
#if defined(__AVX2__)
#define VD_BVH_ISA avx2
#include "rt/bvhkernels_impl.h"
#else
#include "rt/bvhkernels.h"
#endif

namespace meshkernel::bvh::detail {

#if defined(__AVX2__)
const Kernels* avx2Kernels()
{
    static const Kernels k = avx2::kernels();
    return &k;
}
#else
const Kernels* avx2Kernels() { return nullptr; }
#endif

}  // namespace meshkernel::bvh::detail
