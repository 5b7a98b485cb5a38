#pragma once

#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHPredicate.h"
#include "platform/photos/PHTypes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QVector>

#include <optional>

// The filter and sort settings of one shown collection (a value). The viewer keeps one per collection identifier
// and stores them as JSON whose member names are the field names.
struct CollectionFilterOptions {
    QVector<PHAssetMediaType> mediaTypes;              // empty: every kind
    std::optional<bool> isFavorite;                    // none: no condition
    std::optional<bool> isEdited;
    std::optional<bool> isGeocoded;
    std::optional<int> starRating;                     // the rating r; meaningful for 1 to 5
    bool starRatingIsMinimum = true;                   // true: at least r; false: below r (unrated included)
    std::optional<QStringList> filterKeywordTitles;    // a photo must have all of them
    std::optional<QStringList> excludeKeywordTitles;   // a photo must have none of them
    QVector<PHSortDescriptor> sortDescriptors = defaultSortDescriptors(); // the sort of a library-wide fetch

    static QVector<PHSortDescriptor> defaultSortDescriptors();
    // No filter, minimum direction, newest first.
    static CollectionFilterOptions defaultOptions() { return {}; }

    // Whether any filter is set (sorting and the rating direction do not count).
    bool isFiltering() const;

    // The fetch's internal predicate; null when no condition applies. The edited condition depends on the running
    // system, which is asked each time.
    PHPredicate fetchPredicate() const;
    PHPredicate fetchPredicate(int systemMajorVersion) const;

    // The stored form. Every key is written; sort descriptors without a key are left out.
    QJsonObject toJson() const;
    // Needs "mediaTypes", "starRatingIsMinimum" and "sortDescriptors"; the other keys may be missing or null. A
    // missing required key or a value of the wrong type fails the whole value, with a message.
    static std::optional<CollectionFilterOptions> fromJson(const QJsonObject& object, QString* error = nullptr);

    // The viewer's stored dictionary, collection identifier to options, as JSON data.
    static QByteArray encodeDictionary(const QMap<QString, CollectionFilterOptions>& options);
    // None when the data is not a JSON object; entries that do not decode are skipped and their identifiers
    // listed in `skipped`.
    static std::optional<QMap<QString, CollectionFilterOptions>> decodeDictionary(const QByteArray& data,
                                                                                 QStringList* skipped = nullptr,
                                                                                 QString* error = nullptr);
};
