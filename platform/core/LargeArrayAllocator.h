#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace LargeArrays {

inline constexpr std::size_t kHugePage = std::size_t(1) << 21;

// Blocks given back are kept for the next arrays (up to 128 MB): a new selection's arrays then
// reuse pages already filled in, where fresh ones would each cost a fault, a clearing and, for huge pages, often
// a compaction of memory.
struct Kept {
    std::mutex mutex;
    std::vector<std::pair<void*, std::size_t>> blocks;
    std::size_t bytes = 0;
    static constexpr std::size_t kMaxBytes = std::size_t(128) << 20;
    static Kept& shared()
    {
        static Kept kept;
        return kept;
    }
};

inline void* map(std::size_t bytes)
{
    {
        Kept& kept = Kept::shared();
        std::lock_guard lock(kept.mutex);
        // The smallest block that holds it, cut to its size (both are whole huge pages).
        auto best = kept.blocks.end();
        for (auto it = kept.blocks.begin(); it != kept.blocks.end(); ++it)
            if (it->second >= bytes && (best == kept.blocks.end() || it->second < best->second))
                best = it;
        if (best != kept.blocks.end()) {
            auto* p = static_cast<char*>(best->first);
            if (best->second > bytes)
                munmap(p + bytes, best->second - bytes);
            kept.bytes -= best->second;
            kept.blocks.erase(best);
            return p;
        }
    }
    // Mapped with room to start on a huge-page boundary; the slack on both sides goes back at once.
    const std::size_t reserved = bytes + kHugePage;
    void* p = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    auto* start = static_cast<char*>(p);
    auto* aligned = reinterpret_cast<char*>((reinterpret_cast<std::size_t>(start) + kHugePage - 1) & ~(kHugePage - 1));
    if (aligned != start)
        munmap(start, std::size_t(aligned - start));
    if (const std::size_t after = std::size_t(start + reserved - (aligned + bytes)))
        munmap(aligned + bytes, after);
    madvise(aligned, bytes, MADV_HUGEPAGE);
    return aligned;
}

inline void unmap(void* p, std::size_t bytes)
{
    Kept& kept = Kept::shared();
    {
        std::lock_guard lock(kept.mutex);
        if (kept.bytes + bytes <= Kept::kMaxBytes) {
            kept.blocks.emplace_back(p, bytes);
            kept.bytes += bytes;
            return;
        }
    }
    munmap(p, bytes);
}

} // namespace LargeArrays

// An allocator for arrays of many megabytes that are filled at once (a million places of a selection): such an
// array is mapped in huge pages where the system offers them, so that filling it takes a few page faults instead of
// one per 4 KB page (on a virtual machine each of those can cost tens of microseconds, more than the filling).
// Smaller arrays come from the ordinary heap.
template <class T>
struct LargeArrayAllocator {
    using value_type = T;
    static constexpr std::size_t kLarge = LargeArrays::kHugePage;

    LargeArrayAllocator() = default;
    template <class U>
    LargeArrayAllocator(const LargeArrayAllocator<U>&) noexcept { }

    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLarge) {
            if (void* p = std::malloc(bytes ? bytes : 1))
                return static_cast<T*>(p);
            throw std::bad_alloc();
        }
        return static_cast<T*>(LargeArrays::map(roundedUp(bytes)));
    }

    void deallocate(T* p, std::size_t n) noexcept
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLarge)
            std::free(p);
        else
            LargeArrays::unmap(p, roundedUp(bytes));
    }

    friend bool operator==(const LargeArrayAllocator&, const LargeArrayAllocator&) { return true; }

private:
    static std::size_t roundedUp(std::size_t bytes) { return (bytes + kLarge - 1) & ~(kLarge - 1); }
};
