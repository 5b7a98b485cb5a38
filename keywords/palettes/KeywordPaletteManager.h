#pragma once

#include "keywords/palettes/KeywordPaletteStore.h"

#include <QString>
#include <QStringList>

#include <ctime>
#include <functional>
#include <optional>

// The single reader and writer of "KeywordPalettes.plist" in the application's data folder, seeded from the bundled
// copy, and the source of the keyword completion lists. While the file is unchanged every load answers the same
// store object with the same palette objects. A file that cannot be read is moved aside (never overwritten) and the
// bundled palettes take its place. Main thread only.
class KeywordPaletteManager {
public:
    using FolderProvider = std::function<std::optional<QString>()>;
    struct Locations {
        // The application's data folder; none (or no provider) means there is none.
        FolderProvider applicationSupportURL;
        // The bundled copy; a path that does not exist means there is none.
        QString resourcePath = QStringLiteral(":/KeywordPalettes.plist");
        // Renames a file; false when it stays where it is (none: the file system's rename).
        std::function<bool(const QString& from, const QString& to)> renameFile;
    };

    KeywordPaletteManager();
    explicit KeywordPaletteManager(Locations locations);
    KeywordPaletteManager(const KeywordPaletteManager&) = delete;
    KeywordPaletteManager& operator=(const KeywordPaletteManager&) = delete;

    // The application's manager. It finds the data folder through the provider the application registers at start.
    static KeywordPaletteManager& shared();
    void setApplicationSupportURLProvider(FolderProvider provider);

    static QString fileName() { return QStringLiteral("KeywordPalettes.plist"); }
    // Where an unreadable file is moved: "KeywordPalettes.plist.broken", or with ".2", ".3"… when that is taken.
    static QString brokenFileSuffix() { return QStringLiteral(".broken"); }

    // The user's file, first copied byte for byte from the bundled one when missing; none when it cannot be had.
    std::optional<QString> palettesFileURL();
    std::optional<QString> resourceURL() const;

    // The current palettes (merged with a newer bundled version in memory); null when they cannot be read.
    KeywordPaletteStorePtr loadPaletteStore();
    // Writes the list as a binary property list, atomically, with the version the palettes were loaded or merged
    // with; false when nothing was written.
    bool savePalettes(const KeywordPaletteList& palettes);

    // The titles of all keywords of the photo library, without duplicates, in code-point order.
    QStringList libraryKeywordTitles() const;
    // Those and every palette keyword, in code-point order; titles that differ in case stay apart.
    QStringList knownKeywordTitles();

private:
    struct FileStamp {
        timespec modified{};
        qint64 inode = 0;
        qint64 device = 0;
        qint64 size = 0;
        bool operator==(const FileStamp& other) const;
    };
    static std::optional<FileStamp> stamp(const QString& path);
    static std::optional<KeywordPaletteStore> readStore(const QString& path, QString* error);
    // Moves an unreadable file to a free ".broken" name; false when it stays where it is.
    bool moveAside(const QString& path) const;
    void clearCache();

    Locations m_locations;
    KeywordPaletteStorePtr m_cachedStore;
    std::optional<FileStamp> m_cachedModificationDate;
};
