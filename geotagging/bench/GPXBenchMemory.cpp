/*
 * Takes this process's memory figures from the kernel's status text and from the allocators' own
 * counts.
 */
#include "geotagging/bench/GPXBenchMemory.h"

#include "geotagging/LargeBlockAllocator.h"

#include <QFile>

#include <malloc.h>
#include <unistd.h>

namespace {
std::int64_t statusField(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line such as "VmRSS: 2048 kB" is cut down to 2048 and returned as 2048 * 1024 =
        // 2097152 bytes.
        if (line.startsWith(name))
            return line.mid(static_cast<int>(qstrlen(name))).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}
} // namespace

std::int64_t GPXBenchMemory::residentBytes() { return statusField("VmRSS:"); }
std::int64_t GPXBenchMemory::peakResidentBytes() { return statusField("VmHWM:"); }

void GPXBenchMemory::resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Linux takes a 5 here as the request to lower the high-water mark to the current resident
    // size.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

std::int64_t GPXBenchMemory::heapBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd + LargeBlocks::bytesMapped());
}
