/*
 * Builds the tree of help topics from a property list value and answers lookups in it. loadIndex
 * reads the file and passes its value to indexFromValue, which fills the root through two
 * functions that call each other: one makes a topic, the other adds its sub-topics. The first bad
 * entry, at any depth, abandons the whole tree, so callers see all topics or none. The reason
 * travels up through the error pointer, and loadIndex prints it.
 */
#include "app/help/HelpItem.h"

#include "platform/plist/PropertyList.h"

#include <QVariantMap>

#include <cstdio>
#include <deque>

namespace {

const QString itemsKey = QStringLiteral("items");

bool fillChildren(HelpItem& item, const QVariantMap& entry, QString* error);

std::unique_ptr<HelpItem> itemFromEntry(const QVariant& value, const HelpItem* parent, QString* error)
{
    const QVariantMap entry = value.toMap();
    const QVariant anchor = entry.value(QStringLiteral("anchor"));
    // The stored type is checked because QVariant would convert: an anchor of 12 would pass as the
    // text "12", but here it is refused.
    if (value.userType() != QMetaType::QVariantMap || anchor.userType() != QMetaType::QString) {
        *error = QStringLiteral("an entry has no anchor");
        return nullptr;
    }
    auto item = std::make_unique<HelpItem>();
    item->anchor = anchor.toString();
    const QVariant name = entry.value(QStringLiteral("name"));
    item->name = name.userType() == QMetaType::QString ? name.toString() : QString();
    const QVariant searchIndex = entry.value(QStringLiteral("searchIndex"));
    if (searchIndex.userType() == QMetaType::QString)
        item->searchIndex = searchIndex.toString();
    // The bare pointer stays good while the tree grows: the children vector moves its owning
    // pointers when it reallocates, not the items themselves.
    item->parent = parent;
    if (!fillChildren(*item, entry, error))
        return nullptr;
    return item;
}

bool fillChildren(HelpItem& item, const QVariantMap& entry, QString* error)
{
    const QVariant items = entry.value(itemsKey);
    // A topic without sub-topics must still carry an empty list; a missing one is an error.
    if (items.userType() != QMetaType::QVariantList) {
        *error = QStringLiteral("the entry \"%1\" has no items").arg(item.anchor);
        return false;
    }
    for (const QVariant& child : items.toList()) {
        std::unique_ptr<HelpItem> made = itemFromEntry(child, &item, error);
        if (!made)
            return false;
        item.children.push_back(std::move(made));
    }
    return true;
}

} // namespace

std::unique_ptr<HelpItem> HelpItem::indexFromValue(const QVariant& value, QString* error)
{
    auto root = std::make_unique<HelpItem>();
    const QVariantMap map = value.toMap();
    if (value.userType() != QMetaType::QVariantMap) {
        *error = QStringLiteral("the index is not a dictionary");
        return root;
    }
    const QVariant name = map.value(QStringLiteral("name"));
    root->name = name.userType() == QMetaType::QString ? name.toString() : QString();
    const QVariant searchIndex = map.value(QStringLiteral("searchIndex"));
    if (searchIndex.userType() == QMetaType::QString)
        root->searchIndex = searchIndex.toString();
    // Entries before the bad one have already been added, so they are dropped here to leave no
    // partial index.
    if (!fillChildren(*root, map, error))
        root->children.clear();
    return root;
}

std::unique_ptr<HelpItem> HelpItem::loadIndex(const QString& path)
{
    QString error;
    const std::optional<QVariant> value = PropertyList::read(path, &error);
    std::unique_ptr<HelpItem> root = value ? indexFromValue(*value, &error) : std::make_unique<HelpItem>();
    // A well-formed index with an empty list sets no error, hence the text "no topics".
    if (root->children.empty()) {
        std::fprintf(stdout, "Help index %s could not be read: %s\n", path.toLocal8Bit().constData(),
                     (error.isEmpty() ? QStringLiteral("no topics") : error).toLocal8Bit().constData());
        std::fflush(stdout);
    }
    return root;
}

// The queue starts with the children, so the root itself is never returned, not even for an empty
// anchor.
const HelpItem* HelpItem::find(const QString& wanted) const
{
    std::deque<const HelpItem*> queue;
    for (const auto& child : children)
        queue.push_back(child.get());
    while (!queue.empty()) {
        const HelpItem* item = queue.front();
        queue.pop_front();
        if (item->anchor == wanted)
            return item;
        for (const auto& child : item->children)
            queue.push_back(child.get());
    }
    return nullptr;
}

// Compares addresses, not anchors, because two siblings with equal anchors still need different
// rows.
int HelpItem::row() const
{
    if (!parent)
        return 0;
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this)
            return int(i);
    return 0;
}
