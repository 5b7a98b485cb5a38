/*
 * Writes each line to standard output in the local 8-bit encoding, flushed at once.
 */
#include "library/LibraryLog.h"

#include <cstdio>

namespace LibraryLog {

void writeLine(const QString& line)
{
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace LibraryLog
