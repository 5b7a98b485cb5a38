/*
 * Arranges the views of child controllers in a QSplitter, with one SplitViewItem per pane. Item,
 * child controller and splitter widget are inserted at the same index, and the layout code relies
 * on item i describing splitter pane i. Items hold the settings and call back through
 * SplitViewItemOwner when one changes; whether a pane is collapsed is read from the splitter
 * itself. Sizes are stored after a dragged handle or a collapse. Add the panes before setting the
 * autosave name, because stored sizes are applied at that moment and just for an equal number of
 * panes.
 */
#include "ui/base/SplitViewController.h"

#include "platform/actions/ActionRouter.h"
#include "platform/defaults/UserDefaults.h"

#include <QAction>
#include <QCoreApplication>
#include <QSplitter>

SplitViewController::SplitViewController(Qt::Orientation orientation, QObject* parent)
    : PlatformViewController(parent)
    , m_orientation(orientation)
{
    addActionHandler("toggleSidebar:", [this](QObject*) { toggleSidebar(); });
}

// The items outlive this body, as m_items is destroyed after it; without an owner they answer from
// their own fields instead of calling into a controller that is going away.
SplitViewController::~SplitViewController()
{
    for (const auto& item : m_items)
        item->setOwner(nullptr);
}

QWidget* SplitViewController::loadView()
{
    auto* splitter = new QSplitter(m_orientation);
    // Off as the general rule; applySettings then sets it pane by pane from canCollapse.
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(1);
    splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: palette(mid); }"));
    // Covers handles moved by the user. QSplitter::setSizes does not emit this signal, so
    // setItemCollapsed stores its result itself.
    connect(splitter, &QSplitter::splitterMoved, this, [this] { saveAutosave(); });
    return splitter;
}

// The cast relies on loadView returning a QSplitter, so a subclass that overrides loadView must
// return one too.
QSplitter* SplitViewController::splitView()
{
    return static_cast<QSplitter*>(view());
}

SplitViewItem* SplitViewController::addSplitViewItem(std::unique_ptr<SplitViewItem> item)
{
    return insertSplitViewItem(std::move(item), static_cast<int>(m_items.size()));
}

// Takes ownership of the item and returns a plain pointer to it, valid until the item is removed
// or this controller goes. An item that is null or has lost its controller is destroyed and gives
// null. The index is clamped: with two panes, 9 becomes 2 and appends.
SplitViewItem* SplitViewController::insertSplitViewItem(std::unique_ptr<SplitViewItem> item, int index)
{
    if (!item || !item->viewController())
        return nullptr;
    index = qBound(0, index, static_cast<int>(m_items.size()));
    SplitViewItem* const added = item.get();
    added->setOwner(this);
    m_items.insert(m_items.begin() + index, std::move(item));
    insertChildViewController(added->viewController(), index);
    splitView()->insertWidget(index, added->viewController()->view());
    added->viewController()->view()->show();
    // Needs both the entry in m_items, to find the index, and the widget in the splitter, to set
    // its collapsibility.
    applySettings(added);
    updateStretchFactors();
    // isCollapsed() would ask this controller now that the owner is set, so the wish from before
    // insertion is read from its own field.
    if (added->collapsedBeforeInsertion())
        setItemCollapsed(added, true);
    emit splitViewItemsChanged();
    return added;
}

// Destroys the item, so the caller's pointer is dead afterwards. The controller lives on without a
// parent, still holding its view, and belongs to the caller.
void SplitViewController::removeSplitViewItem(SplitViewItem* item)
{
    const int index = indexOfSplitViewItem(item);
    if (index < 0)
        return;
    // Moved out before the erase so that the item stays alive for the steps below.
    std::unique_ptr<SplitViewItem> removed = std::move(m_items[static_cast<size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    removed->setOwner(nullptr);
    if (PlatformViewController* controller = removed->viewController()) {
        controller->view()->hide();
        controller->view()->setParent(nullptr);
        removeChildViewController(controller);
    }
    updateStretchFactors();
    emit splitViewItemsChanged();
}

QList<SplitViewItem*> SplitViewController::splitViewItems() const
{
    QList<SplitViewItem*> items;
    for (const auto& item : m_items)
        items.append(item.get());
    return items;
}

SplitViewItem* SplitViewController::splitViewItemForViewController(const PlatformViewController* controller) const
{
    for (const auto& item : m_items) {
        if (item->viewController() == controller)
            return item.get();
    }
    return nullptr;
}

int SplitViewController::indexOfSplitViewItem(const SplitViewItem* item) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == item)
            return static_cast<int>(i);
    }
    return -1;
}

// A pane counts as collapsed when its splitter size is 0, however it got there. An item from
// elsewhere, a pane that cannot collapse, or a view not loaded yet gives false; the last check
// keeps a mere question from loading the view.
bool SplitViewController::itemIsCollapsed(const SplitViewItem* item) const
{
    const int index = indexOfSplitViewItem(item);
    if (index < 0 || !isViewLoaded() || !item->canCollapse())
        return false;
    auto* splitter = static_cast<QSplitter*>(const_cast<SplitViewController*>(this)->view());
    const QList<int> sizes = splitter->sizes();
    return index < sizes.size() && sizes.at(index) == 0;
}

// Moves the pane's space to or from one other pane so that the total stays the same where there is
// room. With sizes 200 and 600, collapsing the first remembers 200 and sets 0 and 800; expanding
// it takes 200 back and gives 200 and 600.
void SplitViewController::setItemCollapsed(SplitViewItem* item, bool collapsed)
{
    const int index = indexOfSplitViewItem(item);
    if (index < 0 || collapsed == itemIsCollapsed(item))
        return;
    QSplitter* splitter = splitView();
    QList<int> sizes = splitter->sizes();
    // The space goes to (or comes from) the pane that grows first.
    int receiver = -1;
    float lowest = 0;
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        if (i == index)
            continue;
        // On equal priorities the earlier pane stays the receiver; the pane being changed is left
        // out, so a lone pane has none.
        if (receiver < 0 || m_items[static_cast<size_t>(i)]->holdingPriority() < lowest) {
            receiver = i;
            lowest = m_items[static_cast<size_t>(i)]->holdingPriority();
        }
    }
    if (collapsed) {
        item->setSizeBeforeCollapse(sizes.at(index));
        // QSplitter turns a size of 0 into the pane's minimum unless the pane is collapsible, so
        // this comes before setSizes.
        splitter->setCollapsible(index, true);
        if (receiver >= 0)
            sizes[receiver] += sizes.at(index);
        sizes[index] = 0;
    } else {
        // At least 1 pixel, since 0 would read as collapsed: a remembered 0 with a minimum of -1
        // gives 1, with a minimum of 180 it gives 180.
        const int wanted = qMax(item->sizeBeforeCollapse(), qMax(item->minimumThickness(), 1));
        if (receiver >= 0)
            sizes[receiver] = qMax(0, sizes.at(receiver) - wanted);
        sizes[index] = wanted;
    }
    splitter->setSizes(sizes);
    splitter->setCollapsible(index, item->canCollapse());
    saveAutosave();
    emit splitViewItemCollapsedChanged(item);
}

void SplitViewController::applySettings(SplitViewItem* item)
{
    const int index = indexOfSplitViewItem(item);
    if (index < 0)
        return;
    QWidget* pane = item->viewController()->view();
    if (item->minimumThickness() >= 0) {
        if (m_orientation == Qt::Horizontal)
            pane->setMinimumWidth(item->minimumThickness());
        else
            pane->setMinimumHeight(item->minimumThickness());
    }
    splitView()->setCollapsible(index, item->canCollapse());
}

// Panes that share the lowest priority get stretch 1 and the others 0: priorities 260, 250, 250
// give 0, 1, 1. The exact float comparison works because lowest is a copy of one of the compared
// values.
void SplitViewController::updateStretchFactors()
{
    if (m_items.empty())
        return;
    float lowest = m_items.front()->holdingPriority();
    for (const auto& item : m_items)
        lowest = qMin(lowest, item->holdingPriority());
    for (size_t i = 0; i < m_items.size(); ++i)
        splitView()->setStretchFactor(static_cast<int>(i), m_items[i]->holdingPriority() == lowest ? 1 : 0);
}

SplitViewItem* SplitViewController::firstSidebarItem() const
{
    for (const auto& item : m_items) {
        if (item->behavior() == SplitViewItem::Behavior::Sidebar)
            return item.get();
    }
    return nullptr;
}

void SplitViewController::toggleSidebar()
{
    if (SplitViewItem* sidebar = firstSidebarItem())
        sidebar->setCollapsed(!sidebar->isCollapsed());
}

// The constructor registers the handler in every split view, so the answer has to depend on
// whether a sidebar is present.
bool SplitViewController::respondsToAction(const QByteArray& action) const
{
    if (action == "toggleSidebar:")
        return firstSidebarItem() != nullptr;
    return PlatformViewController::respondsToAction(action);
}

// Also sets the menu text to what the command would do next, so the title follows the sidebar's
// state at each validation.
bool SplitViewController::validateMenuItem(QAction* item)
{
    if (item && ActionRouter::selector(item) == "toggleSidebar:") {
        SplitViewItem* sidebar = firstSidebarItem();
        item->setText(sidebar && sidebar->isCollapsed()
                          ? QCoreApplication::translate("SplitViewController", "Show Sidebar")
                          : QCoreApplication::translate("SplitViewController", "Hide Sidebar"));
        return sidebar != nullptr;
    }
    return PlatformViewController::validateMenuItem(item);
}

QString SplitViewController::autosaveKey() const
{
    return QStringLiteral("NSSplitView Subview Frames ") + m_autosaveName;
}

void SplitViewController::setAutosaveName(const QString& name)
{
    m_autosaveName = name;
    restoreAutosave();
}

// Skipped without a name, during a restore, and while there are no panes, so an empty split view
// does not overwrite a stored layout.
void SplitViewController::saveAutosave()
{
    if (m_autosaveName.isEmpty() || m_restoring || m_items.empty())
        return;
    const QList<int> sizes = splitView()->sizes();
    QVariantList panes;
    for (size_t i = 0; i < m_items.size() && i < static_cast<size_t>(sizes.size()); ++i) {
        QVariantMap pane;
        pane.insert(QStringLiteral("size"), qint64(sizes.at(static_cast<int>(i))));
        pane.insert(QStringLiteral("collapsed"), m_items[i]->isCollapsed());
        pane.insert(QStringLiteral("sizeBeforeCollapse"), qint64(m_items[i]->sizeBeforeCollapse()));
        panes.append(pane);
    }
    UserDefaults::standard().setObject(panes, autosaveKey());
}

void SplitViewController::restoreAutosave()
{
    if (m_autosaveName.isEmpty())
        return;
    const std::optional<QVariantList> panes = UserDefaults::standard().arrayForKey(autosaveKey());
    // Stored for another set of panes: the layout starts fresh.
    if (!panes || panes->size() != static_cast<qsizetype>(m_items.size()))
        return;
    QList<int> sizes;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const QVariantMap pane = panes->at(static_cast<int>(i)).toMap();
        // A stored collapse is dropped when the pane may no longer collapse; it then gets its
        // minimum or at least 1.
        const bool collapsed = pane.value(QStringLiteral("collapsed")).toBool() && m_items[i]->canCollapse();
        const int size = qMax(0, pane.value(QStringLiteral("size")).toInt());
        m_items[i]->setSizeBeforeCollapse(qMax(0, pane.value(QStringLiteral("sizeBeforeCollapse")).toInt()));
        sizes.append(collapsed ? 0 : qMax(size, qMax(m_items[i]->minimumThickness(), 1)));
    }
    m_restoring = true;
    QSplitter* splitter = splitView();
    for (int i = 0; i < sizes.size(); ++i) {
        // Expanded panes were raised to 1 or more above, so 0 means collapsed here, and QSplitter
        // needs the permission before it accepts that size.
        if (sizes.at(i) == 0)
            splitter->setCollapsible(i, true);
    }
    splitter->setSizes(sizes);
    m_restoring = false;
}
