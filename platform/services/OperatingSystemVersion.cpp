/*
 * Answers the version from one process-wide override, guarded by a mutex, or from the built-in
 * text while no override is set. Parsing and formatting do not touch that shared state. The
 * built-in text goes through the same parser as other input.
 */
#include "platform/services/OperatingSystemVersion.h"

#include <QStringList>

#include <mutex>

namespace {

const QString builtInVersion = QStringLiteral("15.0.0");

struct TestingVersion {
    std::mutex mutex;
    std::optional<OperatingSystemVersion> version;
};

TestingVersion& testingVersion()
{
    static TestingVersion testing;
    return testing;
}

} // namespace

OperatingSystemVersion OperatingSystemVersion::current()
{
    TestingVersion& testing = testingVersion();
    {
        std::lock_guard lock(testing.mutex);
        if (testing.version)
            return *testing.version;
    }
    // The unchecked dereference requires a built-in text that parse() accepts; "15.0.0" gives 15,
    // 0 and 0.
    return *parse(builtInVersion);
}

void OperatingSystemVersion::setCurrentForTesting(std::optional<OperatingSystemVersion> version)
{
    TestingVersion& testing = testingVersion();
    std::lock_guard lock(testing.mutex);
    testing.version = version;
}

std::optional<OperatingSystemVersion> OperatingSystemVersion::parse(const QString& text)
{
    // Empty parts are kept, so "15." yields "15" and "", and the latter fails toInt(); plain "15"
    // leaves minor and patch at 0.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok);
        // toInt() takes "+5" as 5, hence the separate check for the sign.
        if (!ok || numbers[i] < 0 || parts.at(i).startsWith(QLatin1Char('+')))
            return std::nullopt;
    }
    return OperatingSystemVersion{numbers[0], numbers[1], numbers[2]};
}

QString OperatingSystemVersion::toString() const
{
    return QStringLiteral("%1.%2.%3").arg(majorVersion).arg(minorVersion).arg(patchVersion);
}
