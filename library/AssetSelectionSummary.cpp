/*
 * Answers questions about a large selection through queries on its PHAssetSubset, and runs them
 * off the main thread. of() fills the summary one query at a time, and a query that fails leaves
 * its field at the default while the rest go on. request() numbers each call with a shared
 * generation counter, which both the worker and the delivery step compare before they go on.
 */
#include "library/AssetSelectionSummary.h"

#include "library/LocatedPlaces.h"

#include "library/PHAssetExtension.h"

#include "platform/core/Dispatch.h"

AssetSelectionSummary AssetSelectionSummary::of(const AssetSelection& selection, int locatedLimit)
{
    AssetSelectionSummary summary;
    summary.count = selection.count();
    if (!selection.hasPositions() || selection.isEmpty())
        return summary;
    const PHAssetSubset subset = selection.subset();
    // Records a failure for good: a later query that succeeds does not reset the flag.
    const auto failed = [&summary](const auto& answer) {
        summary.failed = summary.failed || !answer;
        return !answer;
    };
    if (const auto title = subset.commonTitle(); !failed(title))
        summary.title = *title;
    // Asks the opposite question: all are favourites when no photo is a non-favourite, so a single
    // one among 5,000 makes this false.
    if (const auto someNot = subset.containsFavorite(false); !failed(someNot))
        summary.allFavorite = !*someNot;
    if (const auto located = subset.containsLocated(); !failed(located))
        summary.anyLocated = *located;
    if (const auto dates = subset.creationDateEnds(); !failed(dates))
        summary.dates = *dates;
    if (const auto uses = subset.keywordUses(); !failed(uses)) {
        // A photo's rating is its highest star keyword, so every photo has the same rating exactly when the
        // highest star keyword any of them carries is carried by all.
        int highest = 0;
        // Starts true, so photos without star keywords get rating 0. If all carry the 3-star
        // keyword and only some the 5-star one, highest ends at 5 with highestByAll false, and the
        // rating is none.
        bool highestByAll = true;
        const QHash<QString, int>& ratings = PHAssetExtension::starRatingByKeywordTitle();
        for (const PHAssetSubset::KeywordUse& use : *uses) {
            summary.keywordTitles.insert(use.title);
            if (use.carriedByAll)
                summary.commonKeywordTitles.insert(use.title);
            if (const int rating = ratings.value(use.title, 0); rating > highest) {
                highest = rating;
                highestByAll = use.carriedByAll;
            }
        }
        summary.starRating = highestByAll ? std::optional<int>(highest) : std::nullopt;
    }
    if (summary.anyLocated) {
        summary.locatedAssets = subset.locatedAssets(locatedLimit);
        summary.locatedPlaces = LocatedPlaces::read(subset).cloud;
    }
    return summary;
}

void AssetSelectionSummarizer::request(const AssetSelection& selection, int locatedLimit, QObject* receiver, Done done)
{
    Q_ASSERT(Dispatch::isMainThread());
    // Raising the counter makes earlier requests stale at once. The work holds its own reference
    // to the counter, so it can outlive the summarizer.
    const quint64 generation = ++*m_generation;
    std::shared_ptr<std::atomic<quint64>> current = m_generation;
    QPointer<QObject> target(receiver);
    Dispatch::runOnGlobal([selection, locatedLimit, current, generation, target, done = std::move(done)] {
        // A request overtaken while it waited in the queue ends here, before any query runs.
        if (*current != generation)
            return;
        AssetSelectionSummary summary = AssetSelectionSummary::of(selection, locatedLimit);
        Dispatch::runOnMain([summary = std::move(summary), current, generation, target, done] {
            // Checked again because a newer request, a cancel or the receiver's destruction may
            // have come while the queries ran.
            if (target && *current == generation)
                done(summary);
        });
    });
}
