#pragma once

#include <QStringList>

// Where the recent time zones are kept: the identifiers stored under the defaults key "recentTimeZones", most
// recent first. A seam, so that the setup sheet can use the shell's typed accessors and tests a plain list.
class RecentTimeZoneStore {
public:
    virtual ~RecentTimeZoneStore() = default;
    // The stored identifiers; empty when nothing, or something other than a list of strings, is stored.
    virtual QStringList recentTimeZoneIdentifiers() const = 0;
    virtual void setRecentTimeZoneIdentifiers(const QStringList& identifiers) = 0;
};

class InMemoryRecentTimeZoneStore : public RecentTimeZoneStore {
public:
    explicit InMemoryRecentTimeZoneStore(QStringList identifiers = {}) : m_identifiers(std::move(identifiers)) {}
    QStringList recentTimeZoneIdentifiers() const override { return m_identifiers; }
    void setRecentTimeZoneIdentifiers(const QStringList& identifiers) override { m_identifiers = identifiers; }

private:
    QStringList m_identifiers;
};
