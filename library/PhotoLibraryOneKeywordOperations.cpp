/*
 * Puts one keyword on a set of photos, or takes it off, as an undoable library change. The
 * overloads for photo objects build the LibraryChange here: its change block notes in a shared
 * record which photos it really edits, and the completion and the inverse read that record
 * afterwards. Adding and removing serve as each other's inverse, so undo and redo alternate
 * between the two. The overloads for photo subsets hand a single KeywordEdit to
 * PhotoLibraryKeywordOperations::editKeywords and only adapt the completion.
 */
#include "library/PhotoLibraryOneKeywordOperations.h"

#include "library/KeywordChangeSupport.h"
#include "library/LibraryChange.h"
#include "library/LibraryStrings.h"
#include "library/PhotoLibraryKeywordOperations.h"
#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHKeywordChangeRequest.h"

#include <memory>

namespace S = LibraryStrings;
using namespace KeywordChangeSupport;

namespace {

// Filled by the change block; read after it by the completion and the inverse.
struct OneKeywordRecords {
    // The photos that lacked the keyword (add) or had it (remove) when the block ran; undo works
    // on these alone.
    AssetList changed;
    // Stays null when the add found an existing keyword; undo may delete the keyword only when
    // this is set.
    PHObjectPtr created;
};

// The records are still empty when this is called, so the returned function holds the shared
// pointer and takes the count when it runs. Without a completion the result is an empty function.
std::function<void()> tellChanged(const std::shared_ptr<OneKeywordRecords>& records, bool added, const QString& title,
                                  const PhotoLibraryOneKeywordOperations::KeywordChangeCompletion& completion)
{
    if (!completion)
        return {};
    return [records, added, title, completion] {
        if (!records->changed.empty())
            completion(added, title, qsizetype(records->changed.size()));
    };
}

// The caller's completion for edits of one keyword on many photos: told when the edit changed photos.
PhotoLibraryKeywordOperations::EditsTold tellEdited(const PhotoLibraryOneKeywordOperations::KeywordChangeCompletion& completion)
{
    if (!completion)
        return {};
    return [completion](const std::vector<PhotoLibraryKeywordOperations::KeywordEdit>& edits, const std::vector<int>& changed) {
        // Stops at the shorter of the two lists, since each edit is matched with its count by
        // index. Counts 3 and 0 for two edits make one call, for the first edit.
        for (size_t i = 0; i < edits.size() && i < changed.size(); ++i)
            if (changed[i] > 0)
                completion(edits[i].add, edits[i].title, changed[i]);
    };
}

} // namespace

void PhotoLibraryOneKeywordOperations::addKeywordToAssets(const QString& title, const AssetList& assets,
                                                          UndoManager* undoManager, KeywordChangeCompletion completion)
{
    // Looked up before the change runs; null tells the block to make the keyword itself.
    const PHKeywordPtr existing = firstKeywordTitled(title);
    auto records = std::make_shared<OneKeywordRecords>();

    LibraryChange change;
    change.actionName = S::kAddKeyword;
    change.failureLine = S::failedToAddKeyword(title);
    change.changes = [title, assets, existing, records] {
        PHObjectPtr keyword = existing;
        if (!keyword) {
            keyword = makeKeyword(title);
            records->created = keyword;
        }
        // With no keyword to add, the records stay empty and the completion is not told.
        if (!keyword)
            return;
        for (const PHAssetPtr& photo : assets) {
            // Skipping photos that already have the title keeps undo from taking away a keyword
            // they had before. Of 5 photos with 2 carrying it, 3 are recorded, the completion
            // hears 3, and undo removes it from those 3.
            if (titlesOf(*photo).contains(title))
                continue;
            records->changed.push_back(photo);
            if (const auto request = PHAssetChangeRequest::changeRequest(*photo))
                request->addKeywords({keyword});
        }
    };
    change.afterSuccessOnEngineQueue = tellChanged(records, true, title, completion);
    // A keyword this change made goes again when no other photo carries it by then.
    change.inverse = [title, records, completion](UndoManager* manager) {
        removeKeywordFromAssets(title, records->changed, records->created != nullptr, manager, completion);
    };
    performLibraryChange(std::move(change), undoManager, {});
}

void PhotoLibraryOneKeywordOperations::removeKeywordFromAssets(const QString& title, const AssetList& assets,
                                                               bool deleteUnused, UndoManager* undoManager,
                                                               KeywordChangeCompletion completion)
{
    const PHKeywordPtr keyword = firstKeywordTitled(title);
    PHKeywordPtr toDelete;
    if (deleteUnused && keyword) {
        // A lookup by photo, so testing a carrier needs no search through the list.
        const AssetMap<bool> given = [&] {
            AssetMap<bool> set;
            for (const PHAssetPtr& photo : assets)
                set[photo] = true;
            return set;
        }();
        // The deletion is decided before the change runs. For a keyword carried by A and B, giving
        // A, B and C lets it be deleted; giving A alone keeps it, because B still needs it.
        if (onlyCarriedBy(keyword, [&](const PHAssetPtr& photo) { return given.count(photo) > 0; }))
            toDelete = keyword;
    }
    auto records = std::make_shared<OneKeywordRecords>();

    LibraryChange change;
    change.actionName = S::kRemoveKeyword;
    change.failureLine = S::failedToRemoveKeyword(title);
    change.changes = [title, assets, keyword, toDelete, records] {
        if (keyword) {
            for (const PHAssetPtr& photo : assets) {
                if (!titlesOf(*photo).contains(title))
                    continue;
                records->changed.push_back(photo);
                if (const auto request = PHAssetChangeRequest::changeRequest(*photo))
                    request->removeKeywords({keyword});
            }
        }
        // Part of the same change as the removals, so one undo step covers both.
        if (toDelete)
            PHKeywordChangeRequest::deleteKeywords({toDelete});
    };
    change.afterSuccessOnEngineQueue = tellChanged(records, false, title, completion);
    change.inverse = [title, records, completion](UndoManager* manager) {
        // Adding goes by title, not by the old keyword object: if the title is no longer found,
        // the add makes the keyword again.
        addKeywordToAssets(title, records->changed, manager, completion);
    };
    performLibraryChange(std::move(change), undoManager, {});
}

void PhotoLibraryOneKeywordOperations::addKeywordToAssets(const QString& title, const PHAssetSubset& assets,
                                                          UndoManager* undoManager, KeywordChangeCompletion completion)
{
    PhotoLibraryKeywordOperations::editKeywords({{title, assets, true, false}}, S::kAddKeyword,
                                                S::failedToAddKeyword(title), undoManager, tellEdited(completion));
}

void PhotoLibraryOneKeywordOperations::removeKeywordFromAssets(const QString& title, const PHAssetSubset& assets,
                                                               bool deleteUnused, UndoManager* undoManager,
                                                               KeywordChangeCompletion completion)
{
    // The edit is a removal, and deleteUnused travels inside it instead of being worked out here.
    PhotoLibraryKeywordOperations::editKeywords({{title, assets, false, deleteUnused}}, S::kRemoveKeyword,
                                                S::failedToRemoveKeyword(title), undoManager, tellEdited(completion));
}
