/*
 * Reads the version from an environment variable over a built-in default, which stays whenever the
 * text does not parse.
 */
#include "library/SystemVersionSeam.h"

#include <QString>
#include <QStringList>

namespace SystemVersionSeam {

namespace {

bool parse(const QString& text, Version& version)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 3)
        return false;
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok);
        // toInt accepts a leading plus, so that is refused separately.
        if (!ok || numbers[i] < 0 || parts.at(i).startsWith(QLatin1Char('+')))
            return false;
    }
    // Written only once every part has passed, so rejected text leaves the caller's version alone;
    // "14.2" gives 14.2.0.
    version = {numbers[0], numbers[1], numbers[2]};
    return true;
}

} // namespace

Version current()
{
    Version version{15, 0, 0};
    const QString fromEnvironment = qEnvironmentVariable("MORVANE_SYSTEM_VERSION");
    if (!fromEnvironment.isEmpty())
        parse(fromEnvironment, version);
    return version;
}

} // namespace SystemVersionSeam
