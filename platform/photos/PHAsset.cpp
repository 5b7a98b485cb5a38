/*
 * Builds photo snapshots and answers questions about them from the record they hold, without going
 * back to the database. A detached record first gets a uuid if it has none, then passes through
 * the same constructor as a library row, which derives the local identifier from that uuid.
 * value() offers part of the same data by name, with an invalid QVariant for what is absent.
 */
#include "platform/photos/PHAsset.h"

#include "platform/photos/PHTimeZoneIdentifier.h"

#include <QUuid>

namespace {

// Fills in an empty uuid and keeps a given one exactly as it is, without changing its case.
PHAssetRecord withUuid(PHAssetRecord record)
{
    if (record.uuid.isEmpty())
        record.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return record;
}

// A text that is present but empty still gives a valid QVariant, so the difference from an absent
// one survives.
QVariant optionalVariant(const std::optional<QString>& value) { return value ? QVariant(*value) : QVariant(); }

QVariant optionalVariant(const std::optional<QDateTime>& value) { return value ? QVariant(*value) : QVariant(); }

} // namespace

// The uuid has to be there before delegating, because the other constructor makes the identifier
// from it. Row 0 and an empty library pointer stand for "in no library".
PHAsset::PHAsset(PHAssetRecord record) : PHAsset(withUuid(std::move(record)), 0, {}) { }

// The base class is initialised before m_record, so the uuid is read before the record is moved
// away.
PHAsset::PHAsset(PHAssetRecord record, qint64 rowId, std::weak_ptr<PhotosInternal::LibraryCore> library)
    : PHObject(localIdentifierWithUUID(record.uuid), rowId, std::move(library)), m_record(std::move(record))
{
}

QString PHAsset::localIdentifierWithUUID(const QString& uuid) { return uuid + QLatin1String("/L0/001"); }

QString PHAsset::uuidFromLocalIdentifier(const QString& localIdentifier)
{
    // "ABC/L0/001" gives "ABC"; a text without a slash comes back whole, so a bare uuid passes
    // through unchanged.
    return localIdentifier.section(QLatin1Char('/'), 0, 0);
}

bool PHAsset::canPerformEditOperation(PHCollectionEditOperation operation) const
{
    // The source is tested first: outside the user's own library even the operations listed below
    // are refused.
    if (m_record.sourceType != PHAssetSourceType::UserLibrary)
        return false;
    switch (operation) {
    case PHCollectionEditOperation::DeleteContent:
    case PHCollectionEditOperation::Delete:
    case PHCollectionEditOperation::Rename:
        return true;
    default:
        return false;
    }
}

std::optional<QTimeZone> PHAsset::timeZone() const
{
    if (!m_record.timeZoneIdentifier)
        return std::nullopt;
    const QTimeZone zone = PHTimeZoneIdentifier::qtTimeZone(*m_record.timeZoneIdentifier);
    // An identifier that yields no valid zone counts as absent, so callers never get an invalid
    // QTimeZone.
    if (!zone.isValid())
        return std::nullopt;
    return zone;
}

QVariant PHAsset::value(const QString& key) const
{
    if (key == QLatin1String("localIdentifier"))
        return localIdentifier();
    if (key == QLatin1String("creationDate"))
        return optionalVariant(m_record.creationDate);
    if (key == QLatin1String("modificationDate"))
        return optionalVariant(m_record.modificationDate);
    if (key == QLatin1String("title"))
        return optionalVariant(m_record.title);
    if (key == QLatin1String("originalFilename"))
        return optionalVariant(m_record.originalFilename);
    if (key == QLatin1String("assetDescription"))
        return optionalVariant(m_record.assetDescription);
    if (key == QLatin1String("location"))
        return m_record.location ? QVariant::fromValue(*m_record.location) : QVariant();
    if (key == QLatin1String("isFavorite") || key == QLatin1String("favorite"))
        return m_record.favorite;
    // The enums are given as plain integers, so a reader compares them with the numeric value.
    if (key == QLatin1String("mediaType"))
        return int(m_record.mediaType);
    if (key == QLatin1String("sourceType"))
        return int(m_record.sourceType);
    if (key == QLatin1String("pixelWidth"))
        return m_record.pixelWidth;
    if (key == QLatin1String("pixelHeight"))
        return m_record.pixelHeight;
    if (key == QLatin1String("duration"))
        return m_record.duration;
    if (key == QLatin1String("hasAdjustments"))
        return hasAdjustments();
    return {};
}
