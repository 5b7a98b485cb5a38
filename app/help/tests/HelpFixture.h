#pragma once

#include "app/help/HelpPage.h"
#include "app/help/HelpResources.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

// A page that records what it is asked and answers finds at once.
class FakeHelpPage : public HelpPage {
public:
    struct Find {
        QString text;
        bool caseSensitive;
        bool backwards;
    };
    QWidget view;
    QList<QUrl> loads;
    QStringList messages;
    QList<Find> finds;
    QStringList pageText{QStringLiteral("Keywords and keyword palettes")};
    MessageHandler handler;
    NavigationHandler navigated;
    int shown = -1; // the entry of `loads` on screen
    bool back = false;
    int backs = 0;
    int prints = 0;

    QWidget* widget() override { return &view; }
    void setMessageHandler(MessageHandler h) override { handler = std::move(h); }
    void setNavigationHandler(NavigationHandler h) override { navigated = std::move(h); }
    // As a web view does some time after a load was asked for, with no event of the user's: the page is there and
    // the one before it is in the history.
    void finishLoad()
    {
        shown = int(loads.size()) - 1;
        back = shown > 0;
        if (navigated)
            navigated(loads.value(shown));
    }
    void load(const QUrl& url) override { loads.append(url); }
    void showMessage(const QString& text) override { messages.append(text); }
    void findText(const QString& text, bool caseSensitive, bool backwards, std::function<void(bool)> done) override
    {
        finds.append({text, caseSensitive, backwards});
        const bool found = !text.isEmpty() && pageText.join(QLatin1Char(' ')).contains(text, Qt::CaseInsensitive);
        done(found);
    }
    bool canGoBack() const override { return back; }
    bool canGoForward() const override { return false; }
    // Back goes to the entry before the one shown, as the view's history does.
    void goBack() override
    {
        ++backs;
        if (shown <= 0)
            return;
        --shown;
        back = shown > 0;
        if (navigated)
            navigated(loads.value(shown));
    }
    void goForward() override {}
    void print(QWidget*) override { ++prints; }
    void post(const QString& name, const QVariant& body) { handler(name, body); }
};

// A help index in a folder of its own:
//   alpha "Alpha" (search words "zebra")
//     alpha-one "Alpha One"
//       deep "Deep Topic"
//       dup "Duplicate Deep"
//     nameless (no name)
//       below "Below Nameless"
//   beta "Beta"
//     dup "Duplicate Shallow"
//   gamma "Gamma"
struct HelpFolder {
    QTemporaryDir dir;
    HelpFolder();
    HelpResources resources() const { return HelpResources::inFolder(dir.path()); }
    void write(const QByteArray& index) const;
};
