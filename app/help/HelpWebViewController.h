#pragma once

#include "platform/actions/Responder.h"

#include "app/help/HelpResources.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class HelpPage;
class HelpWindowController;
class QLineEdit;

// The help window's page pane: the help page scrolled to the current anchor, with find, history, opening in the
// browser and printing. The page reports the topic it scrolled to, and the outline follows without a reload.
class HelpWebViewController : public QWidget, public Responder {
    Q_OBJECT
public:
    HelpWebViewController(HelpResources resources, std::unique_ptr<HelpPage> page, QWidget* parent = nullptr);
    ~HelpWebViewController() override;

    void setWindowController(HelpWindowController* controller);
    void setSearchField(QLineEdit* field) { m_searchField = field; }
    HelpPage& page() const { return *m_page; }

    // The view loads on first show: the page opens at its top.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return m_viewLoaded; }

    std::optional<QString> anchor() const { return m_anchor; }
    void setAnchor(const std::optional<QString>& anchor);
    void loadHelpPage(const std::optional<QString>& anchor);
    void userContentControllerDidReceiveScriptMessage(const QString& name, const QVariant& body);

    void search(const QString& text);
    void findNext();
    void findPrevious();
    bool searchMatchFound() const { return m_searchMatchFound; }
    std::optional<QString> searchString() const { return m_searchString; }

    // Find-panel action tags.
    enum FindPanelAction { ShowFindPanel = 1, Next = 2, Previous = 3 };

    bool validateToolbarItem(QAction* item) override;
    bool validateMenuItem(QAction* item) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The page went to `url` (Back, Forward, a load): its fragment is the topic shown, none at the top of the page.
    void followNavigation(const QUrl& url);
    void find(bool backwards);
    void performFindPanelAction(QObject* sender);
    void openHelpDocumentInBrowser();

    HelpResources m_resources;
    std::unique_ptr<HelpPage> m_page;
    QPointer<HelpWindowController> m_windowController;
    QPointer<QLineEdit> m_searchField;
    std::optional<QString> m_searchString;
    bool m_searchMatchFound = false;
    bool m_isSettingAnchor = false;
    bool m_followsHistory = false; // Back or Forward was asked for: the next address the page reports is its topic
    bool m_viewLoaded = false;
    std::optional<QString> m_anchor;
};
