// Input files of the file benchmarks: a private temporary folder that goes away
// with its files when the program ends, eviction of one file from the page cache
// (a cold read without dropping the whole machine's cache) and a check of how much
// of a file is in the cache, plus the thread-count and machine-load lines the
// benchmark programs print with their figures.
#pragma once

#include <fcntl.h>
#include <omp.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

// A folder made for this run under TMPDIR (or /tmp); the folder and everything
// in it are removed when the object is destroyed (at exit for the static one).
class TempFolder {
public:
    TempFolder()
    {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/vd_bench_XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path_ = buf.data();
    }
    ~TempFolder()
    {
        for (const std::string& f : files_) ::unlink(f.c_str());
        ::rmdir(path_.c_str());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Path of a file named name in the folder, removed with the folder.
    std::string file(const std::string& name)
    {
        files_.push_back(path_ + "/" + name);
        return files_.back();
    }

private:
    std::string path_;
    std::vector<std::string> files_;
};

// The program's temporary folder.
inline TempFolder& temp_folder()
{
    static TempFolder folder;
    return folder;
}

// Drops the file's pages from the page cache (written back first), so that the
// next read comes from the disk. Only this file is affected.
inline bool evict_from_cache(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    ::fdatasync(fd);
    const bool ok = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return ok;
}

// Share (0..1) of the file's pages that are in the page cache; -1 on error.
inline double cached_share(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return -1.0;
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size == 0) {
        ::close(fd);
        return -1.0;
    }
    const size_t size = size_t(st.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return -1.0;
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((size + page - 1) / page);
    double share = -1.0;
    if (::mincore(map, size, in.data()) == 0) {
        size_t resident = 0;
        for (unsigned char c : in) resident += c & 1;
        share = double(resident) / double(in.size());
    }
    ::munmap(map, size);
    return share;
}

// Load average over the last minute (-1 when unknown).
inline double load_average()
{
    double l[1];
    return ::getloadavg(l, 1) == 1 ? l[0] : -1.0;
}

// Minimum of the repetitions (with --benchmark_repetitions): on a busy machine the
// run least disturbed by other work. Register with ComputeStatistics("min", min_of).
inline double min_of(const std::vector<double>& v)
{
    double m = v.empty() ? 0.0 : v[0];
    for (double x : v) m = x < m ? x : m;
    return m;
}

// Thread count of a benchmark argument: 0 means all cores.
inline int threads_arg(long arg)
{
    return arg == 0 ? omp_get_num_procs() : int(arg);
}

// Sets the OpenMP thread count for the scope of a benchmark run.
class ThreadScope {
public:
    explicit ThreadScope(int n) : saved_(omp_get_max_threads()) { omp_set_num_threads(n); }
    ~ThreadScope() { omp_set_num_threads(saved_); }
    ThreadScope(const ThreadScope&) = delete;
    ThreadScope& operator=(const ThreadScope&) = delete;

private:
    int saved_;
};

}  // namespace bench
