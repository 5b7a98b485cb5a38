/*
 * Builds the rows of the library sidebar and refreshes them after a library change. A row turns
 * its fetch result into child rows on first read and keeps them; a folder row without a result
 * runs the fetch first. A refresh builds a new list around the existing row objects, which the
 * caller has to store. Parents share ownership of their children, while a child points back with a
 * raw pointer that is set again whenever the row is put into a new list.
 */
#include "viewer/sidebar/MainSidebarItem.h"

#include "library/PHCollectionPersistentIdentifier.h"
#include "library/PhotoLibraryManager.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHCollectionList.h"

// The dynamic types must match too, so a privacy row never equals a plain fetched row. Names are
// not compared, and two absent ids or two absent keys count as equal.
bool MainSidebarItem::isEqualItem(const MainSidebarItem& other) const
{
    return typeid(*this) == typeid(other) && id() == other.id()
        && cachedPersistentIdentifier() == other.cachedPersistentIdentifier();
}

void MainSidebarListItem::appendChild(MainSidebarItemPtr child)
{
    // The parent is set first because the move below leaves child empty.
    child->setParent(this);
    m_children.push_back(std::move(child));
}

void MainSidebarFetchedSidebarItem::setValue(const PHCollectionPtr& value)
{
    m_value = value;
    m_cachedPersistentIdentifier = value ? std::optional<QString>(collectionKey(*value)) : std::nullopt;
}

const MainSidebarItemList* MainSidebarFetchedSidebarItem::children()
{
    if (m_children)
        return &*m_children;
    // A fetch result that was set beforehand is used as it is. A row with neither result nor
    // folder gets an empty list, which is remembered like a full one.
    if (m_fetchResult.isNull()) {
        if (const auto folder = m_value ? m_value->asCollectionList() : nullptr) {
            PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
            options.setIncludeUserSmartAlbums(true);
            m_fetchResult = PHCollection::fetchCollectionsInCollectionList(*folder, options);
            m_fetchOptions = options;
        }
    }
    m_children = makeChildren(nullptr);
    return &*m_children;
}

MainSidebarItemList MainSidebarFetchedSidebarItem::refreshedChildren()
{
    // Children made just now already show the fetch result.
    if (!m_children) {
        children();
        return *m_children;
    }
    // Only fetched items with a value enter the map: the value is the key, and the static cast in
    // makeChildren relies on the type.
    ItemsByCollection existing;
    for (const MainSidebarItemPtr& child : *m_children) {
        if (asFetchedItem(child.get()) && child->value())
            existing[child->value()] = child;
    }
    return makeChildren(&existing);
}

MainSidebarItemList MainSidebarFetchedSidebarItem::makeChildren(const ItemsByCollection* existing)
{
    MainSidebarItemList made;
    if (m_fetchResult.isNull())
        return made;
    made.reserve(size_t(m_fetchResult.count()));
    for (const PHCollectionPtr& collection : m_fetchResult) {
        if (!collection || !isSidebarCollection(*collection))
            continue;
        const auto found = existing ? existing->find(collection) : ItemsByCollection::const_iterator();
        if (existing && found != existing->end()) {
            auto* reused = static_cast<MainSidebarFetchedSidebarItem*>(found->second.get());
            // The same object goes into the new list while the current list still holds it.
            // MainSidebarModel::replaceChildren recognises kept rows by this pointer.
            reused->setParent(this);
            reused->setName(collection->localizedTitle().value_or(QString()));
            reused->setValue(collection);
            made.push_back(found->second);
            continue;
        }
        made.push_back(makeChild(collection));
    }
    return made;
}

MainSidebarItemPtr MainSidebarFetchedSidebarItem::makeChild(const PHCollectionPtr& collection)
{
    auto child = std::make_shared<MainSidebarFetchedSidebarItem>();
    child->setName(collection->localizedTitle().value_or(QString()));
    child->setValue(collection);
    child->setParent(this);
    child->setNameEditable(isUserEditableCollection(*collection)
                           && collection->canPerformEditOperation(PHCollectionEditOperation::Rename));
    return child;
}

bool MainSidebarFetchedSidebarItem::isSameItem(const MainSidebarItem& other) const
{
    if (m_value && other.value())
        return m_value->localIdentifier() == other.value()->localIdentifier();
    return m_id == other.id();
}

// Type and subtype must both match: a smart album of subtype SmartAlbumUserLibrary is refused
// although its type is accepted.
bool isUserEditableCollection(const PHCollection& collection)
{
    if (const auto album = collection.asAssetCollection()) {
        return (album->assetCollectionType() == PHAssetCollectionType::Album
                && album->assetCollectionSubtype() == PHAssetCollectionSubtype::AlbumRegular)
            || (album->assetCollectionType() == PHAssetCollectionType::SmartAlbum
                && album->assetCollectionSubtype() == PHAssetCollectionSubtype::SmartAlbumUserSmartAlbum);
    }
    if (const auto folder = collection.asCollectionList())
        return folder->collectionListType() == PHCollectionListType::Folder
            && folder->collectionListSubtype() == PHCollectionListSubtype::RegularFolder;
    return false;
}

std::optional<int> positionAmongChildren(MainSidebarItem& parent, const MainSidebarItem& item)
{
    const MainSidebarItemList* children = parent.children();
    if (!children)
        return std::nullopt;
    for (size_t i = 0; i < children->size(); ++i) {
        // Rows that are not fetched items cannot match but still count, so the result is the row
        // in the full list.
        const auto* child = asFetchedItem((*children)[i].get());
        if (child && child->isSameItem(item))
            return int(i);
    }
    return std::nullopt;
}
