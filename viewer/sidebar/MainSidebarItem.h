#pragma once

#include "platform/photos/PHCollection.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "viewer/UserCollectionKinds.h"

#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class MainSidebarItem;
using MainSidebarItemPtr = std::shared_ptr<MainSidebarItem>;
using MainSidebarItemList = std::vector<MainSidebarItemPtr>;

// One row of the library sidebar. The outline's model indexes point at items, and a library change reuses the
// items of unchanged collections, so rows keep their identity (selection, expansion) across refreshes.
class MainSidebarItem {
public:
    virtual ~MainSidebarItem() = default;
    MainSidebarItem(const MainSidebarItem&) = delete;
    MainSidebarItem& operator=(const MainSidebarItem&) = delete;

    virtual QString name() const = 0;
    virtual bool nameEditable() const = 0;
    virtual std::optional<QString> id() const = 0;
    virtual PHCollectionPtr value() const = 0;
    // The rows under this one; a fetched item makes them on first read.
    virtual const MainSidebarItemList* children() = 0;
    // Held weakly here: the parent owns its children.
    MainSidebarItem* parent() const { return m_parent; }
    void setParent(MainSidebarItem* parent) { m_parent = parent; }
    // Where the item was last found among its siblings: the model looks there first.
    int rowHint() const { return m_rowHint; }
    void setRowHint(int row) const { m_rowHint = row; }

    // The item's identity: its id and the collection key of its value as taken when the value was set.
    virtual std::optional<QString> cachedPersistentIdentifier() const = 0;
    bool isEqualItem(const MainSidebarItem& other) const;

protected:
    MainSidebarItem() = default;

private:
    MainSidebarItem* m_parent = nullptr;
    mutable int m_rowHint = 0;
};

// A row whose children are given (the Photos group).
class MainSidebarListItem final : public MainSidebarItem {
public:
    MainSidebarListItem(QString name, std::optional<QString> id) : m_name(std::move(name)), m_id(std::move(id)) { }

    QString name() const override { return m_name; }
    bool nameEditable() const override { return false; }
    std::optional<QString> id() const override { return m_id; }
    PHCollectionPtr value() const override { return nullptr; }
    const MainSidebarItemList* children() override { return &m_children; }
    std::optional<QString> cachedPersistentIdentifier() const override { return std::nullopt; }

    void appendChild(MainSidebarItemPtr child);

private:
    QString m_name;
    std::optional<QString> m_id;
    MainSidebarItemList m_children;
};

// A row whose children come from a fetch of collections: My Albums, Shared Albums, folders; also the rows of
// Library, Recents and the albums, which have none.
class MainSidebarFetchedSidebarItem : public MainSidebarItem {
public:
    using ItemsByCollection = std::unordered_map<PHCollectionPtr, MainSidebarItemPtr, PHObjectHash, PHObjectEqual>;

    MainSidebarFetchedSidebarItem() = default;

    QString name() const override { return m_name; }
    void setName(const QString& name) { m_name = name; }
    bool nameEditable() const override { return m_nameEditable; }
    void setNameEditable(bool editable) { m_nameEditable = editable; }
    std::optional<QString> id() const override { return m_id; }
    void setId(const std::optional<QString>& id) { m_id = id; }
    PHCollectionPtr value() const override { return m_value; }
    // Also takes the value's collection key as the item's identity.
    void setValue(const PHCollectionPtr& value);
    std::optional<QString> cachedPersistentIdentifier() const override { return m_cachedPersistentIdentifier; }

    const PHFetchResult<PHCollection>& fetchResult() const { return m_fetchResult; }
    void setFetchResult(const PHFetchResult<PHCollection>& result) { m_fetchResult = result; }
    const std::optional<PHFetchOptions>& fetchOptions() const { return m_fetchOptions; }
    void setFetchOptions(const std::optional<PHFetchOptions>& options) { m_fetchOptions = options; }

    // Made on first read: a folder fetches its children then.
    const MainSidebarItemList* children() override;
    bool childrenAreLoaded() const { return m_children.has_value(); }
    // The children the fetch result gives now, reusing the current children of equal collections (renamed and
    // re-valued in place). The caller stores them with setChildren (the model, so that it can tell the view).
    MainSidebarItemList refreshedChildren();
    void setChildren(MainSidebarItemList children) { m_children = std::move(children); }
    // Direct access for the model while it applies a refresh step by step.
    MainSidebarItemList& mutableChildren() { return *m_children; }

    // The fetch result's objects, in order, that the sidebar shows as children.
    MainSidebarItemList makeChildren(const ItemsByCollection* existing);
    MainSidebarItemPtr makeChild(const PHCollectionPtr& collection);

    // Same row: equal values' local identifiers, or (either without value) equal ids.
    bool isSameItem(const MainSidebarItem& other) const;

private:
    QString m_name;
    bool m_nameEditable = false;
    std::optional<QString> m_id;
    PHCollectionPtr m_value;
    std::optional<QString> m_cachedPersistentIdentifier;
    PHFetchResult<PHCollection> m_fetchResult;
    std::optional<PHFetchOptions> m_fetchOptions;
    std::optional<MainSidebarItemList> m_children;
};

// The one row shown while the application lacks access to the library.
class MainSidebarPrivacyItem final : public MainSidebarFetchedSidebarItem {
};

// Albums, the user's smart albums and plain folders may be renamed, when the library allows it.
bool isUserEditableCollection(const PHCollection& collection);
// Index of the first fetched child of `parent` that is the same row as `item`; none when absent.
std::optional<int> positionAmongChildren(MainSidebarItem& parent, const MainSidebarItem& item);

inline MainSidebarFetchedSidebarItem* asFetchedItem(MainSidebarItem* item)
{
    return dynamic_cast<MainSidebarFetchedSidebarItem*>(item);
}
