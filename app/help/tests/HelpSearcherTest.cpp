/*
 * Tests the help search against the fixture's small topic tree, and the shipped index against the
 * shipped page. A recorder notes the anchors of each handler call, so a test sees how often a
 * search answered as well as what it found. Other cases cover titles, opening a topic, unreadable
 * indexes and searches from several threads at once.
 */
#include "app/help/HelpResources.h"
#include "app/help/HelpSearcher.h"
#include "app/help/tests/HelpFixture.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <thread>

namespace {

struct Calls {
    QList<QStringList> calls; // anchors of each call
    HelpSearcher::Handler handler()
    {
        // The handler writes into this object, which must therefore outlive the search.
        return [this](const QList<const HelpItem*>& items) {
            QStringList anchors;
            for (const HelpItem* item : items)
                anchors << item->anchor;
            calls.append(anchors);
        };
    }
};

TEST(HelpSearcher, ShortSearchesAnswerOnceEmpty)
{
    HelpFolder folder;
    HelpSearcher searcher(folder.resources().indexPath);
    // Lengths 0, 1 and 2 all stay below the limit: "al" finds nothing although "alp" finds two
    // topics.
    for (const QString& text : {QString(), QStringLiteral("a"), QStringLiteral("al")}) {
        Calls calls;
        searcher.search(text, 5, calls.handler());
        // Stops the test before first() is called on an empty list.
        ASSERT_EQ(calls.calls.size(), 1) << text.toStdString();
        EXPECT_TRUE(calls.calls.first().isEmpty());
        EXPECT_EQ(searcher.searchString(), text);
    }
}

TEST(HelpSearcher, LongerSearchesAnswerEmptyThenEveryMatchInPreOrder)
{
    HelpFolder folder;
    HelpSearcher searcher(folder.resources().indexPath);
    struct Case {
        const char* text;
        QStringList expected;
    };
    // The cases show that letter case is ignored, that text may match inside a word, and that a
    // topic comes before those below it, as alpha does before alpha-one.
    const Case cases[] = {
        {"alp", {QStringLiteral("alpha"), QStringLiteral("alpha-one")}},
        {"DUPLICATE", {QStringLiteral("dup"), QStringLiteral("dup")}},
        {"ebr", {QStringLiteral("alpha")}}, // inside a longer search word
        {"topic", {QStringLiteral("deep")}},
        {"nothing here", {}},
    };
    for (const Case& c : cases) {
        Calls calls;
        // The second argument does not cap the matches: it is 1 here, yet "alp" has to give two
        // topics.
        searcher.search(QString::fromLatin1(c.text), 1, calls.handler());
        ASSERT_EQ(calls.calls.size(), 2) << c.text;
        EXPECT_TRUE(calls.calls.at(0).isEmpty());
        EXPECT_EQ(calls.calls.at(1), c.expected) << c.text;
    }
}

TEST(HelpSearcher, TitlesRunFromTheOutermostNamedLevel)
{
    HelpFolder folder;
    HelpSearcher searcher(folder.resources().indexPath);
    const HelpItem* deep = searcher.help().find(QStringLiteral("deep"));
    const HelpItem* below = searcher.help().find(QStringLiteral("below"));
    ASSERT_TRUE(deep && below);
    EXPECT_EQ(searcher.localizedTitles(deep),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Alpha One"), QStringLiteral("Deep Topic")}));
    // The level without a name is skipped, not shown as an empty title.
    EXPECT_EQ(searcher.localizedTitles(below), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Below Nameless")}));
}

TEST(HelpSearcher, ChoosingATopicOpensItsAnchor)
{
    HelpFolder folder;
    HelpSearcher searcher(folder.resources().indexPath);
    QStringList opened;
    // No open handler is set yet, so this call must do nothing. With the null topic further down,
    // three calls leave one opened anchor.
    searcher.performAction(searcher.help().find(QStringLiteral("gamma")));
    searcher.setOpenHandler([&](const QString& anchor) { opened << anchor; });
    searcher.performAction(searcher.help().find(QStringLiteral("gamma")));
    searcher.performAction(nullptr);
    EXPECT_EQ(opened, QStringList{QStringLiteral("gamma")});
}

TEST(HelpSearcher, MissingOrBrokenIndexFindsNothing)
{
    HelpFolder folder;
    for (const QByteArray& broken : {QByteArray("not a property list"), QByteArray()}) {
        folder.write(broken);
        HelpSearcher searcher(folder.resources().indexPath);
        Calls calls;
        searcher.search(QStringLiteral("alpha"), 5, calls.handler());
        // An unreadable index keeps the usual pattern of two answers, the second one empty as
        // well.
        ASSERT_EQ(calls.calls.size(), 2);
        EXPECT_TRUE(calls.calls.at(1).isEmpty());
    }
    HelpSearcher missing(folder.dir.path() + QStringLiteral("/nowhere.plist"));
    EXPECT_TRUE(missing.help().children.empty());
}

TEST(HelpSearcher, OverlappingSearchesAgree)
{
    HelpFolder folder;
    HelpSearcher searcher(folder.resources().indexPath);
    std::vector<std::thread> threads;
    std::atomic<int> mismatches = 0;
    for (int t = 0; t < 4; ++t) {
        // Four threads make 200 searches each on one shared searcher. The handler overwrites
        // `last`, so the second answer is the one that counts, and it must have come by the time
        // search returns.
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                QList<const HelpItem*> last;
                searcher.search(QStringLiteral("alp"), 0, [&](const QList<const HelpItem*>& items) { last = items; });
                if (last.size() != 2)
                    ++mismatches;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}

// The shipped index and page belong together: every topic has its place on the page, under the topic above it.
TEST(HelpContent, EveryTopicOfTheIndexHasItsSectionOnThePage)
{
    const HelpResources bundled = HelpResources::bundled();
    HelpSearcher searcher(bundled.indexPath);
    ASSERT_FALSE(searcher.help().children.empty());
    // QFile opens Qt resources by a path with a leading colon, so the path of the page's address
    // gets one.
    QFile page(QLatin1Char(':') + bundled.pageUrl.path());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    // A std::function, because the lambda has to call itself for the levels below.
    std::function<void(const HelpItem&)> check = [&](const HelpItem& item) {
        for (const auto& child : item.children) {
            EXPECT_FALSE(child->name.isEmpty()) << child->anchor.toStdString();
            const int at = int(html.indexOf(QStringLiteral("id=\"%1\"").arg(child->anchor)));
            EXPECT_GE(at, 0) << child->anchor.toStdString();
            // The root of the index has no parent and stands for no section, so topics at the top
            // level skip the order check.
            if (item.parent) {
                // The child's section must start after its parent's in the page's text.
                EXPECT_GT(at, html.indexOf(QStringLiteral("id=\"%1\"").arg(item.anchor))) << child->anchor.toStdString();
            }
            check(*child);
        }
    };
    check(searcher.help());
    EXPECT_TRUE(html.contains(QStringLiteral("scrolledToAnchor")));
}

} // namespace
