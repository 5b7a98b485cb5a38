#pragma once

#include "geotagging/RecentTimeZoneStore.h"
#include "geotagging/TimeZone.h"

#include <optional>
#include <vector>

// Moves the zone's identifier to the front of the recent list and keeps the list at five; with no zone it only
// drops repeats (an old and the current name of one zone are a repeat) and trims.
void addRecentTimeZone(RecentTimeZoneStore& store, const std::optional<TimeZone>& zone);

// The recent identifiers as zones under their current names, in order, each zone once; identifiers that name no
// zone are left out.
std::vector<TimeZone> recentTimeZones(const RecentTimeZoneStore& store);
void setRecentTimeZones(RecentTimeZoneStore& store, const std::vector<TimeZone>& zones);
