#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QWidget;

// What the help page pane needs of a web view: loading, finding, history, printing, and the page's messages.
class HelpPage {
public:
    using MessageHandler = std::function<void(const QString& name, const QVariant& body)>;

    virtual ~HelpPage() = default;
    virtual QWidget* widget() = 0;
    // Messages the page's own script posts.
    virtual void setMessageHandler(MessageHandler handler) = 0;
    // Called with the page's address whenever the page went somewhere (a load finished, the address changed, Back
    // or Forward), so its history and the topic shown may have.
    using NavigationHandler = std::function<void(const QUrl& url)>;
    virtual void setNavigationHandler(NavigationHandler handler) = 0;
    virtual void load(const QUrl& url) = 0;
    // Shows a short plain message instead of a page.
    virtual void showMessage(const QString& text) = 0;
    // Finds text (wrapping round the page); the completion tells whether there was a match. An empty text clears
    // the find highlight.
    virtual void findText(const QString& text, bool caseSensitive, bool backwards, std::function<void(bool found)> done) = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void print(QWidget* window) = 0;
};
