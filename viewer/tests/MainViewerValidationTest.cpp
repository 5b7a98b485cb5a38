/*
 * Runs validate on plain State and Item values and compares every member of the Result it returns
 * with what a row of a table expects. Small builders take a State by value, change a few facts and
 * hand it on, so a row can be read as a regular album plus its differences. Each row pairs such a
 * state with an item and an expectation chained from shows. A second test replaces two facts by
 * counting functions to prove when validate evaluates them and how often. No viewer, window or
 * photo library takes part.
 */
#include "viewer/MainViewerValidation.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace MainViewerValidation;

// A regular album that can be rearranged, shown in the grid, with nothing selected.
State regularAlbum()
{
    State state;
    state.hasCollection = true;
    state.acceptsAssetAttributes = true;
    state.filterable = true;
    state.albumCollection = true;
    // The first two values are the album's type and subtype: smartAlbum passes type 2 and its own
    // subtype in the same places, sharedAlbum passes 1 and 101. The initializer is positional, so
    // a member added to AlbumState in the middle would silently shift the values in all three
    // builders.
    state.album = AlbumState{1, 2, true, true, 0, false};
    state.masterShown = true;
    // Two presentations are enabled and two are not. The rows for switchPresentation: rely on
    // this: tag 0 and tag 1 stay enabled, tag 2 must come out disabled, and tag 7 lies past the
    // end of the group.
    state.presentationEnabled = {true, true, false, false};
    return state;
}

State withPhotos(int count, State state = regularAlbum())
{
    // Without this call actionCount stays unset, which differs from a count of 0. The table has a
    // row for each: regularAlbum() has no action photos at all, withPhotos(0) has an empty list,
    // and both must title the delete item "Delete Photos".
    state.actionCount = count;
    state.selectedCount = count;
    // Both facts start out in favour of the action, so a row that expects a refusal has to turn
    // off just the one it is about, as undeletable and notInAlbum do.
    state.everyActionPhotoDeletable = true;
    state.albumContainsActionPhotos = true;
    return state;
}

// Starts from withPhotos, so the photos still count as deletable and as members of the album. What
// a shared album refuses in the table, such as keywords, favourites or pasting a location,
// therefore comes from the two facts changed here and not from a lack of photos.
State sharedAlbum(int count)
{
    State state = withPhotos(count);
    state.acceptsAssetAttributes = false;
    state.album = AlbumState{1, 101, false, false, 0, false};
    return state;
}

// Leaves acceptsAssetAttributes on, unlike sharedAlbum. The subtype picks the expected wording and
// visibility: 206 and 209 title the order item "Date Added" and hide the sort items, 200 gives
// "Date Created", and the user smart album 1000000204 keeps its sort items visible but disabled.
State smartAlbum(qint64 subtype, int count = 0)
{
    State state = withPhotos(count);
    state.album = AlbumState{2, subtype, false, false, 0, false};
    return state;
}

// The key is compared with the tag of a sort item: for sortedAlbum(1, true) the item with tag 1 is
// checked and the one with tag 2 is not. The direction drives the order item, so with key 1
// "Newest First" is off when ascending and on when descending. Key 0 is the manual order, for
// which the ascending item is disabled and off even when the flag is true.
State sortedAlbum(quint32 key, bool ascending)
{
    State state = regularAlbum();
    state.album->customSortKey = key;
    state.album->customSortAscending = ascending;
    return state;
}

// A shown detail disables the sorting and filtering items but must not blank their check marks.
// detailShown(sortedAlbum(1, true)) still expects the sort item with tag 1 to be on, only
// disabled.
State detailShown(State state)
{
    state.masterShown = false;
    return state;
}

State filtered(const std::function<void(CollectionFilterOptions&)>& change, State state = regularAlbum())
{
    // The change works on the function's own copy of the state, so filters set for one row cannot
    // reach another. Options that the change does not mention keep their defaults, which is why a
    // bare regularAlbum() counts as unfiltered.
    change(state.filterOptions);
    return state;
}

// Carries no keyword, so menuItem("filterWithKeyword:") stands for a keyword item that lacks its
// keyword, and the table expects that one to be disabled. Use keywordItem for a complete one.
Item menuItem(const char* action, qint64 tag = 0)
{
    return Item{action, tag, std::nullopt, ItemKind::MenuItem};
}

Item keywordItem(const QString& keyword)
{
    return Item{"filterWithKeyword:", 0, keyword, ItemKind::MenuItem};
}

// Toolbar items report through the tool tip: the editKeywords: and editLocations: rows expect a
// tip here and leave the title unset, while the menu items of the same actions expect a title and
// no tip.
Item toolbarItem(const char* action)
{
    return Item{action, 0, std::nullopt, ItemKind::ToolbarItem};
}

// The kind alone can change the answer for the same action and state. In a smart album with two
// photos, removeAssets: is enabled as a menu item but disabled as this kind, and sortCollection:
// of this kind expects no check mark or hidden flag.
Item otherItem(const char* action)
{
    return Item{action, 0, std::nullopt, ItemKind::Other};
}

// What the item must show; members left unset must stay untouched.
struct Expected {
    Result result;

    // Each of these returns a changed copy, so shows itself stays as it is for the next row. They
    // touch different members of the result, so the order in a chain does not matter:
    // disabled().titled(...) equals titled(...).disabled().
    Expected disabled() const { return with([](Result& r) { r.enabled = false; }); }
    Expected titled(const char* text) const { return with([=](Result& r) { r.title = QString::fromUtf8(text); }); }
    Expected checked(CheckState value) const { return with([=](Result& r) { r.state = value; }); }
    Expected tagged(qint64 value) const { return with([=](Result& r) { r.tag = value; }); }
    // Takes a value because hiding(false) is not the same as leaving it out. Sort items of an
    // album must be told explicitly to be visible, while a sort item without an album collection
    // expects the flag to stay unset.
    Expected hiding(bool value) const { return with([=](Result& r) { r.hidden = value; }); }
    Expected tip(const char* text) const { return with([=](Result& r) { r.toolTip = QString::fromUtf8(text); }); }
    // Adopting the submenu is independent of being enabled. The rows for moveToAlbum: without
    // photos and addToAlbum: over the cap expect both disabled() and submenu().
    Expected submenu() const { return with([](Result& r) { r.adoptsSubmenu = true; }); }

private:
    // A template so that it takes the lambdas directly. The copy is made before the change runs,
    // which is what lets the chain start from a const object.
    template <class Change> Expected with(Change change) const
    {
        Expected copy = *this;
        change(copy.result);
        return copy;
    }
};

// The start of every chain, a Result as it is by default. Used alone it says that validate must
// leave the item enabled and set nothing, as for an action that no rule names.
const Expected shows;

struct Case {
    const char* name;
    State state;
    Item item;
    Expected expected;
};

constexpr auto On = CheckState::On;
constexpr auto Off = CheckState::Off;
constexpr auto Mixed = CheckState::Mixed;

QString q(const char* text)
{
    return QString::fromUtf8(text);
}

// Builds the whole table anew on each call. The named states up front are those that need a fact
// no builder sets, and the name of each row becomes the trace shown when it fails.
std::vector<Case> cases()
{
    // Built from an empty State and not from regularAlbum, so no collection is set. The action
    // photo is there so that the refusal of the rating item cannot be put down to missing photos.
    State noCollection;
    noCollection.actionCount = 1;
    State focusElsewhere = withPhotos(2);
    focusElsewhere.focusInsideViewer = false;
    // Outside the viewer's focus even the menu item is refused. In a smart album the same item is
    // enabled while the focus is inside, so this state isolates the focus as the deciding fact.
    State smartFocusElsewhere = smartAlbum(200, 2);
    smartFocusElsewhere.focusInsideViewer = false;
    // One favourite among the photos is enough to turn the item round: the title becomes "Remove
    // From Favorites" and the tag 1. Without one, an item that arrives with tag 1 leaves with tag
    // 2, so the tag is set from the photos and not kept from the item.
    State favorites = withPhotos(2);
    favorites.anyActionPhotoFavorite = true;
    State notInAlbum = withPhotos(2);
    notInAlbum.albumContainsActionPhotos = false;
    // One photo that cannot be deleted disables the item and also takes the number out of the
    // title: three photos give "Delete Photos" here, but "Delete 3 Photos" when all can be
    // deleted.
    State undeletable = withPhotos(3);
    undeletable.everyActionPhotoDeletable = false;
    State located = withPhotos(1);
    located.firstActionPhotoHasLocation = true;
    // Two photos with a location on the first separate two rules: clearing accepts any such group,
    // copying needs exactly one photo and so is refused.
    State locatedTwo = withPhotos(2);
    locatedTwo.firstActionPhotoHasLocation = true;
    State coordinates = withPhotos(2);
    coordinates.pasteboardHasCoordinates = true;
    State sharedCoordinates = sharedAlbum(2);
    sharedCoordinates.pasteboardHasCoordinates = true;
    State keywordPane = regularAlbum();
    keywordPane.keywordPaneShown = true;
    State locationPane = regularAlbum();
    locationPane.locationPaneShown = true;
    State comparing = regularAlbum();
    comparing.compareViewInWindow = true;
    // Only collectionSelectionCount is set, not the count of action photos. Comparing is thus
    // shown to depend on the collection's own selection, with 2 enough and 1 too few.
    State twoSelected = regularAlbum();
    twoSelected.collectionSelectionCount = 2;
    State oneSelected = regularAlbum();
    oneSelected.collectionSelectionCount = 1;
    State clickedRow = regularAlbum(); // a list row's photo, the selection empty
    // selectedCount stays unset. Changing titles through an item of the other kind must go by the
    // selection, so one action photo from a clicked row is not enough to enable it.
    clickedRow.actionCount = 1;
    State library = smartAlbum(209);
    library.albumCollection = true;
    State wholeLibrary = regularAlbum(); // filterable, but no album collection
    wholeLibrary.albumCollection = false;
    wholeLibrary.album.reset();
    State listShown = regularAlbum();
    listShown.selectedPresentation = 1;

    const auto excludeBeach = [](CollectionFilterOptions& o) { o.excludeKeywordTitles = QStringList{q("Beach")}; };
    // An include list that is present but empty still takes precedence over the exclude list.
    // "Beach" is then off, whereas excludeBeach, which leaves the include list unset, makes it
    // mixed. With neither list set the check mark stays untouched.
    const auto emptyIncludeExcludeBeach = [](CollectionFilterOptions& o) {
        o.filterKeywordTitles = QStringList{};
        o.excludeKeywordTitles = QStringList{q("Beach")};
    };

    // The photo limits are tested on both sides: 1000 photos can be made favourites or added to an
    // album, 1001 cannot. A new rule needs a row for its refusal as well as for its normal result,
    // since every member of the Result is compared.
    return {
        {"no action", regularAlbum(), menuItem(""), shows},
        {"action no rule names", regularAlbum(), menuItem("frobnicate:"), shows},

        {"delete without action photos", regularAlbum(), menuItem("deletePhotos:"), shows.titled("Delete Photos")},
        {"delete with an empty list", withPhotos(0), menuItem("deletePhotos:"), shows.titled("Delete Photos")},
        {"delete one", withPhotos(1), menuItem("deletePhotos:"), shows.titled("Delete Photo")},
        {"delete three", withPhotos(3), menuItem("deletePhotos:"), shows.titled("Delete 3 Photos")},
        {"delete three, one kept by the library", undeletable, menuItem("deletePhotos:"),
         shows.disabled().titled("Delete Photos")},

        {"favourite over the cap", withPhotos(1001), menuItem("toggleFavorite:", 2),
         shows.disabled().titled("Add To Favorites")},
        {"favourite at the cap", withPhotos(1000), menuItem("toggleFavorite:", 1),
         shows.titled("Add To Favorites").tagged(2)},
        {"favourite with a favourite among them", favorites, menuItem("toggleFavorite:", 2),
         shows.titled("Remove From Favorites").tagged(1)},
        {"favourite in a shared album", sharedAlbum(1), menuItem("toggleFavorite:", 2),
         shows.disabled().titled("Add To Favorites")},

        {"add to album at the cap", withPhotos(1000), menuItem("addToAlbum:"), shows.submenu()},
        {"add to album over the cap", withPhotos(1001), menuItem("addToAlbum:"),
         shows.disabled().submenu()},
        {"move to album without photos", withPhotos(0), menuItem("moveToAlbum:"),
         shows.disabled().submenu()},
        {"add keyword", withPhotos(5), menuItem("addKeyword:"), shows.submenu()},
        {"add keyword in a shared album", sharedAlbum(5), menuItem("addKeyword:"),
         shows.disabled().submenu()},
        {"rating without a collection", noCollection, menuItem("applyStarRating:", 3), shows.disabled()},
        {"rating over the cap", withPhotos(1001), menuItem("increaseStarRating:"), shows.disabled()},
        {"remove all keywords", withPhotos(1), menuItem("removeAllKeywords:"), shows},
        {"create album", withPhotos(1), menuItem("createAlbum:"), shows},
        {"create album without photos", regularAlbum(), menuItem("createAlbum:"), shows.disabled()},

        {"remove from current album", withPhotos(2), menuItem("removeFromCurrentAlbum:"), shows},
        {"remove from current album, photos elsewhere", notInAlbum, menuItem("removeFromCurrentAlbum:"),
         shows.disabled()},
        {"remove from a smart album", smartAlbum(200, 2), menuItem("removeFromCurrentAlbum:"), shows.disabled()},
        {"remove from a shared album", sharedAlbum(2), menuItem("removeFromCurrentAlbum:"), shows.disabled()},

        {"sort item of the user library", library, menuItem("sortCollection:", 1),
         shows.disabled().checked(Off).hiding(true)},
        {"sort item of recently added", smartAlbum(206), menuItem("sortCollection:", 0),
         shows.disabled().checked(On).hiding(true)},
        {"sort item of a user smart album", smartAlbum(1000000204), menuItem("sortCollection:", 1),
         shows.disabled().checked(Off).hiding(false)},
        {"sort item of a shared album", sharedAlbum(0), menuItem("sortCollection:", 1),
         shows.disabled().checked(Off).hiding(false)},
        {"sort item naming the album's key", sortedAlbum(1, true), menuItem("sortCollection:", 1),
         shows.checked(On).hiding(false)},
        {"sort item naming another key", sortedAlbum(1, true), menuItem("sortCollection:", 2),
         shows.checked(Off).hiding(false)},
        {"sort item while a detail shows", detailShown(sortedAlbum(1, true)), menuItem("sortCollection:", 1),
         shows.disabled().checked(On).hiding(false)},
        {"sort item without an album collection", wholeLibrary, menuItem("sortCollection:", 1),
         shows.disabled().checked(Off)},

        {"ascending of a sorted album", sortedAlbum(1, true), menuItem("toggleSortAscending:"), shows.checked(On)},
        {"ascending of a descending album", sortedAlbum(1, false), menuItem("toggleSortAscending:"), shows.checked(Off)},
        {"ascending of a manual order", sortedAlbum(0, true), menuItem("toggleSortAscending:"),
         shows.disabled().checked(Off)},
        {"ascending without an album collection", wholeLibrary, menuItem("toggleSortAscending:"),
         shows.disabled().checked(Off)},

        {"order item of the user library", library, menuItem("toggleSortDescending:"),
         shows.disabled().titled("Date Added").checked(On)},
        {"order item of recently added", smartAlbum(206), menuItem("toggleSortDescending:"),
         shows.disabled().titled("Date Added").checked(On)},
        {"order item of a generic smart album", smartAlbum(200), menuItem("toggleSortDescending:"),
         shows.disabled().titled("Date Created").checked(On)},
        {"order item of a shared album", sharedAlbum(0), menuItem("toggleSortDescending:"),
         shows.disabled().titled("Same as Photos").checked(On)},
        {"order item of a manual order", regularAlbum(), menuItem("toggleSortDescending:"),
         shows.disabled().titled("Custom Order").checked(On)},
        {"order item of a reversed manual order", sortedAlbum(5, false), menuItem("toggleSortDescending:"),
         shows.titled("Reverse").checked(On)},
        {"order item of an ascending date order", sortedAlbum(1, true), menuItem("toggleSortDescending:"),
         shows.titled("Newest First").checked(Off)},
        {"order item while a detail shows", detailShown(sortedAlbum(1, false)), menuItem("toggleSortDescending:"),
         shows.disabled().titled("Newest First").checked(On)},
        {"order item without an album collection", wholeLibrary, menuItem("toggleSortDescending:"),
         shows.disabled().titled("Newest First").checked(Off)},

        {"show all unfiltered", regularAlbum(), menuItem("clearBaseFilters:"), shows.checked(On)},
        {"show all filtered", filtered([](auto& o) { o.isFavorite = true; }), menuItem("clearBaseFilters:"),
         shows.checked(Off)},
        {"show all while a detail shows", detailShown(regularAlbum()), menuItem("clearBaseFilters:"),
         shows.disabled().checked(On)},
        {"filter submenu", regularAlbum(), menuItem("filter:"), shows.submenu()},
        {"filter submenu while a detail shows", detailShown(regularAlbum()), menuItem("filter:"),
         shows.disabled().submenu()},

        {"favourites only, set", filtered([](auto& o) { o.isFavorite = true; }), menuItem("filterWithFavorite:", 1),
         shows.checked(On)},
        {"not favourites, favourites set", filtered([](auto& o) { o.isFavorite = true; }),
         menuItem("filterWithFavorite:", 0), shows.checked(Off)},
        {"not favourites, set", filtered([](auto& o) { o.isFavorite = false; }), menuItem("filterWithFavorite:", 0),
         shows.checked(On)},
        {"favourites only, unset", regularAlbum(), menuItem("filterWithFavorite:", 1), shows.checked(Off)},
        {"edited in a shared album", sharedAlbum(0), menuItem("filterWithEdited:", 1),
         shows.disabled().checked(Off)},
        {"located in a shared album", filtered([](auto& o) { o.isGeocoded = true; }, sharedAlbum(0)),
         menuItem("filterWithGeocoded:", 1), shows.checked(On)},
        {"located while a detail shows", detailShown(regularAlbum()), menuItem("filterWithGeocoded:", 1),
         shows.disabled().checked(Off)},
        {"media type chosen", filtered([](auto& o) { o.mediaTypes = {PHAssetMediaType::Image}; }),
         menuItem("filterWithMediaType:", 1), shows.checked(On)},
        {"media type not chosen", filtered([](auto& o) { o.mediaTypes = {PHAssetMediaType::Image}; }),
         menuItem("filterWithMediaType:", 2), shows.checked(Off)},
        {"no rating filter shows the no-rating item", regularAlbum(), menuItem("filterWithStarRating:", 0),
         shows.checked(On)},
        {"rating filter shows its item", filtered([](auto& o) { o.starRating = 3; }),
         menuItem("filterWithStarRating:", 3), shows.checked(On)},
        {"rating filter clears the no-rating item", filtered([](auto& o) { o.starRating = 3; }),
         menuItem("filterWithStarRating:", 0), shows.checked(Off)},
        {"excluded keyword is mixed", filtered(excludeBeach), keywordItem(q("Beach")), shows.checked(Mixed)},
        {"keyword not excluded", filtered(excludeBeach), keywordItem(q("Sea")), shows.checked(Off)},
        {"excluded keyword with an empty include list", filtered(emptyIncludeExcludeBeach), keywordItem(q("Beach")),
         shows.checked(Off)},
        {"included keyword", filtered([](auto& o) { o.filterKeywordTitles = QStringList{q("Beach")}; }),
         keywordItem(q("Beach")), shows.checked(On)},
        {"keyword without keyword filters", regularAlbum(), keywordItem(q("Beach")), shows},
        {"keyword item without a keyword", regularAlbum(), menuItem("filterWithKeyword:"), shows.disabled()},

        {"compare two selected", twoSelected, menuItem("switchToCompare:"), shows},
        {"compare one selected", oneSelected, menuItem("switchToCompare:"), shows.disabled()},
        {"presentation chosen", listShown, menuItem("switchPresentation:", 1), shows.checked(On)},
        {"presentation not chosen", listShown, menuItem("switchPresentation:", 0), shows.checked(Off)},
        {"presentation disabled in the group", listShown, menuItem("switchPresentation:", 2),
         shows.disabled().checked(Off)},
        {"presentation the group lacks", listShown, menuItem("switchPresentation:", 7),
         shows.disabled().checked(Off)},

        {"keywords palette shown", keywordPane, menuItem("editKeywords:"), shows.titled("Hide Keywords Palette")},
        {"keywords palette hidden", locationPane, menuItem("editKeywords:"), shows.titled("Show Keywords Palette")},
        {"keywords palette in a shared album", sharedAlbum(0), menuItem("editKeywords:"),
         shows.disabled().titled("Show Keywords Palette")},
        {"map shown", locationPane, menuItem("editLocations:"), shows.titled("Hide Geocoding Map")},
        {"map while comparing", comparing, menuItem("editLocations:"),
         shows.disabled().titled("Show Geocoding Map")},
        {"keywords toolbar item", keywordPane, toolbarItem("editKeywords:"), shows.tip("Hide Keywords Palette")},
        {"map toolbar item", regularAlbum(), toolbarItem("editLocations:"), shows.tip("Show Geocoding Map")},
        {"track log toolbar item", withPhotos(1), toolbarItem("loadTrackLog:"), shows},
        {"titles toolbar item in a shared album", sharedAlbum(1), toolbarItem("renameAssets:"), shows.disabled()},

        {"copy location", located, menuItem("copyLocation:"), shows},
        {"copy location of two", locatedTwo, menuItem("copyLocation:"), shows.disabled()},
        {"clear location", locatedTwo, menuItem("clearLocation:"), shows},
        {"clear location without one", withPhotos(2), menuItem("clearLocation:"), shows.disabled()},
        {"paste location", coordinates, menuItem("pasteLocation:"), shows},
        {"paste location without coordinates", withPhotos(2), menuItem("pasteLocation:"), shows.disabled()},
        {"paste location in a shared album", sharedCoordinates, menuItem("pasteLocation:"), shows.disabled()},
        {"albums of one photo", withPhotos(1), menuItem("listAssetAlbums:"), shows},
        {"albums of two photos", withPhotos(2), menuItem("listAssetAlbums:"), shows.disabled()},
        {"reveal one photo", withPhotos(1), menuItem("revealAsset:"), shows},
        {"change titles", withPhotos(1), menuItem("renameAssets:"), shows},
        {"load track log without photos", regularAlbum(), menuItem("loadTrackLog:"), shows.disabled()},

        {"remove key with the focus in the viewer", withPhotos(2), otherItem("removeAssets:"), shows},
        {"remove key with the focus elsewhere", focusElsewhere, otherItem("removeAssets:"), shows.disabled()},
        {"remove key in a smart album", smartAlbum(200, 2), otherItem("removeAssets:"), shows.disabled()},
        {"remove key without action photos", regularAlbum(), otherItem("removeAssets:"), shows.disabled()},
        {"remove menu item with the focus elsewhere", focusElsewhere, menuItem("removeAssets:"), shows.disabled()},
        {"remove menu item in a smart album", smartAlbum(200, 2), menuItem("removeAssets:"), shows},
        {"remove menu item, smart album, focus elsewhere", smartFocusElsewhere, menuItem("removeAssets:"),
         shows.disabled()},
        {"change titles of the selection only", clickedRow, otherItem("renameAssets:"), shows.disabled()},
        {"sort control", regularAlbum(), otherItem("sortCollection:"), shows},
        {"sort control while a detail shows", detailShown(regularAlbum()), otherItem("sortCollection:"),
         shows.disabled()},
        {"filter control while a detail shows", detailShown(regularAlbum()), otherItem("filter:"),
         shows.disabled()},
    };
}

// Turns the optional state into text so that a failure prints a word, and so that "untouched" and
// "off" cannot be confused. The last return is reached only by a value outside the three
// enumerators.
const char* stateName(const std::optional<CheckState>& state)
{
    if (!state)
        return "untouched";
    switch (*state) {
    case CheckState::Off:
        return "off";
    case CheckState::On:
        return "on";
    case CheckState::Mixed:
        return "mixed";
    }
    return "?";
}

TEST(MainViewerValidationTest, RulesTable)
{
    for (const Case& c : cases()) {
        // Adds the row's name to every failure below. The checks are EXPECT and not ASSERT, so one
        // wrong member hides neither the others nor the rows that follow.
        SCOPED_TRACE(c.name);
        const Result result = validate(c.state, c.item);
        const Result& expected = c.expected.result;
        EXPECT_EQ(result.enabled, expected.enabled);
        EXPECT_EQ(result.title, expected.title);
        EXPECT_STREQ(stateName(result.state), stateName(expected.state));
        EXPECT_EQ(result.tag, expected.tag);
        EXPECT_EQ(result.hidden, expected.hidden);
        EXPECT_EQ(result.toolTip, expected.toolTip);
        EXPECT_EQ(result.adoptsSubmenu, expected.adoptsSubmenu);
    }
}

// Counts evaluations by giving two facts functions that increment a counter and then yield true.
// The count of 1001 is one above the favourites limit, while deleting has no such limit, so a
// single state serves both halves of the test.
TEST(MainViewerValidationTest, CostlyFactsAreReadOnlyWhenARuleNeedsThem)
{
    int favouriteWalks = 0;
    int deleteWalks = 0;
    State state = withPhotos(1001);
    state.anyActionPhotoFavorite = LazyFact([&favouriteWalks] { return ++favouriteWalks, true; });
    state.everyActionPhotoDeletable = LazyFact([&deleteWalks] { return ++deleteWalks, true; });

    EXPECT_FALSE(validate(state, menuItem("toggleFavorite:", 2)).enabled);
    EXPECT_EQ(favouriteWalks, 0); // more than 1000 photos are never walked

    // All three rounds must use the same state object, because the answer is remembered with it.
    // The title carries the full 1001, which also shows that validate really asked whether the
    // photos can be deleted.
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(validate(state, menuItem("deletePhotos:")).title, q("Delete 1001 Photos"));
    EXPECT_EQ(deleteWalks, 1); // one walk serves every item validated from the same state
}

} // namespace
