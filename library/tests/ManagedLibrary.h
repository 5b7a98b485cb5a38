/*
 * Gives the tests one photo library for the whole program and small helpers that fill it. A global
 * test environment builds the singleton before the first test, and its constructor creates the
 * library, makes it the current one and opens it through the manager. The add helpers stage their
 * changes in a builder, commit them, and return objects fetched after the commit. A shared counter
 * numbers paths, file names and titles, so photos added by different tests stay distinct.
 */
#pragma once

#include "library/PhotoLibraryManager.h"
#include "library/tests/TestSupport.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotosPreferences.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// The library the manager of this test program opens: a fresh one, made current in the photo application's
// settings before the first open. Tests add their own photos so they never depend on each other.
class ManagedLibrary {
public:
    static ManagedLibrary& instance()
    {
        static ManagedLibrary library;
        return library;
    }

    PHPhotoLibraryPtr library() const { return m_library; }

    PHAssetPtr addPhoto(PHAssetRecord record, const QStringList& keywordTitles = {})
    {
        PHLibraryBuilder builder(m_library);
        // Without a path of its own a photo gets a numbered one. The counter is raised here and
        // nowhere else, which the callers that read m_counter + 1 rely on.
        if (record.originalPath.isEmpty())
            record.originalPath = QStringLiteral("/nonexistent/photo%1.jpg").arg(++m_counter);
        PHAssetPtr asset = builder.addAsset(record);
        EXPECT_TRUE(asset) << builder.lastError().toStdString();
        QStringList keywordIds;
        for (const QString& title : keywordTitles)
            keywordIds.append(builder.addKeyword(title));
        if (asset && !keywordIds.isEmpty())
            builder.addKeywordsToAsset(asset->localIdentifier(), keywordIds);
        QString error;
        EXPECT_TRUE(builder.commit(&error)) << error.toStdString();
        return asset ? PhotoLibraryManager::fetchAssetsByLocalIdentifier({asset->localIdentifier()}).front() : nullptr;
    }

    PHAssetPtr addTitledPhoto(const std::optional<QString>& title)
    {
        PHAssetRecord record;
        record.title = title;
        // addPhoto raises the counter to this same number, because the record has no path yet.
        // With the counter at 4 the file name is IMG_5.JPG and the path ends in photo5.jpg.
        record.originalFilename = QStringLiteral("IMG_%1.JPG").arg(m_counter + 1);
        return addPhoto(record);
    }

    AssetList addPhotos(int count)
    {
        AssetList assets;
        for (int i = 0; i < count; ++i)
            assets.push_back(addTitledPhoto(QStringLiteral("Photo %1").arg(m_counter + 1)));
        return assets;
    }

    PHAssetCollectionPtr addAlbum(const QString& title, const AssetList& assets = {})
    {
        PHLibraryBuilder builder(m_library);
        const QString identifier = builder.addAlbum(title, PhotoLibraryManager::localIdentifiers(assets));
        QString error;
        EXPECT_TRUE(builder.commit(&error)) << error.toStdString();
        return PHAssetCollection::fetchAssetCollections({identifier}, PhotoLibraryManager::makeFetchOptions())
            .firstObject();
    }

private:
    ManagedLibrary()
    {
        const QString path = m_dir.filePath(QStringLiteral("Managed.photolibrary"));
        QString error;
        auto created = PHPhotoLibrary::create(path, &error);
        EXPECT_TRUE(created) << error.toStdString();
        // Has to come before the manager's first call below, which opens whatever library is
        // current at that moment. The comparison after it proves that the manager got the library
        // created here.
        EXPECT_TRUE(PHPhotosPreferences::setCurrentLibrary(path, &error)) << error.toStdString();
        m_library = PhotoLibraryManager::photoLibrary();
        EXPECT_EQ(m_library, created);
    }

    // Declared before m_library and so destroyed after it: the handle is let go before the
    // directory is removed.
    QTemporaryDir m_dir;
    PHPhotoLibraryPtr m_library;
    int m_counter = 0;
};

// Made before the first test, so no test can open some other library first.
class ManagedLibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ManagedLibrary::instance(); }
};
// Being inline, the variable is initialised once for the program, however many test sources
// include this header, so the environment is registered once. GoogleTest takes ownership of the
// object and deletes it.
inline ::testing::Environment* const kManagedLibraryEnvironment =
    ::testing::AddGlobalTestEnvironment(new ManagedLibraryEnvironment);
