#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// A time zone of the time-zone database as a small value: its identifier ("Europe/Berlin", "GMT", "Etc/GMT+5")
// and the name under which the user looked it up or chose it, which travels with the value.
class TimeZone {
public:
    // The database's zone with this identifier; none for an identifier it does not know. An old name of a renamed
    // zone gives the zone under its current name ("Europe/Kiev" gives "Europe/Kyiv"); a fixed offset in any form
    // the photo library keeps gives that offset's zone ("UTC+02:00" gives "Etc/GMT-2").
    static std::optional<TimeZone> fromIdentifier(const QString& identifier);
    // The zone our abbreviation table gives for this abbreviation ("EST", "CET"); case matters ("ChST").
    static std::optional<TimeZone> fromAbbreviation(const QString& abbreviation);
    // Abbreviation first, then identifier; the result's preferred name is `text`.
    static std::optional<TimeZone> fromAbbreviationOrIdentifier(const QString& text);
    static TimeZone systemTimeZone();

    // Abbreviation and zone identifier, in no particular order.
    static const std::vector<std::pair<QString, QString>>& abbreviationTable();
    // Current identifiers of the database's zones of places ("Europe/Paris"), in no particular order.
    static QStringList knownTimeZoneIdentifiers();

    const QString& identifier() const { return m_identifier; }
    const std::optional<QString>& preferredName() const { return m_preferredName; }
    void setPreferredName(std::optional<QString> name) { m_preferredName = std::move(name); }
    // The preferred name when set and not empty, else the identifier; "Etc/GMT+n" reads "GMT-n" and "Etc/GMT-n"
    // reads "GMT+n", since those identifiers carry the sign the other way round.
    QString displayName() const;

    // The zone's offset from GMT at an instant (seconds since 1970-01-01T00:00:00 UTC), daylight saving included.
    int secondsFromGMT(double instant) const;

    friend bool operator==(const TimeZone&, const TimeZone&) = default;

private:
    explicit TimeZone(QString identifier) : m_identifier(std::move(identifier)) {}

    QString m_identifier;
    std::optional<QString> m_preferredName;
};
