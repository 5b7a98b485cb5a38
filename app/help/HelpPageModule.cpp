/*
 * Obtains the help page from a module loaded on demand, or falls back on a label that gives the
 * reason. A refusal of the web engine is asked for first, so the module is not touched when there
 * is one. Both failures still yield a HelpPage, so callers need no separate path.
 */
#include "app/help/HelpPageModule.h"

#include "platform/core/LoadableModule.h"
#include "platform/core/WebEngineAccess.h"

#include <QCoreApplication>
#include <QLabel>

namespace {

// A page that shows a message and nothing else.
class MessageHelpPage : public HelpPage {
public:
    explicit MessageHelpPage(const QString& text) : m_label(new QLabel(text))
    {
        m_label->setObjectName(QStringLiteral("helpMessage"));
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setWordWrap(true);
    }
    // A label placed in a layout belongs to its parent widget, which deletes it; one never placed
    // is deleted here. As this reads the label, the page must go before that parent does.
    ~MessageHelpPage() override
    {
        if (!m_label->parent())
            delete m_label;
    }

    QWidget* widget() override { return m_label; }
    void setMessageHandler(MessageHandler) override { }
    void setNavigationHandler(NavigationHandler) override { }
    void load(const QUrl&) override { }
    void showMessage(const QString& text) override { m_label->setText(text); }
    void findText(const QString&, bool, bool, std::function<void(bool)> done) override
    {
        // Answers at once, before findText returns, so a caller waiting for the result still gets
        // one.
        if (done)
            done(false);
    }
    bool canGoBack() const override { return false; }
    bool canGoForward() const override { return false; }
    void goBack() override { }
    void goForward() override { }
    void print(QWidget*) override { }

private:
    QLabel* m_label;
};

using MakePage = HelpPage* (*)();

MakePage resolveModule(QString* error)
{
    // Both are static, so the module is looked up once; after a failure, later calls report the
    // same reason without another try.
    static QString failure;
    static const MakePage make = reinterpret_cast<MakePage>(
        resolveModuleFunction(QStringLiteral(MORVANE_HELP_PAGE_MODULE), "morvaneMakeHelpPage", &failure));
    *error = failure;
    return make;
}

} // namespace

std::unique_ptr<HelpPage> makeWebEngineHelpPage()
{
    QString error;
    if (const std::optional<QString> refusal = webEngineRefusal())
        error = *refusal;
    else if (const MakePage make = resolveModule(&error))
        return std::unique_ptr<HelpPage>(make());
    return std::make_unique<MessageHelpPage>(
        QCoreApplication::translate("HelpPageModule", "Help cannot be shown: %1").arg(error));
}
