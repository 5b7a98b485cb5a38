/*
 * Presents the tree of sidebar items to a Qt view and carries edits and drops from the view
 * outwards. An index holds a raw item pointer, so an item must stay alive as long as the view may
 * use its index; parents are found through the item's own back pointer. Child lists are read
 * through childrenOf, which lets folders load one level at a time. The tree changes either by a
 * full reset or by replaceChildren, which announces row changes one step at a time. Title edits
 * leave by a signal, and drops are judged and carried out by MainSidebarDrops.
 */
#include "viewer/sidebar/MainSidebarModel.h"

#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHCollectionList.h"
#include "viewer/sidebar/MainSidebarDrops.h"
#include "viewer/sidebar/MainSidebarStrings.h"

#include <QMimeData>

#include <algorithm>
#include <unordered_set>

namespace {

MainSidebarDrops::Target dropTarget(MainSidebarItem* item, int row)
{
    return {item, row};
}

} // namespace

MainSidebarModel::MainSidebarModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

MainSidebarModel::~MainSidebarModel() = default;

// The reset invalidates the indexes held by views before the old items are released. Passing no
// list leaves the model without rows, and drops are then refused.
void MainSidebarModel::setTopLevelItems(std::optional<MainSidebarItemList> items)
{
    beginResetModel();
    m_topLevelItems = std::move(items);
    endResetModel();
}

MainSidebarItem* MainSidebarModel::itemForIndex(const QModelIndex& index) const
{
    // The pointer is read only from this model's own indexes, since another model may store
    // something else there. The null result also stands for the invisible root.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<MainSidebarItem*>(index.internalPointer());
}

QModelIndex MainSidebarModel::indexForItem(const MainSidebarItem* item) const
{
    if (!item)
        return {};
    const MainSidebarItemList* siblings = item->parent() ? item->parent()->children()
                                                         : (m_topLevelItems ? &*m_topLevelItems : nullptr);
    if (!siblings)
        return {};
    // The hint is only a guess and is checked against the pointer: if a row was moved from 5 to 2,
    // position 5 holds another item or none, the search below finds 2, and the hint is corrected.
    const size_t hint = size_t(item->rowHint());
    if (hint < siblings->size() && (*siblings)[hint].get() == item)
        return createIndex(int(hint), 0, const_cast<MainSidebarItem*>(item));
    for (size_t row = 0; row < siblings->size(); ++row) {
        if ((*siblings)[row].get() == item) {
            item->setRowHint(int(row));
            return createIndex(int(row), 0, const_cast<MainSidebarItem*>(item));
        }
    }
    // An item its parent's list does not contain gets an invalid index, the same answer as for the
    // root.
    return {};
}

const MainSidebarItemList* MainSidebarModel::childrenOf(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_topLevelItems ? &*m_topLevelItems : nullptr;
    MainSidebarItem* item = itemForIndex(parent);
    return item ? item->children() : nullptr;
}

QModelIndex MainSidebarModel::index(int row, int column, const QModelIndex& parent) const
{
    const MainSidebarItemList* children = childrenOf(parent);
    if (!children || column != 0 || row < 0 || row >= int(children->size()))
        return {};
    MainSidebarItem* item = (*children)[size_t(row)].get();
    // Storing the row here lets a later parent() call on a descendant find this item without a
    // search.
    item->setRowHint(row);
    return createIndex(row, 0, item);
}

QModelIndex MainSidebarModel::parent(const QModelIndex& child) const
{
    const MainSidebarItem* item = itemForIndex(child);
    return item ? indexForItem(item->parent()) : QModelIndex();
}

int MainSidebarModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children. The root's invalid index has column -1 and
    // passes this test.
    if (parent.column() > 0)
        return 0;
    const MainSidebarItemList* children = childrenOf(parent);
    return children ? int(children->size()) : 0;
}

int MainSidebarModel::columnCount(const QModelIndex&) const
{
    return 1;
}

// The answer comes from the real row count, so asking it about a folder makes that folder fetch
// its children if it has not yet.
bool MainSidebarModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant MainSidebarModel::data(const QModelIndex& index, int role) const
{
    MainSidebarItem* item = itemForIndex(index);
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        return item->name();
    case RowKindRole:
        // This test comes first because a privacy row without a value would otherwise be reported
        // as a header.
        if (dynamic_cast<MainSidebarPrivacyItem*>(item))
            return int(RowKind::Privacy);
        return int(item->value() ? RowKind::Data : RowKind::Header);
    case SymbolRole:
        // An ordinary album returns an empty string here, while a row without a collection returns
        // an invalid variant.
        return item->value() ? sidebarSymbol(*item->value()).name : QVariant();
    case Qt::AccessibleDescriptionRole:
        return item->value() ? sidebarSymbol(*item->value()).description : QVariant();
    case CollectionIdentifierRole:
        return item->value() ? item->value()->localIdentifier() : QVariant();
    default:
        return {};
    }
}

// The result is false even for an accepted edit, because the model stores nothing itself: the
// title only goes out through titleEdited.
bool MainSidebarModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    MainSidebarItem* item = itemForIndex(index);
    if (!item || role != Qt::EditRole)
        return false;
    emit titleEdited(item, value.toString());
    // The row shows the new title once the library reports the change.
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return false;
}

Qt::ItemFlags MainSidebarModel::flags(const QModelIndex& index) const
{
    MainSidebarItem* item = itemForIndex(index);
    // An invalid index means the empty area of the view, which may still take drops.
    if (!item)
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    // Rows without a collection are group rows: they cannot be selected.
    if (item->value())
        flags |= Qt::ItemIsSelectable;
    if (item->nameEditable())
        flags |= Qt::ItemIsEditable;
    if (MainSidebarDrops::isDraggable(item))
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

// Turns the current list into the given one by removing, then moving and inserting. From A, B, C,
// D to C, A, E: D and B are removed, which leaves A, C; C moves from 1 to 0; A already fits; E is
// inserted at 2. Items are matched by pointer, so the new list has to contain the very objects
// that are to be kept.
void MainSidebarModel::replaceChildren(MainSidebarFetchedSidebarItem* item, MainSidebarItemList children)
{
    const QModelIndex parentIndex = indexForItem(item);
    // Counting rows goes through children(), which loads them, so no rows have been reported for
    // this item yet and the list can be stored without row signals.
    if (!item->childrenAreLoaded()) {
        item->setChildren(std::move(children));
        return;
    }
    MainSidebarItemList& current = item->mutableChildren();
    const std::unordered_set<const MainSidebarItem*> kept = [&] {
        std::unordered_set<const MainSidebarItem*> set;
        for (const MainSidebarItemPtr& child : children)
            set.insert(child.get());
        return set;
    }();
    // Removals, from the end, in runs of neighbouring rows.
    for (int row = int(current.size()) - 1; row >= 0;) {
        if (kept.count(current[size_t(row)].get())) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !kept.count(current[size_t(first - 1)].get()))
            --first;
        beginRemoveRows(parentIndex, first, row);
        // This copy keeps the removed items alive until endRemoveRows has returned, since indexes
        // pointing at them may still be in use during the signals.
        const MainSidebarItemList removed(current.begin() + first, current.begin() + row + 1);
        current.erase(current.begin() + first, current.begin() + row + 1);
        endRemoveRows();
        row = first - 1;
    }
    // Then, position by position, a move of a kept row or an insertion of a new one.
    for (size_t row = 0; row < children.size(); ++row) {
        // Before each step, the rows in front of this position already match the new list. That is
        // why the search below starts here and a kept row is always moved towards the front, as
        // from 1 to 0, where Qt's destination row equals the final row.
        if (row < current.size() && current[row] == children[row])
            continue;
        const auto found = std::find(current.begin() + qsizetype(row), current.end(), children[row]);
        if (found != current.end()) {
            const int from = int(found - current.begin());
            beginMoveRows(parentIndex, from, from, parentIndex, int(row));
            // The copy is needed because the erase invalidates the iterator and would drop this
            // list's reference to the item.
            MainSidebarItemPtr moved = *found;
            current.erase(found);
            current.insert(current.begin() + qsizetype(row), std::move(moved));
            endMoveRows();
            continue;
        }
        beginInsertRows(parentIndex, int(row), int(row));
        current.insert(current.begin() + qsizetype(row), children[row]);
        endInsertRows();
    }
    // Reused items got their new names in place before this call, without a signal, so the parent
    // and the whole range of children are reported as changed.
    if (parentIndex.isValid())
        emit dataChanged(parentIndex, parentIndex);
    if (!current.empty())
        emit dataChanged(index(0, 0, parentIndex), index(int(current.size()) - 1, 0, parentIndex));
}

QStringList MainSidebarModel::mimeTypes() const
{
    return {LibraryStrings::kAssetPasteboardType, MainSidebarStrings::kCollectionPasteboardType};
}

QMimeData* MainSidebarModel::mimeData(const QModelIndexList& indexes) const
{
    // One collection per drag: the row the drag started on.
    for (const QModelIndex& index : indexes) {
        // A row that yields no data is passed over. If none yields any, the null result means that
        // Qt starts no drag.
        if (QMimeData* data = MainSidebarDrops::pasteboardWriter(itemForIndex(index)))
            return data;
    }
    return nullptr;
}

Qt::DropActions MainSidebarModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions MainSidebarModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

// This is asked repeatedly while the drag hovers and changes nothing. Qt passes row -1 for a drop
// directly on the parent rather than between its children, and the value is handed on as it is.
bool MainSidebarModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                       const QModelIndex& parent) const
{
    if (!data || !m_topLevelItems)
        return false;
    const auto validation = MainSidebarDrops::validateDrop(*m_topLevelItems, *data, dropTarget(itemForIndex(parent), row));
    return validation.operation != MainSidebarDrops::Operation::None;
}

bool MainSidebarModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent)
{
    if (!data || !m_topLevelItems)
        return false;
    // Validation may retarget the drop; acceptance works on where it was retargeted to.
    const auto validation = MainSidebarDrops::validateDrop(*m_topLevelItems, *data, dropTarget(itemForIndex(parent), row));
    if (validation.operation == MainSidebarDrops::Operation::None)
        return false;
    // The undo manager is fetched for this drop; without a provider, a null pointer is passed on.
    UndoManager* undoManager = m_undoManagerProvider ? m_undoManagerProvider() : nullptr;
    return MainSidebarDrops::acceptDrop(*m_topLevelItems, *data, validation.target, undoManager);
}

// Albums are tested first, then lists, and a collection that is neither gets the stack symbol. An
// album that is not a smart album returns before the subtype switch with an empty symbol name,
// which tells the row to use its key photo.
MainSidebarSymbol sidebarSymbol(const PHCollection& collection)
{
    namespace S = MainSidebarStrings;
    auto symbol = [](const char* name, const char* description) {
        return MainSidebarSymbol{QString::fromLatin1(name), S::localized(description, description)};
    };
    if (const auto album = collection.asAssetCollection()) {
        if (album->assetCollectionType() != PHAssetCollectionType::SmartAlbum)
            return {QString(), S::localized(S::kAlbum, S::kAlbum)};
        switch (album->assetCollectionSubtype()) {
        case PHAssetCollectionSubtype::SmartAlbumGeneric:
            return symbol("photo.on.rectangle", S::kLibraryAlbum);
        case PHAssetCollectionSubtype::SmartAlbumUserLibrary:
            return symbol("clock", S::kRecentsAlbum);
        case PHAssetCollectionSubtype::SmartAlbumRecentlyAdded:
            return symbol("clock", S::kRecentlyAddedAlbum);
        // Smart albums of other subtypes, the user's own among them, share the gear.
        default:
            return symbol("gearshape", S::kSmartAlbum);
        }
    }
    if (const auto list = collection.asCollectionList()) {
        if (list->collectionListType() == PHCollectionListType::SmartFolder)
            return symbol("gearshape", S::kSmartAlbum);
        return symbol("folder", S::kSmartAlbum);
    }
    return symbol("rectangle.stack", S::kSmartAlbum);
}
