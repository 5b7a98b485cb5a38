/*
 * Presents the help tree to a view without copying it: each index carries the address of its
 * topic, and the parent and text are read from there. The root stands for the invalid index, so
 * its children are the top-level rows.
 */
#include "app/help/HelpOutlineModel.h"

#include "app/help/HelpItem.h"

HelpOutlineModel::HelpOutlineModel(const HelpItem* root, QObject* parent)
    : QAbstractItemModel(parent)
    , m_root(root)
{
}

const HelpItem* HelpOutlineModel::item(const QModelIndex& index)
{
    return index.isValid() ? static_cast<const HelpItem*>(index.internalPointer()) : nullptr;
}

QModelIndex HelpOutlineModel::indexFor(const HelpItem* item) const
{
    // The root has no index of its own, which is how parent() of a top-level topic comes out
    // invalid.
    if (!item || item == m_root || !item->parent)
        return {};
    return createIndex(item->row(), 0, const_cast<HelpItem*>(item));
}

QModelIndex HelpOutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    const HelpItem* container = parent.isValid() ? item(parent) : m_root;
    if (column != 0 || row < 0 || row >= int(container->children.size()))
        return {};
    return createIndex(row, 0, container->children[size_t(row)].get());
}

QModelIndex HelpOutlineModel::parent(const QModelIndex& index) const
{
    const HelpItem* child = item(index);
    return child ? indexFor(child->parent) : QModelIndex();
}

int HelpOutlineModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention for tree models, only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const HelpItem* container = parent.isValid() ? item(parent) : m_root;
    return int(container->children.size());
}

int HelpOutlineModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant HelpOutlineModel::data(const QModelIndex& index, int role) const
{
    const HelpItem* topic = item(index);
    if (!topic || role != Qt::DisplayRole)
        return {};
    return topic->name;
}
