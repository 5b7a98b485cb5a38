#include "library/PhotoLibraryRatingOperations.h"

#include "library/LibraryStrings.h"
#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryKeywordOperations.h"
#include "platform/core/UndoManager.h"

void PhotoLibraryRatingOperations::setStarRating(int rating, const AssetList& assets, UndoManager* undoManager)
{
    const QMap<int, QString>& byRating = PHAssetExtension::starRatingKeywordTitles();
    const std::optional<QString> chosen =
        byRating.contains(rating) ? std::optional<QString>(byRating.value(rating)) : std::nullopt;
    QStringList toRemove;
    for (const QString& title : byRating)
        if (title != chosen)
            toRemove.append(title);
    const QStringList toAdd = chosen ? QStringList{*chosen} : QStringList();

    // One undo step: the keyword edit, renamed after the rating.
    if (undoManager)
        undoManager->beginUndoGrouping();
    PhotoLibraryKeywordOperations::editKeywords(assets, toAdd, toRemove, undoManager);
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
    for (auto entry = byRating.begin(); entry != byRating.end(); ++entry)
        if (entry.key() != rating)
            edits.push_back({entry.value(), assets, false, false});
    if (byRating.contains(rating))
        edits.push_back({byRating.value(rating), assets, true, false});
    // One change, one undo step, named after the rating.
    PhotoLibraryKeywordOperations::editKeywords(std::move(edits), LibraryStrings::kSetStarRating,
                                                QString::fromUtf8(LibraryStrings::kFailedToSetKeywords), undoManager);
}
