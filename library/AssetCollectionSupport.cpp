#include "library/AssetCollectionSupport.h"

#include <QStringList>

namespace AssetCollectionSupport {

PHPhotoLibraryPtr photoLibrary() { return PHPhotoLibrary::defaultLibrary(); }

PHFetchOptions makeFetchOptions() { return PHFetchOptions(photoLibrary()); }

int systemMajorVersion()
{
    // "15.0.0", or MORVANE_SYSTEM_VERSION when set.
    const QString version = qEnvironmentVariable("MORVANE_SYSTEM_VERSION");
    bool ok = false;
    const int major = version.section(QLatin1Char('.'), 0, 0).toInt(&ok);
    return ok && major >= 0 ? major : 15;
}

std::optional<QString> starRatingKeywordTitle(int rating)
{
    if (rating < 1 || rating > maximumStarRating)
        return std::nullopt;
    return QStringLiteral("%1 Star").arg(rating);
}

QStringList starRatingKeywordTitles()
{
    QStringList titles;
    for (int rating = 1; rating <= maximumStarRating; ++rating)
        titles.append(*starRatingKeywordTitle(rating));
    return titles;
}

} // namespace AssetCollectionSupport
