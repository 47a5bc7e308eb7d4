// The count of holders beyond the scene that the counted scene objects keep
// (share takes one, free drops one or, when none is left, deletes the object).
#pragma once

#include <atomic>

class SharedCount {
public:
    void take() { count.fetch_add(1); }
    // Drops one holder; false when none was left, so the caller is the last one
    // and deletes the object. The compare-exchange keeps two holders on
    // different threads from both deleting it or both only decrementing.
    bool drop()
    {
        int c = count.load();
        while (c > 0) {
            if (count.compare_exchange_weak(c, c - 1)) return true;
        }
        return false;
    }
    int load() const { return count.load(); }

private:
    std::atomic<int> count{0};
};
