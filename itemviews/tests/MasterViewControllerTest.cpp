/*
 * Checks that inverting the selection replaces it with the indexes that were not selected, and
 * when the menu item for it is enabled. One test sends the action by its selector over a table of
 * selections; the other calls the method directly, first with no collection set and then with one
 * built on a null source.
 */
#include "itemviews/MasterViewController.h"

#include "library/CollectionAssetCollection.h"
#include "library/tests/LibraryFixture.h"
#include "platform/actions/ActionRouter.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

class MasterViewControllerTest : public ::testing::Test {
protected:
    LibraryFixture library;
    MasterViewController master;
    // Declared after `library` because members are initialised in declaration order and this one
    // asks it for the album.
    AssetCollectionPtr trip =
        std::make_shared<CollectionAssetCollection>(library.album(QStringLiteral("Trip")), CollectionFilterOptions());

    static IndexSet set(std::initializer_list<int> indexes)
    {
        IndexSet result;
        for (int index : indexes)
            result.add(index);
        return result;
    }
};

TEST_F(MasterViewControllerTest, InvertSelectionTable)
{
    master.setAssetCollection(trip);
    ASSERT_EQ(trip->count(), 4);
    const struct {
        const char* name;
        std::optional<IndexSet> before;
        IndexSet after;
    } cases[] = {
        {"absent", std::nullopt, set({0, 1, 2, 3})},
        {"nothing", IndexSet(), set({0, 1, 2, 3})},
        {"all", set({0, 1, 2, 3}), IndexSet()},
        {"some", set({1, 3}), set({0, 2})},
        {"stale index beyond the list", set({0, 7}), set({1, 2, 3})},
    };
    for (const auto& c : cases) {
        // Index 7 is past the four assets, so {0, 7} counts as {0} and inverts to {1, 2, 3}.
        trip->setSelectionIndexes(c.before);
        master.performAction("invertSelection:", nullptr);
        EXPECT_EQ(trip->selectionIndexes(), c.after) << c.name;
    }
}

TEST_F(MasterViewControllerTest, EmptyOrNoCollection)
{
    QAction invert;
    ActionRouter::setSelector(&invert, "invertSelection:");
    QAction other;
    ActionRouter::setSelector(&other, "somethingElse:");
    EXPECT_FALSE(master.validateMenuItem(&invert));
    EXPECT_TRUE(master.validateMenuItem(&other));
    master.invertSelection(); // nothing to do, nothing breaks

    auto none = std::make_shared<CollectionAssetCollection>(nullptr, CollectionFilterOptions());
    master.setAssetCollection(none);
    // Having a collection is enough to enable the item, even when inverting it yields an empty
    // selection.
    EXPECT_TRUE(master.validateMenuItem(&invert));
    master.invertSelection();
    EXPECT_EQ(none->selectionIndexes(), IndexSet());
}

} // namespace
