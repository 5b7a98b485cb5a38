/*
 * Puts keywords on photos and takes them off, naming them by title and making those that do not
 * exist yet. Existing keywords are looked up before a change is built, while missing ones are made
 * inside its change block. One group of methods works photo by photo and notes what each photo
 * gained or lost; the other works with KeywordEdit over asset subsets and asks the requests
 * afterwards which photos they changed. The inverses use these notes to call the public methods
 * again, with addKeywords and removeKeywords serving as each other's undo.
 */
#include "library/PhotoLibraryKeywordOperations.h"

#include "library/KeywordChangeSupport.h"
#include "library/LibraryChange.h"
#include "library/LibraryStrings.h"
#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHKeywordChangeRequest.h"

#include <memory>

namespace S = LibraryStrings;
using namespace KeywordChangeSupport;

namespace {

using TitlesByAsset = PhotoLibraryKeywordOperations::KeywordTitlesByAsset;

// Filled by a change block, read by its inverse once the change is done.
struct KeywordRecords {
    // Holds only titles the photo did not carry before, so an undo leaves alone the ones it
    // already had.
    TitlesByAsset added;
    TitlesByAsset removed;
    // Titles whose keywords the change had to make; the undo offers them for deletion.
    QStringList created;
};

// Inside a change block: the keyword for each title, found or made; made ones are noted in `created`.
KeywordMap keywordsFor(const QStringList& titles, const KeywordMap& found, QStringList& created)
{
    // Gives one keyword per distinct title. For ["Sea", "Sky", "Sky"] with only Sea found, Sea is
    // reused, Sky is made once and `created` becomes ["Sky"]. A title whose keyword could not be
    // made is left out of the map, which is why callers test `contains` before using it.
    KeywordMap keywords;
    for (const QString& title : titles) {
        if (keywords.contains(title))
            continue;
        if (const PHObjectPtr keyword = found.value(title)) {
            keywords.insert(title, keyword);
        } else if (const PHObjectPtr made = makeKeyword(title)) {
            keywords.insert(title, made);
            created.append(title);
        }
    }
    return keywords;
}

QStringList unionOfTitles(const TitlesByAsset& titles)
{
    QSet<QString> all;
    for (const auto& [photo, set] : titles)
        all.unite(set);
    QStringList list(all.begin(), all.end());
    // A QSet has no dependable order; sorting makes the order in which missing keywords are made
    // the same each time.
    list.sort();
    return list;
}

} // namespace

// Adds and removes titles in one change, recording per photo only what differs. A photo with {Sea,
// Sun}, given Sea and Sky to add and Sun and Old to remove, gains Sky and loses Sun. The undo then
// removes Sky and adds Sun, and Sea stays throughout.
void PhotoLibraryKeywordOperations::editKeywords(const AssetList& assets, const QStringList& titlesToAdd,
                                                 const QStringList& titlesToRemove, UndoManager* undoManager)
{
    const KeywordMap found = keywordsByTitle(titlesToAdd + titlesToRemove);
    auto records = std::make_shared<KeywordRecords>();

    LibraryChange change;
    change.actionName = S::kEditKeywords;
    change.failureLine = S::kFailedToSetKeywords;
    change.changes = [assets, titlesToAdd, titlesToRemove, found, records] {
        // Only the titles to add are passed, so no keyword is made just to be removed.
        const KeywordMap keywords = keywordsFor(titlesToAdd, found, records->created);
        for (const PHAssetPtr& photo : assets) {
            const auto request = PHAssetChangeRequest::changeRequest(*photo);
            if (!request)
                continue;
            // Read while the block runs, so the comparison uses the titles the photo has at that
            // point and not those at the time of the call.
            const QSet<QString> current = titlesOf(*photo);
            std::vector<PHObjectPtr> removals;
            // A reference into the shared records. When a photo is listed twice, the second pass
            // finds its titles noted here and does not ask for them again.
            QSet<QString>& removed = records->removed[photo];
            for (const QString& title : titlesToRemove) {
                if (current.contains(title) && found.contains(title) && !removed.contains(title)) {
                    removals.push_back(found.value(title));
                    removed.insert(title);
                }
            }
            request->removeKeywords(removals);
            std::vector<PHObjectPtr> additions;
            QSet<QString>& added = records->added[photo];
            for (const QString& title : titlesToAdd) {
                if (current.contains(title) || added.contains(title) || !keywords.contains(title))
                    continue;
                additions.push_back(keywords.value(title));
                added.insert(title);
            }
            request->addKeywords(additions);
        }
    };
    // Undoing takes two changes, and the records are read only now, after the block has filled
    // them. Created keywords are passed along so that they can disappear with the photos' use of
    // them.
    change.inverse = [records](UndoManager* manager) {
        removeKeywords(records->added, records->created, manager);
        addKeywords(records->removed, manager);
    };
    performLibraryChange(std::move(change), undoManager, {});
}

void PhotoLibraryKeywordOperations::addKeywords(const KeywordTitlesByAsset& titles, UndoManager* undoManager)
{
    // One lookup and one set of made keywords serve all photos, so two photos wanting the same new
    // title share one keyword.
    const QStringList all = unionOfTitles(titles);
    const KeywordMap found = keywordsByTitle(all);
    auto records = std::make_shared<KeywordRecords>();

    LibraryChange change;
    change.actionName = S::kAddKeyword;
    change.failureLine = S::kFailedToAddKeywords;
    change.changes = [titles, all, found, records] {
        const KeywordMap keywords = keywordsFor(all, found, records->created);
        for (const auto& [photo, wanted] : titles) {
            const auto request = PHAssetChangeRequest::changeRequest(*photo);
            if (!request)
                continue;
            const QSet<QString> current = titlesOf(*photo);
            std::vector<PHObjectPtr> additions;
            QSet<QString>& added = records->added[photo];
            for (const QString& title : wanted) {
                // No check for repeated titles is needed, as `wanted` is a set and each photo is a
                // key only once.
                if (current.contains(title) || !keywords.contains(title))
                    continue;
                additions.push_back(keywords.value(title));
                added.insert(title);
            }
            request->addKeywords(additions);
        }
    };
    change.inverse = [records](UndoManager* manager) { removeKeywords(records->added, records->created, manager); };
    performLibraryChange(std::move(change), undoManager, {});
}

void PhotoLibraryKeywordOperations::removeKeywords(const KeywordTitlesByAsset& titles,
                                                   const QStringList& titlesToDelete, UndoManager* undoManager)
{
    // Covers only titles named for some photo. A title that stands in `titlesToDelete` alone is
    // not found below and is ignored.
    const KeywordMap found = keywordsByTitle(unionOfTitles(titles));

    // A keyword goes only when every photo that carries it loses it here.
    std::vector<PHKeywordPtr> deletions;
    for (const QString& title : titlesToDelete) {
        // An unknown title yields a null pointer, which the cast passes through, so both cases end
        // at the same test.
        const auto keyword = std::dynamic_pointer_cast<const PHKeyword>(found.value(title));
        if (!keyword)
            continue;
        // Asked before the change, while the photos still carry the keyword. If Sky was made for
        // photo 1 and photo 2 has received it since, photo 2 has no entry in `titles` and the
        // keyword stays.
        const bool unusedAfterwards = onlyCarriedBy(keyword, [&](const PHAssetPtr& photo) {
            const auto entry = titles.find(photo);
            return entry != titles.end() && entry->second.contains(title);
        });
        if (unusedAfterwards)
            deletions.push_back(keyword);
    }

    LibraryChange change;
    change.actionName = S::kRemoveKeyword;
    change.failureLine = S::kFailedToRemoveKeywords;
    change.changes = [titles, found, deletions] {
        for (const auto& [photo, unwanted] : titles) {
            const auto request = PHAssetChangeRequest::changeRequest(*photo);
            if (!request)
                continue;
            std::vector<PHObjectPtr> removals;
            for (const QString& title : unwanted)
                if (const PHObjectPtr keyword = found.value(title))
                    removals.push_back(keyword);
            request->removeKeywords(removals);
        }
        // Deletion follows the removals within the same block, so one undo step covers both.
        PHKeywordChangeRequest::deleteKeywords(deletions);
    };
    // A deleted keyword comes back as a new keyword with its title.
    change.inverse = [titles](UndoManager* manager) { addKeywords(titles, manager); };
    performLibraryChange(std::move(change), undoManager, {});
}

// Gives each photo the same set of titles. The empty deletion list means the keywords stay in the
// library even when no photo carries them any more.
void PhotoLibraryKeywordOperations::removeKeywordTitles(const QStringList& titles, const AssetList& assets,
                                                        UndoManager* undoManager)
{
    const QSet<QString> set(titles.begin(), titles.end());
    KeywordTitlesByAsset byPhoto;
    for (const PHAssetPtr& photo : assets)
        byPhoto[photo] = set;
    removeKeywords(byPhoto, {}, undoManager);
}

void PhotoLibraryKeywordOperations::editKeywords(std::vector<KeywordEdit> edits, const char* actionName,
                                                 const QString& failureLine, UndoManager* undoManager, EditsTold told)
{
    // Collected before the edits are moved into the closure, since afterwards the vector must not
    // be relied on.
    QStringList titles;
    for (const KeywordEdit& edit : edits)
        titles.append(edit.title);
    editKeywords([edits = std::move(edits)] { return edits; }, titles, actionName, failureLine, undoManager,
                 std::move(told));
}

void PhotoLibraryKeywordOperations::editKeywords(EditsMaker makeEdits, const QStringList& titles, const char* actionName,
                                                 const QString& failureLine, UndoManager* undoManager, EditsTold told)
{
    // `titles` must name every title that makeEdits may return. An existing keyword missing from
    // this lookup would seem not to exist, and an adding edit would make a second one with the
    // same title.
    const KeywordMap found = keywordsByTitle(titles);
    // Filled by the change block: the edits, each edit's request (it knows, once applied, which photos it changed)
    // and whether the edit made its keyword.
    struct Records {
        std::vector<KeywordEdit> edits;
        // This and `created` run parallel to `edits` by index; a null request marks an edit that
        // was skipped.
        std::vector<std::shared_ptr<PHAssetChangeRequest>> requests;
        std::vector<char> created;
        std::vector<int> changedCounts() const
        {
            // One count per edit, with 0 for a skipped one, so the receiver can pair counts and
            // edits by index.
            std::vector<int> counts;
            for (const auto& request : requests)
                counts.push_back(request ? request->changedAssets().count() : 0);
            return counts;
        }
    };
    auto records = std::make_shared<Records>();

    LibraryChange change;
    change.actionName = actionName;
    change.failureLine = failureLine;
    change.changes = [makeEdits = std::move(makeEdits), found, records] {
        // Kept in the records so that `told` and the inverse see the very edits that were applied,
        // without working them out again.
        records->edits = makeEdits();
        const std::vector<KeywordEdit>& edits = records->edits;
        records->requests.assign(edits.size(), nullptr);
        records->created.assign(edits.size(), 0);
        // A copy that grows with each keyword made. If edits 0 and 1 both add the new title Sky,
        // edit 0 makes it and edit 1 finds it here, so only created[0] is set.
        KeywordMap keywords = found;
        for (size_t i = 0; i < edits.size(); ++i) {
            const KeywordEdit& edit = edits[i];
            PHObjectPtr keyword = keywords.value(edit.title);
            // Only an adding edit may make a keyword. A removing edit whose title has none falls
            // through to the test below and is skipped.
            if (!keyword && edit.add) {
                keyword = makeKeyword(edit.title);
                keywords.insert(edit.title, keyword);
                records->created[i] = keyword != nullptr;
            }
            if (!keyword)
                continue;
            // Asked here, off the main thread: whether a photo besides these still carries the keyword.
            const bool unusedAfterwards =
                !edit.add && edit.deleteUnused && edit.assets.holdsEveryCarrierOf(*keyword).value_or(false);
            const auto request = PHAssetChangeRequest::changeRequest(edit.assets);
            if (!request)
                continue;
            // Kept because the set of changed photos is known only after the change has been
            // applied.
            records->requests[i] = request;
            if (edit.add)
                request->addKeywords({keyword});
            else
                request->removeKeywords({keyword});
            // When it could not be determined whether other photos carry the keyword, the flag is
            // false and the keyword is kept.
            if (unusedAfterwards)
                if (const auto made = std::dynamic_pointer_cast<const PHKeyword>(keyword))
                    PHKeywordChangeRequest::deleteKeywords({made});
        }
    };
    if (told)
        change.afterSuccessOnEngineQueue = [records, told] { told(records->edits, records->changedCounts()); };
    // Builds the opposite edits from the photos that really changed. If edit 0 made Sky and
    // changed photos 1 and 2, and edit 1 took Sun off photo 3, the undo first adds Sun to 3, then
    // removes Sky from 1 and 2 and lets Sky be deleted if unused.
    change.inverse = [records, actionName, failureLine, told](UndoManager* manager) {
        const std::vector<KeywordEdit>& edits = records->edits;
        std::vector<KeywordEdit> back;
        // The decrement sits in the test because size_t cannot go below zero: with two edits the
        // body sees 1, then 0.
        for (size_t i = edits.size(); i-- > 0;) {
            const PHAssetSubset changed =
                i < records->requests.size() && records->requests[i] ? records->requests[i]->changedAssets() : PHAssetSubset();
            if (changed.isEmpty())
                continue;
            // A keyword this change made goes again when no other photo carries it by then.
            back.push_back({edits[i].title, changed, !edits[i].add, edits[i].add && records->created[i]});
        }
        // The same `told` goes along, so it also hears of the undo, with the reversed edits and
        // their counts.
        editKeywords(std::move(back), actionName, failureLine, manager, told);
    };
    performLibraryChange(std::move(change), undoManager, {});
}
