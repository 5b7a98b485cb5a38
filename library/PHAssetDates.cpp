// PHAssetExtension: the display date and time zone.

#include "library/PHAssetAttachments.h"
#include "library/PHAssetExtension.h"

#include <QLocale>

namespace PHAssetExtension {

namespace {

const QString displayDateFormat = QStringLiteral("d MMMM yyyy, HH:mm:ss");

QTimeZone photoTimeZone(const PHAsset& asset)
{
    // A zone that is present but invalid counts as missing, so the result falls back to the
    // system's zone.
    if (std::optional<QTimeZone> zone = asset.timeZone(); zone && zone->isValid())
        return *zone;
    return QTimeZone::systemTimeZone();
}

} // namespace

QTimeZone displayTimeZone(const PHAsset& asset)
{
    // The slot must hold exactly a QTimeZone; the cast below throws on any other type.
    const std::any value = asset.attachedValue(PHAssetAttachments::displayTimeZone,
                                               [&asset] { return std::make_any<QTimeZone>(photoTimeZone(asset)); });
    return std::any_cast<QTimeZone>(value);
}

QString displayCreationDateString(const PHAsset& asset)
{
    // The finished text is kept, so a later change of locale does not alter it on this object.
    const std::any value = asset.attachedValue(PHAssetAttachments::displayCreationDate, [&asset] {
        const std::optional<QDateTime> created = asset.creationDate();
        if (!created)
            return std::make_any<QString>();
        // With zone Europe/Paris and an English locale, 10:00 UTC on 1 July 2024 gives "1 July
        // 2024, 12:00:00".
        return std::make_any<QString>(QLocale().toString(created->toTimeZone(photoTimeZone(asset)), displayDateFormat));
    });
    return std::any_cast<QString>(value);
}

} // namespace PHAssetExtension
