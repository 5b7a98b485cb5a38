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
    const std::uintptr_t aligned = (start + hugePage - 1) / hugePage * hugePage;
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const std::size_t tail = start + size + hugePage - (aligned + size))
        munmap(reinterpret_cast<void*>(aligned + size), tail);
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
    mappedBytes.fetch_sub(source, std::memory_order_relaxed);
}

LargeBlockPrefaulter::LargeBlockPrefaulter() : m_thread([this] { run(); }) {}

LargeBlockPrefaulter::~LargeBlockPrefaulter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void LargeBlockPrefaulter::prefault(void* begin, void* end, void* thenBegin, void* thenEnd)
{
    {
        const std::lock_guard lock(m_mutex);
        m_next = static_cast<char*>(begin);
        m_end = static_cast<char*>(end);
        m_thenNext = static_cast<char*>(thenBegin);
        m_thenEnd = static_cast<char*>(thenEnd);
    }
    m_wake.notify_one();
}

void LargeBlockPrefaulter::stop()
{
    std::unique_lock lock(m_mutex);
    m_next = m_end = m_thenNext = m_thenEnd = nullptr;
    m_idle.wait(lock, [this] { return !m_busy; });
}

void LargeBlockPrefaulter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || m_next < m_end || m_thenNext < m_thenEnd; });
        if (m_quit)
            return;
        if (m_next >= m_end) {
            m_next = std::exchange(m_thenNext, nullptr);
            m_end = std::exchange(m_thenEnd, nullptr);
        }
        // One huge page at a time, so that stop() waits for little.
        char* const begin = m_next;
        char* const end = begin + std::min<std::size_t>(hugePage, static_cast<std::size_t>(m_end - begin));
        m_next = end;
        m_busy = true;
        lock.unlock();
        // A kernel without populating just leaves the faults to the writer.
        const bool done = madvise(begin, static_cast<std::size_t>(end - begin), MADV_POPULATE_WRITE) == 0;
        lock.lock();
        m_busy = false;
        if (!done)
            m_next = m_end = m_thenNext = m_thenEnd = nullptr;
        m_idle.notify_all();
    }
}
