/*
 * Serves small blocks from operator new and large ones from mmap, aligned to huge pages, while an
 * atomic counter follows the mapped bytes. Release works out the path and the mapped size from the
 * byte count again, so the caller must pass the count it allocated with.
 */
#include "geotagging/LargeBlockAllocator.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace {
constexpr std::size_t hugePage = LargeBlocks::hugePageSize;
std::atomic<std::size_t> mappedBytes{0};
}

std::size_t LargeBlocks::bytesMapped()
{
    return mappedBytes.load(std::memory_order_relaxed);
}

void* LargeBlocks::allocate(std::size_t bytes)
{
    if (bytes < threshold)
        return ::operator new(bytes);
    const std::size_t size = LargeBlocks::mappedSize(bytes);
    // Map one huge page more and trim, so that the block starts on a huge-page boundary.
    void* mapped = mmap(nullptr, size + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    // With 2 MiB pages, a start at 3 MiB rounds up to 4 MiB, leaving 1 MiB to unmap before the
    // block and 1 MiB after it.
    const std::uintptr_t aligned = (start + hugePage - 1) / hugePage * hugePage;
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const std::size_t tail = start + size + hugePage - (aligned + size))
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    // This is only a hint, so its result is ignored: the block works with ordinary pages too.
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    mappedBytes.fetch_add(size, std::memory_order_relaxed);
    return reinterpret_cast<void*>(aligned);
}

void LargeBlocks::deallocate(void* block, std::size_t bytes)
{
    if (!block)
        return;
    if (bytes < threshold) {
        ::operator delete(block);
        return;
    }
    munmap(block, LargeBlocks::mappedSize(bytes));
    mappedBytes.fetch_sub(LargeBlocks::mappedSize(bytes), std::memory_order_relaxed);
}

void LargeBlocks::relocate(void* from, std::size_t fromBytes, void* to, std::size_t toBytes)
{
    const std::size_t source = LargeBlocks::mappedSize(fromBytes);
    const std::size_t moved = std::min(source, LargeBlocks::mappedSize(toBytes));
    if (source > moved)
        munmap(static_cast<char*>(from) + moved, source - moved);
    // The page tables move; the target's own untouched pages in that range are dropped.
    if (mremap(from, moved, moved, MREMAP_MAYMOVE | MREMAP_FIXED, to) == MAP_FAILED) {
        std::memcpy(to, from, moved);
        munmap(from, moved);
    }
    // The target was counted by its own allocation, so only the source's full size leaves the
    // total.
    mappedBytes.fetch_sub(source, std::memory_order_relaxed);
}

