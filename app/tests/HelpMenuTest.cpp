#include "app/AppDelegate.h"
#include "app/MainWindowController.h"
#include "app/ReservedShortcuts.h"
#include "app/help/HelpResources.h"
#include "app/help/HelpMenuSearch.h"
#include "platform/actions/ActionRouter.h"

#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Launch steps are protected; the test takes the one it needs.
class TestDelegate : public AppDelegate {
public:
    using AppDelegate::AppDelegate;
    using AppDelegate::registerHelpSearch;
};

struct Delegate {
    QList<std::optional<QString>> shown;
    std::unique_ptr<TestDelegate> delegate;
    std::unique_ptr<QMenuBar> menuBar;
    QMenu* help = nullptr;
    Delegate()
    {
        AppDelegate::Services services;
        services.showHelp = [this](const std::optional<QString>& anchor) { shown.append(anchor); };
        services.terminate = [] {};
        delegate = std::make_unique<TestDelegate>(std::move(services));
        menuBar.reset(delegate->makeMainMenu());
        for (QAction* entry : menuBar->actions())
            if (entry->menu() && entry->text() == QLatin1String("Help"))
                help = entry->menu();
    }
    QAction* helpItem() const
    {
        for (QAction* item : help->actions())
            if (ActionRouter::selector(item) == "showHelp:")
                return item;
        return nullptr;
    }
};

TEST(HelpMenu, HelpCommandHasItsShortcutsAndShowsTheWindow)
{
    Delegate d;
    ASSERT_TRUE(d.help);
    QAction* item = d.helpItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->shortcuts(), (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+?")), QKeySequence(Qt::Key_F1)}));
    EXPECT_TRUE(ActionRouter::shared().validate(item));
    item->trigger();
    ASSERT_EQ(d.shown.size(), 1);
    EXPECT_FALSE(d.shown.first().has_value());
}

TEST(HelpMenu, SearchFieldListsTopicsAndOpensTheChosenOne)
{
    Delegate d;
    ASSERT_TRUE(d.help);
    auto* search = qobject_cast<HelpMenuSearch*>(d.help->actions().value(0));
    ASSERT_TRUE(search);
    d.delegate->registerHelpSearch();
    search->field()->setText(QStringLiteral("ke"));
    EXPECT_TRUE(search->resultItems().isEmpty());
    search->field()->setText(QStringLiteral("palette"));
    ASSERT_FALSE(search->resultItems().isEmpty());
    QAction* first = search->resultItems().first();
    EXPECT_EQ(first->text(), QStringLiteral("Keywords › Keyword Palettes"));
    EXPECT_EQ(d.help->actions().indexOf(first), 1); // right under the field
    first->trigger();
    ASSERT_FALSE(d.shown.isEmpty());
    EXPECT_EQ(d.shown.last(), QStringLiteral("keyword-palettes"));
}

// The help names the replacement of every reserved combination, as the menus use it.
TEST(HelpMenu, HelpListsTheShortcutReplacements)
{
    const HelpResources help = HelpResources::bundled();
    QFile page(QLatin1Char(':') + help.pageUrl.path());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    for (const ReservedShortcuts::Replacement& row : ReservedShortcuts::replacements()) {
        const QString reserved = QStringLiteral("<kbd>%1</kbd> becomes").arg(QString::fromLatin1(row.reserved));
        EXPECT_TRUE(html.contains(reserved)) << row.reserved;
        if (*row.replacement) {
            EXPECT_TRUE(html.contains(QStringLiteral("becomes <kbd>%1</kbd>").arg(QString::fromLatin1(row.replacement))))
                << row.replacement;
        }
    }
}

} // namespace
