/*
 * Writes a line to standard output as UTF-8 and flushes it at once.
 */
#include "geotagging/GeotaggingLog.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

void geotaggingLog(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}
