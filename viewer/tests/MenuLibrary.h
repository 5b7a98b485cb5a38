#pragma once

#include "library/LibraryTypes.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Photos p0…p101 and, in this order at the top level: folder "Trips" (album "Alps" [p0 p1], folder "Older" with
// album "Rome" [p0]), folder "Empty", albums "Beach" [p0 p1 p2], "Zoo" [p1], "apple" [p0 p1], shared album
// "Family" [p0], user smart album "Smart", albums "Big" and "All" [p0…p99], "X" [p100], "Y" [p101].
class MenuLibrary {
public:
    static MenuLibrary& shared()
    {
        static MenuLibrary* library = new MenuLibrary; // kept for the whole test program
        return *library;
    }
    const PHPhotoLibraryPtr& library() const { return m_library; }
    AssetList photos(int from, int to) const
    {
        return {m_photos.begin() + from, m_photos.begin() + to};
    }
    PHAssetCollectionPtr album(const QString& title) const
    {
        return PHAssetCollection::fetchAssetCollections({m_albums.value(title)}, PHFetchOptions(m_library))
            .firstObject();
    }

private:
    // Inside the test program's private home, which goes at exit with the library that is never closed.
    MenuLibrary()
        : m_dir(QDir::home().filePath(QStringLiteral("menus-XXXXXX")))
    {
        QString error;
        m_library = PHPhotoLibrary::create(m_dir.filePath(QStringLiteral("Menus.photolibrary")), &error);
        if (!m_library) {
            ADD_FAILURE() << error.toStdString();
            return;
        }
        PHLibraryBuilder builder(m_library);
        QStringList ids;
        for (int i = 0; i < 102; ++i) {
            PHAssetRecord record;
            record.originalPath = QStringLiteral("/nonexistent/p%1.jpg").arg(i);
            record.originalFilename = QStringLiteral("p%1.jpg").arg(i);
            record.creationDate = QDateTime(QDate(2022, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i);
            ids.append(builder.addAsset(record)->localIdentifier());
        }
        const QString trips = builder.addFolder(QStringLiteral("Trips"));
        m_albums["Alps"] = builder.addAlbum(QStringLiteral("Alps"), ids.mid(0, 2), trips);
        const QString older = builder.addFolder(QStringLiteral("Older"), trips);
        m_albums["Rome"] = builder.addAlbum(QStringLiteral("Rome"), ids.mid(0, 1), older);
        builder.addFolder(QStringLiteral("Empty"));
        m_albums["Beach"] = builder.addAlbum(QStringLiteral("Beach"), ids.mid(0, 3));
        m_albums["Zoo"] = builder.addAlbum(QStringLiteral("Zoo"), ids.mid(1, 1));
        m_albums["apple"] = builder.addAlbum(QStringLiteral("apple"), ids.mid(0, 2));
        m_albums["Family"] = builder.addSharedAlbum(QStringLiteral("Family"), true, true, ids.mid(0, 1));
        builder.addUserSmartAlbum(QStringLiteral("Smart"), QByteArray("{}"));
        m_albums["Big"] = builder.addAlbum(QStringLiteral("Big"), ids.mid(0, 100));
        m_albums["All"] = builder.addAlbum(QStringLiteral("All"), ids.mid(0, 100));
        m_albums["X"] = builder.addAlbum(QStringLiteral("X"), ids.mid(100, 1));
        m_albums["Y"] = builder.addAlbum(QStringLiteral("Y"), ids.mid(101, 1));
        if (!builder.commit(&error))
            ADD_FAILURE() << error.toStdString();
        m_photos = PHAsset::fetchAssets(ids, PHFetchOptions(m_library)).allObjects();
    }

    QTemporaryDir m_dir;
    PHPhotoLibraryPtr m_library;
    AssetList m_photos;
    QMap<QString, QString> m_albums;
};
