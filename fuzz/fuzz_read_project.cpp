// Fuzz target for the project file reader: the input is read as a project file
// and as the older scene-only form from a memory buffer. A failed read must hand
// on nothing; a successful one only meshes whose faces address their own
// vertices, with finite positions.
#include <QBuffer>
#include <QByteArray>
#include <cmath>
#include <cstdint>
#include <omp.h>

#include "Mesh.h"
#include "documents/projectfile.h"

namespace {

void quiet(const char*) {}

void check(WorkerDataIM* d)
{
    if (!d) __builtin_trap();
    if (d->failed()) {
        if (d->hasEntries() || d->scheme != -1) __builtin_trap();
    } else {
        for (const ShellData& e : d->shells) {
            if (!e.mesh) __builtin_trap();
            const long long n = (long long)e.mesh->vertices.size();
            for (const meshkernel::Mesh::Face& f : e.mesh->faces)
                for (int k = 0; k < 3; ++k)
                    if (f[k] < 0 || f[k] >= n) __builtin_trap();
            for (const meshkernel::point& p : e.mesh->vertices)
                if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) __builtin_trap();
        }
    }
    d->discardContents();
    delete d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs are tiny: parallel loops over a few vertices would only cost thread wake-ups.
    static const bool once = [] {
        omp_set_num_threads(1);
        meshkernel::Mesh::set_verbose(false);
        meshkernel::Mesh::set_eprintf_hook(quiet);
        return true;
    }();
    (void)once;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        check(readProject(buffer, QString()));
    }
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        check(readScene(buffer, QString()));
    }
    return 0;
}
