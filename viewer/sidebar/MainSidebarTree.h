#pragma once

#include "viewer/sidebar/MainSidebarItem.h"

#include <QStringList>

#include <optional>

// The sidebar's tree: building it, naming rows across launches by item paths, and finding a dragged row.
namespace MainSidebarTree {

// [Photos (Library, Recents), My Albums, Shared Albums], fetched from the manager's library.
MainSidebarItemList buildTopLevelItems();

// The persistent form of a fetched row: collection keys (else ids) from the top-level group down; none for other
// rows and when a row on the way has neither.
std::optional<QStringList> itemPath(MainSidebarItem* item);
// The row a stored path names, or none.
MainSidebarItem* itemForPath(const MainSidebarItemList& topLevelItems, const QStringList& path);

// Breadth-first through the fetched groups (reading lazy children) for the row showing that collection.
MainSidebarFetchedSidebarItem* itemWithLocalIdentifier(const MainSidebarItemList& topLevelItems,
                                                        const QString& localIdentifier);

} // namespace MainSidebarTree
