#pragma once

#include "library/LibraryTypes.h"

#include <QSet>
#include <QStringList>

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
};
