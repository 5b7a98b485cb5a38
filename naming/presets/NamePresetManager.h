#pragma once

#include "naming/presets/NamePreset.h"

#include <functional>
#include <optional>

// The one owner of the name presets: "NamePresets.plist" in the application's data folder, seeded from the bundled
// copy and upgraded when the bundled version is newer. The store is read on first use and kept for the run; every
// reader and the editor work on it. A file that cannot be read is moved aside (never written over) and the bundled
// presets are used; an unreadable bundled copy leaves the user's presets as they are. Main thread only.
class NamePresetManager {
public:
    using FolderProvider = std::function<std::optional<QString>()>;
    struct Locations {
        // The application's data folder; none (or no provider) means there is none.
        FolderProvider applicationSupportURL;
        // The bundled copy; a path that does not exist means there is none.
        QString resourcePath;
    };

    NamePresetManager();
    explicit NamePresetManager(Locations locations);
    NamePresetManager(const NamePresetManager&) = delete;
    NamePresetManager& operator=(const NamePresetManager&) = delete;

    // The application's manager; it finds the data folder through the provider the application registers at start.
    static NamePresetManager& shared();
    void setApplicationSupportURLProvider(FolderProvider provider);

    // Loaded on the first call (empty with version 1 when nothing can be read), the same object afterwards.
    NamePresetStore& store();

    // The user's file, first copied from the bundled one when missing; none when it cannot be had.
    std::optional<QString> presetsFileURL();
    std::optional<QString> resourcePresetsURL() const;
    // The user's presets, upgraded (and written) when the bundled version is newer; none when they cannot be read.
    std::optional<NamePresetStore> loadPresetStore();
    // Writes the store as a binary property list, atomically; false (with a line on standard output) when nothing
    // was written.
    bool writeStore();

    // Forgets the loaded store, so the next access reads the file again.
    void resetForTesting();

private:
    static std::optional<NamePresetStore> readStore(const QString& path);
    bool write(const NamePresetStore& store);
    static void upgrade(NamePresetStore& user, const NamePresetStore& resource);

    Locations m_locations;
    std::optional<NamePresetStore> m_store;
    // An unreadable file that could not be moved aside: it is never written over.
    bool m_keepUnreadableFile = false;
};
