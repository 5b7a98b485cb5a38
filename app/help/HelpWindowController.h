#pragma once

#include "platform/actions/Responder.h"

#include "app/help/HelpResources.h"

#include <QLineEdit>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class HelpPage;
class HelpSourceViewController;
class HelpWebViewController;
class QSplitter;

// The toolbar's search field of the help window.
class HelpSearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit HelpSearchField(QWidget* parent = nullptr);
};

// The help window: the outline of topics on the left, the help page on the right and a search field in the toolbar,
// kept in step through one anchor (the topic shown).
class HelpWindowController : public QMainWindow, public Responder {
    Q_OBJECT
public:
    using PageFactory = std::function<std::unique_ptr<HelpPage>()>;

    // Without a factory the page is a web engine view.
    explicit HelpWindowController(HelpResources resources = HelpResources::bundled(), PageFactory makePage = {},
                                  QWidget* parent = nullptr);
    ~HelpWindowController() override;

    std::optional<QString> anchor() const { return m_anchor; }
    void setAnchor(const std::optional<QString>& anchor);

    HelpSourceViewController* sourceViewController() const { return m_sourceViewController; }
    HelpWebViewController* webViewController() const { return m_webViewController; }
    HelpSearchField* searchField() const { return m_searchField; }

    void performSearchAction();
    Responder* supplementalTarget(const QByteArray& action, QObject* sender) override;

private:
    QAction* addToolbarItem(const QString& text, const QByteArray& action, const QIcon& icon);
    void addFindItem(const QString& text, const char* shortcut, qint64 tag);

    std::optional<QString> m_anchor;
    HelpSourceViewController* m_sourceViewController = nullptr;
    HelpWebViewController* m_webViewController = nullptr;
    HelpSearchField* m_searchField = nullptr;
};
