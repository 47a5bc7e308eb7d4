// The ray query kernels for the instruction set the library is compiled for.
#define VD_BVH_ISA baseline
#include "rt/bvhkernels_impl.h"

namespace meshkernel::bvh::detail {

Kernels baselineKernels() { return baseline::kernels(); }

}  // namespace meshkernel::bvh::detail
