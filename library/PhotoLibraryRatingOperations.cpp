/*
 * Turns star ratings into keyword edits: the chosen rating's keyword goes on and the other rating
 * keywords come off, so that a photo carries one rating at a time. A rating without a keyword in
 * the map only takes keywords off. The overload for photo objects wraps the edit in an undo group
 * to give it its own name, while the subset overloads pass the name along with the edits. Stepping
 * passes a function in place of finished edits, because each photo's new rating depends on its
 * current one.
 */
#include "library/PhotoLibraryRatingOperations.h"

#include "library/LibraryStrings.h"
#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryKeywordOperations.h"
#include "platform/core/UndoManager.h"

#include <algorithm>

void PhotoLibraryRatingOperations::setStarRating(int rating, const AssetList& assets, UndoManager* undoManager)
{
    const QMap<int, QString>& byRating = PHAssetExtension::starRatingKeywordTitles();
    const std::optional<QString> chosen =
        byRating.contains(rating) ? std::optional<QString>(byRating.value(rating)) : std::nullopt;
    QStringList toRemove;
    // An absent choice equals no title, so all rating keywords are then listed for removal. With
    // titles for 1 to 5, rating 3 removes four and adds one.
    for (const QString& title : byRating)
        if (title != chosen)
            toRemove.append(title);
    const QStringList toAdd = chosen ? QStringList{*chosen} : QStringList();

    // One undo step: the keyword edit, renamed after the rating.
    if (undoManager)
        undoManager->beginUndoGrouping();
    PhotoLibraryKeywordOperations::editKeywords(assets, toAdd, toRemove, undoManager);
    // An undo or redo in progress keeps the name it has. The name has to be set before the group
    // closes.
    if (undoManager && !undoManager->isUndoing() && !undoManager->isRedoing())
        undoManager->setActionName(
            LibraryStrings::undoableActionName(QString::fromUtf8(LibraryStrings::kSetStarRating)));
    if (undoManager)
        undoManager->endUndoGrouping();
}

void PhotoLibraryRatingOperations::setStarRating(int rating, const PHAssetSubset& assets, UndoManager* undoManager)
{
    const QMap<int, QString>& byRating = PHAssetExtension::starRatingKeywordTitles();
    std::vector<PhotoLibraryKeywordOperations::KeywordEdit> edits;
    // The removals come first and the chosen keyword is added last.
    for (auto entry = byRating.begin(); entry != byRating.end(); ++entry)
        if (entry.key() != rating)
            edits.push_back({entry.value(), assets, false, false});
    if (byRating.contains(rating))
        edits.push_back({byRating.value(rating), assets, true, false});
    // One change, one undo step, named after the rating.
    PhotoLibraryKeywordOperations::editKeywords(std::move(edits), LibraryStrings::kSetStarRating,
                                                QString::fromUtf8(LibraryStrings::kFailedToSetKeywords), undoManager);
}

void PhotoLibraryRatingOperations::stepStarRatings(int step, const PHAssetSubset& assets, UndoManager* undoManager)
{
    const QMap<int, QString>& byRating = PHAssetExtension::starRatingKeywordTitles();
    const QStringList titles = byRating.values(); // ascending: a photo's rating is its highest
    // Captures copies, since the function runs after this method's locals may be gone.
    const auto edits = [step, assets, byRating, titles] {
        std::vector<PhotoLibraryKeywordOperations::KeywordEdit> edits;
        const std::optional<std::vector<PHAssetSubset>> groups = assets.byLastKeywordTitle(titles);
        if (!groups)
            return edits;
        // The group's index is taken as its rating, with 0 for photos without one. With five
        // titles and a step of 1, group 2 moves to 3 and group 5 stays at 5; with a step of -1,
        // group 1 moves to 0.
        for (size_t rating = 0; rating < groups->size(); ++rating) {
            const PHAssetSubset& group = (*groups)[rating];
            if (group.isEmpty())
                continue;
            // As a rating set on these photos: the other rating keywords off, the new one on.
            const int next = std::clamp(int(rating) + step, 0, int(titles.size()));
            for (auto entry = byRating.begin(); entry != byRating.end(); ++entry)
                if (entry.key() != next)
                    edits.push_back({entry.value(), group, false, false});
            // A new rating of 0 has no keyword, so the group only loses its rating keywords.
            if (byRating.contains(next))
                edits.push_back({byRating.value(next), group, true, false});
        }
        return edits;
    };
    PhotoLibraryKeywordOperations::editKeywords(edits, titles, LibraryStrings::kSetStarRating,
                                                QString::fromUtf8(LibraryStrings::kFailedToSetKeywords), undoManager);
}
