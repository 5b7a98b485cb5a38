/*
 * Shows the topics in a tree view and keeps its selection and the current anchor in step. A click
 * goes through setAnchor to the window controller and starts a timer; when that fires,
 * selectAnchor rearranges the outline and selects the topic. That selection reports back to
 * setAnchor, which stops the circle because the anchor is unchanged.
 */
#include "app/help/HelpSourceViewController.h"

#include "app/help/HelpItem.h"
#include "app/help/HelpOutlineModel.h"
#include "app/help/HelpWindowController.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

constexpr int selectAnchorDelayMs = 200;

} // namespace

HelpSourceViewController::HelpSourceViewController(const QString& indexPath, QWidget* parent)
    : QWidget(parent)
    , m_root(HelpItem::loadIndex(indexPath))
    , m_model(new HelpOutlineModel(m_root.get(), this))
    , m_outlineView(new QTreeView(this))
{
    setObjectName(QStringLiteral("helpSource"));
    m_outlineView->setObjectName(QStringLiteral("helpOutline"));
    m_outlineView->setHeaderHidden(true);
    m_outlineView->setModel(m_model);
    m_outlineView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_outlineView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_outlineView);

    // Rapid anchor changes yield one selection, 0.2 s after the last.
    m_selectAnchorTimer.setSingleShot(true);
    m_selectAnchorTimer.setInterval(selectAnchorDelayMs);
    connect(&m_selectAnchorTimer, &QTimer::timeout, this, &HelpSourceViewController::selectAnchor);
    // The view has a selection model only after setModel, so this connection must follow it.
    connect(m_outlineView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &HelpSourceViewController::outlineSelectionDidChange);
    connect(m_outlineView, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // Expansions made by selectAnchor are not the user's and must not be remembered as such.
        if (!m_isApplyingSelection)
            m_userExpandedItems.insert(HelpOutlineModel::item(index));
    });
    connect(m_outlineView, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (!m_isApplyingSelection)
            m_userExpandedItems.remove(HelpOutlineModel::item(index));
    });
}

HelpSourceViewController::~HelpSourceViewController() = default;

void HelpSourceViewController::setWindowController(HelpWindowController* controller)
{
    m_windowController = controller;
}

void HelpSourceViewController::setAnchor(const std::optional<QString>& anchor)
{
    if (anchor == m_anchor)
        return;
    // Stored before the controller is told, so a call back with the same anchor returns at once.
    m_anchor = anchor;
    if (m_windowController)
        m_windowController->setAnchor(anchor);
    // Starting a running timer begins the wait again: changes at 0, 150 and 300 ms give one
    // selection at 500 ms.
    m_selectAnchorTimer.start();
}

void HelpSourceViewController::outlineSelectionDidChange()
{
    const QModelIndexList rows = m_outlineView->selectionModel()->selectedRows();
    // An emptied selection leaves the anchor as it is.
    if (rows.isEmpty())
        return;
    if (const HelpItem* item = HelpOutlineModel::item(rows.first()))
        setAnchor(item->anchor);
}

void HelpSourceViewController::selectAnchor()
{
    if (!m_anchor) {
        // The top of the page (Back to where no topic was chosen): no topic is highlighted.
        m_outlineView->selectionModel()->clearSelection();
        return;
    }
    const HelpItem* topic = m_root->find(*m_anchor);
    // An anchor that is not in the index leaves the selection and the expanded topics untouched.
    if (!topic)
        return;
    m_isApplyingSelection = true;
    m_outlineView->collapseAll();
    // Stops below the root, which has no index to expand.
    for (const HelpItem* ancestor = topic->parent; ancestor && ancestor != m_root.get(); ancestor = ancestor->parent)
        m_outlineView->expand(m_model->indexFor(ancestor));
    // collapseAll also closed what the user had opened, so those topics are opened again.
    for (const HelpItem* item : std::as_const(m_userExpandedItems))
        m_outlineView->expand(m_model->indexFor(item));
    m_isApplyingSelection = false;
    const QModelIndex row = m_model->indexFor(topic);
    if (row.isValid())
        m_outlineView->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
