#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// One item of a time-zone submenu: its title and the text it stands for, which
// TimeZone::fromAbbreviationOrIdentifier accepts.
struct TimeZoneMenuItem {
    QString title;
    QString representedObject;
    friend bool operator==(const TimeZoneMenuItem&, const TimeZoneMenuItem&) = default;
};

struct TimeZoneMenu {
    QString title;
    std::vector<TimeZoneMenuItem> items;
};

// The three submenus the setup sheet appends to its time-zone pop-up, in order: abbreviations, offsets from GMT
// (GMT-12 to GMT+15) and named zones, each sorted ignoring case.
std::vector<TimeZoneMenu> timeZoneMenus();

// Ascending, ignoring case; the sort both text lists use.
void sortIgnoringCase(QStringList& texts);
