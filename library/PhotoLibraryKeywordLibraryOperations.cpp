/*
 * Creates, renames and deletes the library's keywords and changes their shortcuts, each time by
 * filling in a LibraryChange and passing it to performLibraryChange. The `changes` block does the
 * edit, and the `inverse` calls another operation here or in PhotoLibraryKeywordOperations with
 * the undo manager it is given, so an undo is itself a change with an inverse. What an inverse
 * needs is either read before the change is built or written by the block into a shared object.
 * Such an object has its final contents only after the block has run.
 */
#include "library/PhotoLibraryKeywordLibraryOperations.h"

#include "library/KeywordChangeSupport.h"
#include "library/LibraryLog.h"
#include "library/LibraryStrings.h"
#include "library/PhotoLibraryKeywordOperations.h"
#include "library/PhotoLibraryManager.h"
#include "library/PhotoLibraryReads.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHKeywordChangeRequest.h"

#include <memory>

namespace S = LibraryStrings;

namespace {

// A keyword to make: its title and shortcut.
struct KeywordDraft {
    // Both fields are optional because a keyword may lack either, and a draft made from an
    // existing keyword has to keep that difference.
    std::optional<QString> title;
    std::optional<QString> shortcut;
};

// Makes the keywords; undone by deleting exactly the keywords made (by local identifier).
void createKeywords(const std::vector<KeywordDraft>& drafts, UndoManager* undoManager, ChangeCompletion completion)
{
    // The block and the inverse are separate closures, so they share this set through a pointer:
    // the block fills it and the inverse reads it later. A plain captured copy would still be
    // empty at undo.
    auto created = std::make_shared<QSet<QString>>();
    LibraryChange change;
    change.actionName = S::kCreateKeyword;
    change.failureLine = S::kFailedToCreateKeyword;
    change.changes = [drafts, created] {
        // A draft for which no keyword could be made adds no identifier, so the undo deletes only
        // what came into being.
        for (const KeywordDraft& draft : drafts)
            if (const PHObjectPtr placeholder = KeywordChangeSupport::makeKeyword(draft.title, draft.shortcut))
                created->insert(placeholder->localIdentifier());
    };
    // Identifiers are used and not titles, because several keywords may have the same title and
    // the undo must not touch the others.
    change.inverse = [created](UndoManager* manager) {
        PhotoLibraryKeywordLibraryOperations::deleteKeywordsByLocalIdentifier(*created, manager);
    };
    performLibraryChange(std::move(change), undoManager, std::move(completion));
}

// The keyword as the library has it now, else the given object.
PHKeywordPtr currentKeyword(const PHKeywordPtr& keyword)
{
    // The refetch comes back empty when the keyword is not found any more; the caller's object
    // then supplies the old value.
    const std::vector<PHKeywordPtr> refetched = PhotoLibraryReads::refetchKeywords({keyword});
    return refetched.empty() ? keyword : refetched.front();
}

// Renames and shortcut changes: undone through the undo manager directly, unnamed, printing nothing.
LibraryChange keywordPropertyChange()
{
    LibraryChange change;
    change.registration = LibraryChange::Registration::Direct;
    change.actionName = nullptr;
    return change;
}

// Completion for the inverses of renames and shortcut changes, which have no caller waiting for
// the outcome.
void ignoreOutcome(bool, const PHError&) { }

} // namespace

void PhotoLibraryKeywordLibraryOperations::createKeyword(const QString& title, UndoManager* undoManager,
                                                         ChangeCompletion completion)
{
    // Another keyword with the title is no obstacle; refusing duplicates is the caller's business.
    createKeywords({KeywordDraft{title, std::nullopt}}, undoManager, std::move(completion));
}

// Turns the identifiers into keyword objects and leaves the rest to deleteKeywords, so undoing a
// creation also takes the keyword off photos that gained it in the meantime.
void PhotoLibraryKeywordLibraryOperations::deleteKeywordsByLocalIdentifier(const QSet<QString>& localIdentifiers,
                                                                           UndoManager* undoManager)
{
    std::vector<PHKeywordPtr> keywords;
    PHKeyword::fetchKeywordsWithLocalIdentifiers(QStringList(localIdentifiers.begin(), localIdentifiers.end()),
                                                 PhotoLibraryManager::makeFetchOptions())
        .enumerateObjects([&](const PHKeywordPtr& keyword, int, bool&) { keywords.push_back(keyword); });
    deleteKeywords(keywords, undoManager);
}

// Surveys which photos carry each keyword before building the change, since that can't be asked
// once the keywords are gone. With "Sea" on photos 1 and 2 and "Old" on none, titlesByPhoto
// becomes {1: Sea, 2: Sea} and `unused` holds Old. The undo then adds Sea to both photos by title
// and creates Old afresh.
void PhotoLibraryKeywordLibraryOperations::deleteKeywords(const std::vector<PHKeywordPtr>& keywords,
                                                          UndoManager* undoManager)
{
    AssetMap<std::vector<PHObjectPtr>> keywordsByPhoto;
    PhotoLibraryKeywordOperations::KeywordTitlesByAsset titlesByPhoto;
    // Keywords no photo carries come back from an undo with their title and shortcut.
    std::vector<KeywordDraft> unused;
    // A keyword whose photos cannot be read stays: deleting it would take it off photos the undo cannot name.
    std::vector<PHKeywordPtr> deletable;
    for (const PHKeywordPtr& keyword : keywords) {
        const PHFetchResult<PHAsset> carriers =
            PHAsset::fetchAssetsForKeywords({keyword}, PhotoLibraryManager::makeFetchOptions());
        // This test has to come before isEmpty: a failed fetch says nothing about the carriers,
        // and taking it for an empty one would file the keyword under `unused`.
        if (carriers.isNull() || carriers.isFailed()) {
            LibraryLog::writeLine(QLatin1String(S::kFailedToDeleteKeywords) + carriers.error().toString());
            continue;
        }
        deletable.push_back(keyword);
        if (carriers.isEmpty())
            unused.push_back({keyword->title(), keyword->shortcut()});
        carriers.enumerateObjects([&](const PHAssetPtr& photo, int, bool&) {
            keywordsByPhoto[photo].push_back(keyword);
            if (keyword->title())
                titlesByPhoto[photo].insert(*keyword->title());
        });
    }
    // Stops when keywords were given and each was refused above, so that no undo step appears for
    // a deletion that did not take place.
    if (deletable.empty() && !keywords.empty())
        return;

    LibraryChange change;
    change.actionName = S::kDeleteKeyword;
    change.failureLine = S::kFailedToDeleteKeywords;
    // The block holds its own copies and does not depend on this method's locals still being there
    // when it runs.
    change.changes = [deletable, keywordsByPhoto] {
        // The photos lose the keywords in the same block that deletes them, so both happen as one
        // change. A photo that gives no change request is passed over.
        for (const auto& [photo, carried] : keywordsByPhoto)
            if (const auto request = PHAssetChangeRequest::changeRequest(*photo))
                request->removeKeywords(carried);
        PHKeywordChangeRequest::deleteKeywords(deletable);
    };
    // The carried keywords come back through addKeywords, which finds or makes each title. Those
    // without photos have no entry there and need createKeywords.
    change.inverse = [titlesByPhoto, unused](UndoManager* manager) {
        PhotoLibraryKeywordOperations::addKeywords(titlesByPhoto, manager);
        if (!unused.empty())
            createKeywords(unused, manager, {});
    };
    performLibraryChange(std::move(change), undoManager, {});
}

void PhotoLibraryKeywordLibraryOperations::setKeywordTitle(const std::optional<QString>& title,
                                                           const PHKeywordPtr& keyword, UndoManager* undoManager,
                                                           ChangeCompletion completion)
{
    // The old title is read from the library because the caller's object may be out of date. If
    // the object says "Sea", the library already says "Ocean" and the new title is "Coast", the
    // undo goes back to "Ocean".
    const std::optional<QString> oldTitle = currentKeyword(keyword)->title();
    LibraryChange change = keywordPropertyChange();
    change.changes = [title, keyword] {
        if (const auto request = PHKeywordChangeRequest::changeRequest(*keyword))
            request->setTitle(title);
    };
    change.inverse = [oldTitle, keyword](UndoManager* manager) {
        setKeywordTitle(oldTitle, keyword, manager, ignoreOutcome);
    };
    performLibraryChange(std::move(change), undoManager, std::move(completion));
}

void PhotoLibraryKeywordLibraryOperations::setKeywordShortcut(const std::optional<QString>& shortcut,
                                                              const PHKeywordPtr& keyword, UndoManager* undoManager,
                                                              ChangeCompletion completion)
{
    // Read before the change is built, since afterwards the library would report the new shortcut.
    // A keyword without a shortcut gives nullopt, and the undo then sets nullopt again.
    const std::optional<QString> oldShortcut = currentKeyword(keyword)->shortcut();
    LibraryChange change = keywordPropertyChange();
    change.changes = [shortcut, keyword] {
        if (const auto request = PHKeywordChangeRequest::changeRequest(*keyword))
            request->setShortcut(shortcut);
    };
    change.inverse = [oldShortcut, keyword](UndoManager* manager) {
        setKeywordShortcut(oldShortcut, keyword, manager, ignoreOutcome);
    };
    performLibraryChange(std::move(change), undoManager, std::move(completion));
}

// Sets the shortcuts of all the given keywords in one change, so one undo step covers them. The
// map is the complete wish: with keywords K1 and K2 and the map {K1: "a"}, K1 gets "a" and K2 ends
// up without a shortcut.
void PhotoLibraryKeywordLibraryOperations::setKeywordShortcuts(const std::vector<PHKeywordPtr>& keywords,
                                                               const ShortcutsByKeyword& shortcuts,
                                                               UndoManager* undoManager, ChangeCompletion completion)
{
    const std::vector<PHKeywordPtr> refetched = PhotoLibraryReads::refetchKeywords(keywords);
    // Filled while the block runs and read by the inverse, hence shared between the two.
    auto oldShortcuts = std::make_shared<ShortcutsByKeyword>();
    LibraryChange change = keywordPropertyChange();
    change.changes = [refetched, shortcuts, oldShortcuts] {
        for (const PHKeywordPtr& keyword : refetched) {
            const auto request = PHKeywordChangeRequest::changeRequest(*keyword);
            if (!request)
                continue;
            // The lookup uses the refetched object against keys the caller built from its own
            // objects; the map's hash and equality functors decide whether they match.
            const auto entry = shortcuts.find(keyword);
            (*oldShortcuts)[keyword] = keyword->shortcut();
            // No entry and an entry of nullopt have the same effect here.
            request->setShortcut(entry != shortcuts.end() ? entry->second : std::nullopt);
        }
    };
    // The undo goes through this same method with the recorded map, so it refetches the keywords
    // and records the shortcuts it replaces in turn.
    change.inverse = [keywords, oldShortcuts](UndoManager* manager) {
        setKeywordShortcuts(keywords, *oldShortcuts, manager, ignoreOutcome);
    };
    performLibraryChange(std::move(change), undoManager, std::move(completion));
}
