#pragma once

#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class HelpItem;
class HelpOutlineModel;
class HelpWindowController;
class QTreeView;

// The help window's outline of topics. Choosing a topic sets the anchor; an anchor set from elsewhere selects its
// topic 0.2 s after the last change, expanding its ancestors and the topics the user expanded by hand.
class HelpSourceViewController : public QWidget {
    Q_OBJECT
public:
    explicit HelpSourceViewController(const QString& indexPath, QWidget* parent = nullptr);
    ~HelpSourceViewController() override;

    void setWindowController(HelpWindowController* controller);
    QTreeView* outlineView() const { return m_outlineView; }
    HelpOutlineModel* model() const { return m_model; }
    const HelpItem& helpItems() const { return *m_root; }

    std::optional<QString> anchor() const { return m_anchor; }
    void setAnchor(const std::optional<QString>& anchor);
    void selectAnchor();
    bool isSelectAnchorPending() const { return m_selectAnchorTimer.isActive(); }
    QSet<const HelpItem*> userExpandedItems() const { return m_userExpandedItems; }

private:
    void outlineSelectionDidChange();

    std::unique_ptr<HelpItem> m_root;
    HelpOutlineModel* m_model;
    QTreeView* m_outlineView;
    QPointer<HelpWindowController> m_windowController;
    std::optional<QString> m_anchor;
    bool m_isApplyingSelection = false;
    QSet<const HelpItem*> m_userExpandedItems;
    QTimer m_selectAnchorTimer;
};
