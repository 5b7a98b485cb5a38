/*
 * Turns a list of photos into the texts and states that the inspector's fields show, keeping
 * nothing between calls. The functions for a common title, rating or place remember the first
 * value and give up at the first one that differs. The text functions leave out whatever a photo
 * does not have, so a missing value shortens the result instead of leaving a gap.
 */
#include "itemviews/inspector/InspectorFieldValues.h"

#include "library/PHAssetExtension.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace InspectorFieldValues {

namespace {

// Translations are looked up under the fixed context "InspectorViewController", so changing that
// string would lose them. The default n of -1 means no plural; a count of 0 or more selects the
// plural form and replaces %n.
QString tr(const char* text, const char* comment, int n = -1)
{
    return QCoreApplication::translate("InspectorViewController", text, comment, n);
}

QString formatNumber(double value, int decimals)
{
    QString text = QLocale().toString(value, 'f', decimals);
    const QChar point = QLocale().decimalPoint();
    // Zeros are cut only behind a decimal point, otherwise 100 without decimals would shrink to 1.
    // With one decimal, 50 goes from "50.0" to "50." to "50", while 2.8 stays as it is. The point
    // is the locale's own, so a decimal comma works too.
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(1);
    }
    return text;
}

QString exposureTimeText(double seconds)
{
    // Times below one second become a fraction: 0.004 gives "1/250 s", while 2.5 gives "2.5 s".
    // Zero and negative values take the second form, which also keeps zero out of the division.
    if (seconds > 0 && seconds < 1)
        return QStringLiteral("1/%1 s").arg(qRound(1 / seconds));
    return formatNumber(seconds, 1) + QStringLiteral(" s");
}

QString joined(const std::optional<QString>& first, const std::optional<QString>& second)
{
    QStringList parts;
    if (first && !first->isEmpty())
        parts.append(*first);
    // A model name usually repeats its maker's name.
    if (second && !second->isEmpty()) {
        // The maker is dropped when the model starts with it, in whatever case: "Abc" and "ABC
        // 100" give "ABC 100", but "Abc" and "X 100" give "Abc X 100".
        if (!parts.isEmpty() && second->startsWith(parts.front(), Qt::CaseInsensitive))
            parts.clear();
        parts.append(*second);
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

Title commonTitle(const std::optional<AssetList>& assets)
{
    if (!assets || assets->empty())
        return {};
    const std::optional<QString> first = PHAssetExtension::cachedTitle(*assets->front());
    for (size_t i = 1; i < assets->size(); ++i) {
        // Optionals are compared, so a photo without a title matches only others without one; a
        // mix of titled and untitled photos counts as multiple values.
        if (PHAssetExtension::cachedTitle(*(*assets)[i]) != first)
            return {Title::Marker::MultipleValues, std::nullopt};
    }
    return {Title::Marker::Value, first};
}

std::optional<bool> favoriteState(const std::optional<AssetList>& assets)
{
    // Tested first because all_of is true for an empty list, which would show a filled heart with
    // no photos.
    if (!assets || assets->empty())
        return std::nullopt;
    return std::all_of(assets->begin(), assets->end(), [](const PHAssetPtr& photo) { return photo->isFavorite(); });
}

std::optional<int> commonStarRating(const std::vector<QStringList>& keywordTitlesPerPhoto)
{
    if (keywordTitlesPerPhoto.empty())
        return std::nullopt;
    // The rating is worked out from the keyword titles. A photo rated 0 takes part like any other,
    // so ratings 0 and 4 together give none, not 4.
    const int first = PHAssetExtension::starRatingOfKeywordTitles(keywordTitlesPerPhoto.front());
    for (size_t i = 1; i < keywordTitlesPerPhoto.size(); ++i) {
        if (PHAssetExtension::starRatingOfKeywordTitles(keywordTitlesPerPhoto[i]) != first)
            return std::nullopt;
    }
    return first;
}

std::optional<QString> commonPlace(const AssetList& assets)
{
    std::optional<QString> common;
    for (const PHAssetPtr& photo : assets) {
        // Photos without a location are passed over, so they do not make the place differ.
        if (!PHAssetExtension::hasLocation(*photo))
            continue;
        // A located photo without place names counts as "", which differs from a named place:
        // "Rome" and "" together give none. The optional in common keeps "no located photo yet"
        // apart from "the first one had no names".
        const QString place = PHAssetExtension::locationNamesString(*photo).value_or(QString());
        if (!common)
            common = place;
        else if (*common != place)
            return std::nullopt;
    }
    return common.value_or(QString());
}

bool waitsForPlaceNames(const PHAsset& photo)
{
    return PHAssetExtension::hasLocation(photo) && !PHAssetExtension::reverseLocationIsCurrent(photo);
}

bool waitingForLocationData(const AssetList& assets)
{
    return std::any_of(assets.begin(), assets.end(), [](const PHAssetPtr& photo) { return waitsForPlaceNames(*photo); });
}

QString dateText(const AssetList& assets)
{
    if (assets.empty())
        return {};
    if (assets.size() == 1)
        return PHAssetExtension::displayCreationDateString(*assets.front());
    std::optional<QDateTime> first;
    std::optional<QDateTime> last;
    const PHAsset* firstPhoto = nullptr;
    const PHAsset* lastPhoto = nullptr;
    // One pass finds both ends of the range. The photos are kept beside their dates because the
    // display text is made from a photo, not from a date. Photos without a date are skipped, and
    // the first dated photo sets both ends, so lastPhoto is set whenever firstPhoto is.
    for (const PHAssetPtr& photo : assets) {
        const std::optional<QDateTime> created = photo->creationDate();
        if (!created)
            continue;
        if (!first || *created < *first) {
            first = created;
            firstPhoto = photo.get();
        }
        if (!last || *created > *last) {
            last = created;
            lastPhoto = photo.get();
        }
    }
    if (!firstPhoto)
        return {};
    const QString from = PHAssetExtension::displayCreationDateString(*firstPhoto);
    const QString to = PHAssetExtension::displayCreationDateString(*lastPhoto);
    // Texts are compared rather than times, so two different moments that display alike show once
    // instead of as a range.
    return from == to ? from : from + QStringLiteral(" \u2013 ") + to;
}

QStringList technicalLines(const AssetList& assets)
{
    if (assets.empty())
        return {};
    if (assets.size() > 1)
        return countLines(int(assets.size()));
    const PHAsset& photo = *assets.front();
    QStringList lines;
    if (photo.pixelWidth() > 0 && photo.pixelHeight() > 0) {
        // The width is made a double before multiplying, so the product cannot overflow an
        // integer. 6000 by 4000 pixels gives 24.0, shown as "24 MP".
        const double megapixels = double(photo.pixelWidth()) * photo.pixelHeight() / 1e6;
        lines.append(QStringLiteral("%1 \u00D7 %2 (%3 MP)")
                         .arg(photo.pixelWidth())
                         .arg(photo.pixelHeight())
                         .arg(formatNumber(megapixels, 1)));
    }
    QStringList file;
    if (const std::optional<QString> name = photo.originalFilename(); name && !name->isEmpty())
        file.append(*name);
    // The traditional format counts in steps of 1024 but labels them kB and MB.
    if (const std::optional<qint64> size = photo.fileSize())
        file.append(QLocale().formattedDataSize(*size, 1, QLocale::DataSizeTraditionalFormat));
    if (!file.isEmpty())
        lines.append(file.join(QStringLiteral(", ")));
    const PHAssetExtendedProperties& camera = photo.extendedProperties();
    if (const QString body = joined(camera.cameraMake, camera.cameraModel); !body.isEmpty())
        lines.append(body);
    if (const QString lens = joined(camera.lensMake, camera.lensModel); !lens.isEmpty())
        lines.append(lens);
    // Each value is added only if the camera recorded it, so a full line reads like "50 mm  ƒ/2.8
    // 1/250 s  0 EV  ISO 200" and a partial one simply closes up.
    QStringList exposure;
    if (camera.focalLength)
        exposure.append(formatNumber(*camera.focalLength, 1) + QStringLiteral(" mm"));
    if (camera.aperture)
        exposure.append(QStringLiteral("\u0192/") + formatNumber(*camera.aperture, 1));
    if (camera.exposureTime)
        exposure.append(exposureTimeText(*camera.exposureTime));
    if (camera.exposureBias)
        exposure.append(formatNumber(*camera.exposureBias, 1) + QStringLiteral(" EV"));
    if (camera.iso)
        exposure.append(QStringLiteral("ISO %1").arg(*camera.iso));
    if (!exposure.isEmpty())
        lines.append(exposure.join(QStringLiteral("  ")));
    return lines;
}

QStringList countLines(int count) { return {tr("%n Photos", "Inspector count of the selected photos", count)}; }

} // namespace InspectorFieldValues
