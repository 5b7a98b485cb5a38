/*
 * Finds help topics by walking the index tree and hands them to a handler on the calling thread.
 * The results point into the tree this object owns, so they last as long as the searcher and can
 * be passed later to localizedTitles and performAction.
 */
#include "app/help/HelpSearcher.h"

#include "app/help/HelpResources.h"

namespace {

constexpr int minimumSearchLength = 3;

} // namespace

HelpSearcher::HelpSearcher(const QString& indexPath)
    : m_help(HelpItem::loadIndex(indexPath))
{
}

HelpSearcher& HelpSearcher::shared()
{
    static HelpSearcher searcher(HelpResources::bundled().indexPath);
    return searcher;
}

void HelpSearcher::search(const QString& text, int, const Handler& handler)
{
    {
        // The lock ends with this block, before the handler runs, so a handler may call
        // searchString() or start another search without a deadlock.
        const std::lock_guard lock(m_mutex);
        m_searchString = text;
    }
    // Clears the earlier results even when the text is too short: "pr" gives one empty list, "pri"
    // an empty list and then the matches.
    handler({});
    if (text.size() < minimumSearchLength)
        return;
    QList<const HelpItem*> found;
    find(*m_help, text, found);
    handler(found);
}

void HelpSearcher::find(const HelpItem& entry, const QString& text, QList<const HelpItem*>& found) const
{
    if (entry.name.contains(text, Qt::CaseInsensitive)
        || (entry.searchIndex && entry.searchIndex->contains(text, Qt::CaseInsensitive)))
        found.append(&entry);
    for (const auto& child : entry.children)
        find(*child, text, found);
}

QStringList HelpSearcher::localizedTitles(const HelpItem* item) const
{
    QStringList titles;
    // The walk includes the root, so a named root heads the path; levels without a name are left
    // out.
    for (const HelpItem* level = item; level; level = level->parent) {
        if (!level->name.isEmpty())
            titles.prepend(level->name);
    }
    return titles;
}

void HelpSearcher::performAction(const HelpItem* item) const
{
    if (item && m_openHandler && !item->anchor.isEmpty())
        m_openHandler(item->anchor);
}

void HelpSearcher::setOpenHandler(std::function<void(const QString& anchor)> handler)
{
    m_openHandler = std::move(handler);
}

QString HelpSearcher::searchString() const
{
    const std::lock_guard lock(m_mutex);
    return m_searchString;
}
