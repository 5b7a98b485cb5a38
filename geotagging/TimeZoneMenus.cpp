/*
 * Builds the time-zone submenus as plain data, from the abbreviation table, a run of whole-hour
 * offsets and the known identifiers. Each builder translates its title and pairs what the user
 * reads with the text that is later resolved to a zone. Nothing is cached, so every call builds
 * the menus anew.
 */
#include "geotagging/TimeZoneMenus.h"

#include "geotagging/GeotaggingStrings.h"
#include "geotagging/TimeZone.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The lookup happens at the call, so a title follows the translators installed at that moment;
// without a translation the source text itself comes back.
QString menuTitle(const char* text, const char* comment)
{
    return QCoreApplication::translate(GeotaggingStrings::timeZoneMenuContext, text, comment);
}

TimeZoneMenu abbreviationsMenu()
{
    QStringList abbreviations;
    for (const auto& entry : TimeZone::abbreviationTable())
        abbreviations.append(entry.first);
    sortIgnoringCase(abbreviations);
    TimeZoneMenu menu{menuTitle(GeotaggingStrings::abbreviationsMenuTitle, GeotaggingStrings::abbreviationsMenuComment), {}};
    for (const QString& abbreviation : abbreviations)
        menu.items.push_back({abbreviation, abbreviation});
    return menu;
}

TimeZoneMenu offsetsMenu()
{
    // The database's Etc zones carry the sign the other way round: Etc/GMT+5 is five hours west.
    TimeZoneMenu menu{menuTitle(GeotaggingStrings::offsetsMenuTitle, GeotaggingStrings::offsetsMenuComment), {}};
    // Counting down puts the farthest west first. For n = 5 the title is "GMT-5" and the text
    // behind it "Etc/GMT+5".
    for (int n = 12; n >= 1; --n)
        menu.items.push_back({QStringLiteral("GMT-%1").arg(n), QStringLiteral("Etc/GMT+%1").arg(n)});
    menu.items.push_back({QStringLiteral("GMT"), QStringLiteral("GMT")});
    for (int n = 1; n <= 15; ++n)
        menu.items.push_back({QStringLiteral("GMT+%1").arg(n), QStringLiteral("Etc/GMT-%1").arg(n)});
    return menu;
}

TimeZoneMenu namedZonesMenu()
{
    QStringList identifiers = TimeZone::knownTimeZoneIdentifiers();
    // Identifiers without a slash, such as "UTC", are dropped; remove_if only moves the kept ones
    // forward, so erase must cut off the rest.
    identifiers.erase(std::remove_if(identifiers.begin(), identifiers.end(),
                                     [](const QString& identifier) { return !identifier.contains(QLatin1Char('/')); }),
                      identifiers.end());
    sortIgnoringCase(identifiers);
    TimeZoneMenu menu{menuTitle(GeotaggingStrings::namedZonesMenuTitle, GeotaggingStrings::namedZonesMenuComment), {}};
    for (const QString& identifier : identifiers)
        menu.items.push_back({identifier, identifier});
    return menu;
}

} // namespace

void sortIgnoringCase(QStringList& texts)
{
    // Stable, so texts that differ only in case keep their given order.
    std::stable_sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

std::vector<TimeZoneMenu> timeZoneMenus()
{
    return {abbreviationsMenu(), offsetsMenu(), namedZonesMenu()};
}
