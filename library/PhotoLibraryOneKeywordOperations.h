#pragma once

#include "library/LibraryTypes.h"
#include "platform/photos/PHAssetSubset.h"

#include <QString>

#include <functional>

class UndoManager;

// One keyword on or off for some photos, as the viewer's keyword keys and the keyword pane use it.
class PhotoLibraryOneKeywordOperations {
public:
    PhotoLibraryOneKeywordOperations() = delete;

    // Told on the engine's completion thread, and only after a success that changed photos: how many it changed.
    using KeywordChangeCompletion = std::function<void(bool added, const QString& title, qsizetype changed)>;

    static void addKeywordToAssets(const QString& title, const AssetList& assets, UndoManager* undoManager = nullptr,
                                   KeywordChangeCompletion completion = {});
    static void removeKeywordFromAssets(const QString& title, const AssetList& assets, bool deleteUnused,
                                        UndoManager* undoManager = nullptr, KeywordChangeCompletion completion = {});
    // The same for many photos at once, by their rows: no photo object is made, and the undo step holds the rows
    // that changed.
    static void addKeywordToAssets(const QString& title, const PHAssetSubset& assets, UndoManager* undoManager = nullptr,
                                   KeywordChangeCompletion completion = {});
    static void removeKeywordFromAssets(const QString& title, const PHAssetSubset& assets, bool deleteUnused,
                                        UndoManager* undoManager = nullptr, KeywordChangeCompletion completion = {});
};
