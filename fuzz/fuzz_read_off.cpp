// Fuzz target for the OFF reader: Mesh::read on a file, and the loader on a
// memory stream.
#include "ReadFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return readfuzz::run(data, size, ".dat", meshkernel::load_off, readfuzz::magic_len(data, size, "OFF"));
}
