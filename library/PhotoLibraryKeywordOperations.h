#pragma once

#include "library/LibraryTypes.h"
#include "platform/photos/PHAssetSubset.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <vector>

class UndoManager;

// Keywords on photos, several titles at a time.
class PhotoLibraryKeywordOperations {
public:
    PhotoLibraryKeywordOperations() = delete;

    using KeywordTitlesByAsset = AssetMap<QSet<QString>>;

    static void editKeywords(const AssetList& assets, const QStringList& titlesToAdd, const QStringList& titlesToRemove,
                             UndoManager* undoManager = nullptr);
    static void addKeywords(const KeywordTitlesByAsset& titles, UndoManager* undoManager = nullptr);
    static void removeKeywords(const KeywordTitlesByAsset& titles, const QStringList& titlesToDelete = {},
                               UndoManager* undoManager = nullptr);
    static void removeKeywordTitles(const QStringList& titles, const AssetList& assets,
                                    UndoManager* undoManager = nullptr);

    // Keywords on or off for many photos by their rows (a large selection): each edit is one statement over its
    // rows and makes no photo object, a title no keyword has gets a new keyword, and the undo step holds the rows
    // each edit changed (its inverse undoes exactly those, in the reverse order).
    struct KeywordEdit {
        QString title;
        PHAssetSubset assets;
        bool add = true;
        // A removed keyword is deleted when no photo besides these carries it.
        bool deleteUnused = false;
    };
    // `told` runs on the engine's thread after a success, with the edits and the number of photos each changed.
    using EditsTold = std::function<void(const std::vector<KeywordEdit>& edits, const std::vector<int>& changed)>;
    static void editKeywords(std::vector<KeywordEdit> edits, const char* actionName, const QString& failureLine,
                             UndoManager* undoManager = nullptr, EditsTold told = {});
    // The same with edits worked out off the main thread, when the change runs, from what the library holds then
    // (reading it may take long); `titles` are every title an edit may name.
    using EditsMaker = std::function<std::vector<KeywordEdit>()>;
    static void editKeywords(EditsMaker makeEdits, const QStringList& titles, const char* actionName,
                             const QString& failureLine, UndoManager* undoManager = nullptr, EditsTold told = {});
};
