#pragma once

#include "library/LibraryTypes.h"

#include <QString>

#include <functional>

class UndoManager;

// One keyword on or off for some photos, as the viewer's keyword keys and the keyword pane use it.
class PhotoLibraryOneKeywordOperations {
public:
    PhotoLibraryOneKeywordOperations() = delete;

    // Told on the engine's completion thread, and only after a success that changed photos.
    using KeywordChangeCompletion = std::function<void(bool added, const QString& title, const AssetList& changed)>;

    static void addKeywordToAssets(const QString& title, const AssetList& assets, UndoManager* undoManager = nullptr,
                                   KeywordChangeCompletion completion = {});
    static void removeKeywordFromAssets(const QString& title, const AssetList& assets, bool deleteUnused,
                                        UndoManager* undoManager = nullptr, KeywordChangeCompletion completion = {});
};
