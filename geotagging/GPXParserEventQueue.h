#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// Carries the reader's events, as packed records, from the thread that runs the XML reader to the thread that
// turns them into points and tracks, so that converting and storing the values runs beside the XML reading. The
// records travel in chunks handed over whole, a lock taken once per chunk, and a waiting taker is woken for
// several chunks at once; a bounded number of chunks is in flight, so a slow taker holds the reading back instead
// of letting the queue grow.
class GPXParserEventQueue {
public:
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;
        std::size_t size = 0;
    };

    GPXParserEventQueue() = default;
    GPXParserEventQueue(const GPXParserEventQueue&) = delete;
    GPXParserEventQueue& operator=(const GPXParserEventQueue&) = delete;

    // Writer: room for `bytes` in the chunk being filled (which is handed over first when it has too little left).
    char* reserve(std::size_t bytes)
    {
        if (m_filling.capacity - m_filling.size < bytes) [[unlikely]]
            startChunk(bytes);
        return m_filling.bytes.get() + m_filling.size;
    }
    void commit(std::size_t bytes) { m_filling.size += bytes; }
    // Writer: hands over what was written and tells the taker that nothing more comes.
    void close();
    // Lets any number of chunks be in flight, for a taker that only starts once the queue is closed.
    void holdEverything() { m_unbounded = true; }

    // Taker: the next chunk, waiting for it; false once the queue is closed and every chunk was taken.
    bool take(Chunk& chunk);
    // Taker: a chunk whose records were read, to be filled again.
    void giveBack(Chunk&& chunk);

private:
    static constexpr std::size_t chunkSize = std::size_t{64} << 10;
    static constexpr std::size_t chunksInFlight = 64;
    static constexpr std::size_t chunksPerWake = 8;
    void startChunk(std::size_t bytes);

    Chunk m_filling;  // the writer's own
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Chunk> m_full;
    std::vector<Chunk> m_spare;
    std::size_t m_inFlight = 0;  // handed over and not given back yet
    bool m_closed = false;
    bool m_unbounded = false;
};
