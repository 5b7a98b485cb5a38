/*
 * Checks that writes made to an open photo library by a separate process or a bare SQL connection
 * reach observers in the process holding it open. Each test fetches the whole library, registers a
 * recorder, lets the other writer act, waits until the recorder has the expected number of changes
 * and then asks a change what it did to the fetched result. A write with change records must give
 * exact indexes, and one without must give a full reload.
 */
#include "ChangeRecorder.h"
#include "PhotoFixture.h"

#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/internal/Sql.h"

#include <QProcess>

namespace {

// Runs the other process to its end.
void runForeignWriter(const PhotoFixture& f, const QStringList& commands)
{
    QProcess child;
    child.start(QStringLiteral(FOREIGN_WRITER), QStringList{f.library->path()} + commands);
    // A fatal assertion here leaves just this helper, so the calling test goes on and fails later
    // at its own wait.
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.readAllStandardOutput().trimmed(), QByteArray("done"));
}

struct Observed {
    std::shared_ptr<ChangeRecorder> recorder = std::make_shared<ChangeRecorder>();
    PHFetchResult<PHAsset> all;
    // The fetch runs in the initialiser, before the recorder is registered, so the result shows
    // the library as it was before the first recorded change.
    explicit Observed(const PhotoFixture& f) : all(PHAsset::fetchAssets(f.options()))
    {
        f.library->registerChangeObserver(recorder);
    }
    // What the change at `index` did to the whole-library result.
    PHFetchResultChangeDetails<PHAsset> details(size_t index)
    {
        std::lock_guard lock(recorder->mutex);
        // Call this after waitFor has seen enough changes, because at() throws for an index not
        // yet recorded. The starting result is not replaced, so later changes are also measured
        // against it.
        auto found = recorder->changes.at(index).changeDetails(all);
        EXPECT_TRUE(found);
        return *found;
    }
};

QStringList titlesOf(const std::vector<PHAssetPtr>& assets)
{
    QStringList titles;
    for (const auto& asset : assets)
        titles.append(asset->title().value_or(QStringLiteral("-")));
    return titles;
}

TEST(PHForeignChanges, AnotherProcesssChangeReachesObserversWithTheDetailsOfAnOwnOne)
{
    PhotoFixture f;
    Observed observed(f);
    const auto all = observed.all;
    const auto mine = all.objectAt(1);
    const auto theirs = all.objectAt(4);

    // The same kind of change, made here and made there, is told the same way.
    ASSERT_TRUE(f.library->performChangesAndWait([&] { PHAssetChangeRequest::changeRequest(*mine)->setTitle(QStringLiteral("Here")); }));
    // Waiting here, before the writer starts, fixes the order: change 0 is our own and change 1 is
    // the foreign one.
    ASSERT_TRUE(observed.recorder->waitFor(1));
    runForeignWriter(f, {QStringLiteral("title:%1:There").arg(theirs->localIdentifier())});
    ASSERT_TRUE(observed.recorder->waitFor(2));

    const auto own = observed.details(0);
    const auto foreign = observed.details(1);
    EXPECT_EQ(own.changedIndexes(), std::vector<int>{1});
    EXPECT_EQ(foreign.changedIndexes(), std::vector<int>{4}) << "our own change is not told again";
    for (const auto& details : {own, foreign}) {
        EXPECT_TRUE(details.hasIncrementalChanges());
        EXPECT_TRUE(details.insertedIndexes().empty());
        EXPECT_TRUE(details.removedIndexes().empty());
        EXPECT_FALSE(details.hasMoves());
    }
    EXPECT_EQ(titlesOf(foreign.changedObjects()), QStringList{QStringLiteral("There")});

    const PHChange change = observed.recorder->last();
    EXPECT_EQ(change.updatedAssetAttributeUUIDs(), QStringList{theirs->uuid()});
    const auto object = change.changeDetailsForObject(theirs);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->objectAfterChanges()->title(), QStringLiteral("There"));
    // The foreign change must not carry along the photo edited here just before.
    EXPECT_FALSE(change.changeDetailsForObject(mine));
    EXPECT_EQ(observed.recorder->count(), 2u);
}

TEST(PHForeignChanges, AnImportByTheLibraryToolInsertsItsPhotos)
{
    PhotoFixture f;
    Observed observed(f);
    runForeignWriter(f, {QStringLiteral("import:3")});
    ASSERT_TRUE(observed.recorder->waitFor(1));
    const auto details = observed.details(0);
    const int before = observed.all.count();
    EXPECT_TRUE(details.hasIncrementalChanges());
    // The held result still has its old count, so with n photos before the import the three new
    // ones must be appended at n, n + 1 and n + 2.
    EXPECT_EQ(details.insertedIndexes(), (std::vector<int>{before, before + 1, before + 2}));
    EXPECT_TRUE(details.removedIndexes().empty());
    EXPECT_TRUE(details.changedIndexes().empty());
}

TEST(PHForeignChanges, AWriteThatLeftNoRecordReloadsEverything)
{
    PhotoFixture f;
    // Opened afresh, so that the write below is the only one since it was opened: a write without a record is
    // noticed only when no recorded change of this opening lands at the same moment.
    const QString path = f.library->path();
    f.library.reset();
    f.library = PHPhotoLibrary::open(path);
    ASSERT_TRUE(f.library);
    Observed observed(f);
    // A program that keeps no change records (an older one) marks a photo a favourite.
    {
        auto db = PhotosInternal::SqlConnection::open(f.library->path() + "/database/Photos.sqlite", false, false, nullptr);
        ASSERT_TRUE(db);
        auto update = db->prepare("UPDATE asset SET favorite = 1 WHERE uuid = ?");
        update.bind(1, observed.all.objectAt(2).get()->uuid());
        ASSERT_TRUE(update.exec());
    }
    ASSERT_TRUE(observed.recorder->waitFor(1));
    const auto details = observed.details(0);
    EXPECT_FALSE(details.hasIncrementalChanges());
    // With no record to say which photo was touched, each index counts as changed, although the
    // update altered one row.
    EXPECT_EQ(int(details.changedIndexes().size()), observed.all.count());
    EXPECT_TRUE(details.fetchResultAfterChanges().objectAt(2)->isFavorite());
}

} // namespace
