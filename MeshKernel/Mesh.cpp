// The mesh record: construction, clearing, selections, frame and diagnostics.
#include "Mesh.h"

#include <cstdarg>
#include <cstdio>

namespace meshkernel {

std::atomic<bool> Mesh::verbose{true};
void (*Mesh::dprintfHook)(const char*) = nullptr;
void (*Mesh::eprintfHook)(const char*) = nullptr;

namespace {
void emit(void (*hook)(const char*), const char* format, va_list ap)
{
    char buf[1024];
    std::vsnprintf(buf, sizeof buf, format, ap);
    if (hook) {
        hook(buf);
    } else {
        std::fputs(buf, stderr);
        std::fflush(stderr);
    }
}
}  // namespace

void Mesh::dprintf(const char* format, ...)
{
    if (!verbose.load(std::memory_order_relaxed)) return;
    va_list ap;
    va_start(ap, format);
    emit(dprintfHook, format, ap);
    va_end(ap);
}

void Mesh::eprintf(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    emit(eprintfHook, format, ap);
    va_end(ap);
}

}  // namespace meshkernel
