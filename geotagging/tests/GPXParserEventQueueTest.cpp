#include "geotagging/GPXParserEventQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The bytes of the i-th record: its size varies from empty to several chunks long.
std::string recordBytes(std::size_t i)
{
    const std::size_t size = i % 97 == 3 ? (std::size_t{150} << 10) + i : (i * 7919) % 300;
    return std::string(size, static_cast<char>('a' + i % 26));
}

// Writes records 0 to count - 1, each its size and then its bytes.
void writeRecords(GPXParserEventQueue& queue, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::string bytes = recordBytes(i);
        const std::size_t size = bytes.size();
        char* at = queue.reserve(sizeof size + size);
        std::memcpy(at, &size, sizeof size);
        std::memcpy(at + sizeof size, bytes.data(), size);
        queue.commit(sizeof size + size);
    }
}

// Takes every chunk until the queue ends, giving each back, and returns the records read from them.
std::vector<std::string> takeRecords(GPXParserEventQueue& queue)
{
    std::vector<std::string> received;
    GPXParserEventQueue::Chunk chunk;
    while (queue.take(chunk)) {
        for (std::size_t at = 0; at < chunk.size;) {
            std::size_t size;
            std::memcpy(&size, chunk.bytes.get() + at, sizeof size);
            received.emplace_back(chunk.bytes.get() + at + sizeof size, size);
            at += sizeof size + size;
        }
        queue.giveBack(std::move(chunk));
    }
    return received;
}

} // namespace

// Every record arrives once, whole and in order, however the records fall into chunks (some are larger than a
// chunk), and whether or not the writer gets so far ahead that it waits for chunks to come back.
TEST(GPXParserEventQueue, CarriesEveryRecordInOrder)
{
    constexpr std::size_t count = 20000;
    GPXParserEventQueue queue;
    std::vector<std::string> received;
    std::thread taker([&] { received = takeRecords(queue); });
    writeRecords(queue, count);
    queue.close();
    taker.join();
    ASSERT_EQ(received.size(), count);
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(received[i], recordBytes(i)) << i;
}

// Without a thread to take them along, every chunk is held until the taker starts after the writer closed.
TEST(GPXParserEventQueue, HoldsEverythingForALaterTaker)
{
    constexpr std::size_t count = 8000;  // well over the chunks otherwise let in flight
    GPXParserEventQueue queue;
    queue.holdEverything();
    writeRecords(queue, count);
    queue.close();
    const std::vector<std::string> received = takeRecords(queue);
    ASSERT_EQ(received.size(), count);
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(received[i], recordBytes(i)) << i;
}

TEST(GPXParserEventQueue, AnEmptyQueueEndsAtOnce)
{
    GPXParserEventQueue queue;
    queue.close();
    GPXParserEventQueue::Chunk chunk;
    EXPECT_FALSE(queue.take(chunk));
}
