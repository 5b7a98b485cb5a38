/*
 * Turns a photo library into plain text, either as a handful of totals or as a full listing. Both
 * entry points bind fetch options to the library, run their fetches through them and append the
 * results to a string through a text stream. Variants of the options, filtered or including user
 * smart albums, are made as copies, so the base options stay unfiltered for the other fetches.
 * Nested folders are walked recursively in both reports, once to count and once to print. The
 * small helpers give missing values a fixed form, so that a line keeps its shape.
 */
#include "tools/photolibrary/LibraryReport.h"

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHCollectionList.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHKeyword.h"

#include <QTextStream>

namespace LibraryReport {

namespace {

// The quotes keep an empty title apart from a missing one: the first prints as "", the second as a
// bare dash. Quotes inside the text are not escaped.
QString quotedOrDash(const std::optional<QString>& text)
{
    return text ? QLatin1Char('"') + *text + QLatin1Char('"') : QStringLiteral("-");
}

// Shows the moment in the photo's own zone when it has one, else in UTC, so the text does not
// depend on the zone of the machine running this. For example, 10:00 UTC with a zone two hours
// ahead gives 12:00:00+02:00, and without a zone 10:00:00Z. Fractions of a second are dropped.
QString dateText(const std::optional<QDateTime>& date, const std::optional<QTimeZone>& zone)
{
    if (!date)
        return QStringLiteral("-");
    const QDateTime shown = zone ? date->toTimeZone(*zone) : date->toUTC();
    return shown.toString(Qt::ISODate);
}

QString sortText(const PHAssetCollection& album)
{
    // A manual order has no direction, so it is handled before the text that names one.
    if (album.customSortKey() == PHAlbumSortKey::Manual)
        return QStringLiteral("manual order");
    return QStringLiteral("sort key %1, %2").arg(album.customSortKey()).arg(album.customSortAscending() ? "ascending" : "descending");
}

// Prints one level of the tree and calls itself for each folder. The same options go down
// unchanged, so whatever they include at the top also holds at every depth, and they serve for the
// photo counts too.
void dumpCollections(QTextStream& out, const PHFetchResult<PHCollection>& children, const PHFetchOptions& options,
                     int depth)
{
    for (const auto& child : children) {
        // Depth 0 is indented by two spaces, depth 1 by four, which sets the top level in from its
        // heading.
        const QString indent(depth * 2 + 2, QLatin1Char(' '));
        if (auto folder = child->asCollectionList()) {
            // The folder's own line must go out before the recursive call, or its children would
            // appear above it.
            out << indent << "Folder " << quotedOrDash(folder->localizedTitle()) << "  " << folder->localIdentifier() << '\n';
            dumpCollections(out, PHCollection::fetchCollectionsInCollectionList(*folder, options), options, depth + 1);
            continue;
        }
        // Whatever is not a folder is taken to be an album and dereferenced without a check; a new
        // kind of collection would need its own branch before this.
        auto album = child->asAssetCollection();
        const bool smart = album->assetCollectionType() == PHAssetCollectionType::SmartAlbum;
        out << indent << (smart ? "Smart album " : "Album ") << quotedOrDash(album->localizedTitle()) << "  "
            << album->localIdentifier() << "  " << PHAsset::fetchAssets(*album, options).count() << " photos, "
            << (smart ? QStringLiteral("rule ") + album->smartRule().predicateFormat() : sortText(*album)) << '\n';
    }
}

} // namespace

QString info(const PHPhotoLibraryPtr& library)
{
    const PHFetchOptions options(library);
    PHFetchOptions videos = options;
    videos.setInternalPredicate(PHPredicate::comparison(PHPredicate::Key::MediaType, PHPredicate::Operator::Equal, 2));
    PHFetchOptions favourites = options;
    favourites.setInternalPredicate(PHPredicate::comparison(PHPredicate::Key::Favorite, PHPredicate::Operator::Equal, 1));
    PHFetchOptions withSmart = options;
    withSmart.setIncludeUserSmartAlbums(true);

    int albums = 0, folders = 0, smartAlbums = 0;
    // A named std::function lets the lambda call itself. A folder adds one to its own total and is
    // then descended into: a folder holding two albums and a smart album gives one folder, two
    // albums and one smart album.
    std::function<void(const PHFetchResult<PHCollection>&)> count = [&](const PHFetchResult<PHCollection>& level) {
        for (const auto& collection : level) {
            if (auto folder = collection->asCollectionList()) {
                ++folders;
                count(PHCollection::fetchCollectionsInCollectionList(*folder, withSmart));
            } else if (collection->asAssetCollection()->assetCollectionType() == PHAssetCollectionType::SmartAlbum) {
                ++smartAlbums;
            } else {
                ++albums;
            }
        }
    };
    count(PHCollectionList::fetchTopLevelUserCollections(withSmart));
    // Shared albums come from a flat fetch by subtype and have their own total, which is not added
    // to the albums counted by the walk.
    const int shared = PHAssetCollection::fetchAssetCollections(PHAssetCollectionType::Album,
                                                                PHAssetCollectionSubtype::AlbumCloudShared, options)
                           .count();

    QString text;
    QTextStream out(&text);
    out << "Library: " << library->name() << '\n';
    out << "Path: " << library->path() << '\n';
    // The figures in brackets are separate counts that can overlap: a favourite video is in both
    // of the first two, so they need not add up to anything.
    out << "Photos: " << PHAsset::fetchAssets(options).count() << " (videos " << PHAsset::fetchAssets(videos).count()
        << ", favourites " << PHAsset::fetchAssets(favourites).count() << ", in the trash "
        << library->trashedAssetCount() << ")\n";
    out << "Keywords: " << PHKeyword::fetchKeywords(options).count() << '\n';
    out << "Albums: " << albums << ", folders: " << folders << ", user smart albums: " << smartAlbums
        << ", shared albums: " << shared << '\n';
    return text;
}

QString dump(const PHPhotoLibraryPtr& library)
{
    const PHFetchOptions options(library);
    QString text;
    QTextStream out(&text);
    out << "Library " << library->name() << "  " << library->path() << '\n';

    auto assets = PHAsset::fetchAssets(options);
    out << "Photos (" << assets.count() << ", by creation date):\n";
    for (const auto& asset : assets) {
        const auto location = asset->location();
        const auto& extended = asset->extendedProperties();
        QStringList keywordTitles;
        // This fetch runs once for each photo, so the cost of a dump grows with the library. A
        // keyword without a title still takes its place in the list, as a dash.
        for (const auto& keyword : PHKeyword::fetchKeywordsForAsset(*asset, options))
            keywordTitles.append(keyword->title().value_or(QStringLiteral("-")));
        // Optional details such as the orientation, the video mark and the favourite mark add text
        // only when they apply, while a missing name, place or camera leaves a dash. Coordinates
        // are fixed at five decimals, so 48.8583701 prints as 48.85837. Place names need both the
        // valid flag and a list before they are joined.
        out << "  " << asset->localIdentifier() << "  " << dateText(asset->creationDate(), asset->timeZone()) << "  "
            << quotedOrDash(asset->title()) << "  " << asset->originalFilename().value_or(QStringLiteral("-")) << "  "
            << (asset->mediaType() == PHAssetMediaType::Video ? "video " : "") << asset->pixelWidth() << "x"
            << asset->pixelHeight() << (asset->orientation() != 1 ? QStringLiteral(" (orientation %1)").arg(asset->orientation()) : QString()) << "  "
            << (location ? QStringLiteral("%1, %2").arg(location->latitude, 0, 'f', 5).arg(location->longitude, 0, 'f', 5)
                         : QStringLiteral("no location"))
            << "  "
            << (asset->reverseLocation().isValid && asset->reverseLocation().placeNames
                    ? asset->reverseLocation().placeNames->join(QLatin1String(", "))
                    : QStringLiteral("-"))
            << "  " << extended.cameraMake.value_or("-") << ' ' << extended.cameraModel.value_or("-")
            << (asset->isFavorite() ? "  favourite" : "") << "  [" << keywordTitles.join(QLatin1String(", ")) << "]\n";
    }

    out << "Keywords:\n";
    for (const auto& keyword : PHKeyword::fetchKeywords(options)) {
        out << "  " << keyword->localIdentifier() << "  " << quotedOrDash(keyword->title());
        if (keyword->shortcut())
            out << "  shortcut " << *keyword->shortcut();
        out << "  " << PHAsset::fetchAssetsForKeywords({keyword}, options).count() << " photos\n";
    }

    PHFetchOptions withSmart = options;
    withSmart.setIncludeUserSmartAlbums(true);
    out << "Albums and folders:\n";
    // The same options must serve for the top level and for the recursion, so that nested folders
    // are listed by the same rule as the top.
    dumpCollections(out, PHCollectionList::fetchTopLevelUserCollections(withSmart), withSmart, 0);

    out << "Smart albums:\n";
    for (const auto& album : PHAssetCollection::fetchAssetCollections(PHAssetCollectionType::SmartAlbum,
                                                                      PHAssetCollectionSubtype::Any, options))
        out << "  " << quotedOrDash(album->localizedTitle()) << "  subtype " << qint64(album->assetCollectionSubtype())
            << "  " << PHAsset::fetchAssets(*album, options).count() << " photos\n";

    out << "Shared albums:\n";
    for (const auto& album : PHAssetCollection::fetchAssetCollections(PHAssetCollectionType::Album,
                                                                      PHAssetCollectionSubtype::AlbumCloudShared, options))
        out << "  " << quotedOrDash(album->localizedTitle()) << "  " << (album->isOwnedCloudSharedAlbum() ? "owned" : "not owned")
            << "  " << PHAsset::fetchAssets(*album, options).count() << " photos\n";
    return text;
}

} // namespace LibraryReport
