#pragma once

#include <cstddef>
#include <new>

// Large blocks come straight from the kernel and ask for huge pages: a long track log then costs a few hundred
// page faults instead of tens of thousands, which is most of the time of reading it on a virtual machine.
// Small blocks come from the ordinary allocator.
namespace LargeBlocks {
inline constexpr std::size_t hugePageSize = std::size_t{2} << 20;
inline constexpr std::size_t threshold = hugePageSize;  // blocks this large or larger are mapped
void* allocate(std::size_t bytes);
void deallocate(void* block, std::size_t bytes);
std::size_t bytesMapped();  // in mapped blocks now, for measurements
}

template <typename T>
struct LargeBlockAllocator {
    using value_type = T;

    LargeBlockAllocator() = default;
    template <typename U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t count)
    {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(LargeBlocks::allocate(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept { LargeBlocks::deallocate(block, count * sizeof(T)); }

    template <typename U>
    friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator<U>&) noexcept { return true; }
};
