/*
 * Declares the static operations on keywords as objects of the library, in contrast to
 * PhotoLibraryKeywordOperations, which puts them on photos and takes them off.
 */
#pragma once

#include "library/LibraryChange.h"
#include "platform/photos/PHKeyword.h"
#include "platform/photos/PHObject.h"

#include <QSet>
#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

class UndoManager;

// The library's keywords themselves: creating, renaming, shortcuts, deleting.
class PhotoLibraryKeywordLibraryOperations {
public:
    PhotoLibraryKeywordLibraryOperations() = delete;

    using ShortcutsByKeyword = std::unordered_map<PHKeywordPtr, std::optional<QString>, PHObjectHash, PHObjectEqual>;

    // Makes a new keyword even when another one already has the title.
    static void createKeyword(const QString& title, UndoManager* undoManager = nullptr,
                              ChangeCompletion completion = {});
    static void setKeywordTitle(const std::optional<QString>& title, const PHKeywordPtr& keyword,
                                UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    static void setKeywordShortcut(const std::optional<QString>& shortcut, const PHKeywordPtr& keyword,
                                   UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    // A keyword in `keywords` with no entry in `shortcuts` loses its shortcut, so pass the ones to
    // be kept as well.
    static void setKeywordShortcuts(const std::vector<PHKeywordPtr>& keywords, const ShortcutsByKeyword& shortcuts,
                                    UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    // Takes no completion: keywords whose photos cannot be read are logged and left in place, and
    // the caller is not told.
    static void deleteKeywords(const std::vector<PHKeywordPtr>& keywords, UndoManager* undoManager = nullptr);
    static void deleteKeywordsByLocalIdentifier(const QSet<QString>& localIdentifiers,
                                                UndoManager* undoManager = nullptr);
};
