#pragma once

#include "app/help/HelpPage.h"

#include <QObject>

class QWebEngineView;
class QWebChannel;

// The page object scripts reach as "help" over the web channel: the page posts its messages here.
class HelpPageBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    HelpPage::MessageHandler handler;

    Q_INVOKABLE void postMessage(const QString& name, const QVariant& body)
    {
        if (handler)
            handler(name, body);
    }
};

// The help page in a web engine view.
class WebEngineHelpPage : public HelpPage {
public:
    WebEngineHelpPage();
    ~WebEngineHelpPage() override;

    QWidget* widget() override;
    void setMessageHandler(MessageHandler handler) override;
    void setNavigationHandler(NavigationHandler handler) override;
    void load(const QUrl& url) override;
    void showMessage(const QString& text) override;
    void findText(const QString& text, bool caseSensitive, bool backwards, std::function<void(bool)> done) override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    void goBack() override;
    void goForward() override;
    void print(QWidget* window) override;

private:
    QWebEngineView* m_view;
    QWebChannel* m_channel;
    HelpPageBridge* m_bridge;
    NavigationHandler m_navigationHandler;
};
