/*
 * Writes a coordinate to the clipboard in two forms, a property list for this program and readable
 * text for others, and reads back only the first. Reading checks the type, the shape, the values
 * and the range in turn and gives up at the first mismatch, so a returned coordinate has passed
 * them all.
 */
#include "viewer/CoordinatesPasteboard.h"

#include "platform/plist/PropertyList.h"
#include "ui/drawing/CoordinateText.h"
#include "viewer/MainViewerStrings.h"

#include <QMimeData>

namespace CoordinatesPasteboard {

namespace {

const QString& type()
{
    static const QString name = QString::fromLatin1(MainViewerStrings::kCoordinatesPasteboardType);
    return name;
}

// Whole numbers and fractions both count. Text such as "12.5" is refused, although QVariant would
// convert it to a double.
bool isNumber(const QVariant& value)
{
    const int kind = value.userType();
    return kind == QMetaType::Double || kind == QMetaType::LongLong;
}

} // namespace

std::unique_ptr<QMimeData> mimeData(const Coordinate& coordinate)
{
    auto data = std::make_unique<QMimeData>();
    const QVariantMap dictionary{{QString::fromLatin1(MainViewerStrings::kLatitudeKey), coordinate.latitude},
                                 {QString::fromLatin1(MainViewerStrings::kLongitudeKey), coordinate.longitude}};
    data->setData(type(), PropertyList::toData(dictionary));
    QString text;
    appendCoordinateText(coordinate.latitude, coordinate.longitude, text);
    data->setText(text);
    return data;
}

std::optional<Coordinate> coordinate(const QMimeData* data)
{
    if (!data || !data->hasFormat(type()))
        return std::nullopt;
    const std::optional<QVariant> list = PropertyList::fromData(data->data(type()));
    if (!list || list->userType() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap dictionary = list->toMap();
    // Every value is checked, not just the two that are used, so one extra entry that is no number
    // rejects the whole dictionary.
    for (const QVariant& value : dictionary)
        if (!isNumber(value))
            return std::nullopt;
    const QString latitudeKey = QString::fromLatin1(MainViewerStrings::kLatitudeKey);
    const QString longitudeKey = QString::fromLatin1(MainViewerStrings::kLongitudeKey);
    // A missing key would otherwise read as 0, which is a valid latitude and longitude and would
    // pass the range check.
    if (!dictionary.contains(latitudeKey) || !dictionary.contains(longitudeKey))
        return std::nullopt;
    const Coordinate found{dictionary.value(latitudeKey).toDouble(), dictionary.value(longitudeKey).toDouble()};
    if (!coordinateIsValid(found.latitude, found.longitude))
        return std::nullopt;
    return found;
}

} // namespace CoordinatesPasteboard
