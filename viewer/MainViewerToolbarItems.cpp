// The toolbar items the viewer supplies to the main window (sort, filter, presentation group), their enabling
// rules, and the keyword change notice.
#include "viewer/MainViewerViewController.h"

#include "library/AssetCollection.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/Dispatch.h"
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
        setCheckable(true);
    }

protected:
    QWidget* createWidget(QWidget* parent) override
    {
        auto* control = new QToolButton(parent);
        control->setObjectName(objectName() + QStringLiteral("Control"));
        control->setPopupMode(QToolButton::InstantPopup);
        control->setMenu(m_menu);
        control->setCheckable(true);
        control->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(m_symbol)));
        control->setText(text());
        control->setToolTip(toolTip());
        control->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        const auto sync = [this, control] {
            control->setChecked(isChecked());
            control->setEnabled(isEnabled());
        };
        connect(this, &QAction::changed, control, sync);
        sync();
        return control;
    }

private:
    QPointer<QMenu> m_menu;
    QString m_symbol;
};

} // namespace

QWidgetAction* MainViewerViewController::toolbarSortMenuItem()
{
    if (!m_toolbarSortMenuItem) {
        m_toolbarSortMenuItem =
            new ToolbarMenuItem(QStringLiteral("sortAssets"), m_sortMenu, QStringLiteral("arrow.up.arrow.down.circle"),
                                nullptr);
        m_toolbarSortMenuItem->setText(tr("Sort", "Sort toolbar item label"));
        m_toolbarSortMenuItem->setIconText(tr("Sort", "Sort toolbar item palettelabel"));
        m_toolbarSortMenuItem->setToolTip(tr("Sort", "Sort toolbar item tool tip"));
        updateViewModeControls();
    }
    return m_toolbarSortMenuItem;
}

QWidgetAction* MainViewerViewController::toolbarFilterMenuItem()
{
    if (!m_toolbarFilterMenuItem) {
        m_toolbarFilterMenuItem = new ToolbarMenuItem(QStringLiteral("filterAssets"), m_filterMenu,
                                                      QStringLiteral("line.horizontal.3.decrease.circle"), nullptr);
        m_toolbarFilterMenuItem->setText(tr("Filter", "Filter toolbar item label"));
        m_toolbarFilterMenuItem->setIconText(tr("Filter", "Filter toolbar item palettelabel"));
        m_toolbarFilterMenuItem->setToolTip(tr("Filter", "Filter toolbar item tool tip"));
        updateViewModeControls();
        applyFilterHighlight();
    }
    return m_toolbarFilterMenuItem;
}

ToolbarViewItemGroup* MainViewerViewController::toolbarViewItemGroup()
{
    if (!m_toolbarViewItemGroup) {
        m_toolbarViewItemGroup = new ToolbarViewItemGroup;
        connect(m_toolbarViewItemGroup, &ToolbarViewItemGroup::itemChosen, this, [this] {
            performAction("toolbarViewModeDidSelectItem:", m_toolbarViewItemGroup);
        });
        updateViewModeControls();
        updateViewModeEnabling();
    }
    return m_toolbarViewItemGroup;
}

QString MainViewerViewController::keywordChangeNoticeSubtitle(bool added, qsizetype count)
{
    return (added ? tr("✓ Added to ") : tr("⤬ Removed from ")) + QString::number(count) + tr(" Photos");
}

void MainViewerViewController::showKeywordChangeNotice(const QString& keywordTitle, bool added, const AssetList& assets)
{
    QPointer<MainViewerViewController> weakSelf = this;
    const QString subtitle = keywordChangeNoticeSubtitle(added, qsizetype(assets.size()));
    Dispatch::runOnMain([weakSelf, keywordTitle, subtitle] {
        if (weakSelf && weakSelf->m_noticePresenter && weakSelf->isViewLoaded() && weakSelf->view()->window())
            weakSelf->m_noticePresenter(keywordTitle, subtitle);
    });
}
