/*
 * Builds a place's one-line description from narrowest part to widest; with no part present it is
 * empty.
 */
#include "platform/maps/places/Placemark.h"

#include <QStringList>

QString Placemark::placemarkDescription() const
{
    QStringList parts;
    for (const std::optional<QString>* part : {&locality, &administrativeArea, &country}) {
        if (*part)
            parts.append(**part);
    }
    return parts.join(QStringLiteral(", "));
}
