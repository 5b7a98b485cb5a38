/*
 * Makes the toolbar's sort, filter and presentation items on first request and keeps them in step
 * with the viewer. Each getter creates its item once, remembers it and applies the current state
 * straight away, since earlier updates had no item to act on. The update methods skip items that
 * do not exist yet. What they set on a menu item reaches its button through the action's `changed`
 * signal.
 */
#include "viewer/MainViewerToolbarItems.h"

#include "library/AssetCollection.h"
#include "ui/controls/ToolbarMenuControl.h"
#include "viewer/MainViewerMenus.h"
#include "viewer/MainViewerPresentations.h"
#include "viewer/MainViewerViewController.h"
#include "viewer/ToolbarViewItemGroup.h"

#include <QIcon>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// A toolbar item whose one control opens a menu; checked shows the control highlighted.
class ToolbarMenuItem : public QWidgetAction {
public:
    ToolbarMenuItem(const QString& identifier, QMenu* menu, const QString& symbol, QObject* parent)
        : QWidgetAction(parent), m_menu(menu), m_symbol(symbol)
    {
        setObjectName(identifier);
        // Needed for the highlight: an action that is not checkable does not report itself as
        // checked.
        setCheckable(true);
    }

protected:
    // Qt asks for a separate widget for each toolbar that holds the action, so the control is not
    // stored in the item.
    QWidget* createWidget(QWidget* parent) override
    {
        auto* control = new ToolbarMenuControl(parent);
        // Derived from the item's name, so "sortAssets" gives "sortAssetsControl".
        control->setObjectName(objectName() + QStringLiteral("Control"));
        // Icon, label and tool tip are read once, when the control is made; the getters set the
        // texts before they return the item.
        QToolButton* segment = control->segment(
            control->addSegment(QIcon(QStringLiteral(":/icons/%1.svg").arg(m_symbol)), toolTip(), m_menu));
        segment->setCheckable(true);
        segment->setText(text());
        segment->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        const auto sync = [this, control, segment] {
            segment->setChecked(isChecked());
            control->setEnabled(isEnabled());
        };
        // The control is the connection's context, so the connection ends with it and the captured
        // pointers are not used afterwards.
        connect(this, &QAction::changed, control, sync);
        // The signal only reports later changes, so the state at creation is copied here.
        sync();
        return control;
    }

private:
    QPointer<QMenu> m_menu;
    QString m_symbol;
};

} // namespace

MainViewerToolbarItems::MainViewerToolbarItems(MainViewerViewController& viewer, const MainViewerMenus& menus,
                                               const MainViewerPresentations& presentations)
    : m_viewer(viewer), m_menus(menus), m_presentations(presentations)
{
}

// The items are made without a parent, so they are deleted here. Deleting null does nothing, which
// covers items that were never requested.
MainViewerToolbarItems::~MainViewerToolbarItems()
{
    delete m_toolbarSortMenuItem.data();
    delete m_toolbarFilterMenuItem.data();
    delete m_toolbarViewItemGroup.data();
}

QWidgetAction* MainViewerToolbarItems::toolbarSortMenuItem()
{
    if (!m_toolbarSortMenuItem) {
        m_toolbarSortMenuItem = new ToolbarMenuItem(QStringLiteral("sortAssets"), m_menus.sortMenu(),
                                                    QStringLiteral("arrow.up.arrow.down.circle"), nullptr);
        m_toolbarSortMenuItem->setText(MainViewerViewController::tr("Sort", "Sort toolbar item label"));
        m_toolbarSortMenuItem->setIconText(MainViewerViewController::tr("Sort", "Sort toolbar item palettelabel"));
        m_toolbarSortMenuItem->setToolTip(MainViewerViewController::tr("Sort", "Sort toolbar item tool tip"));
        // An item made while the detail side is shown has to start disabled.
        updateViewModeControls();
    }
    return m_toolbarSortMenuItem;
}

QWidgetAction* MainViewerToolbarItems::toolbarFilterMenuItem()
{
    if (!m_toolbarFilterMenuItem) {
        m_toolbarFilterMenuItem = new ToolbarMenuItem(QStringLiteral("filterAssets"), m_menus.filterMenu(),
                                                      QStringLiteral("line.horizontal.3.decrease.circle"), nullptr);
        m_toolbarFilterMenuItem->setText(MainViewerViewController::tr("Filter", "Filter toolbar item label"));
        m_toolbarFilterMenuItem->setIconText(
            MainViewerViewController::tr("Filter", "Filter toolbar item palettelabel"));
        m_toolbarFilterMenuItem->setToolTip(MainViewerViewController::tr("Filter", "Filter toolbar item tool tip"));
        updateViewModeControls();
        // A filter may already be active when the item is first requested.
        applyFilterHighlight();
    }
    return m_toolbarFilterMenuItem;
}

ToolbarViewItemGroup* MainViewerToolbarItems::toolbarViewItemGroup()
{
    if (!m_toolbarViewItemGroup) {
        m_toolbarViewItemGroup = new ToolbarViewItemGroup;
        // The captured `this` stays valid because the destructor deletes the group, which ends the
        // connection.
        QObject::connect(m_toolbarViewItemGroup, &ToolbarViewItemGroup::itemChosen, &m_viewer, [this] {
            m_viewer.performAction("toolbarViewModeDidSelectItem:", m_toolbarViewItemGroup);
        });
        updateViewModeControls();
        updateViewModeEnabling();
    }
    return m_toolbarViewItemGroup;
}

void MainViewerToolbarItems::updateViewModeControls()
{
    // Sorting and filtering are offered only beside the grid and the list.
    const bool master = m_presentations.masterShown();
    if (m_toolbarViewItemGroup)
        m_toolbarViewItemGroup->setSelectedIndex(m_presentations.shownPresentation());
    if (m_toolbarSortMenuItem)
        m_toolbarSortMenuItem->setEnabled(master);
    if (m_toolbarFilterMenuItem)
        m_toolbarFilterMenuItem->setEnabled(master);
}

void MainViewerToolbarItems::updateViewModeEnabling()
{
    if (!m_toolbarViewItemGroup)
        return;
    const AssetCollectionPtr collection = m_viewer.assetCollection();
    // A missing collection counts as empty and disables all four items, provided nothing is
    // selected.
    const int count = collection ? collection->count() : 0;
    m_toolbarViewItemGroup->setItemEnabled(0, count > 0);
    m_toolbarViewItemGroup->setItemEnabled(1, count > 0);
    // Single needs a selected photo, while compare needs only two photos in the collection. With 5
    // photos and none selected, grid, list and compare are enabled and single is not.
    m_toolbarViewItemGroup->setItemEnabled(2, m_viewer.selectionCount() > 0);
    m_toolbarViewItemGroup->setItemEnabled(3, count > 1);
}

void MainViewerToolbarItems::applyFilterHighlight()
{
    // Checked means highlighted: the item passes this on to its button.
    if (m_toolbarFilterMenuItem)
        m_toolbarFilterMenuItem->setChecked(m_viewer.isFiltering());
}
