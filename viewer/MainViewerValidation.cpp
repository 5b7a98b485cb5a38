/*
 * Decides, from a State snapshot and an Item, whether a menu or toolbar item is enabled and which
 * title, tooltip, check mark, tag or visibility it gets. validate picks one of three rule chains
 * by the item's kind, and each chain compares the action name with its own cases; an action
 * without a case keeps the default Result, which is enabled. Facts wraps the snapshot with tests
 * that several rules share. Costly facts are LazyFact values, so conditions read them after the
 * cheap tests. Nothing here touches the item or the viewer: the caller applies the Result.
 */
#include "viewer/MainViewerValidation.h"

#include <QCoreApplication>

namespace MainViewerValidation {

// The function runs on the first call and its answer goes into the mutable member, so a const
// State can still be read this way. A default-made fact has neither value nor function and reads
// as false; m_compute is tested first because calling an empty std::function throws.
bool LazyFact::value() const
{
    if (!m_value)
        m_value = m_compute ? m_compute() : false;
    return *m_value;
}

namespace {

// Photos-library numbers the rules compare with.
constexpr int smartAlbumType = 2;
constexpr qint64 genericSmartAlbum = 200;
constexpr qint64 recentlyAddedSmartAlbum = 206;
constexpr qint64 userLibrarySmartAlbum = 209;
constexpr quint32 reversibleManualSortKey = 5;

// The English text is the key; the comment defaults to the text itself.
QString text(const char* source, const char* comment = nullptr)
{
    // Qt matches a translation by context, source text and disambiguation together, so a changed
    // comment can miss the existing entry just as changed text does.
    return QCoreApplication::translate("MainViewerViewController", source, comment ? comment : source);
}

// Holds a reference to the State, so it must not outlive the rule function that makes it. n is 0
// both when there is no action selection and when it is empty; hasActionPhotos tells the two
// apart.
struct Facts {
    const State& state;
    int n;
    bool hasActionPhotos;

    explicit Facts(const State& s) : state(s), n(s.actionCount.value_or(0)), hasActionPhotos(s.actionCount.has_value())
    {
    }
    bool editable() const { return state.hasCollection && state.acceptsAssetAttributes; }
    // Both ends count: 1 and 1000 pass, 0 and 1001 do not.
    bool batch() const { return n >= 1 && n <= maximumBatchCount; }
    bool filtersEnabled() const { return state.filterable && state.masterShown; }
    // Any action other than "renameAssets:" gets the track-log answer, so callers first make sure
    // the action is one of the two.
    bool sheetAvailable(const QByteArray& action) const
    {
        return action == "renameAssets:" ? state.renameSheetAvailable : state.trackLogSheetAvailable;
    }
};

// Tag 1 stands for yes, any other tag for no; on only when the option is set to the item's meaning.
CheckState yesNoState(const std::optional<bool>& option, qint64 tag)
{
    // An unset option leaves both items off. With the option set to false, tag 1 compares false
    // with true and is off, while tag 0 compares false with false and is on.
    return option && *option == (tag == 1) ? CheckState::On : CheckState::Off;
}

CheckState checked(bool on)
{
    return on ? CheckState::On : CheckState::Off;
}

// True for three smart album subtypes whose content cannot be rearranged. sortOrderItem gives the
// same three a fixed date title instead.
bool hidesSortItems(const AlbumState& album)
{
    return !album.canRearrangeContent && album.type == smartAlbumType
        && (album.subtype == genericSmartAlbum || album.subtype == userLibrarySmartAlbum
            || album.subtype == recentlyAddedSmartAlbum);
}

// The order item names the album's present order.
void sortOrderItem(const std::optional<AlbumState>& shownAlbum, bool masterShown, Result& result)
{
    // Starts disabled; the one branch below that can enable the item is the one for a
    // rearrangeable album with a sort key other than 0.
    result.enabled = false;
    if (!shownAlbum) {
        result.title = text("Newest First");
        result.state = CheckState::Off;
        return;
    }
    const AlbumState& album = *shownAlbum;
    result.state = CheckState::On;
    // Key 0 is the manual order, which has no direction to turn round, so the item is checked but
    // stays disabled.
    if (album.canRearrangeContent && album.customSortKey == 0) {
        result.title = text("Custom Order");
        return;
    }
    if (album.canRearrangeContent) {
        result.title = album.customSortKey == reversibleManualSortKey ? text("Reverse") : text("Newest First");
        // The mark stands for descending: key 5 with customSortAscending false gives "Reverse"
        // checked, and with true gives "Reverse" unchecked.
        result.state = checked(!album.customSortAscending);
        result.enabled = masterShown;
        return;
    }
    // From here on the album cannot be rearranged, so the item stays checked and disabled and its
    // title just states the fixed order.
    if (album.type == smartAlbumType && album.subtype == genericSmartAlbum)
        result.title = text("Date Created");
    else if (album.type == smartAlbumType
             && (album.subtype == userLibrarySmartAlbum || album.subtype == recentlyAddedSmartAlbum))
        result.title = text("Date Added");
    else
        result.title = text("Same as Photos");
}

// The title says what choosing the item will do, hence the opposite of what is shown now.
QString keywordsPaneTitle(const State& state)
{
    return state.keywordPaneShown ? text("Hide Keywords Palette") : text("Show Keywords Palette");
}

QString locationPaneTitle(const State& state)
{
    return state.locationPaneShown ? text("Hide Geocoding Map") : text("Show Geocoding Map");
}

Result validateMenuItem(const State& state, const Item& item)
{
    const Facts f(state);
    const QByteArray& action = item.action;
    Result result;
    // A reference into result, so assigning it in a case changes what is returned.
    bool& enabled = result.enabled;

    if (action == "copyLocation:") {
        enabled = f.n == 1 && state.firstActionPhotoHasLocation.value();
    } else if (action == "pasteLocation:") {
        enabled = f.n >= 1 && f.editable() && state.pasteboardHasCoordinates.value();
    } else if (action == "clearLocation:") {
        // Just the first action photo is asked: with three photos of which the second alone has a
        // location, the item is disabled.
        enabled = f.n >= 1 && f.editable() && state.firstActionPhotoHasLocation.value();
    } else if (action == "editKeywords:") {
        enabled = f.editable();
        result.title = keywordsPaneTitle(state);
    } else if (action == "editLocations:") {
        enabled = !state.compareViewInWindow;
        result.title = locationPaneTitle(state);
    } else if (action == "removeFromCurrentAlbum:") {
        // Needs a regular album (type 1), not a smart one. The containment fact comes last because
        // it may cost a fetch, and && skips it once a cheaper test fails.
        enabled = f.hasActionPhotos && state.albumCollection && state.album && state.album->type == 1 && f.n >= 1
            && state.album->canRemoveContent && state.albumContainsActionPhotos.value();
    } else if (action == "deletePhotos:") {
        enabled = !f.hasActionPhotos || f.n == 0 || state.everyActionPhotoDeletable.value();
        // The plain title is set first, so an item that last read "Delete 5 Photos" does not keep
        // the old number when it is disabled or the count is 0.
        result.title = text("Delete Photos");
        if (enabled && f.n == 1)
            result.title = text("Delete Photo");
        else if (enabled && f.n >= 2)
            result.title = text("Delete %1 Photos", "Delete multiple photos: menu item").arg(f.n);
    } else if (action == "createAlbum:") {
        enabled = f.n >= 1;
    } else if (action == "removeFromAlbum:" || action == "moveToAlbum:" || action == "addToAlbum:") {
        enabled = f.batch();
        result.adoptsSubmenu = true;
    } else if (action == "addKeyword:" || action == "removeKeyword:") {
        enabled = f.editable() && f.batch();
        result.adoptsSubmenu = true;
    } else if (action == "removeAllKeywords:" || action == "applyStarRating:" || action == "increaseStarRating:"
               || action == "decreaseStarRating:") {
        enabled = f.editable() && f.batch();
    } else if (action == "toggleFavorite:") {
        enabled = f.editable() && f.batch();
        result.title = text("Add To Favorites");
        // batch() has passed by now, so the favorite fact is read for 1000 photos at most. One
        // favorite is enough to turn the item into removal: of three photos with one favorite, it
        // reads "Remove From Favorites" with tag 1; with none it gets tag 2.
        if (enabled) {
            const bool anyFavorite = state.anyActionPhotoFavorite.value();
            result.title = anyFavorite ? text("Remove From Favorites") : text("Add To Favorites");
            result.tag = anyFavorite ? 1 : 2;
        }
    } else if (action == "sortCollection:") {
        // Both tests are needed, as an album collection may have lost its album.
        if (!state.albumCollection || !state.album) {
            result.state = CheckState::Off;
            enabled = false;
        } else {
            enabled = state.album->canRearrangeContent && state.masterShown;
            // The item's tag is the sort key it stands for. The unsigned key is widened to 64 bits
            // first, so no value turns negative in the comparison.
            result.state = checked(item.tag == qint64(state.album->customSortKey));
            result.hidden = hidesSortItems(*state.album);
        }
    } else if (action == "toggleSortAscending:") {
        if (!state.albumCollection || !state.album) {
            result.state = CheckState::Off;
            enabled = false;
        } else {
            const AlbumState& album = *state.album;
            // Key 0 has no direction, so ascending is neither offered nor marked for it, whatever
            // customSortAscending holds.
            enabled = album.canRearrangeContent && album.customSortKey != 0 && state.masterShown;
            result.state = checked(album.customSortAscending && album.customSortKey != 0);
        }
    } else if (action == "toggleSortDescending:") {
        // An album is passed on just for an album collection; otherwise sortOrderItem gets none
        // and shows its unchecked "Newest First".
        sortOrderItem(state.albumCollection ? state.album : std::nullopt, state.masterShown, result);
    } else if (action == "clearBaseFilters:") {
        enabled = f.filtersEnabled();
        // The mark means that no filter is set, so it goes off as soon as any filter option is in
        // use.
        result.state = checked(state.filterable && !state.filterOptions.isFiltering());
    } else if (action == "filter:") {
        enabled = state.masterShown;
        result.adoptsSubmenu = true;
    } else if (action == "filterWithFavorite:" || action == "filterWithEdited:") {
        // These two also need a collection that takes asset attributes, unlike the geocoded, media
        // type, rating and keyword filters below.
        enabled = f.filtersEnabled() && state.acceptsAssetAttributes;
        const auto& option = action == "filterWithFavorite:" ? state.filterOptions.isFavorite
                                                              : state.filterOptions.isEdited;
        // The options are meaningful for a filterable collection alone, so the mark is off without
        // one.
        result.state = state.filterable ? yesNoState(option, item.tag) : CheckState::Off;
    } else if (action == "filterWithGeocoded:") {
        enabled = f.filtersEnabled();
        result.state = state.filterable ? yesNoState(state.filterOptions.isGeocoded, item.tag) : CheckState::Off;
    } else if (action == "filterWithMediaType:") {
        enabled = f.filtersEnabled();
        result.state = checked(state.filterable
                               && state.filterOptions.mediaTypes.contains(static_cast<PHAssetMediaType>(item.tag)));
    } else if (action == "filterWithStarRating:") {
        enabled = f.filtersEnabled();
        // No rating filter counts as 0, so the item with tag 0 is marked then. With a rating of 3,
        // tag 3 is on and tag 0 is off.
        result.state = checked(state.filterable && item.tag == state.filterOptions.starRating.value_or(0));
    } else if (action == "filterWithKeyword:") {
        // The represented string is the keyword title; without one there is nothing to filter by
        // and the item is disabled.
        enabled = item.representedString && f.filtersEnabled();
        if (item.representedString && state.filterable) {
            const QString& keyword = *item.representedString;
            // On marks a keyword that is filtered for, Mixed one that is filtered out. The list of
            // wanted keywords is asked first and, when set, decides alone.
            if (state.filterOptions.filterKeywordTitles)
                result.state = checked(state.filterOptions.filterKeywordTitles->contains(keyword));
            else if (state.filterOptions.excludeKeywordTitles)
                result.state = state.filterOptions.excludeKeywordTitles->contains(keyword) ? CheckState::Mixed
                                                                                           : CheckState::Off;
        }
    } else if (action == "switchToCompare:") {
        // Counts the shown collection's own selected positions, not the action photos.
        enabled = state.hasCollection && state.collectionSelectionCount >= 2;
    } else if (action == "loadTrackLog:" || action == "renameAssets:") {
        enabled = f.editable() && f.n >= 1 && f.sheetAvailable(action);
    } else if (action == "switchPresentation:") {
        // The range test guards the array access in the next line through &&. With four
        // presentations, tags 0 to 3 are known; -1 and 4 come out disabled and unchecked.
        const bool known = item.tag >= 0 && item.tag < qint64(state.presentationEnabled.size());
        enabled = known && state.presentationEnabled[std::size_t(item.tag)];
        result.state = checked(known && state.selectedPresentation == item.tag);
    } else if (action == "share:") {
        // Enabled as any item no rule names; its submenu is filled as it opens.
        result.adoptsSubmenu = true;
    } else if (action == "listAssetAlbums:" || action == "revealAsset:") {
        enabled = f.n == 1;
    } else if (action == "removeAssets:") {
        // A key equivalent must not delete photos while the user types in a field outside the viewer.
        enabled = state.focusInsideViewer;
    }
    return result;
}

// Same enabling as the menu items of these actions, but the wording goes into the tooltip and the
// title is left alone.
Result validateToolbarItem(const State& state, const Item& item)
{
    const Facts f(state);
    Result result;
    if (item.action == "editKeywords:") {
        result.enabled = f.editable();
        result.toolTip = state.keywordPaneShown
            ? text("Hide Keywords Palette", "Keywords toolbar item tool tip")
            : text("Show Keywords Palette", "Keywords toolbar item tool tip");
    } else if (item.action == "editLocations:") {
        result.enabled = !state.compareViewInWindow;
        result.toolTip = state.locationPaneShown ? text("Hide Geocoding Map", "Locations toolbar item tool tip")
                                                 : text("Show Geocoding Map", "Locations toolbar item tool tip");
    } else if (item.action == "loadTrackLog:" || item.action == "renameAssets:") {
        result.enabled = f.editable() && f.n >= 1 && f.sheetAvailable(item.action);
    }
    return result;
}

Result validateOtherItem(const State& state, const Item& item)
{
    const Facts f(state);
    Result result;
    if (item.action == "removeAssets:") {
        // Stricter than the menu rule for this action, which asks for the focus alone: here a
        // regular album and at least one action photo are needed too.
        result.enabled = f.hasActionPhotos && state.albumCollection && state.album && state.album->type == 1
            && f.n >= 1 && state.focusInsideViewer;
    } else if (item.action == "renameAssets:") {
        // Goes by the viewer's selection, where the menu and toolbar rules go by the action
        // photos.
        result.enabled = state.selectedCount >= 1 && f.sheetAvailable(item.action);
    } else if (item.action == "sortCollection:") {
        result.enabled = f.filtersEnabled();
    } else if (item.action == "filter:") {
        result.enabled = state.masterShown;
    }
    return result;
}

} // namespace

// An item without an action has no rule to match and stays enabled and unchanged.
Result validate(const State& state, const Item& item)
{
    if (item.action.isEmpty())
        return {};
    switch (item.kind) {
    case ItemKind::MenuItem:
        return validateMenuItem(state, item);
    case ItemKind::ToolbarItem:
        return validateToolbarItem(state, item);
    case ItemKind::Other:
        return validateOtherItem(state, item);
    }
    // Reached when kind holds a number outside the enum, which is possible because validateItem
    // casts it from an int.
    return {};
}

} // namespace MainViewerValidation
