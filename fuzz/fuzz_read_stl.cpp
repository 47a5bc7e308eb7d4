// Fuzz target for the binary STL (chosen by the .stl name) reader: Mesh::read on a file, and the loader on a
// memory stream.
#include "ReadFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return readfuzz::run(data, size, ".stl", meshkernel::load_stl, 0);
}
