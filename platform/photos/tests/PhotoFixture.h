#pragma once

// A small library built in code, shared by the fetch and change tests.
//
//  photo | created     | fav | edited | located | kind  | keywords              | other
//  p0    | 2020-01-05  | yes |        | yes     | image | Beach, 3 Star         | title "Sunset"
//  p1    | 2020-01-03  |     |        |         | image | beach, Café           | IMG_0001.JPG, untitled
//  p2    | 2020-01-04  |     |        | yes     | video | Cafe                  | title "Coffee"
//  p3    | 2020-01-01  | yes | yes    |         | image | 5 Star, Beach         | title "acorn", added 60 days ago
//  p4    | 2020-01-02  |     |        |         | image | Beach                 | trashed
//  p5    | 2020-01-06  |     |        |         | image |                       | shared-album photo only
//  p6    | none        |     | yes    | yes     | image | Be*ch                 | title "Zebra"
//  p7    | 2020-01-07  | yes |        |         | video | 2 Star, 50% "off"     | untitled
//  p8    | 2020-01-08  |     |        |         | image | Beach, beach          | title "Beach pair"
//
// Collections, top level in this order: folder "Trips" { album "Paris" [p0, p4, p7, p3], folder "Nested"
// { album "Deep" [p1] } }, album "Mixed" [p0, p1, p2, p3] sorted by creation date descending, user smart album
// "Favs" (favorite == 1). Shared albums: "Shared mine" (owned) [p5, p0], "Shared theirs" (not owned) [p5].

#include "platform/testing/QtPrinters.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

struct PhotoFixture {
    QTemporaryDir dir;
    PHPhotoLibraryPtr library;
    QStringList photos;                 // local identifiers p0..p8
    QMap<QString, QString> keywords;    // title → identifier ("Beach", "beach", ...)
    QMap<QString, QString> collections; // title → identifier

    PhotoFixture()
    {
        QString error;
        library = PHPhotoLibrary::create(dir.filePath(QStringLiteral("Fixture.photolibrary")), &error);
        if (!library)
            ADD_FAILURE() << error.toStdString();
        build();
    }

    QString photo(int index) const { return photos.value(index); }
    int indexOfPhoto(const QString& identifier) const { return int(photos.indexOf(identifier)); }

    PHFetchOptions options() const { return PHFetchOptions(library); }

    template <class Result> static QStringList identifiersOf(const Result& result)
    {
        QStringList identifiers;
        for (const auto& object : result)
            identifiers.append(object ? object->localIdentifier() : QStringLiteral("<null>"));
        return identifiers;
    }

    // Photo fetch results as index lists ("p3 p1 p0") for readable failures.
    template <class Result> QString photoIndexes(const Result& result) const
    {
        QStringList parts;
        for (const auto& object : result)
            parts.append(QStringLiteral("p%1").arg(object ? indexOfPhoto(object->localIdentifier()) : -1));
        return parts.join(QLatin1Char(' '));
    }

    std::shared_ptr<const PHAssetCollection> album(const QString& title) const
    {
        return PHAssetCollection::fetchAssetCollections({collections.value(title)}, options()).firstObject();
    }

private:
    void build()
    {
        if (!library)
            return;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        auto day = [](int d) { return QDateTime(QDate(2020, 1, d), QTime(12, 0), Qt::UTC); };
        struct Spec {
            std::optional<int> day;
            bool favorite;
            bool edited;
            bool located;
            bool video;
            QStringList keywords;
            std::optional<QString> title;
            bool trashed = false;
            bool shared = false;
            int addedDaysAgo = 0;
        };
        const Spec specs[] = {
            {5, true, false, true, false, {"Beach", "3 Star"}, QStringLiteral("Sunset")},
            {3, false, false, false, false, {"beach", "Café"}, std::nullopt},
            {4, false, false, true, true, {"Cafe"}, QStringLiteral("Coffee")},
            {1, true, true, false, false, {"5 Star", "Beach"}, QStringLiteral("acorn"), false, false, 60},
            {2, false, false, false, false, {"Beach"}, std::nullopt, true},
            {6, false, false, false, false, {}, std::nullopt, false, true},
            {std::nullopt, false, true, true, false, {"Be*ch"}, QStringLiteral("Zebra")},
            {7, true, false, false, true, {"2 Star", "50% \"off\""}, std::nullopt},
            {8, false, false, false, false, {"Beach", "beach"}, QStringLiteral("Beach pair")},
        };
        PHLibraryBuilder builder(library);
        for (const char* name : {"Beach", "beach", "Café", "Cafe", "3 Star", "5 Star", "2 Star", "Be*ch", "50% \"off\""})
        {
            const QString title = QString::fromUtf8(name);
            keywords[title] = builder.addKeyword(title, title == QLatin1String("Beach") ? std::optional<QString>("b") : std::nullopt);
        }
        int index = 0;
        for (const Spec& spec : specs) {
            PHAssetRecord record;
            record.title = spec.title;
            record.originalFilename = index == 1 ? QStringLiteral("IMG_0001.JPG") : QStringLiteral("P%1.JPG").arg(index);
            record.originalPath = QStringLiteral("/nonexistent/P%1.JPG").arg(index);
            if (spec.day)
                record.creationDate = day(*spec.day);
            record.addedDate = now.addDays(-spec.addedDaysAgo).addSecs(index);
            record.favorite = spec.favorite;
            record.adjustmentsState = spec.edited ? 1 : 0;
            if (spec.located)
                record.location = PHLocation(10 + index, 20 + index);
            record.mediaType = spec.video ? PHAssetMediaType::Video : PHAssetMediaType::Image;
            record.sourceType = spec.shared ? PHAssetSourceType::CloudShared : PHAssetSourceType::UserLibrary;
            record.trashed = spec.trashed;
            record.pixelWidth = 400;
            record.pixelHeight = 300;
            auto asset = builder.addAsset(record);
            photos.append(asset ? asset->localIdentifier() : QString());
            QStringList keywordIds;
            for (const QString& title : spec.keywords)
                keywordIds.append(keywords.value(title));
            builder.addKeywordsToAsset(photos.last(), keywordIds);
            ++index;
        }
        const QString trips = builder.addFolder(QStringLiteral("Trips"));
        collections["Trips"] = trips;
        collections["Paris"] = builder.addAlbum(QStringLiteral("Paris"), {photo(0), photo(4), photo(7), photo(3)}, trips);
        const QString nested = builder.addFolder(QStringLiteral("Nested"), trips);
        collections["Nested"] = nested;
        collections["Deep"] = builder.addAlbum(QStringLiteral("Deep"), {photo(1)}, nested);
        collections["Mixed"] = builder.addAlbum(QStringLiteral("Mixed"), {photo(0), photo(1), photo(2), photo(3)}, {},
                                                PHAlbumSortKey::CreationDate, false);
        collections["Favs"] = builder.addUserSmartAlbum(
            QStringLiteral("Favs"), PHPredicate::comparison(PHPredicate::Key::Favorite, PHPredicate::Operator::Equal, 1).toJson());
        collections["Shared mine"] = builder.addSharedAlbum(QStringLiteral("Shared mine"), true, true, {photo(5), photo(0)});
        collections["Shared theirs"] = builder.addSharedAlbum(QStringLiteral("Shared theirs"), false, false, {photo(5)});
        QString error;
        if (!builder.commit(&error))
            ADD_FAILURE() << error.toStdString();
    }
};
