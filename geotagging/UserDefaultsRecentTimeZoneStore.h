#pragma once

#include "geotagging/RecentTimeZoneStore.h"

class UserDefaults;

// The recent time zones under the defaults key "recentTimeZones", read as the shell's typed accessor reads it: the
// stored array when every element is a string, else an empty list.
class UserDefaultsRecentTimeZoneStore : public RecentTimeZoneStore {
public:
    explicit UserDefaultsRecentTimeZoneStore(UserDefaults& defaults) : m_defaults(defaults) {}
    QStringList recentTimeZoneIdentifiers() const override;
    void setRecentTimeZoneIdentifiers(const QStringList& identifiers) override;

private:
    UserDefaults& m_defaults;
};
