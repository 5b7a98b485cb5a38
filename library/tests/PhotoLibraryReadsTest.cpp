/*
 * Checks the static read calls of PhotoLibraryManager against a library filled with photos, albums
 * and keywords. The tests add what they need through the one ManagedLibrary instance, call the
 * manager, and compare identifiers, titles or positions with what they added. That library is
 * shared and nothing added here is removed again, so an assertion may count only what its own test
 * put in or asked for.
 */
#include "library/tests/ManagedLibrary.h"

#include <gtest/gtest.h>

namespace {

// Reduces assets to identifiers in list order, so a comparison covers order and repeats but not
// which objects a fetch returned.
std::vector<QString> ids(const AssetList& assets)
{
    std::vector<QString> identifiers;
    for (const auto& asset : assets)
        identifiers.push_back(asset->localIdentifier());
    return identifiers;
}

TEST(PhotoLibraryReads, FetchByIdentifierKeepsTheGivenOrderSkipsAndRepeats)
{
    const AssetList photos = ManagedLibrary::instance().addPhotos(3);
    const QString a = photos[0]->localIdentifier();
    const QString c = photos[2]->localIdentifier();
    // Belongs to no photo added here, so the lookup has to drop it without leaving a gap: {c, a,
    // missing} gives two entries, not three.
    const QString missing = QStringLiteral("00000000-0000-0000-0000-000000000000/L0/001");
    EXPECT_EQ(ids(PhotoLibraryManager::fetchAssetsByLocalIdentifier({c, a, missing})), (std::vector<QString>{c, a}));
    EXPECT_EQ(ids(PhotoLibraryManager::fetchAssetsByLocalIdentifier({a, c, a})), (std::vector<QString>{a, c, a}));
    EXPECT_TRUE(PhotoLibraryManager::fetchAssetsByLocalIdentifier({}).empty());
}

TEST(PhotoLibraryReads, RefetchGivesNewObjectsInLibraryOrderWithoutVanishedOnes)
{
    ManagedLibrary& managed = ManagedLibrary::instance();
    PHAssetRecord later;
    later.creationDate = QDateTime(QDate(2030, 1, 2), QTime(0, 0), Qt::UTC);
    PHAssetRecord earlier;
    earlier.creationDate = QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC);
    PHAssetRecord trashed;
    trashed.trashed = true;
    const PHAssetPtr l = managed.addPhoto(later);
    const PHAssetPtr e = managed.addPhoto(earlier);
    PHLibraryBuilder builder(managed.library());
    const PHAssetPtr t = builder.addAsset([&] {
        trashed.originalPath = QStringLiteral("/nonexistent/trashed.jpg");
        return trashed;
    }());
    // Without a successful commit the trashed photo would be absent from the refetch for the wrong
    // reason, so the test stops here.
    ASSERT_TRUE(builder.commit());

    // Passed as later, trashed, earlier. The result is earlier (1 January), then later (2
    // January), so the creation date decides the order and not the argument, and the trashed photo
    // drops out.
    const AssetList refetched = PhotoLibraryManager::refetchAssets({l, t, e});
    EXPECT_EQ(ids(refetched), (std::vector<QString>{e->localIdentifier(), l->localIdentifier()}));
    EXPECT_NE(refetched[0].get(), e.get()) << "a refetch gives new objects";
    EXPECT_TRUE(PhotoLibraryManager::refetchAssets({}).empty());
}

TEST(PhotoLibraryReads, RefetchesCollectionsAndKeywords)
{
    ManagedLibrary& managed = ManagedLibrary::instance();
    const PHAssetCollectionPtr album = managed.addAlbum(QStringLiteral("Refetched"));
    ASSERT_TRUE(album);
    const auto albums = PhotoLibraryManager::refetchAssetCollections({album});
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(albums[0]->localIdentifier(), album->localIdentifier());

    // A title of its own each run: the library outlives a repeated test.
    static int runs = 0;
    const QString title = QStringLiteral("RefetchMe %1").arg(++runs);
    managed.addPhoto(PHAssetRecord(), {title});
    const auto keywords =
        PHKeyword::fetchKeywords(QStringList{title}, PhotoLibraryManager::makeFetchOptions()).allObjects();
    ASSERT_EQ(keywords.size(), 1u);
    const auto again = PhotoLibraryManager::refetchKeywords(keywords);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]->title(), title);
}

TEST(PhotoLibraryReads, TranslatesIndexesBetweenFetchResults)
{
    ManagedLibrary& managed = ManagedLibrary::instance();
    const AssetList photos = managed.addPhotos(4);
    const auto source = managed.addAlbum(QStringLiteral("Source"), {photos[0], photos[1], photos[2], photos[3]});
    const auto target = managed.addAlbum(QStringLiteral("Target"), {photos[3], photos[0], photos[2]});
    const auto options = PhotoLibraryManager::makeFetchOptions();
    const auto sourceResult = PHAsset::fetchAssets(*source, options);
    const auto targetResult = PHAsset::fetchAssets(*target, options);
    // Source positions 0 to 3 hold photos 0 to 3, and the target holds photos 3, 0, 2. The answers
    // come in ascending source order, not in the order asked: 0 gives 1, 1 is not in the target
    // and gives PHNotFound, 2 gives 2, and 3 gives 0.
    EXPECT_EQ(PhotoLibraryManager::translateIndexes({3, 0, 1, 2}, sourceResult, targetResult),
              (std::vector<int>{1, PHNotFound, 2, 0}));
    EXPECT_TRUE(PhotoLibraryManager::translateIndexes({}, sourceResult, targetResult).empty());
    // Position 9 lies past the four source photos. It still gets an entry, so the result has one
    // entry for each index asked.
    EXPECT_EQ(PhotoLibraryManager::translateIndexes({9}, sourceResult, targetResult), (std::vector<int>{PHNotFound}));
}

TEST(PhotoLibraryReads, CollectionContainsAllAssetsComparesCounts)
{
    ManagedLibrary& managed = ManagedLibrary::instance();
    const AssetList photos = managed.addPhotos(3);
    const auto album = managed.addAlbum(QStringLiteral("Holds two"), {photos[0], photos[1]});
    // An empty list counts as not contained, although "all of nothing" would usually be true.
    EXPECT_FALSE(PhotoLibraryManager::collectionContainsAllAssets({}, *album));
    EXPECT_TRUE(PhotoLibraryManager::collectionContainsAllAssets({photos[1], photos[0]}, *album));
    EXPECT_FALSE(PhotoLibraryManager::collectionContainsAllAssets({photos[0], photos[2]}, *album));
    EXPECT_FALSE(PhotoLibraryManager::collectionContainsAllAssets({photos[0], photos[0]}, *album))
        << "a photo listed twice makes the counts differ";
}

TEST(PhotoLibraryReads, FetchOptionsAreBoundToTheManagersLibrary)
{
    EXPECT_EQ(PhotoLibraryManager::makeFetchOptions().photoLibrary(), ManagedLibrary::instance().library());
    EXPECT_EQ(PhotoLibraryManager::photoLibrary(), ManagedLibrary::instance().library());
}

} // namespace
