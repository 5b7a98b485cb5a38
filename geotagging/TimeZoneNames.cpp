/*
 * Learns which place names in the time-zone database are old and what they are called now. The
 * database's link lines are collected first, then each link is followed to its end and checked
 * against ICU before it enters the map that currentName reads.
 */
#include "geotagging/TimeZoneNames.h"

#include <QFile>

#include <unicode/timezone.h>

namespace {

// Both sides hold UTF-16, so the units are copied over without conversion.
icu::UnicodeString toUnicode(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), static_cast<std::int32_t>(text.size()));
}

// The time library's own name for the zone; empty for a name it does not know.
icu::UnicodeString canonicalID(const QString& identifier)
{
    icu::UnicodeString canonical;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone::getCanonicalID(toUnicode(identifier), canonical, status);
    if (U_FAILURE(status))
        canonical.remove();
    return canonical;
}

bool isPlaceName(QStringView name) { return name.contains(QLatin1Char('/')); }

} // namespace

const TimeZoneNames& TimeZoneNames::system()
{
    static const TimeZoneNames names = [] {
        // TZDIR replaces the usual folder when it is set.
        const QString folder = qEnvironmentVariable("TZDIR", QStringLiteral("/usr/share/zoneinfo"));
        QFile file(folder + QStringLiteral("/tzdata.zi"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return TimeZoneNames();
        return fromDatabaseText(QString::fromUtf8(file.readAll()));
    }();
    return names;
}

TimeZoneNames TimeZoneNames::fromDatabaseText(QStringView text)
{
    // A link line reads "L <target> <old name>".
    QHash<QString, QString> links;
    // All links are gathered before any is followed, because a link's target may itself be a link
    // on a later line. The old name is the key; a repeated one keeps its last target.
    for (QStringView line : text.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("L ")))
            continue;
        const auto fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() >= 3)
            links.insert(fields[2].toString(), fields[1].toString());
    }
    TimeZoneNames names;
    for (auto it = links.cbegin(); it != links.cend(); ++it) {
        if (!isPlaceName(it.key()))
            continue;
        // Links may lead to links; a short walk, guarded against loops.
        QString target = it.value();
        for (int step = 0; step < 8 && links.contains(target); ++step)
            target = links.value(target);
        if (!isPlaceName(target) || target == it.key())
            continue;
        // Two names unknown to ICU would both be empty and so compare equal, hence the test for
        // empty.
        const icu::UnicodeString canonical = canonicalID(it.key());
        if (!canonical.isEmpty() && canonical == canonicalID(target))
            names.m_currentByOldName.insert(it.key(), target);
    }
    return names;
}

QString TimeZoneNames::currentName(const QString& identifier) const
{
    // One lookup is enough, since the stored targets have already been followed.
    return m_currentByOldName.value(identifier, identifier);
}
