/*
 * Drives a viewer held by ViewerHarness over a demo library and checks what it shows, what it
 * remembers for each collection and what remains in the defaults after a quit. A test usually
 * shows an album, publishes a selection through select, switches away or restarts, and then looks
 * at the restored state. Tests that plant their own stored collection memories write them between
 * quit and relaunch, so that the viewer reads them at its next start. Panes, toolbar buttons and
 * notices are tested through the same viewer.
 */
#include "viewer/tests/ViewerTestSupport.h"

#include "library/CollectionAssetCollection.h"
#include "library/PHCollectionPersistentIdentifier.h"
#include "platform/testing/EventPump.h"
#include "ui/base/MorvaneDefaults.h"
#include "ui/base/SplitViewItem.h"
#include "ui/base/TabViewController.h"
#include "ui/presentation/HeaderViewController.h"
#include "ui/presentation/ControlViewController.h"
#include "viewer/MainViewerViewController.h"
#include "viewer/ToolbarViewItemGroup.h"
#include "viewer/ViewerSplitViewController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <set>

#include <gtest/gtest.h>

namespace {

// Keeps the order of the list, so comparing two results also compares order. A missing list and an
// empty one both give an empty result, which is why a test that cares about the difference checks
// the optional itself first. The temporary from value_or lives until the loop ends.
QStringList identifiersOf(const std::optional<AssetList>& assets)
{
    QStringList identifiers;
    for (const PHAssetPtr& asset : assets.value_or(AssetList()))
        identifiers.append(asset->localIdentifier());
    return identifiers;
}

class MainViewerViewControllerTest : public ::testing::Test {
protected:
    ViewerHarness harness;
    DemoLibrary& demo = DemoLibrary::shared();

    // Asks the harness each time instead of keeping the pointer, so code after a restart works
    // with the viewer that the harness holds then. Pointers taken from an earlier viewer, such as
    // its split view or panes, should be fetched anew as well.
    MainViewerViewController* viewer() const { return harness.viewer(); }
    // Gives null when the viewer's collection is of another type. The tests dereference the result
    // directly, so they call it only after showing an album.
    CollectionAssetCollection* shown() const
    {
        return dynamic_cast<CollectionAssetCollection*>(viewer()->assetCollection().get());
    }
    // What a presentation does when the user selects: the collection's selection, published to the viewer.
    void select(const IndexSet& indexes) const
    {
        // The indexes must be set first, because the next line reads the selected assets back from
        // the collection. The other way round the viewer would be given the previous selection.
        viewer()->assetCollection()->setSelectionIndexes(indexes);
        viewer()->setSelectedAssets(viewer()->assetCollection()->selectedAssets());
    }
    static IndexSet indexes(std::initializer_list<int> list)
    {
        IndexSet set;
        for (int index : list)
            set.add(index);
        return set;
    }
};

// Leaves album A with a filter, two photos selected and the list shown, visits B, and expects all
// three back. Each of them is also checked or changed on B, so a value that merely stayed in place
// cannot pass for a restored one.
TEST_F(MainViewerViewControllerTest, SwitchingAwayAndBackRestoresSelectionFilterAndPresentation)
{
    const auto albumA = demo.album(QStringLiteral("Europe"));
    const auto albumB = demo.album(QStringLiteral("Asia"));
    viewer()->showCollection(albumA);
    ASSERT_EQ(shown()->collection()->localIdentifier(), albumA->localIdentifier());

    shown()->filterOptions().mediaTypes = {PHAssetMediaType::Image};
    // Changing the options has no effect on the photos until the reload. The selection must come
    // after it, since indexes refer to the filtered list, and index 3 needs at least the four
    // photos asserted next.
    shown()->reload();
    ASSERT_GE(shown()->count(), 4);
    select(indexes({1, 3}));
    const QStringList selectedInA = identifiersOf(viewer()->selectedAssets());
    ASSERT_EQ(selectedInA.size(), 2);
    viewer()->showPresentation(1); // list

    viewer()->showCollection(albumB);
    EXPECT_EQ(shown()->collection()->localIdentifier(), albumB->localIdentifier());
    EXPECT_FALSE(shown()->filterOptions().isFiltering());
    EXPECT_TRUE(identifiersOf(viewer()->selectedAssets()).isEmpty());
    // Puts B on presentation 0, so the 1 expected later can only come from what was remembered for
    // A.
    viewer()->showPresentation(0);

    viewer()->showCollection(albumA);
    CollectionFilterOptions imagesOnly;
    imagesOnly.mediaTypes = {PHAssetMediaType::Image};
    EXPECT_EQ(shown()->filterOptions().toJson(), imagesOnly.toJson());
    EXPECT_EQ(identifiersOf(viewer()->selectedAssets()), selectedInA);
    EXPECT_EQ(shown()->selectionIndexes(), indexes({1, 3}));
    EXPECT_EQ(viewer()->shownPresentation(), 1);
    EXPECT_EQ(viewer()->headerViewController()->subtitle(), QStringLiteral("2 items selected"));
}

// The album is remembered with photo 0 selected, restored, and then given photo 2. Showing the
// album that is already shown must not bring the older memory back over the present selection.
TEST_F(MainViewerViewControllerTest, ShowingTheSameAlbumAgainKeepsThePresentSelection)
{
    const auto album = demo.album(QStringLiteral("Europe"));
    viewer()->showCollection(album);
    select(indexes({0}));
    viewer()->showCollection(demo.album(QStringLiteral("Asia")));
    viewer()->showCollection(album);
    select(indexes({2}));
    const QStringList now = identifiersOf(viewer()->selectedAssets());
    viewer()->showCollection(album);
    EXPECT_EQ(identifiersOf(viewer()->selectedAssets()), now);
}

// Presentation 3 works on the selected photos and not on the album: its collection counts 3. After
// the restart that smaller collection has to be rebuilt from the remembered selection, and both
// detail controllers must hold the very same object, not two equal ones.
TEST_F(MainViewerViewControllerTest, CompareWithThreeSelectedSurvivesARestart)
{
    const auto album = demo.album(QStringLiteral("Europe"));
    viewer()->showCollection(album);
    select(indexes({0, 2, 4}));
    const QStringList selected = identifiersOf(viewer()->selectedAssets());
    viewer()->showPresentation(3);
    ASSERT_EQ(viewer()->shownPresentation(), 3);
    ASSERT_TRUE(viewer()->photoCompareViewController()->assetCollection());
    EXPECT_EQ(viewer()->photoCompareViewController()->assetCollection()->count(), 3) << "a snapshot of the selection";

    harness.restart();
    viewer()->showCollection(album);
    EXPECT_EQ(viewer()->shownPresentation(), 3);
    EXPECT_EQ(identifiersOf(viewer()->selectedAssets()), selected);
    const AssetCollectionPtr compared = viewer()->photoCompareViewController()->assetCollection();
    ASSERT_TRUE(compared);
    EXPECT_EQ(compared->count(), 3);
    EXPECT_EQ(viewer()->photoSingleViewController()->assetCollection(), compared);
    EXPECT_FALSE(viewer()->toolbarSortMenuItem()->isEnabled()) << "sorting belongs to the master side";
    EXPECT_EQ(viewer()->toolbarViewItemGroup()->selectedIndex(), 3);
}

// Asia has not been shown before in this test, so nothing is remembered for it. Leaving a detail
// presentation for such an album must select the master tab, take the collection away from the
// single photo view and put the header back into the split view.
TEST_F(MainViewerViewControllerTest, UnknownAlbumReturnsToTheMasterPresentation)
{
    viewer()->showCollection(demo.album(QStringLiteral("Europe")));
    select(indexes({0}));
    viewer()->showPresentation(2);
    ASSERT_EQ(viewer()->shownPresentation(), 2);
    viewer()->showCollection(demo.album(QStringLiteral("Asia")));
    EXPECT_EQ(viewer()->mainTabViewController()->selectedTabViewItemIndex(), 0);
    EXPECT_FALSE(viewer()->photoSingleViewController()->assetCollection());
    EXPECT_TRUE(viewer()->viewerSplitViewController()->splitViewItemForViewController(viewer()->headerViewController()));
}

// The switches add up to 1 + 60 + 60 = 121, more than the hundred that are kept. The list records
// switches and not distinct albums, so it reaches 100 with two albums repeating, and the single
// switch to C at the start is among those dropped.
TEST_F(MainViewerViewControllerTest, SixtySwitchesThenQuitKeepsTheLastHundred)
{
    const auto albumA = demo.album(QStringLiteral("Europe"));
    const auto albumB = demo.album(QStringLiteral("Asia"));
    const auto albumC = demo.album(QStringLiteral("Best of"));
    viewer()->showCollection(albumC); // the oldest switch: it drops out of the last hundred
    select(indexes({0}));
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 60; ++i) {
            // Even turns show A and odd ones B. The last turn of a round is 59, so both rounds end
            // on B, which the test later expects as the last entry.
            viewer()->showCollection(i % 2 ? albumB : albumA);
            // The first two turns give A and B one selection each, so both have something to be
            // remembered by when C's entry is dropped.
            if (i < 2)
                select(indexes({1}));
        }
        harness.restart();
    }
    const auto known = decodedValue<QStringList>(harness.defaults(), QStringLiteral("knownCollectionIdentifiers"));
    ASSERT_TRUE(known);
    ASSERT_EQ(known->size(), 100);
    EXPECT_EQ(known->last(), albumB->localIdentifier());
    EXPECT_FALSE(known->contains(albumC->localIdentifier()));
    const auto selections = decodedValue<QMap<QString, QStringList>>(
        harness.defaults(), QStringLiteral("masterSelectedAssetIdentifiersByCollectionIdentifier"));
    ASSERT_TRUE(selections);
    EXPECT_TRUE(selections->contains(albumA->localIdentifier()));
    EXPECT_TRUE(selections->contains(albumB->localIdentifier()));
    EXPECT_FALSE(selections->contains(albumC->localIdentifier())) << "dropped with its last switch";
    const auto filters = decodedValue<QMap<QString, QJsonObject>>(harness.defaults(), QStringLiteral("albumFilterOptions"));
    ASSERT_TRUE(filters);
    EXPECT_TRUE(filters->contains(albumC->localIdentifier())) << "filter options are never trimmed";
}

// Only 0 and 2 lead away from the keyword pane. A missing value, an unknown number and even the
// text "2" all fall back to it, so the stored type matters as well as the value. The location pane
// goes to the top of the split view and the keyword pane to the bottom.
TEST_F(MainViewerViewControllerTest, ControlViewValuesChooseThePane)
{
    struct Case {
        const char* name;
        QVariant stored;
        const char* pane; // objectName, or "" for none
        int index;        // its place among the split view's items
    } cases[] = {
        {"absent", QVariant(), "KeywordControlViewController", 2},
        {"none", qint64(0), "", -1},
        {"keywords", qint64(1), "KeywordControlViewController", 2},
        {"location", qint64(2), "LocationControlViewController", 0},
        {"seven", qint64(7), "KeywordControlViewController", 2},
        {"text", QStringLiteral("2"), "KeywordControlViewController", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The value has to be in the defaults before the restart, because the pane is chosen when
        // the viewer starts.
        harness.defaults().setObject(c.stored, QStringLiteral("controlView"));
        harness.restart();
        viewer()->view();
        ControlViewController* pane = viewer()->controlViewController();
        EXPECT_EQ(pane ? pane->objectName() : QString(), QLatin1String(c.pane));
        ViewerSplitViewController* split = viewer()->viewerSplitViewController();
        // Without a pane there is no item to look up, so the -1 in the table is never compared.
        // That row is settled by the empty name and by the count of two items.
        if (pane) {
            EXPECT_EQ(split->indexOfSplitViewItem(split->splitViewItemForViewController(pane)), c.index);
        }
        EXPECT_EQ(split->splitViewItems().size(), pane ? 3 : 2);
    }
}

// The same action shows and hides the pane, and each time the choice is written to the defaults: 1
// when shown, 0 when hidden. Starting from a stored 0 makes the first call the one that shows it.
TEST_F(MainViewerViewControllerTest, EditKeywordsTwiceShowsThenHidesThePane)
{
    harness.defaults().setInteger(0, QStringLiteral("controlView"));
    harness.restart();
    viewer()->showCollection(demo.album(QStringLiteral("Europe")));
    select(indexes({0, 1}));
    ASSERT_EQ(viewer()->controlViewController(), nullptr);

    viewer()->performAction("editKeywords:", nullptr);
    EXPECT_EQ(viewer()->controlViewController(), viewer()->keywordControlViewController());
    // The pane was absent while the photos were selected, so it must be given the present
    // selection when it appears and not wait for the next change.
    EXPECT_EQ(identifiersOf(viewer()->keywordControlViewController()->assets()), identifiersOf(viewer()->selectedAssets()));
    EXPECT_TRUE(viewer()->keywordControlViewController()->acceptsAssetAttributes());
    EXPECT_EQ(MorvaneDefaults(harness.defaults()).controlView(), 1);

    viewer()->performAction("editKeywords:", nullptr);
    EXPECT_EQ(viewer()->controlViewController(), nullptr);
    EXPECT_EQ(viewer()->viewerSplitViewController()->splitViewItems().size(), 2);
    EXPECT_EQ(MorvaneDefaults(harness.defaults()).controlView(), 0);

    harness.restart();
    viewer()->view();
    EXPECT_EQ(viewer()->controlViewController(), nullptr) << "no pane at the next start";
}

// With nothing stored the viewer starts with the keyword pane, and showing the map swaps it out,
// so the two are never in the split view together here. The stored 2 outlives the compare
// presentation, so a temporary hiding is kept apart from the user's choice.
TEST_F(MainViewerViewControllerTest, EditLocationsReplacesTheKeywordPaneAtTheTop)
{
    viewer()->view();
    ASSERT_EQ(viewer()->controlViewController(), viewer()->keywordControlViewController());
    viewer()->editLocations();
    ViewerSplitViewController* split = viewer()->viewerSplitViewController();
    EXPECT_EQ(viewer()->controlViewController(), viewer()->locationControlViewController());
    EXPECT_EQ(split->splitViewItems().first()->viewController(), viewer()->locationControlViewController());
    EXPECT_FALSE(split->splitViewItemForViewController(viewer()->keywordControlViewController()));
    EXPECT_EQ(MorvaneDefaults(harness.defaults()).controlView(), 2);

    // Compare hides the location pane without changing the stored choice.
    viewer()->showCollection(demo.album(QStringLiteral("Europe")));
    select(indexes({0, 1, 2}));
    viewer()->showComparePresentation();
    EXPECT_EQ(viewer()->controlViewController(), nullptr);
    EXPECT_EQ(MorvaneDefaults(harness.defaults()).controlView(), 2);
}

TEST_F(MainViewerViewControllerTest, SharedAlbumCollapsesTheKeywordPane)
{
    viewer()->view();
    // The same item is checked before and after switching albums. A shared album collapses the
    // pane but leaves its item in the split view, unlike editKeywords:, which takes the item out.
    SplitViewItem* item =
        viewer()->viewerSplitViewController()->splitViewItemForViewController(viewer()->keywordControlViewController());
    ASSERT_TRUE(item);
    viewer()->showCollection(demo.album(QStringLiteral("From a friend")));
    EXPECT_TRUE(item->isCollapsed());
    EXPECT_FALSE(viewer()->keywordControlViewController()->acceptsAssetAttributes());
    viewer()->showCollection(demo.album(QStringLiteral("Europe")));
    EXPECT_FALSE(item->isCollapsed());
}

TEST_F(MainViewerViewControllerTest, ViewModeButtonsFollowCountAndSelection)
{
    ToolbarViewItemGroup* group = viewer()->toolbarViewItemGroup();
    viewer()->showCollection(demo.album(QStringLiteral("Europe")));
    // Joins the four flags into one text, so a failure shows the state of all buttons at once.
    // "1101" means that only the third button, the single photo, is disabled, and selecting one
    // photo enables it.
    const auto enabled = [group] {
        QString flags;
        for (int i = 0; i < 4; ++i)
            flags += group->isItemEnabled(i) ? QLatin1Char('1') : QLatin1Char('0');
        return flags;
    };
    EXPECT_EQ(enabled(), QStringLiteral("1101"));
    select(indexes({0}));
    EXPECT_EQ(enabled(), QStringLiteral("1111"));

    // Goes through the button group and not through showPresentation, which proves that the group
    // is connected to the viewer.
    group->choose(2);
    EXPECT_EQ(viewer()->shownPresentation(), 2);
    EXPECT_FALSE(viewer()->viewerSplitViewController()->splitViewItemForViewController(viewer()->headerViewController()))
        << "the header leaves with the master side";
    viewer()->performAction("showAll:", nullptr);
    EXPECT_EQ(viewer()->shownPresentation(), 0);
    EXPECT_TRUE(viewer()->toolbarFilterMenuItem()->isEnabled());
}

// With nothing selected the first photo is chosen, then index 1. From the last photo, count - 1,
// the selection stays where it is and neither wraps to 0 nor becomes empty.
TEST_F(MainViewerViewControllerTest, SelectNextMovesOnWithoutWrapping)
{
    viewer()->showCollection(demo.album(QStringLiteral("Europe")));
    const int count = viewer()->assetCollection()->count();
    viewer()->selectNext();
    EXPECT_EQ(viewer()->assetCollection()->selectionIndexes(), indexes({0}));
    viewer()->selectNext();
    EXPECT_EQ(viewer()->assetCollection()->selectionIndexes(), indexes({1}));
    select(indexes({count - 1}));
    viewer()->selectNext();
    EXPECT_EQ(viewer()->assetCollection()->selectionIndexes(), indexes({count - 1}));
}

TEST_F(MainViewerViewControllerTest, DamagedMemoriesAreSkippedAloneAndGonePhotosDropped)
{
    const auto album = demo.album(QStringLiteral("Europe"));
    const QString key = album->localIdentifier();
    viewer()->showCollection(album);
    const QString first = viewer()->assetCollection()->asset(0)->localIdentifier();
    // Leaves the album and quits before anything is written, so that what the viewer stores on its
    // way out cannot overwrite the values planted below.
    viewer()->showCollection(nullptr);
    harness.quit();

    // The entry for the album has all three tab fields and must be kept; "other" has just one and
    // must be dropped without harming its neighbour. The album's master tab of 1 is what makes the
    // list appear at the end.
    const QByteArray states = QStringLiteral(R"({"%1":{"mainTabViewSelectedItem":0,"masterTabViewSelectedItem":1,)"
                                             R"("detailTabViewSelectedItem":0},"other":{"mainTabViewSelectedItem":1}})")
                                  .arg(key)
                                  .toUtf8();
    harness.defaults().setObject(states, QStringLiteral("viewerStateByCollectionIdentifier"));
    // Two kinds of damage with different outcomes: "broken" holds numbers and loses its whole
    // entry, while the album's list is well formed and loses only the identifier of a photo that
    // does not exist, at the latest when the album is shown.
    const QByteArray selections =
        QStringLiteral(R"({"%1":["%2","nothing/L0/001"],"broken":[1,2]})").arg(key, first).toUtf8();
    harness.defaults().setObject(selections, QStringLiteral("masterSelectedAssetIdentifiersByCollectionIdentifier"));
    // An array that is never closed cannot be parsed at all, so the list of known collections
    // starts empty while the two other memories still load.
    harness.defaults().setObject(QByteArray("[\"x\""), QStringLiteral("knownCollectionIdentifiers"));
    harness.relaunch();

    EXPECT_EQ(viewer()->collectionStates().viewerStateByCollectionIdentifier.keys(), QStringList{key});
    EXPECT_EQ(viewer()->collectionStates().masterSelectedAssetIdentifiersByCollectionIdentifier.keys(), QStringList{key});
    EXPECT_TRUE(viewer()->collectionStates().knownCollectionIdentifiers.isEmpty());
    viewer()->showCollection(album);
    EXPECT_EQ(identifiersOf(viewer()->selectedAssets()), QStringList{first});
    EXPECT_EQ(viewer()->shownPresentation(), 1);
}

TEST_F(MainViewerViewControllerTest, RememberedSelectionKeepsOnlyPhotosTheFilteredAlbumShows)
{
    const auto album = demo.album(QStringLiteral("Europe"));
    const auto other = demo.album(QStringLiteral("Asia"));
    viewer()->showCollection(other);
    const QString elsewhere = viewer()->assetCollection()->asset(0)->localIdentifier();
    viewer()->showCollection(album);
    const auto identifiersShown = [&] {
        QStringList identifiers;
        for (int i = 0; i < shown()->count(); ++i)
            identifiers.append(shown()->asset(i)->localIdentifier());
        return identifiers;
    };
    const QStringList unfiltered = identifiersShown();
    // Makes sure the photo taken from the other album is really foreign to this one, otherwise the
    // row that remembers it would prove nothing.
    ASSERT_FALSE(unfiltered.contains(elsewhere));
    // A filter that hides some of the album's photos and leaves a few.
    QStringList images;
    // Tries filters in turn until one leaves at least five photos but not all of them. The cases
    // need index 4 of the filtered list and at least one photo the filter hides, and this search
    // avoids fixing how many photos in the demo album match.
    for (const auto& filter : std::vector<std::function<void(CollectionFilterOptions&)>>{
             [](CollectionFilterOptions& o) { o.starRating = 1; },
             [](CollectionFilterOptions& o) {
                 o.starRating = 1;
                 o.starRatingIsMinimum = false;
             },
             [](CollectionFilterOptions& o) { o.isFavorite = false; },
             [](CollectionFilterOptions& o) { o.isGeocoded = true; },
             [](CollectionFilterOptions& o) { o.isGeocoded = false; },
             [](CollectionFilterOptions& o) { o.isFavorite = true; }}) {
        // Resets the options first, so each filter is tried alone and does not add to the one
        // before.
        shown()->filterOptions() = CollectionFilterOptions::defaultOptions();
        filter(shown()->filterOptions());
        shown()->reload();
        images = identifiersShown();
        if (images.size() >= 5 && images.size() < unfiltered.size())
            break;
    }
    ASSERT_GE(images.size(), 5) << unfiltered.size() << " photos in the album";
    ASSERT_LT(images.size(), unfiltered.size());
    QString filteredOut;
    for (const QString& identifier : unfiltered)
        if (!images.contains(identifier))
            filteredOut = identifier;
    // Leaving the album stores its filter, which is applied again whenever the loop below returns
    // to it. The positions in images therefore stay valid for every case.
    viewer()->showCollection(other);

    const struct {
        const char* name;
        QStringList remembered;
    } cases[] = {
        {"nothing selected", {}},
        {"out of order, with repeats", {images[4], images[1], images[4], images[0]}},
        {"gone, elsewhere and filtered out", {QStringLiteral("nothing/L0/001"), elsewhere, images[2], filteredOut}},
        {"only photos not shown", {elsewhere, filteredOut, QString(), QStringLiteral("garbage")}},
        {"every photo", unfiltered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written while the other album is shown. Leaving this album stores its actual selection,
        // so planting the list any earlier would let it be replaced, and for the same reason it is
        // planted anew in every round.
        viewer()->collectionStates().masterSelectedAssetIdentifiersByCollectionIdentifier.insert(collectionKey(*album),
                                                                                                c.remembered);
        viewer()->showCollection(album);
        // The set sorts and removes repeats, which is the rule being tested: the remembered photos
        // at 4, 1, 4, 0 must come back as 0, 1, 4. Photos that the filtered list lacks add no
        // position.
        std::set<int> positions;
        for (const QString& identifier : c.remembered)
            if (images.contains(identifier))
                positions.insert(int(images.indexOf(identifier)));
        QStringList expected;
        for (int position : positions)
            expected.append(images[position]);
        // With nothing left to select, this expects an empty index set and not a missing one, and
        // the next line asks the same of the viewer's assets.
        EXPECT_EQ(shown()->selectionIndexes(), std::optional<IndexSet>(IndexSet(positions)));
        ASSERT_TRUE(viewer()->selectedAssets());
        EXPECT_EQ(identifiersOf(viewer()->selectedAssets()), expected);
        EXPECT_EQ(identifiersOf(shown()->selectedAssets()), expected);
        viewer()->showCollection(other);
    }
}

// A quit with every photo selected stores that as one entry instead of an identifier per photo, and the next start
// selects the whole list again; a store of an earlier version, an identifier per photo, still loads.
TEST_F(MainViewerViewControllerTest, EverythingSelectedIsStoredAsOneEntryAndEarlierStoresStillLoad)
{
    const auto album = demo.album(QStringLiteral("Europe"));
    const QString key = collectionKey(*album);
    viewer()->showCollection(album);
    const int count = shown()->count();
    ASSERT_GE(count, 3);
    QStringList every;
    for (int i = 0; i < count; ++i)
        every.append(shown()->asset(i)->localIdentifier());
    select(IndexSet::range(0, count));
    // Leaves the album before quitting, so its selection is already recorded as a memory when the
    // defaults are written.
    viewer()->showCollection(nullptr);
    harness.quit();
    const auto everything = decodedValue<QStringList>(harness.defaults(), QStringLiteral("everythingSelectedCollectionIdentifiers"));
    ASSERT_TRUE(everything);
    EXPECT_TRUE(everything->contains(key));
    const auto selections = decodedValue<QMap<QString, QStringList>>(
        harness.defaults(), QStringLiteral("masterSelectedAssetIdentifiersByCollectionIdentifier"));
    // A missing map is accepted too, as long as no entry for this album is found.
    EXPECT_FALSE(selections && selections->contains(key)) << "no identifier per photo";

    // The first case adds nothing and loads what the quit above stored. The second runs after
    // another quit and replaces that with a list of identifiers. Both must end in the same full
    // selection.
    const struct {
        const char* name;
        std::function<void()> store;
    } cases[] = {
        {"the compact entry", [] {}},
        {"an identifier per photo, as an earlier version stored it",
         [&] {
             QJsonObject stored;
             stored.insert(key, QJsonArray::fromStringList(every));
             harness.defaults().setObject(QJsonDocument(stored).toJson(QJsonDocument::Compact),
                                          QStringLiteral("masterSelectedAssetIdentifiersByCollectionIdentifier"));
             // Without this removal the compact entry from the previous quit would still be there
             // and could restore the selection by itself, leaving the older form untested.
             harness.defaults().removeObject(QStringLiteral("everythingSelectedCollectionIdentifiers"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.store();
        harness.relaunch();
        viewer()->showCollection(album);
        EXPECT_EQ(shown()->selectionIndexes(), std::optional<IndexSet>(IndexSet::range(0, count)));
        ASSERT_TRUE(viewer()->selection());
        EXPECT_EQ(viewer()->selection()->count(), count);
        EXPECT_EQ(identifiersOf(viewer()->selectedAssets()), every);
        viewer()->showCollection(nullptr);
        // Quits again so that the next store function writes while no viewer is running, just
        // before the relaunch that reads it.
        harness.quit();
    }
}

// Showing no collection still gives the viewer an asset collection, an empty one, so callers need
// not test for null. Neither of the two calls may be recorded as a switch, and the filter options
// may be absent or empty.
TEST_F(MainViewerViewControllerTest, NoCollectionRemembersNothing)
{
    viewer()->showCollection(nullptr);
    ASSERT_TRUE(viewer()->assetCollection());
    EXPECT_EQ(viewer()->assetCollection()->count(), 0);
    viewer()->showCollection(nullptr);
    harness.quit();
    EXPECT_TRUE(decodedValue<QStringList>(harness.defaults(), QStringLiteral("knownCollectionIdentifiers"))->isEmpty());
    const auto filters = decodedValue<QMap<QString, QJsonObject>>(harness.defaults(), QStringLiteral("albumFilterOptions"));
    EXPECT_TRUE(!filters || filters->isEmpty());
}

// The presenter must not run inside the call that reports the change. The list is therefore still
// empty right after it and fills only once pumpUntil lets pending events run.
TEST_F(MainViewerViewControllerTest, KeywordNoticeReachesThePresenterOnTheMainQueue)
{
    QStringList shownNotices;
    viewer()->setNoticePresenter(
        [&](const QString& title, const QString& subtitle) { shownNotices << title + QStringLiteral(" | ") + subtitle; });
    viewer()->view()->show();
    viewer()->showKeywordChangeNotice(QStringLiteral("Beach"), false, 3);
    EXPECT_TRUE(shownNotices.isEmpty()) << "always asynchronous";
    ASSERT_TRUE(pumpUntil([&] { return !shownNotices.isEmpty(); }));
    EXPECT_EQ(shownNotices.first(), QStringLiteral("Beach | ⤬ Removed from 3 Photos"));
    // The wording is checked directly for a single photo too: the noun stays "Photos" for a count
    // of 1, with no singular form as in the delete item.
    EXPECT_EQ(MainViewerViewController::keywordChangeNoticeSubtitle(true, 1), QStringLiteral("✓ Added to 1 Photos"));
}

} // namespace
