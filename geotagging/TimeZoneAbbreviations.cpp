/*
 * Pairs time-zone abbreviations with the database identifiers they stand for and hands the list
 * out by reference. The literal pairs are turned into Qt strings once, on the first call, and
 * later calls get the same vector. A daylight abbreviation and its standard partner can share one
 * identifier, as EST and EDT both give America/New_York, so an entry chooses a region and not a
 * fixed offset.
 */
#include "geotagging/TimeZone.h"

// Our abbreviation table, from the abbreviations that the public time-zone database uses today. Where one
// abbreviation serves several regions it names the zone most people mean by it: CST the North American one, IST
// India's, and so on.
const std::vector<std::pair<QString, QString>>& TimeZone::abbreviationTable()
{
    // The language guards the first initialisation of a local static, so threads that call at the
    // same time still build one table. Being const, it can be read afterwards without a lock.
    static const std::vector<std::pair<QString, QString>> table = [] {
        // Each abbreviation has one row; a second row for it would appear as a second item in the
        // abbreviations menu.
        static constexpr const char* entries[][2] = {
            {"ACDT", "Australia/Adelaide"},
            {"ACST", "Australia/Adelaide"},
            {"ADT", "America/Halifax"},
            {"AEDT", "Australia/Sydney"},
            {"AEST", "Australia/Sydney"},
            {"AKDT", "America/Anchorage"},
            {"AKST", "America/Anchorage"},
            {"AST", "America/Halifax"},
            {"AWST", "Australia/Perth"},
            {"BST", "Europe/London"},
            {"CAT", "Africa/Maputo"},
            {"CDT", "America/Chicago"},
            {"CEST", "Europe/Paris"},
            {"CET", "Europe/Paris"},
            {"ChST", "Pacific/Guam"},
            {"CST", "America/Chicago"},
            {"EAT", "Africa/Nairobi"},
            {"EDT", "America/New_York"},
            {"EEST", "Europe/Athens"},
            {"EET", "Europe/Athens"},
            {"EST", "America/New_York"},
            {"GMT", "GMT"},
            {"HDT", "America/Adak"},
            {"HKT", "Asia/Hong_Kong"},
            {"HST", "Pacific/Honolulu"},
            {"IDT", "Asia/Jerusalem"},
            {"IST", "Asia/Kolkata"},
            {"JST", "Asia/Tokyo"},
            {"KST", "Asia/Seoul"},
            {"MDT", "America/Denver"},
            {"MSK", "Europe/Moscow"},
            {"MST", "America/Denver"},
            {"NDT", "America/St_Johns"},
            {"NST", "America/St_Johns"},
            {"NZDT", "Pacific/Auckland"},
            {"NZST", "Pacific/Auckland"},
            {"PDT", "America/Los_Angeles"},
            {"PKT", "Asia/Karachi"},
            {"PST", "America/Los_Angeles"},
            {"SAST", "Africa/Johannesburg"},
            {"SST", "Pacific/Pago_Pago"},
            {"UTC", "UTC"},
            {"WAT", "Africa/Lagos"},
            {"WEST", "Europe/Lisbon"},
            {"WET", "Europe/Lisbon"},
            {"WIB", "Asia/Jakarta"},
            {"WIT", "Asia/Jayapura"},
            {"WITA", "Asia/Makassar"},
        };
        std::vector<std::pair<QString, QString>> result;
        // Plain ASCII entries make fromLatin1 sufficient; the rows keep their order.
        for (const auto& entry : entries)
            result.emplace_back(QString::fromLatin1(entry[0]), QString::fromLatin1(entry[1]));
        return result;
    }();
    return table;
}
