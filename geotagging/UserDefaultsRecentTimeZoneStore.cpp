/*
 * Reads and writes the list as a whole under one key, keeping no copy of it between calls.
 */
#include "geotagging/UserDefaultsRecentTimeZoneStore.h"

#include "geotagging/GeotaggingStrings.h"
#include "platform/defaults/UserDefaults.h"

namespace {
QString key() { return QString::fromLatin1(GeotaggingStrings::recentTimeZonesKey); }
}

QStringList UserDefaultsRecentTimeZoneStore::recentTimeZoneIdentifiers() const
{
    // Nothing stored under the key reads as an empty list.
    return m_defaults.stringArrayForKey(key()).value_or(QStringList());
}

void UserDefaultsRecentTimeZoneStore::setRecentTimeZoneIdentifiers(const QStringList& identifiers)
{
    QVariantList array;
    for (const QString& identifier : identifiers)
        array.append(identifier);
    m_defaults.setObject(array, key());
}
