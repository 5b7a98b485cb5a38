#pragma once

#include <cstddef>
#include <new>
#include <utility>

// Large blocks come straight from the kernel and ask for huge pages: a long track log then costs a few hundred
// page faults instead of tens of thousands, which is most of the time of reading it on a virtual machine.
// Small blocks come from the ordinary allocator.
namespace LargeBlocks {
inline constexpr std::size_t hugePageSize = std::size_t{2} << 20;
inline constexpr std::size_t threshold = hugePageSize;  // blocks this large or larger are mapped
// What a large block of `bytes` takes: whole huge pages.
inline std::size_t mappedSize(std::size_t bytes) { return (bytes + hugePageSize - 1) / hugePageSize * hugePageSize; }
void* allocate(std::size_t bytes);
void deallocate(void* block, std::size_t bytes);
std::size_t bytesMapped();  // in mapped blocks now, for measurements
// Moves the pages of the mapped block `from` (`fromBytes` as allocated) to the start of the mapped block `to`
// (`toBytes` as allocated), as far as the smaller of the two reaches, without copying or touching them; the rest
// of `from` is freed and `from` is gone. Both blocks must be at least `threshold` bytes.
void relocate(void* from, std::size_t fromBytes, void* to, std::size_t toBytes);
}

// Constructs an element that was relocated into place already (its bytes moved there from a live object whose
// life ends without a destructor), so that a container can adopt it without writing it again.
struct LargeBlockRelocated {};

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

    template <typename U, typename... Args>
    void construct(U* element, Args&&... args)
    {
        ::new (static_cast<void*>(element)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    void construct(U*, LargeBlockRelocated) noexcept
    {
    }

    template <typename U>
    friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator<U>&) noexcept { return true; }
};
