// Fuzz target for the PLY (ASCII and binary) reader: Mesh::read on a file, and the loader on a
// memory stream.
#include "ReadFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return readfuzz::run(data, size, ".dat", meshkernel::load_ply, readfuzz::magic_len(data, size, "ply"));
}
