/*
 * Loads, merges, caches and saves the user's palettes file, and builds the sorted title lists. A
 * load locates the file, which may seed it from the bundled copy, and returns the cached store
 * while the file's stamp is unchanged; otherwise it reads the file, moving an unreadable one aside
 * and trying once more. Palettes from a newer bundled version are then merged in memory. Saving
 * runs a load first and drops the cache afterwards, so that the next load reads what was written.
 */
#include "keywords/palettes/KeywordPaletteManager.h"

#include "keywords/palettes/KeywordTitleOrder.h"
#include "library/AssetCollectionSupport.h"
#include "library/LibraryLog.h"
#include "platform/core/Dispatch.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHKeyword.h"
#include "platform/plist/PropertyList.h"
#include "platform/plist/SeededFile.h"
#include "resources/MorvaneResources.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

#include <algorithm>

namespace {

void printLine(const QString& line) { LibraryLog::writeLine(line); }

QStringList sortedTitles(const QSet<QString>& titles)
{
    QStringList sorted(titles.cbegin(), titles.cend());
    KeywordTitleOrder::sort(sorted);
    return sorted;
}

} // namespace

bool KeywordPaletteManager::FileStamp::operator==(const FileStamp& other) const
{
    // Time alone would not tell every change: a file put in place by a rename can carry the same
    // time and size, but has another inode or device.
    return modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
        && inode == other.inode && device == other.device && size == other.size;
}

KeywordPaletteManager::KeywordPaletteManager() : KeywordPaletteManager(Locations()) { }

KeywordPaletteManager::KeywordPaletteManager(Locations locations) : m_locations(std::move(locations)) { }

KeywordPaletteManager& KeywordPaletteManager::shared()
{
    static KeywordPaletteManager* manager = [] {
        // The default bundled path starts with ":/", a Qt resource path, so the resources are set
        // up before the manager is built.
        MorvaneResources::initialize();
        return new KeywordPaletteManager; // lives for the whole run
    }();
    return *manager;
}

void KeywordPaletteManager::setApplicationSupportURLProvider(FolderProvider provider)
{
    m_locations.applicationSupportURL = std::move(provider);
    clearCache();
}

std::optional<QString> KeywordPaletteManager::resourceURL() const
{
    if (m_locations.resourcePath.isEmpty() || !QFileInfo::exists(m_locations.resourcePath))
        return std::nullopt;
    return m_locations.resourcePath;
}

std::optional<QString> KeywordPaletteManager::palettesFileURL()
{
    const std::optional<QString> folder =
        m_locations.applicationSupportURL ? m_locations.applicationSupportURL() : std::nullopt;
    if (!folder)
        return std::nullopt;
    const std::optional<QString> resource = resourceURL();
    return SeededFile::seededPath(*folder, fileName(), resource.value_or(QString()));
}

std::optional<KeywordPaletteManager::FileStamp> KeywordPaletteManager::stamp(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    FileStamp stamp;
    stamp.modified = info.st_mtim;
    stamp.inode = qint64(info.st_ino);
    stamp.device = qint64(info.st_dev);
    stamp.size = qint64(info.st_size);
    return stamp;
}

std::optional<KeywordPaletteStore> KeywordPaletteManager::readStore(const QString& path, QString* error)
{
    QString reason;
    const std::optional<QVariant> value = PropertyList::read(path, &reason);
    std::optional<KeywordPaletteStore> store;
    if (value)
        store = KeywordPaletteStore::fromPropertyList(*value, &reason);
    // `reason` comes from whichever step failed, parsing the file or checking its content. Both
    // end in no store, so loadPaletteStore() treats a damaged file and a well-formed one of the
    // wrong shape alike.
    if (!store && error)
        *error = QStringLiteral("Could not read %1: %2").arg(path, reason);
    return store;
}

bool KeywordPaletteManager::moveAside(const QString& path) const
{
    const std::optional<QString> target = SeededFile::moveAside(path, brokenFileSuffix(), m_locations.renameFile);
    if (!target) {
        printLine(QStringLiteral("The keyword palettes file %1 could not be moved aside.").arg(path));
        return false;
    }
    printLine(QStringLiteral("The keyword palettes file could not be read; it was moved to %1 and the default "
                             "palettes are used.")
                  .arg(*target));
    return true;
}

void KeywordPaletteManager::clearCache()
{
    m_cachedStore.reset();
    m_cachedModificationDate.reset();
}

KeywordPaletteStorePtr KeywordPaletteManager::loadPaletteStore()
{
    Q_ASSERT(Dispatch::isMainThread());
    if (m_cachedStore && m_cachedModificationDate) {
        if (const std::optional<QString> url = palettesFileURL()) {
            const std::optional<FileStamp> now = stamp(*url);
            if (now && *now == *m_cachedModificationDate)
                return m_cachedStore;
            clearCache();
        }
    }

    std::optional<QString> url = palettesFileURL();
    if (!url)
        return nullptr;
    QString error;
    std::optional<KeywordPaletteStore> user = readStore(*url, &error);
    if (!user) {
        printLine(error);
        // The unreadable file is kept for the user; a fresh copy of the bundled palettes takes its place.
        if (!QFileInfo::exists(*url) || !moveAside(*url))
            return nullptr;
        // Asked again because the seeding happens inside palettesFileURL(), and the move has left
        // the name free. There is one retry only: a second failed read gives null.
        url = palettesFileURL();
        if (!url)
            return nullptr;
        user = readStore(*url, &error);
        if (!user) {
            printLine(error);
            return nullptr;
        }
    }
    auto store = std::make_shared<KeywordPaletteStore>(std::move(*user));
    // Without a stamp the store is still returned but not cached, so the next load reads the file
    // again.
    if (const std::optional<FileStamp> modified = stamp(*url)) {
        m_cachedModificationDate = modified;
        m_cachedStore = store;
    }

    const std::optional<QString> resourceUrl = resourceURL();
    if (!resourceUrl)
        return store;
    const std::optional<KeywordPaletteStore> resource = readStore(*resourceUrl, &error);
    if (!resource) {
        printLine(error);
        return nullptr;
    }
    // For example, a user file at version 1 with palettes A and B and a bundle at version 2 with B
    // and C give A, B, C at version 2. The user's own B stays, with its name and keywords, and the
    // order of the user's list is kept.
    if (store->version < resource->version) {
        // Bundled palettes the user has not got yet are appended; the file is written only by a save.
        KeywordPaletteList merged = store->palettes.value_or(KeywordPaletteList());
        const KeywordPaletteList known = merged;
        for (const KeywordPalettePtr& palette : resource->palettes.value_or(KeywordPaletteList())) {
            // The objects are compared, not the pointers: the two files are read into separate
            // objects, so only the uuid can show that a palette is the same.
            const bool present = std::any_of(known.cbegin(), known.cend(),
                                             [&](const KeywordPalettePtr& other) { return *other == *palette; });
            if (!present)
                merged.append(palette);
        }
        store->palettes = merged;
        // This is the version savePalettes() writes, so after a save the same bundle is not merged
        // again. The cache holds this same object, so later loads from it see the merged list too.
        store->version = resource->version;
    }
    return store;
}

bool KeywordPaletteManager::savePalettes(const KeywordPaletteList& palettes)
{
    Q_ASSERT(Dispatch::isMainThread());
    // Loading first learns the version to keep and moves an unreadable file aside, so it is never written over.
    const KeywordPaletteStorePtr current = loadPaletteStore();
    const std::optional<QString> url = palettesFileURL();
    if (!url)
        return false;
    QString error;
    // A file that still cannot be read was not replaced by the load, so the save gives up instead
    // of destroying it.
    if (!current && QFileInfo::exists(*url) && !readStore(*url, &error)) {
        printLine(error);
        return false;
    }
    KeywordPaletteStore store;
    store.palettes = palettes;
    // The version is never below 1: with no store loaded 1 is written, a loaded 0 becomes 1, and a
    // loaded 3 stays 3.
    store.version = std::max<qint64>(1, current ? current->version : 1);
    if (!PropertyList::write(*url, store.toPropertyList(), PropertyList::Format::Binary, &error)) {
        printLine(error);
        return false;
    }
    // The next load builds new palette objects, equal to the saved ones by uuid but at other
    // addresses.
    clearCache();
    return true;
}

QStringList KeywordPaletteManager::libraryKeywordTitles() const
{
    QSet<QString> titles;
    for (const PHKeywordPtr& keyword : PHKeyword::fetchKeywords(AssetCollectionSupport::makeFetchOptions()))
        if (keyword && keyword->title())
            titles.insert(*keyword->title());
    return sortedTitles(titles);
}

QStringList KeywordPaletteManager::knownKeywordTitles()
{
    const QStringList library = libraryKeywordTitles();
    QSet<QString> titles(library.cbegin(), library.cend());
    // When the palettes cannot be loaded, the list still offers the library's titles.
    if (const KeywordPaletteStorePtr store = loadPaletteStore())
        for (const KeywordPalettePtr& palette : store->palettes.value_or(KeywordPaletteList()))
            for (const QString& keyword : palette->keywords().value_or(QStringList()))
                titles.insert(keyword);
    return sortedTitles(titles);
}
