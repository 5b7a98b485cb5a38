#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

// The current names of the time-zone database, learned from the system's copy of it: a renamed zone keeps its old
// name as a link to the new one ("Asia/Calcutta" to "Asia/Kolkata"), while the time library we compute with may
// still call the zone by its old name. Only names of places ("Area/Place") are renamed; a link is followed only
// when both names stand for the same zone there, so two zones the system merged stay two.
class TimeZoneNames {
public:
    // Read once from "tzdata.zi" in $TZDIR, else in /usr/share/zoneinfo; without that file every name is current.
    static const TimeZoneNames& system();
    // From the text of a "tzdata.zi" file.
    static TimeZoneNames fromDatabaseText(QStringView text);

    // The current name of the zone `identifier` names: the identifier itself unless it is an old name.
    QString currentName(const QString& identifier) const;

private:
    QHash<QString, QString> m_currentByOldName;
};
