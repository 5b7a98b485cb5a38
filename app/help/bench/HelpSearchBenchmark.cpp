// One keystroke of the Help menu's search: the search over the whole help index and the titles of every match.
// Measured over the shipped index and over a generated one fifty times its size.
#include "app/help/HelpResources.h"
#include "app/help/HelpSearcher.h"

#include "platform/plist/PropertyList.h"

#include "bench/support/BenchSummary.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Two searches typed letter by letter, each from its third letter on; the second goes past a space
// into a second word.
const QStringList keystrokes{QStringLiteral("key"), QStringLiteral("keyw"), QStringLiteral("keywo"),
                             QStringLiteral("keywor"), QStringLiteral("keyword"), QStringLiteral("tim"),
                             QStringLiteral("time "), QStringLiteral("time z")};

// Checks that the searcher gives usable answers, then times one keystroke per iteration, including
// the titles of every match.
void searchKeystrokes(benchmark::State& state, HelpSearcher& searcher, const char* figure)
{
    // The index was read and answers: "keyword" names topics that have titles.
    qsizetype found = 0;
    qsizetype titled = 0;
    // A search can call its handler more than once, with an empty list first, so the counts are
    // added up rather than assigned.
    searcher.search(QStringLiteral("keyword"), 20, [&](const QList<const HelpItem*>& items) {
        found += items.size();
        for (const HelpItem* item : items)
            titled += !searcher.localizedTitles(item).isEmpty();
    });
    // An index that failed to load would give zero matches and a flatteringly fast time, so the
    // run ends here instead.
    if (!benchsummary::check(state, found > 0 && titled == found, "the search found no titled topic for \"keyword\""))
        return;
    int i = 0;
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        auto timed = rounds.time();
        qsizetype titles = 0;
        // The keystrokes are taken in turn and start over at "key" after the eighth.
        searcher.search(keystrokes[i++ % keystrokes.size()], 20, [&](const QList<const HelpItem*>& items) {
            for (const HelpItem* item : items)
                titles += searcher.localizedTitles(item).size();
        });
        // Keeps the compiler from dropping the title work as unused.
        benchmark::DoNotOptimize(titles);
    }
    benchsummary::addTimeRow(figure, rounds.spread(), 2e-3);
}

void BM_HelpSearchShippedIndex(benchmark::State& state)
{
    HelpSearcher searcher(HelpResources::bundled().indexPath);
    searchKeystrokes(state, searcher, "Help search, one keystroke, shipped index");
}
BENCHMARK(BM_HelpSearchShippedIndex)->Unit(benchmark::kMicrosecond);

// Makes a topic with six children at depths 0 and 1 and none at depth 2, which is 1 + 6 + 36 = 43
// topics for each top entry. The name contains all the keystrokes, so each search has the whole
// tree to match. Anchors can repeat: the first child of entry 3 and top entry 30 are both
// "topic-30".
QVariantMap generatedEntry(int index, int depth)
{
    QVariantList children;
    if (depth < 2)
        for (int i = 0; i < 6; ++i)
            children << generatedEntry(index * 10 + i, depth + 1);
    return {{QStringLiteral("anchor"), QStringLiteral("topic-%1").arg(index)},
            {QStringLiteral("name"), QStringLiteral("Topic %1 about keywords, titles and time zones").arg(index)},
            {QStringLiteral("searchIndex"), QStringLiteral("palette hot key track log offset %1").arg(index)},
            {QStringLiteral("items"), children}};
}

void BM_HelpSearchLargeIndex(benchmark::State& state)
{
    // Declared before the searcher, so the folder is removed only after the searcher is gone.
    QTemporaryDir dir;
    QVariantList top;
    for (int i = 0; i < 40; ++i)
        top << generatedEntry(i, 0); // 40 × 43 = 1,720 topics
    PropertyList::write(dir.path() + QStringLiteral("/help_mac.plist"), QVariantMap{{QStringLiteral("items"), top}});
    HelpSearcher searcher(HelpResources::inFolder(dir.path()).indexPath);
    searchKeystrokes(state, searcher, "Help search, one keystroke, 1,720 topics");
}
BENCHMARK(BM_HelpSearchLargeIndex)->Unit(benchmark::kMicrosecond);

} // namespace
