/*
 * Runs whole batches of library photos through computeTitles with both kinds of task. The tests
 * fix that numbering follows the order of the batch, that each photo gets an entry even when its
 * title is empty or unchanged, and that the optional written list holds just the photos whose
 * title the task wants saved.
 */
#include "naming/tasks/BatchTitleComputation.h"

#include "library/tests/ManagedLibrary.h"
#include "naming/AssetTokenFactory.h"
#include "naming/tasks/FindReplaceStringTask.h"
#include "naming/tasks/TextTokenStringTask.h"

#include <gtest/gtest.h>

namespace {

QStringList titlesInOrder(const BatchTitleComputation::Titles& titles, const AssetList& assets)
{
    QStringList list;
    for (const PHAssetPtr& asset : assets)
        list.append(titles.count(asset) ? titles.at(asset) : QStringLiteral("<none>"));
    return list;
}

} // namespace

TEST(BatchTitleComputationTest, countersFollowTheBatchOrder)
{
    ManagedLibrary& library = ManagedLibrary::instance();
    const AssetList added = library.addPhotos(3);
    // The batch order differs from the order of adding on purpose: numbering by the latter would
    // give 003, 001, 002 here.
    const AssetList batch{added[2], added[0], added[1]};
    TextTokenStringTask task;
    task.setFormat({QStringLiteral("Trip "), AssetTokenFactory::makeToken(QStringLiteral("counter"))});
    const auto titles = BatchTitleComputation::computeTitles(task, batch);
    EXPECT_EQ(titles.size(), 3u);
    EXPECT_EQ(titlesInOrder(titles, batch), (QStringList{"Trip 001", "Trip 002", "Trip 003"}));

    // An empty format still yields a title, the empty one, so the entries stay in the result.
    task.setFormat({});
    EXPECT_EQ(titlesInOrder(BatchTitleComputation::computeTitles(task, batch), batch), (QStringList{"", "", ""}));
    EXPECT_EQ(BatchTitleComputation::computeTitles(task, {added[0]}).size(), 1u);
    EXPECT_TRUE(BatchTitleComputation::computeTitles(task, {}).empty());
}

TEST(BatchTitleComputationTest, theThirdPhotoOfABatchTitledBeach)
{
    ManagedLibrary& library = ManagedLibrary::instance();
    const AssetList batch{library.addTitledPhoto(QStringLiteral("Sea")), library.addTitledPhoto(QStringLiteral("Dune")),
                          library.addTitledPhoto(QStringLiteral("Beach"))};
    TextTokenStringTask task;
    task.setFormat({AssetTokenFactory::makeToken(QStringLiteral("title")), QStringLiteral(" - "),
                    AssetTokenFactory::makeToken(QStringLiteral("counter"), QStringLiteral("000"))});
    // The third photo has index 2 and the counter starts at 1, so the number is 3, padded to
    // "003".
    EXPECT_EQ(BatchTitleComputation::computeTitles(task, batch).at(batch[2]), QStringLiteral("Beach - 003"));
}

TEST(BatchTitleComputationTest, findAndReplaceWritesOnlyChangedTitles)
{
    ManagedLibrary& library = ManagedLibrary::instance();
    const PHAssetPtr matching = library.addTitledPhoto(QStringLiteral("IMG trip"));
    const PHAssetPtr other = library.addTitledPhoto(QStringLiteral("Harbour"));
    // With no title of its own, this photo is titled from its file name.
    PHAssetRecord record;
    record.originalFilename = QStringLiteral("DSC_1.JPG");
    const PHAssetPtr untitled = library.addPhoto(record);
    const AssetList batch{matching, other, untitled};
    FindReplaceStringTask task;
    task.setFindString(QStringLiteral("img"));
    task.setReplaceString(QStringLiteral("Photo"));
    AssetList written;
    // The titles cover all three photos, but only "IMG trip" contains the find text, matched
    // regardless of case, so it alone is listed as written.
    const auto titles = BatchTitleComputation::computeTitles(task, batch, {}, &written);
    EXPECT_EQ(titlesInOrder(titles, batch), (QStringList{"Photo trip", "Harbour", "DSC_1.JPG"}));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written.front(), matching);
}
