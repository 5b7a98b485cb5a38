#pragma once

#include "library/CollectionFilterOptions.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <type_traits>

// What the viewer's menu items, toolbar items and other validated items show, decided from a value snapshot of the
// viewer's state. No widgets here, so every rule can be checked from a table.
namespace MainViewerValidation {

// A fact about the action photos that costs a walk over them or a fetch: worked out on first read, then kept, so a
// menu full of items asks the library at most once per fact. Tests give the value directly.
class LazyFact {
public:
    LazyFact() = default;
    LazyFact(bool value) : m_value(value) { } // NOLINT(google-explicit-constructor): tables read better
    template <class Compute>
        requires std::is_invocable_r_v<bool, Compute&>
    explicit LazyFact(Compute compute) : m_compute(std::move(compute))
    {
    }

    bool value() const;

private:
    mutable std::optional<bool> m_value;
    std::function<bool()> m_compute;
};

enum class ItemKind { MenuItem, ToolbarItem, Other };
enum class CheckState { Off, On, Mixed };

// The album behind the shown collection, when it is an album or smart album collection with an album.
struct AlbumState {
    int type = 1;           // 1 album, 2 smart album
    qint64 subtype = 2;     // 2 regular album, 101 shared album, 200 generic, 206 recently added, 209 user library …
    bool canRemoveContent = false;
    bool canRearrangeContent = false;
    quint32 customSortKey = 0; // 0: the album's own manual order
    bool customSortAscending = false;
};

struct State {
    // The photos an action applies to: none at all, or a count.
    std::optional<int> actionCount;
    // The viewer's selection (not the action photos): its count, 0 when there is none.
    int selectedCount = 0;
    // The shown collection's own selected positions.
    int collectionSelectionCount = 0;

    bool hasCollection = false;
    bool acceptsAssetAttributes = false;
    bool filterable = false;      // a fetched collection with filter options
    bool albumCollection = false; // the collection of one album or smart album (the album may be missing)
    std::optional<AlbumState> album;
    CollectionFilterOptions filterOptions; // read only when filterable

    // The shown pane is the keyword pane (or the location pane); both hold when no pane is shown and the pane
    // compared with is missing too.
    bool keywordPaneShown = false;
    bool locationPaneShown = false;
    bool compareViewInWindow = false;
    bool masterShown = false;
    // The presentation group: which item is chosen and which are enabled (grid, list, single, compare).
    int selectedPresentation = 0;
    std::array<bool, 4> presentationEnabled{};
    // The keyboard focus lies inside the viewer, or there is no focus widget to ask.
    bool focusInsideViewer = true;
    // The panes that show the titles sheet and the track-log sheet have registered them.
    bool renameSheetAvailable = true;
    bool trackLogSheetAvailable = true;

    LazyFact firstActionPhotoHasLocation;
    LazyFact everyActionPhotoDeletable;  // asks each action photo once
    LazyFact anyActionPhotoFavorite;     // read only for at most 1000 photos
    LazyFact albumContainsActionPhotos;  // one fetch restricted to the action photos
    LazyFact pasteboardHasCoordinates;
};

struct Item {
    QByteArray action;                         // empty: no action
    qint64 tag = 0;
    std::optional<QString> representedString;  // the represented object when it is a string
    ItemKind kind = ItemKind::MenuItem;
};

// Unset members leave the item as it is.
struct Result {
    bool enabled = true;
    std::optional<QString> title;
    std::optional<QString> toolTip;
    std::optional<CheckState> state;
    std::optional<qint64> tag;
    std::optional<bool> hidden;
    // The item's submenu is filled on demand by the viewer.
    bool adoptsSubmenu = false;
};

// The commands that change many photos at once are offered for 1 to this many action photos.
inline constexpr int maximumBatchCount = 1000;

Result validate(const State& state, const Item& item);

} // namespace MainViewerValidation
