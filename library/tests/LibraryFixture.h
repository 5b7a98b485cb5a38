#pragma once

// A small library built in code for the collection tests.
//
//  photo | created    | fav | edited | located | kind  | keywords
//  a     | 2021-03-01 | yes |        | yes     | image | Beach, 3 Star
//  b     | 2021-03-02 |     |        |         | image | beach, Café
//  c     | 2021-03-03 |     |        | yes     | video | Cafe
//  d     | 2021-03-04 |     | yes    |         | image | 5 Star
//  e     | 2021-03-05 |     |        |         | image | Be*ch
//  f     | 2021-03-06 |     |        |         | image |
//  g     | 2021-03-07 | yes |        |         | video | 2 Star, 50% "off"
//  h     | 2021-03-08 |     |        |         | image | Beach, beach
//  i     | 2021-03-09 |     |        |         | image | Bench
//
// Titles: a "Sunset", b none (file "IMG_0002.JPG"), c "Zebra", d "apple", others none (file "<letter>.JPG").
// Albums: "Trip" [d, a, h, b] in that manual order; "Shared theirs" (shared, not owned) [a, c];
// "Shared mine" (shared, owned) [b].

#include "library/AssetCollectionSupport.h"

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHKeyword.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

struct LibraryFixture {
    QTemporaryDir dir;
    PHPhotoLibraryPtr library;
    QMap<QString, QString> photoIds;   // letter → local identifier
    QMap<QString, QString> keywordIds; // title → local identifier
    QMap<QString, QString> albumIds;   // title → local identifier

    LibraryFixture()
    {
        QString error;
        library = PHPhotoLibrary::create(dir.filePath(QStringLiteral("Fixture.photolibrary")), &error);
        if (!library)
            ADD_FAILURE() << error.toStdString();
        else
            build();
        // The collections read this library instead of the gateway's.
        AssetCollectionSupport::setLibraryForTesting(library);
    }
    ~LibraryFixture() { AssetCollectionSupport::setLibraryForTesting(nullptr); }

    PHFetchOptions options() const { return PHFetchOptions(library); }

    PHAssetPtr photo(const QString& letter) const
    {
        return PHAsset::fetchAssets(QStringList{photoIds.value(letter)}, options()).firstObject();
    }

    QString letterOf(const PHAsset& asset) const { return photoIds.key(asset.localIdentifier(), QStringLiteral("?")); }

    // "a b c" in the result's order.
    template <class Sequence> QString letters(const Sequence& assets) const
    {
        QStringList parts;
        for (const auto& asset : assets)
            parts.append(asset ? letterOf(*asset) : QStringLiteral("-"));
        return parts.join(QLatin1Char(' '));
    }

    // The letters sorted, for results whose order does not matter.
    template <class Sequence> QString sortedLetters(const Sequence& assets) const
    {
        QStringList parts = letters(assets).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        parts.sort();
        return parts.join(QLatin1Char(' '));
    }

    PHAssetCollectionPtr album(const QString& title) const
    {
        return PHAssetCollection::fetchAssetCollections(QStringList{albumIds.value(title)}, options()).firstObject();
    }

private:
    void build()
    {
        struct Spec {
            const char* letter;
            bool favorite;
            bool edited;
            bool located;
            bool video;
            QStringList keywords;
            std::optional<QString> title;
        };
        const Spec specs[] = {
            {"a", true, false, true, false, {"Beach", "3 Star"}, QStringLiteral("Sunset")},
            {"b", false, false, false, false, {"beach", QStringLiteral("Café")}, std::nullopt},
            {"c", false, false, true, true, {"Cafe"}, QStringLiteral("Zebra")},
            {"d", false, true, false, false, {"5 Star"}, QStringLiteral("apple")},
            {"e", false, false, false, false, {"Be*ch"}, std::nullopt},
            {"f", false, false, false, false, {}, std::nullopt},
            {"g", true, false, false, true, {"2 Star", "50% \"off\""}, std::nullopt},
            {"h", false, false, false, false, {"Beach", "beach"}, std::nullopt},
            {"i", false, false, false, false, {"Bench"}, std::nullopt},
        };
        PHLibraryBuilder builder(library);
        for (const QString& title : {QStringLiteral("Beach"), QStringLiteral("beach"), QStringLiteral("Café"),
                                     QStringLiteral("Cafe"), QStringLiteral("3 Star"), QStringLiteral("5 Star"),
                                     QStringLiteral("2 Star"), QStringLiteral("Be*ch"), QStringLiteral("50% \"off\""),
                                     QStringLiteral("Bench")})
            keywordIds[title] = builder.addKeyword(title);
        int day = 1;
        for (const Spec& spec : specs) {
            const QString letter = QLatin1String(spec.letter);
            PHAssetRecord record;
            record.title = spec.title;
            record.originalFilename = letter == QLatin1String("b") ? QStringLiteral("IMG_0002.JPG") : letter.toUpper() + QStringLiteral(".JPG");
            record.originalPath = QStringLiteral("/nonexistent/%1.JPG").arg(letter);
            record.creationDate = QDateTime(QDate(2021, 3, day), QTime(10, 0), Qt::UTC);
            record.addedDate = record.creationDate->addDays(1);
            record.favorite = spec.favorite;
            record.adjustmentsState = spec.edited ? 2 : 0;
            if (spec.located)
                record.location = PHLocation(47.0 + day, 8.0 + day);
            record.mediaType = spec.video ? PHAssetMediaType::Video : PHAssetMediaType::Image;
            record.pixelWidth = 600;
            record.pixelHeight = 400;
            const auto asset = builder.addAsset(record);
            if (!asset) {
                ADD_FAILURE() << builder.lastError().toStdString();
                return;
            }
            photoIds[letter] = asset->localIdentifier();
            QStringList keywords;
            for (const QString& title : spec.keywords)
                keywords.append(keywordIds.value(title));
            builder.addKeywordsToAsset(asset->localIdentifier(), keywords);
            ++day;
        }
        auto ids = [this](const QStringList& letters) {
            QStringList list;
            for (const QString& letter : letters)
                list.append(photoIds.value(letter));
            return list;
        };
        albumIds["Trip"] = builder.addAlbum(QStringLiteral("Trip"), ids({"d", "a", "h", "b"}));
        albumIds["Shared theirs"] = builder.addSharedAlbum(QStringLiteral("Shared theirs"), false, false, ids({"a", "c"}));
        albumIds["Shared mine"] = builder.addSharedAlbum(QStringLiteral("Shared mine"), true, true, ids({"b"}));
        QString error;
        if (!builder.commit(&error))
            ADD_FAILURE() << error.toStdString();
    }
};
