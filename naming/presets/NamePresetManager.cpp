/*
 * Reads the presets from disk on the first store() call and keeps them in memory, so readers and
 * the editor share one object. Loading runs from presetsFileURL(), which seeds a missing file,
 * through readStore() to upgrade() and write() when the bundled version is higher. A failed load
 * ends in an empty store of version 1. A file that could be neither read nor moved aside sets
 * m_keepUnreadableFile, which then blocks writing until resetForTesting().
 */
#include "naming/presets/NamePresetManager.h"

#include "naming/NamingStrings.h"
#include "platform/core/Dispatch.h"
#include "platform/plist/PropertyList.h"
#include "platform/plist/SeededFile.h"
#include "resources/MorvaneResources.h"

#include <QFileInfo>
#include <QSet>

#include <cstdio>

namespace {

void printLine(const QString& line)
{
    // Flushed at once, so the line shows even when standard output is buffered.
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace

NamePresetManager::NamePresetManager()
    : NamePresetManager(Locations{{}, QString::fromLatin1(NamingStrings::presetsResourcePath)})
{
}

NamePresetManager::NamePresetManager(Locations locations) : m_locations(std::move(locations)) { }

NamePresetManager& NamePresetManager::shared()
{
    // Created on the first call and not destroyed, so code running during static destruction can
    // still reach it.
    static NamePresetManager* manager = [] {
        MorvaneResources::initialize();
        return new NamePresetManager; // lives for the whole run
    }();
    return *manager;
}

// Register the provider before the first store() call. A later one does not reload the presets,
// yet it changes the path writeStore() uses, since that path is worked out anew for each write.
void NamePresetManager::setApplicationSupportURLProvider(FolderProvider provider)
{
    m_locations.applicationSupportURL = std::move(provider);
}

NamePresetStore& NamePresetManager::store()
{
    Q_ASSERT(Dispatch::isMainThread());
    if (!m_store) {
        m_store = loadPresetStore();
        if (!m_store) {
            // The list is present though empty, so a caller can append to store().presets without
            // checking it first.
            m_store = NamePresetStore();
            m_store->presets = NamePresetList();
            m_store->version = 1;
        }
    }
    return *m_store;
}

std::optional<QString> NamePresetManager::resourcePresetsURL() const
{
    if (m_locations.resourcePath.isEmpty() || !QFileInfo::exists(m_locations.resourcePath))
        return std::nullopt;
    return m_locations.resourcePath;
}

std::optional<QString> NamePresetManager::presetsFileURL()
{
    const std::optional<QString> folder =
        m_locations.applicationSupportURL ? m_locations.applicationSupportURL() : std::nullopt;
    if (!folder)
        return std::nullopt;
    return SeededFile::seededPath(*folder, QString::fromLatin1(NamingStrings::presetsFileName),
                                  resourcePresetsURL().value_or(QString()));
}

std::optional<NamePresetStore> NamePresetManager::readStore(const QString& path)
{
    QString error;
    std::optional<NamePresetStore> store;
    // Both steps report through `error`, so one line covers a file that cannot be parsed and one
    // that parses but is no valid store.
    if (const std::optional<QVariant> value = PropertyList::read(path, &error))
        store = NamePresetStore::fromPropertyList(*value, &error);
    if (!store)
        printLine(QStringLiteral("Could not read %1: %2").arg(path, error));
    return store;
}

// The user's presets keep their order and the new ones follow. With A, B and a retired preset
// against a bundled A and C, the result is A, B, C, with the user's A. A bundled preset that the
// user deleted is not in `kept`, so a newer version brings it back.
void NamePresetManager::upgrade(NamePresetStore& user, const NamePresetStore& resource)
{
    QSet<QString> retired;
    for (const char* identifier : NamingStrings::retiredPresetIdentifiers)
        retired.insert(QString::fromLatin1(identifier));
    NamePresetList presets;
    QSet<QString> kept;
    for (const NamePresetPtr& preset : user.presets.value_or(NamePresetList())) {
        if (retired.contains(preset->uuid()))
            continue;
        presets.append(preset);
        kept.insert(preset->uuid());
    }
    // The user's own version of a preset wins over the bundled one with the same identifier.
    for (const NamePresetPtr& preset : resource.presets.value_or(NamePresetList()))
        if (!kept.contains(preset->uuid()))
            presets.append(preset);
    user.presets = presets;
    // Taking over the version makes the next load find both equal and skip the upgrade.
    user.version = resource.version;
}

std::optional<NamePresetStore> NamePresetManager::loadPresetStore()
{
    std::optional<QString> url = presetsFileURL();
    if (!url)
        return std::nullopt;
    std::optional<NamePresetStore> user = readStore(*url);
    if (!user) {
        // The unreadable file is kept for the user; a fresh copy of the bundled presets takes its place.
        const std::optional<QString> aside = SeededFile::moveAside(*url, QString::fromLatin1(NamingStrings::brokenFileSuffix));
        if (!aside) {
            printLine(QStringLiteral("The name presets file %1 could not be moved aside.").arg(*url));
            // store() now falls back to an empty list, and without this flag the next writeStore()
            // would put that list over the user's file.
            m_keepUnreadableFile = true;
            return std::nullopt;
        }
        printLine(QStringLiteral("The name presets file could not be read; it was moved to %1 and the default "
                                 "presets are used.")
                      .arg(*aside));
        // Asked again because the old path is now free, which lets the seeding put the bundled
        // copy there.
        url = presetsFileURL();
        if (!url || !(user = readStore(*url)))
            return std::nullopt;
    }
    const std::optional<QString> resourceUrl = resourcePresetsURL();
    if (!resourceUrl)
        return user;
    const std::optional<NamePresetStore> resource = readStore(*resourceUrl);
    // An unreadable bundled copy carries nothing new; the user's presets stay as they are.
    if (!resource || user->version >= resource->version)
        return user;
    upgrade(*user, *resource);
    // Not writeStore(): m_store is still unset here, so store() would start another load. If this
    // write fails, the file keeps its old version and the next run upgrades it again.
    write(*user);
    return user;
}

bool NamePresetManager::writeStore()
{
    Q_ASSERT(Dispatch::isMainThread());
    return write(store());
}

bool NamePresetManager::write(const NamePresetStore& store)
{
    const std::optional<QString> url = presetsFileURL();
    if (!url)
        return false;
    if (m_keepUnreadableFile) {
        printLine(QStringLiteral("The name presets file %1 could not be read; it is not written over.").arg(*url));
        return false;
    }
    QString error;
    if (!PropertyList::write(*url, store.toPropertyList(), PropertyList::Format::Binary, &error)) {
        printLine(error);
        return false;
    }
    return true;
}

// References obtained from store() are invalid after this call.
void NamePresetManager::resetForTesting()
{
    m_store.reset();
    m_keepUnreadableFile = false;
}
