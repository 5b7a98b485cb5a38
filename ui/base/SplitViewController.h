#pragma once

#include "ui/base/PlatformViewController.h"
#include "ui/base/SplitViewItem.h"
#include "ui/base/SplitViewItemOwner.h"

#include <memory>
#include <vector>

class QSplitter;

// Stands in for the platform's split view controller over a QSplitter: items in order, minimum thickness, holding
// priorities, collapsing, the sidebar toggle and the pane sizes kept under an autosave name.
class SplitViewController : public PlatformViewController, private SplitViewItemOwner {
    Q_OBJECT
public:
    explicit SplitViewController(Qt::Orientation orientation = Qt::Horizontal, QObject* parent = nullptr);
    ~SplitViewController() override;

    QSplitter* splitView();

    SplitViewItem* addSplitViewItem(std::unique_ptr<SplitViewItem> item);
    SplitViewItem* insertSplitViewItem(std::unique_ptr<SplitViewItem> item, int index);
    void removeSplitViewItem(SplitViewItem* item);
    QList<SplitViewItem*> splitViewItems() const;
    SplitViewItem* splitViewItemForViewController(const PlatformViewController* controller) const;
    int indexOfSplitViewItem(const SplitViewItem* item) const;

    // Pane sizes and collapsed states are restored now and kept in the user defaults under
    // "NSSplitView Subview Frames <name>" whenever they change.
    void setAutosaveName(const QString& name);
    QString autosaveName() const { return m_autosaveName; }

    bool validateMenuItem(QAction* item) override;
    // A split view without a sidebar leaves the sidebar command to the split views around it.
    bool respondsToAction(const QByteArray& action) const override;

signals:
    void splitViewItemsChanged();
    void splitViewItemCollapsedChanged(SplitViewItem* item);

protected:
    QWidget* loadView() override;

private:
    // What its items ask of it.
    bool itemIsCollapsed(const SplitViewItem* item) const override;
    void setItemCollapsed(SplitViewItem* item, bool collapsed) override;
    void applySettings(SplitViewItem* item) override;
    void updateStretchFactors() override;
    void toggleSidebar();
    SplitViewItem* firstSidebarItem() const;
    QString autosaveKey() const;
    void saveAutosave();
    void restoreAutosave();

    Qt::Orientation m_orientation;
    std::vector<std::unique_ptr<SplitViewItem>> m_items;
    QString m_autosaveName;
    bool m_restoring = false;
};
