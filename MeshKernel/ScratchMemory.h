// Memory for large transient tables of the kernel (readers, labelling): backed by
// transparent huge pages where the system offers them, because on some systems the
// page faults of fresh memory cost more than the work done in it.
#pragma once

#include <cstddef>
#include <vector>

namespace meshkernel {

// advise_huge_pages marks the whole 2 MB pages inside [p, p + bytes); it is only
// advice and never fails.
void advise_huge_pages(void* p, size_t bytes);
// v.reserve(n) with the new storage advised before anything touches it.
template <class T>
void reserve_huge(std::vector<T>& v, size_t n)
{
    if (n <= v.capacity()) return;
    v.reserve(n);
    advise_huge_pages(v.data(), v.capacity() * sizeof(T));
}
// Uninitialised array of trivially copyable T for transient tables; large ones are
// mapped directly (huge-page advised), small ones come from the heap. Throws
// std::bad_alloc when the memory cannot be had.
void* scratch_alloc(size_t bytes, void*& base, size_t& mapped);
void scratch_free(void* base, size_t mapped);
template <class T>
class ScratchArray {
public:
    explicit ScratchArray(size_t n) : p_(static_cast<T*>(scratch_alloc(n * sizeof(T), base_, mapped_))) {}
    ~ScratchArray() { scratch_free(base_, mapped_); }
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;
    T* get() const { return p_; }
    T& operator[](size_t i) const { return p_[i]; }

private:
    void* base_ = nullptr;
    size_t mapped_ = 0;
    T* p_;
};

}  // namespace meshkernel
