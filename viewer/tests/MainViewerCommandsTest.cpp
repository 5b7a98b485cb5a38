/*
 * Sends the viewer's commands by selector name, as menu items do, and checks the library, the
 * filters, the selection, the prompts and the undo steps afterwards. The usual path is to add
 * photos, show them selected in a new album, empty the undo stack, send the command and pump
 * events until the library agrees, because a change finishes after the command returns. Prompts,
 * sheets and the calls to other applications are replaceable functions shared by the whole
 * program, so the tests that replace them put them back.
 */
#include "viewer/tests/ViewerCommandsSupport.h"

#include "library/PhotoLibraryTask.h"
#include "library/tests/TestSupport.h"
#include "platform/services/PhotosApplication.h"
#include "viewer/CoordinatesPasteboard.h"
#include "viewer/ViewerCommandPrompts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <QLineEdit>
#include <QFileInfo>
#include <QTest>

namespace {

TEST_F(ViewerCommandsTest, StarRatingUpAndDownIsOneNamedUndoStep)
{
    struct Case {
        const char* action;
        std::vector<int> before;
        std::vector<int> after;
        const char* undoName;
    };
    // Ratings stop at both ends: a star up turns 0, 3, 5 into 1, 4, 5, and a star down turns 0, 1,
    // 4 into 0, 0, 3. Undo must therefore bring back stored values, since adding a star to 0, 0, 3
    // would give 1, 1, 4.
    const Case cases[] = {
        {"increaseStarRating:", {0, 3, 5}, {1, 4, 5}, "Increase Star Rating"},
        {"decreaseStarRating:", {0, 1, 4}, {0, 0, 3}, "Decrease Star Rating"},
    };
    for (const Case& c : cases) {
        std::vector<PhotoSpec> specs;
        for (int stars : c.before)
            specs.push_back({stars});
        const AssetList photos = addPhotos(specs);
        showAllSelected(addAlbum(photos));
        // With the stack empty before the command, canUndo being false after a single undo proves
        // that all photos were changed in one step.
        undoManager()->removeAllActions();

        ASSERT_TRUE(send(c.action)) << c.action;
        ASSERT_TRUE(waitUntilChangesComplete());
        EXPECT_TRUE(pumpUntil([&] { return starsOf(photos) == c.after; })) << c.action;
        EXPECT_EQ(undoManager()->undoActionName(), QString::fromUtf8(c.undoName));

        undoManager()->undo();
        EXPECT_TRUE(pumpUntil([&] { return starsOf(photos) == c.before; })) << c.action << ": one undo restores all";
        EXPECT_FALSE(undoManager()->canUndo()) << c.action;
    }
}

TEST_F(ViewerCommandsTest, FavoriteFilterToggles)
{
    // One plain photo and one favourite, so that each setting of the filter leaves a different
    // set: favourites 1, no filter 2, not-favourites the other 1.
    showAllSelected(addAlbum(addPhotos({{0}, {0, {}, {}, true}})));
    // The commands change the options of the shown collection in place, so this reference shows
    // the present state after each of them. The cast throws if the shown collection is not a
    // fetched one.
    auto& options = dynamic_cast<FetchedAssetCollection&>(*viewer()->assetCollection()).filterOptions();

    ASSERT_TRUE(send("filterWithFavorite:", 1));
    EXPECT_EQ(options.isFavorite, true);
    EXPECT_EQ(viewer()->assetCollection()->count(), 1);
    EXPECT_TRUE(viewer()->assetCollection()->selectionIndexes().value_or(IndexSet()).isEmpty()) << "a reload";
    send("filterWithFavorite:", 1);
    EXPECT_EQ(options.isFavorite, std::nullopt) << "the same item twice: no favourite filter";
    EXPECT_EQ(viewer()->assetCollection()->count(), 2);
    send("filterWithFavorite:", 1);
    send("filterWithFavorite:", 0);
    EXPECT_EQ(options.isFavorite, false) << "the other item switches to not-favourites";
    EXPECT_EQ(viewer()->assetCollection()->count(), 1);
}

TEST_F(ViewerCommandsTest, FilterCommandsChangeTheOptionsAndReload)
{
    showAllSelected(addAlbum(addPhotos({{2}, {4}})));
    auto& options = dynamic_cast<FetchedAssetCollection&>(*viewer()->assetCollection()).filterOptions();

    send("filterWithStarRating:", 4);
    EXPECT_EQ(options.starRating, 4);
    EXPECT_EQ(viewer()->assetCollection()->count(), 1);
    send("filterWithStarRating:", 0);
    EXPECT_EQ(options.starRating, std::nullopt) << "tag 0 clears the rating filter";
    // Each send switches one media type in or out, and the list keeps the order of adding: 2 then
    // 1 gives Video, Image, and 2 again leaves Image. The keyword titles below work alike: Alpha,
    // Beta, Alpha leaves Beta.
    send("filterWithMediaType:", 2);
    send("filterWithMediaType:", 1);
    EXPECT_EQ(options.mediaTypes, (QVector<PHAssetMediaType>{PHAssetMediaType::Video, PHAssetMediaType::Image}));
    send("filterWithMediaType:", 2);
    EXPECT_EQ(options.mediaTypes, QVector<PHAssetMediaType>{PHAssetMediaType::Image});
    send("filterWithKeyword:", 0, QStringLiteral("Alpha"));
    send("filterWithKeyword:", 0, QStringLiteral("Beta"));
    send("filterWithKeyword:", 0, QStringLiteral("Alpha"));
    EXPECT_EQ(options.filterKeywordTitles, QStringList{QStringLiteral("Beta")});
    send("filterWithEdited:", 1);
    send("filterWithGeocoded:", 0);
    EXPECT_EQ(options.isEdited, true);
    EXPECT_EQ(options.isGeocoded, false);

    // These two are set directly, with no command. Clearing has to drop the excluded keyword along
    // with the rest but keep the rating direction, and isFiltering must be false even so: a
    // direction without a rating filters nothing.
    options.starRatingIsMinimum = false;
    options.excludeKeywordTitles = QStringList{QStringLiteral("Gamma")};
    send("clearBaseFilters:");
    EXPECT_FALSE(options.isFiltering());
    EXPECT_FALSE(options.starRatingIsMinimum) << "the rating direction stays";
    EXPECT_EQ(viewer()->assetCollection()->count(), 2);
}

TEST_F(ViewerCommandsTest, SortCommandsWriteTheAlbumsOwnOrder)
{
    const auto album = addAlbum(addPhotos({{0}, {0}}));
    showAllSelected(album);
    // Fetches the album anew by its identifier, so each check reads the order stored in the
    // library and not what the object in hand held when it was made.
    const auto present = [&] {
        return PHAssetCollection::fetchAssetCollections({album->localIdentifier()}, PhotoLibraryManager::makeFetchOptions())
            .firstObject();
    };

    send("sortCollection:", PHAlbumSortKey::Title);
    ASSERT_TRUE(pumpUntil([&] { return present()->customSortKey() == PHAlbumSortKey::Title; }));
    EXPECT_FALSE(present()->customSortAscending()) << "a manual order gives descending";
    // From descending, the sends give ascending, descending, ascending. The names of the two items
    // do not fix a direction, so each send waits for the one before it to arrive; otherwise it
    // could flip an old value.
    send("toggleSortAscending:");
    ASSERT_TRUE(pumpUntil([&] { return present()->customSortAscending(); }));
    send("toggleSortDescending:");
    ASSERT_TRUE(pumpUntil([&] { return !present()->customSortAscending(); })) << "both items flip the direction";
    send("toggleSortAscending:");
    ASSERT_TRUE(pumpUntil([&] { return present()->customSortAscending(); }));
    send("sortCollection:", PHAlbumSortKey::CreationDate);
    ASSERT_TRUE(pumpUntil([&] { return present()->customSortKey() == PHAlbumSortKey::CreationDate; }));
    EXPECT_TRUE(present()->customSortAscending()) << "the present direction is kept";
}

// The main photo commands on two selected photos: what the library holds afterwards, and the undo step's name.
TEST_F(ViewerCommandsTest, PhotoCommandsChangeTheSelectedPhotos)
{
    // The represented object and the check are functions because the two albums they need are made
    // anew for each case, inside the loop. The same check serves twice: it must become true after
    // the command and false again after the undo.
    struct Case {
        const char* action;
        qint64 tag;
        std::function<QVariant(const PHAssetCollectionPtr& other)> represented;
        std::function<bool(const AssetList& photos, const PHAssetCollectionPtr& shown, const PHAssetCollectionPtr& other)>
            changed;
        const char* undoName;
    };
    const auto none = [](const PHAssetCollectionPtr&) { return QVariant(); };
    const auto allOf = [](const AssetList& photos, const std::function<bool(const PHAssetPtr&)>& test) {
        return std::all_of(photos.begin(), photos.end(), test);
    };
    const auto inAlbum = [](const PHAssetCollectionPtr& album, const PHAssetPtr& photo) {
        return albumContents(album).contains(photo->localIdentifier());
    };
    // toggleFavorite: takes its direction from the tag and does not look at the photos: 2 sets the
    // flag. The keyword commands take a title as represented object, the album commands take the
    // album itself.
    const Case cases[] = {
        {"applyStarRating:", 4, none,
         [&](const AssetList& p, auto, auto) { return allOf(p, [](auto& x) { return starsOf(x) == 4; }); },
         "Set Star Rating"},
        {"toggleFavorite:", 2, none,
         [&](const AssetList& p, auto, auto) { return allOf(p, [](auto& x) { return current(x)->isFavorite(); }); },
         "Set Favorite"},
        {"addKeyword:", 0, [](auto) { return QVariant(QStringLiteral("Added Tag")); },
         [&](const AssetList& p, auto, auto) {
             return allOf(p, [](auto& x) { return keywordsOf(x).contains(QStringLiteral("Added Tag")); });
         },
         "Add Keyword"},
        {"removeKeyword:", 0, [](auto) { return QVariant(QStringLiteral("Common")); },
         [&](const AssetList& p, auto, auto) {
             return allOf(p, [](auto& x) { return !keywordsOf(x).contains(QStringLiteral("Common")); });
         },
         "Remove Keyword"},
        {"removeAllKeywords:", 0, none,
         [&](const AssetList& p, auto, auto) { return allOf(p, [](auto& x) { return keywordsOf(x).isEmpty(); }); },
         "Remove Keyword"},
        {"addToAlbum:", 0, [](const PHAssetCollectionPtr& other) { return QVariant::fromValue(other); },
         [&](const AssetList& p, auto, auto other) { return allOf(p, [&](auto& x) { return inAlbum(other, x); }); },
         "Add Photos to Album"},
        {"removeFromAlbum:", 0, [](const PHAssetCollectionPtr& other) { return QVariant::fromValue(other); },
         [&](const AssetList& p, auto, auto other) { return allOf(p, [&](auto& x) { return !inAlbum(other, x); }); },
         "Remove Photos from Album"},
        {"moveToAlbum:", 0, [](const PHAssetCollectionPtr& other) { return QVariant::fromValue(other); },
         [&](const AssetList& p, auto shown, auto other) {
             return allOf(p, [&](auto& x) { return inAlbum(other, x) && !inAlbum(shown, x); });
         },
         "Move Photos to Album"},
        {"removeFromCurrentAlbum:", 0, none,
         [&](const AssetList& p, auto shown, auto) {
             // The photo must still be in the library: leaving the album is not deletion.
             return allOf(p, [&](auto& x) { return !inAlbum(shown, x) && current(x); });
         },
         "Remove Photos from Album"},
        {"removeAssets:", 0, none,
         [&](const AssetList& p, auto shown, auto) {
             // In an ordinary album removeAssets: does the same as removeFromCurrentAlbum:. With
             // the whole library shown it deletes, as a later test checks.
             return allOf(p, [&](auto& x) { return !inAlbum(shown, x) && current(x); });
         },
         "Remove Photos from Album"},
        {"deletePhotos:", 0, none,
         [&](const AssetList& p, auto, auto) { return allOf(p, [](auto& x) { return !current(x); }); },
         "Delete Photos"},
        {"clearLocation:", 0, none,
         [&](const AssetList& p, auto, auto) { return allOf(p, [](auto& x) { return !current(x)->location(); }); },
         "Clear Location"},
    };
    for (const Case& c : cases) {
        // Each photo starts with something for every command to change: two stars against the 4 to
        // be set, a keyword to remove and a location to clear.
        const PhotoSpec spec{2, {QStringLiteral("Common")}, PHLocation(10, 20)};
        const AssetList photos = addPhotos({spec, spec});
        const auto shown = addAlbum(photos);
        const auto other = addAlbum(photos);
        showAllSelected(shown);
        undoManager()->removeAllActions();

        ASSERT_TRUE(send(c.action, c.tag, c.represented(other))) << c.action;
        EXPECT_TRUE(pumpUntil([&] { return c.changed(photos, shown, other); })) << c.action;
        ASSERT_TRUE(waitUntilChangesComplete());
        EXPECT_EQ(undoManager()->undoActionName(), QString::fromUtf8(c.undoName)) << c.action;
        undoManager()->undo();
        EXPECT_TRUE(pumpUntil([&] { return !c.changed(photos, shown, other); })) << c.action << ": undone";
    }
}

// Past the object limit a selection is changed by its rows: a rating, each photo's own rating a star up or down (a
// photo with two rating keywords counts its higher one), the favourite flag and a keyword on every photo, each one
// undo step that gives every photo back what it had, and a redo.
TEST_F(ViewerCommandsTest, ALargeSelectionIsChangedByItsRowsAndUndoneWhole)
{
    // The old limit is read by the member initializer, which runs before the constructor body
    // lowers the limit to 1. The destructor restores it even when a failed ASSERT leaves the test
    // early, so later tests keep the normal limit.
    struct LimitScope {
        int before = AssetSelection::objectLimit();
        LimitScope() { AssetSelection::setObjectLimitForTesting(1); }
        ~LimitScope() { AssetSelection::setObjectLimitForTesting(before); }
    } limit;
    static int counter = 0;
    const QString keyword = QStringLiteral("Large %1").arg(++counter);
    // The last photo has a one-star rating and the keyword "4 Star" as well, and the higher
    // counts, so the ratings start as 0, 2, 5, 4. Only the first photo carries the test's keyword,
    // only the second is a favourite, and the first and third have a place, so every undo has a
    // mixed state to restore.
    const AssetList photos = addPhotos({{0, {keyword}, PHLocation(59.91, 10.75)},
                                        {2, {}, {}, true},
                                        {5, {}, PHLocation(-12.05, -77.04)},
                                        {1, {QStringLiteral("4 Star")}}});
    showAllSelected(addAlbum(photos));
    // As the grid hands a selection over: positions in the shown list.
    const AssetCollection& shown = *viewer()->assetCollection();
    viewer()->setSelection(AssetSelection(shown.fetchResult(), IndexSet::range(0, shown.count())));
    // Makes sure that the four photos really pass the limit of 1; below it the test would pass
    // without ever taking the path for large selections.
    ASSERT_TRUE(viewer()->actionSelection() && viewer()->actionSelection()->isLarge());
    const auto favourites = [&] {
        std::vector<bool> flags;
        for (const PHAssetPtr& photo : photos)
            flags.push_back(current(photo)->isFavorite());
        return flags;
    };
    const auto carriers = [&] {
        std::vector<bool> flags;
        for (const PHAssetPtr& photo : photos)
            flags.push_back(keywordsOf(photo).contains(keyword));
        return flags;
    };
    // Each photo's place, rounded, or "-".
    const auto places = [&] {
        // Two fixed decimals make the places comparable as text, and arg without the L flag writes
        // a decimal point in every locale.
        QStringList found;
        for (const PHAssetPtr& photo : photos) {
            const auto location = current(photo)->location();
            found.append(location ? QStringLiteral("%1 %2").arg(location->latitude, 0, 'f', 2).arg(location->longitude, 0, 'f', 2)
                                  : QStringLiteral("-"));
        }
        return found.join(QLatin1Char(','));
    };
    const QString placesBefore = QStringLiteral("59.91 10.75,-,-12.05 -77.04,-");
    const auto pasteLocation = [&] {
        // release gives the mime data up to the clipboard, which owns it from then on.
        QGuiApplication::clipboard()->setMimeData(CoordinatesPasteboard::mimeData({48.86, 2.35}).release());
        return send("pasteLocation:");
    };
    // Both states are written out for all photos. A check that merely found the change gone would
    // miss a photo that got back a wrong value.
    struct Case {
        const char* name;
        std::function<bool()> change;
        std::function<bool()> changed;
        std::function<bool()> original;
        const char* undoName;
    };
    // A star up turns 0, 2, 5, 4 into 1, 3, 5, 5. Undoing that by taking a star from each would
    // give 0, 2, 4, 4, so the undo has to remember the 5 that did not move.
    const Case cases[] = {
        {"rating", [&] { return send("applyStarRating:", 3); },
         [&] { return starsOf(photos) == std::vector<int>{3, 3, 3, 3}; },
         [&] { return starsOf(photos) == std::vector<int>{0, 2, 5, 4}; }, "Set Star Rating"},
        {"a star up", [&] { return send("increaseStarRating:"); },
         [&] { return starsOf(photos) == std::vector<int>{1, 3, 5, 5}; },
         [&] { return starsOf(photos) == std::vector<int>{0, 2, 5, 4}; }, "Increase Star Rating"},
        {"a star down", [&] { return send("decreaseStarRating:"); },
         [&] { return starsOf(photos) == std::vector<int>{0, 1, 4, 3}; },
         [&] { return starsOf(photos) == std::vector<int>{0, 2, 5, 4}; }, "Decrease Star Rating"},
        {"favourite", [&] { return send("toggleFavorite:", 2); },
         [&] { return favourites() == std::vector<bool>{true, true, true, true}; },
         [&] { return favourites() == std::vector<bool>{false, true, false, false}; }, "Set Favorite"},
        {"keyword", [&] { return viewer()->applyKeyword(keyword); },
         [&] { return carriers() == std::vector<bool>{true, true, true, true}; },
         [&] { return carriers() == std::vector<bool>{true, false, false, false}; }, "Add Keyword"},
        {"a pasted location", pasteLocation,
         [&] { return places() == QStringLiteral("48.86 2.35,48.86 2.35,48.86 2.35,48.86 2.35"); },
         [&] { return places() == placesBefore; }, "Set Location"},
        {"no location", [&] { return send("clearLocation:"); }, [&] { return places() == QStringLiteral("-,-,-,-"); },
         [&] { return places() == placesBefore; }, "Clear Location"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        undoManager()->removeAllActions();
        // The task list holds the newest change first.
        const PhotoLibraryTask::Ptr last = PhotoLibraryTask::tasks().empty() ? nullptr : PhotoLibraryTask::tasks().front();
        ASSERT_TRUE(c.change());
        // Looked at before any events are pumped. One new change puts the former newest task at
        // index 1; a second would push it to index 2. If the list holds just one task, there must
        // have been none before.
        const auto& tasks = PhotoLibraryTask::tasks();
        EXPECT_TRUE(!tasks.empty() && (tasks.size() == 1 ? !last : tasks[1] == last))
            << "one library change, not one per group of photos";
        EXPECT_TRUE(pumpUntil(c.changed));
        ASSERT_TRUE(waitUntilChangesComplete());
        EXPECT_EQ(undoManager()->undoActionName(), QString::fromUtf8(c.undoName));
        undoManager()->undo();
        EXPECT_FALSE(undoManager()->canUndo()) << "one step";
        EXPECT_TRUE(pumpUntil(c.original));
        // An undo or redo issued while a change is still running can be dropped, so each step
        // waits until the one before has completed.
        ASSERT_TRUE(waitUntilChangesComplete());
        undoManager()->redo();
        EXPECT_TRUE(pumpUntil(c.changed));
        ASSERT_TRUE(waitUntilChangesComplete());
        // Undoing the redo leaves the photos as they were at first, which the next case relies on
        // for its own original state.
        undoManager()->undo();
        EXPECT_TRUE(pumpUntil(c.original));
        ASSERT_TRUE(waitUntilChangesComplete());
    }
    // Every photo carries the keyword: the key takes it off them all.
    ASSERT_TRUE(viewer()->applyKeyword(keyword));
    ASSERT_TRUE(pumpUntil([&] { return carriers() == std::vector<bool>{true, true, true, true}; }));
    ASSERT_TRUE(waitUntilChangesComplete());
    ASSERT_TRUE(viewer()->applyKeyword(keyword));
    EXPECT_TRUE(pumpUntil([&] { return carriers() == std::vector<bool>{false, false, false, false}; }));
    ASSERT_TRUE(waitUntilChangesComplete());
}

// The command that only takes photos out of an ordinary album deletes them here, because the user
// library's smart album does not allow its content to be removed. The photo can then no longer be
// fetched.
TEST_F(ViewerCommandsTest, RemoveInTheWholeLibraryDeletesThePhotos)
{
    const AssetList photos = addPhotos({{0}});
    const auto library = PHAssetCollection::fetchAssetCollections(PHAssetCollectionType::SmartAlbum,
                                                                  PHAssetCollectionSubtype::SmartAlbumUserLibrary,
                                                                  PhotoLibraryManager::makeFetchOptions())
                             .firstObject();
    ASSERT_TRUE(library);
    viewer()->showCollection(library);
    viewer()->setSelectedAssets(photos);
    send("removeAssets:");
    EXPECT_TRUE(pumpUntil([&] { return !current(photos.front()); })) << "removing content is not allowed there";
}

TEST_F(ViewerCommandsTest, CommandsWithoutTheirSenderOrPhotosDoNothing)
{
    const AssetList photos = addPhotos({{3}});
    showAllSelected(addAlbum(photos));
    undoManager()->removeAllActions();
    // The photo is still selected for these three, so what stops each of them is its tag or
    // represented object. The sends after the selection is emptied have valid arguments and are
    // stopped by having no photos.
    send("toggleFavorite:", 3);                 // neither 1 nor 2
    send("addKeyword:", 0, QString());          // an empty title
    send("addToAlbum:", 0, QStringLiteral("x")); // no album
    viewer()->setSelectedAssets(AssetList());
    send("applyStarRating:", 5);
    send("deletePhotos:");
    send("createAlbum:");
    send("listAssetAlbums:");
    // Gives a change started by mistake the time to show up before the checks.
    pumpEvents();
    EXPECT_FALSE(undoManager()->canUndo());
    EXPECT_EQ(starsOf(photos.front()), 3);
}

TEST_F(ViewerCommandsTest, CreateAlbumAsksForTheTitle)
{
    const AssetList photos = addPhotos({{0}, {0}});
    showAllSelected(addAlbum(photos));
    // The photo's identifier makes the title unique in the shared library, so the search below
    // finds only what this test made.
    const QString title = QStringLiteral("Made from the selection %1").arg(photos.front()->localIdentifier());
    auto& prompt = ViewerCommandPrompts::albumTitlePrompt();
    const auto saved = prompt;
    std::optional<QString> answer;
    // The prompt returns whatever answer holds at the time: nullopt for the first send, which
    // stands for Cancel, and the title for the second.
    prompt = [&](QWidget*) { return answer; };

    send("createAlbum:"); // Cancel
    answer = title;
    send("createAlbum:");
    // Put back before the waiting starts, since the replacement refers to local variables and a
    // failed ASSERT would leave the test with it still installed.
    prompt = saved;
    // Joins the photos of every album with this title. A second album, from the cancelled command
    // for instance, would make the list longer than the two identifiers expected.
    const auto made = [&] {
        QStringList found;
        for (const auto& album : PHAssetCollection::fetchAssetCollections(
                 PHAssetCollectionType::Album, PHAssetCollectionSubtype::Any, PhotoLibraryManager::makeFetchOptions()))
            if (album->localizedTitle() == title)
                found += albumContents(album);
        return found;
    };
    ASSERT_TRUE(pumpUntil([&] { return !made().isEmpty(); }));
    EXPECT_EQ(made(), PhotoLibraryManager::localIdentifiers(photos)) << "one album, made once";
}

// A new album from a large selection holds the selected photos in the order shown (here the reverse of the order
// they were added in, with a gap); undo deletes it and redo makes it again with the same photos in the same order.
TEST_F(ViewerCommandsTest, ANewAlbumFromALargeSelectionKeepsTheShownOrderThroughUndoAndRedo)
{
    const ScopedObjectLimit large(1);
    AssetList photos = addPhotos({{0}, {0}, {0}, {0}, {0}});
    // The album is filled in reverse, so the order shown differs from the order of creation and a
    // result sorted by creation would fail.
    std::reverse(photos.begin(), photos.end());
    showAllSelected(addAlbum(photos));
    const AssetCollection& shown = *viewer()->assetCollection();
    ASSERT_EQ(shown.count(), 5);
    // Rows 0 and 1, then two rows from 3 on: 0, 1, 3, 4. The gap at row 2 shows that the rows
    // picked are used and not a single span from first to last.
    IndexSet picked = IndexSet::range(0, 2);
    picked.addRange(3, 2);
    viewer()->setSelection(AssetSelection(shown.fetchResult(), picked));
    ASSERT_TRUE(viewer()->actionSelection() && viewer()->actionSelection()->isLarge());
    const QStringList wanted = PhotoLibraryManager::localIdentifiers(AssetList{photos[0], photos[1], photos[3], photos[4]});

    const QString title = QStringLiteral("In the order shown %1").arg(photos.front()->localIdentifier());
    auto& prompt = ViewerCommandPrompts::albumTitlePrompt();
    const auto saved = prompt;
    prompt = [&](QWidget*) { return std::optional<QString>(title); };
    undoManager()->removeAllActions();
    send("createAlbum:");
    prompt = saved;
    // The photos of every album with the title, one album after another.
    const auto made = [&] {
        // One entry per album, where the test above joins them all: the comparison then fails on a
        // second album and also on the photos being split over two.
        QList<QStringList> found;
        for (const auto& album : PHAssetCollection::fetchAssetCollections(
                 PHAssetCollectionType::Album, PHAssetCollectionSubtype::Any, PhotoLibraryManager::makeFetchOptions()))
            if (album->localizedTitle() == title)
                found.append(albumContents(album));
        return found;
    };
    EXPECT_TRUE(pumpUntil([&] { return made() == QList<QStringList>{wanted}; }));
    ASSERT_TRUE(waitUntilChangesComplete());
    EXPECT_EQ(undoManager()->undoActionName(), QStringLiteral("Create Album"));
    // The second round undoes the album that the redo made, so the undo must follow the new album
    // and not hold on to the first one.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        undoManager()->undo();
        EXPECT_TRUE(pumpUntil([&] { return made().isEmpty(); }));
        ASSERT_TRUE(waitUntilChangesComplete());
        undoManager()->redo();
        EXPECT_TRUE(pumpUntil([&] { return made() == QList<QStringList>{wanted}; }));
        ASSERT_TRUE(waitUntilChangesComplete());
    }
}

TEST_F(ViewerCommandsTest, ListAssetAlbumsNamesTheAlbumsOfOnePhoto)
{
    const AssetList photos = addPhotos({{0}, {0}});
    // Photo 0 is in both albums and photo 1 only in the second, so the list for photo 0 must name
    // two.
    const auto first = addAlbum({photos[0]});
    const auto second = addAlbum(photos);
    auto& alert = ViewerCommandPrompts::informationAlert();
    const auto saved = alert;
    QStringList shown;
    // Each alert adds two strings, its message and its informative text. Two alerts are expected,
    // so the list ends with four, and index 3 is the text for the photo that is in no album.
    alert = [&](QWidget*, const QString& message, const QString& informative) { shown << message << informative; };

    showAllSelected(second);
    send("listAssetAlbums:");
    EXPECT_TRUE(shown.isEmpty()) << "two photos: nothing";
    viewer()->setSelectedAssets(AssetList{photos[0]});
    send("listAssetAlbums:");
    viewer()->setSelectedAssets(AssetList{addPhoto()});
    send("listAssetAlbums:");
    // Restored before the ASSERT below, which would otherwise leave the test with a replacement
    // that refers to its local list.
    alert = saved;

    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0], *photos[0]->title());
    EXPECT_EQ(shown[1], QStringLiteral("The item was found in the following albums:\n\n- %1\n- %2")
                            .arg(*first->localizedTitle(), *second->localizedTitle()));
    EXPECT_EQ(shown[3], QStringLiteral("The item was not found in any albums"));
}

TEST_F(ViewerCommandsTest, RevealAssetShowsTheOriginalSelectedForOnePhoto)
{
    QList<QUrl> opened;
    QList<QStringList> shownItems;
    bool installed = false;
    bool fileManager = true;
    PhotosApplication::setApplicationLocatorForTesting([&](const QString& identifier) -> std::optional<QString> {
        if (installed && identifier == PhotosApplication::bundleIdentifier())
            return QStringLiteral("/usr/bin/photolibrary");
        return std::nullopt;
    });
    PhotosApplication::setUrlOpenerForTesting([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    // Returning false means that no file manager could show the item, and the command then falls
    // back to opening the folder.
    PhotosApplication::setFileManagerForTesting([&](const QStringList& files) {
        if (!fileManager)
            return false;
        shownItems.append(files);
        return true;
    });
    const AssetList photos = addPhotos({{0}, {0}});
    showAllSelected(addAlbum(photos));
    send("revealAsset:");
    viewer()->setSelectedAssets(AssetList{photos[0]});
    send("revealAsset:"); // not installed
    pumpEvents();
    EXPECT_TRUE(opened.isEmpty() && shownItems.isEmpty()) << "two photos, or no application: nothing";
    installed = true;
    const QString original = photos[0]->originalPath();
    // An empty path would make the address comparisons below meaningless.
    ASSERT_FALSE(original.isEmpty());
    send("revealAsset:");
    EXPECT_TRUE(pumpUntil([&] { return shownItems.size() == 1; }));
    // The file is passed as a fully encoded file address, not as a plain path. value(0) gives an
    // empty list if nothing was shown, so a failed wait above is reported without reading past the
    // end.
    EXPECT_EQ(shownItems.value(0), QStringList{QUrl::fromLocalFile(original).toString(QUrl::FullyEncoded)});
    // Without a file manager that shows items, the folder that holds the original opens.
    fileManager = false;
    send("revealAsset:");
    EXPECT_TRUE(pumpUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened.value(0), QUrl::fromLocalFile(QFileInfo(original).absolutePath()));
    // The replacements refer to local variables of this test, so they must be gone before it
    // returns.
    PhotosApplication::setApplicationLocatorForTesting({});
    PhotosApplication::setUrlOpenerForTesting({});
    PhotosApplication::setFileManagerForTesting({});
}

TEST_F(ViewerCommandsTest, NextImageKeepsTypingInTheSameField)
{
    showAllSelected(addAlbum(addPhotos({{0}, {0}, {0}})));
    AssetCollection& shown = *viewer()->assetCollection();
    shown.setSelectionIndexes(IndexSet{0});
    auto* field = new QLineEdit(&m_window);
    field->setObjectName(QStringLiteral("titleField"));
    bool finished = false;
    QObject::connect(field, &QLineEdit::editingFinished, [&] { finished = true; });
    m_window.show();
    m_window.activateWindow();
    field->setFocus();
    // The typing below needs a field that really has the focus, and that comes only once the
    // window has become active.
    ASSERT_TRUE(pumpUntil([&] { return field->hasFocus(); }));

    QTest::keyClicks(field, QStringLiteral("New title"));
    // Moving on has two effects on the field: its editing is finished, so the typed text is handed
    // over, and it has the focus again afterwards, so typing can go on for the next photo.
    send("selectNextImage:");
    EXPECT_EQ(shown.selectionIndexes(), IndexSet{1});
    EXPECT_TRUE(finished) << "the field ended its editing first";
    EXPECT_TRUE(field->hasFocus());
    send("selectPreviousImage:");
    EXPECT_EQ(shown.selectionIndexes(), IndexSet{0});
    // From several selected rows, here 0 to 2, the command keeps only the last, row 2.
    shown.setSelectionIndexes(IndexSet::range(0, 3));
    send("selectLastSelectedImage:");
    EXPECT_EQ(shown.selectionIndexes(), IndexSet{2});
}

TEST_F(ViewerCommandsTest, TrackLogsGoToThePhotosSelectedWhenTheCommandCame)
{
    const AssetList photos = addPhotos({{0}, {0}, {0}, {0}});
    showAllSelected(addAlbum(photos));
    viewer()->assetCollection()->setSelectionIndexes(IndexSet{0, 2, 3});
    // The collection keeps selected rows and the viewer keeps a selection of its own, so the test
    // sets both, here and again when the selection changes.
    viewer()->setSelection(viewer()->assetCollection()->selection());
    auto& panel = ViewerCommandPrompts::trackLogPanel();
    auto& presenter = ViewerCommandPrompts::trackLogPresenter();
    const auto savedPanel = panel;
    const auto savedPresenter = presenter;
    std::function<void(const QList<QUrl>&)> chosen;
    // Stands for a panel that stays open: it only stores the callback and returns, and the test
    // calls the callback later as the user's choice of files.
    panel = [&](QWidget*, const std::optional<QString>&, std::function<void(const QList<QUrl>&)> done) { chosen = done; };
    QStringList given;
    presenter = [&](MainViewerViewController*, const QList<QUrl>&, const AssetList& selected) {
        given = PhotoLibraryManager::localIdentifiers(selected);
    };

    send("loadTrackLog:");
    ASSERT_TRUE(chosen);
    // The selection changes while the panel is open: the photos are still those of the command.
    viewer()->assetCollection()->setSelectionIndexes(IndexSet{1});
    viewer()->setSelection(viewer()->assetCollection()->selection());
    chosen({QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("walk.gpx")))});
    EXPECT_TRUE(pumpUntil([&] { return !given.isEmpty(); }));
    panel = savedPanel;
    presenter = savedPresenter;
    // Rows 0, 2 and 3 were selected when the command was sent. Had the photos been read when the
    // files were chosen, only photo 1 would be here.
    EXPECT_EQ(given, PhotoLibraryManager::localIdentifiers(AssetList{photos[0], photos[2], photos[3]}));
}

TEST_F(ViewerCommandsTest, SheetsOfPanesNotRegisteredLeaveTheirCommandsUnavailable)
{
    // An empty function means that no sheet has registered. If another part of the same program
    // has registered one, the unavailable state cannot be tested.
    if (ViewerCommandPrompts::renamePresenter() || ViewerCommandPrompts::trackLogPresenter())
        GTEST_SKIP() << "registered in this program";
    showAllSelected(addAlbum(addPhotos({{0}})));
    for (const char* action : {"renameAssets:", "loadTrackLog:"}) {
        // The viewer still answers to the command, but validation refuses the menu item while
        // there is no sheet to present. One photo is selected, so it is not the lack of photos
        // that refuses it.
        ActionRouter::setSelector(&m_item, action);
        EXPECT_TRUE(viewer()->respondsToAction(action)) << "registered always, for a sheet that registers later";
        EXPECT_FALSE(ActionRouter::shared().validate(&m_item, viewer()->view())) << action;
    }
}

} // namespace
