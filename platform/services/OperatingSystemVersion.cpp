#include "platform/services/OperatingSystemVersion.h"

#include <QStringList>

#include <cstdio>

namespace {
const QString builtInVersion = QStringLiteral("15.0.0");
}

OperatingSystemVersion OperatingSystemVersion::current()
{
    const QString fromEnvironment = qEnvironmentVariable("MORVANE_SYSTEM_VERSION");
    if (!fromEnvironment.isEmpty()) {
        if (const std::optional<OperatingSystemVersion> version = parse(fromEnvironment))
            return *version;
        std::fprintf(stdout, "MORVANE_SYSTEM_VERSION is not a version (like 15.0.0): %s\n",
                     fromEnvironment.toLocal8Bit().constData());
        std::fflush(stdout);
    }
    return *parse(builtInVersion);
}

std::optional<OperatingSystemVersion> OperatingSystemVersion::parse(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok);
        if (!ok || numbers[i] < 0 || parts.at(i).startsWith(QLatin1Char('+')))
            return std::nullopt;
    }
    return OperatingSystemVersion{numbers[0], numbers[1], numbers[2]};
}

QString OperatingSystemVersion::toString() const
{
    return QStringLiteral("%1.%2.%3").arg(majorVersion).arg(minorVersion).arg(patchVersion);
}
