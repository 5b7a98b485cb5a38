/*
 * Checks that a proxy shows a photo's values by key, that setting its title renames the photo in
 * the library, and that the rename can be undone. A title change is asynchronous: the test pumps
 * events until it shows, then lets its completion run before using the undo manager. The library's
 * state is read from a freshly fetched photo, not from the object the proxy holds.
 */
#include "library/AssetProxy.h"
#include "library/PHAssetExtension.h"
#include "library/tests/ManagedLibrary.h"

#include "platform/core/UndoManager.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

PHAssetPtr refetched(const PHAssetPtr& photo)
{
    return PhotoLibraryManager::fetchAssetsByLocalIdentifier({photo->localIdentifier()}).front();
}

TEST(AssetProxyTest, SettingTheTitleIsOneUndoableRename)
{
    PHAssetRecord record;
    record.title = QStringLiteral("Old");
    record.originalFilename = QStringLiteral("IMG_7.JPG");
    const PHAssetPtr photo = ManagedLibrary::instance().addPhoto(record);
    UndoManager undoManager;
    AssetProxy proxy(photo, &undoManager);
    QSignalSpy cachedTitleChanged(&proxy, &AssetProxy::cachedTitleChanged);
    EXPECT_EQ(proxy.value("title"), QVariant("Old"));
    EXPECT_EQ(proxy.value("cachedTitle"), QVariant("Old"));
    EXPECT_EQ(proxy.value("originalFilename"), QVariant("IMG_7.JPG"));

    EXPECT_TRUE(proxy.setProperty("title", QStringLiteral("New")));
    ASSERT_TRUE(pumpUntil([&] { return proxy.cachedTitle() == std::optional<QString>("New"); }));
    EXPECT_GE(cachedTitleChanged.count(), 1);
    EXPECT_EQ(refetched(photo)->title(), std::optional<QString>("New"));
    // The new title can show before the completion has run, and the undo action is not there until
    // it has.
    pumpEvents();
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Rename"));

    // No value clears the title.
    proxy.setCachedTitle(std::nullopt);
    ASSERT_TRUE(pumpUntil([&] { return !refetched(photo)->title(); }));
    // The change is in the library before its completion marks it undoable; an empty change queued behind it
    // returns after that completion.
    ManagedLibrary::instance().library()->performChangesAndWait([] {});
    pumpEvents();
    // With no title left, the cached title falls back to the original file name.
    EXPECT_EQ(AssetProxy(refetched(photo), nullptr).cachedTitle(), std::optional<QString>("IMG_7.JPG"));
    // Undoes only the clearing, so the title returns to New and not to Old.
    undoManager.undo();
    ASSERT_TRUE(pumpUntil([&] { return refetched(photo)->title() == std::optional<QString>("New"); }));
}

TEST(AssetProxyTest, OtherKeysAreAnsweredByThePhoto)
{
    PHAssetRecord record;
    record.creationDate = QDateTime(QDate(2022, 5, 6), QTime(7, 8, 9), Qt::UTC);
    record.favorite = true;
    const PHAssetPtr photo = ManagedLibrary::instance().addPhoto(record);
    AssetProxy proxy(photo, nullptr);
    EXPECT_EQ(proxy.value("creationDate").toDateTime(), *record.creationDate);
    EXPECT_EQ(proxy.value("isFavorite"), QVariant(true));
    EXPECT_EQ(proxy.value("starRating"), PHAssetExtension::value(*photo, "starRating"));
    // A photo without a title gives an invalid value, not an empty string.
    EXPECT_FALSE(proxy.value("title").isValid());
    EXPECT_EQ(proxy.asset(), photo);
}

} // namespace
