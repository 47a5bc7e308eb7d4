// Elapsed-time messages of long operations.
#include "TimeMeasure.h"

#include <sys/time.h>

#include "Mesh.h"

using meshkernel::Mesh;

namespace {
// Prints one line, switching verbose mode on around it when forced.
template <class... Args>
void timePrint(bool force, const char* format, Args... args)
{
    if (!force) {
        Mesh::dprintf(format, args...);
        return;
    }
    // exchange returns the previous setting, so the store below restores it even when verbose mode
    // was already on. The flag is shared by the whole kernel, so other threads see it raised
    // meanwhile.
    const bool old = Mesh::verbose.exchange(true);
    Mesh::dprintf(format, args...);
    Mesh::verbose.store(old);
}
}  // namespace

double TimeMeasure::now()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    // 2 s and 500000 microseconds give 2.5.
    return double(tv.tv_sec) + double(tv.tv_usec) / 1000000.0;
}

TimeMeasure::TimeMeasure() : start(now()) {}

void TimeMeasure::restart() { start = now(); }

double TimeMeasure::getTimeDelta() const { return now() - start; }

void TimeMeasure::message(const char* msg, bool force) const
{
    timePrint(force, "TimeMeasure : %s\n", msg ? msg : "");
}

void TimeMeasure::notify(const char* msg, bool force) const
{
    // Read before printing, so the time spent on output is not counted.
    const double elapsed = now() - start;
    timePrint(force, "TimeMeasure : %s %f sec\n", msg ? msg : "", elapsed);
}
