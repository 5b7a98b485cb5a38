/*
 * Runs the manager on real files in a temporary folder. Each test writes a bundled copy, a user's
 * file or neither, builds a manager and checks both the loaded store and the bytes left on disk.
 * Loading happens at the first store() call, so the files have to be in place before it.
 */
#include "naming/presets/NamePresetManager.h"

#include "platform/plist/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The upgrade case expects this preset to vanish, so the identifier has to be among the ones the
// manager retires.
const QString retired = QStringLiteral("E06E075D-ECCE-4569-85AE-198B5A8C47BF");

QVariantMap preset(const QString& uuid, const QString& name)
{
    return QVariantMap{{"uuid", uuid}, {"name", name}};
}

// With no presets the key is left out altogether, which differs from an empty list.
QVariantMap store(qint64 version, const std::optional<QVariantList>& presets)
{
    QVariantMap map{{"version", version}};
    if (presets)
        map.insert(QStringLiteral("presets"), *presets);
    return map;
}

// A file that cannot be opened gives empty bytes, not a failure.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A data folder and a bundled copy of their own.
struct Files {
    // Members are initialized in the order they are declared, so `dir` has to come before the
    // paths built from it, and `folder` before `user`.
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("support"));
    QString resource = dir.filePath(QStringLiteral("NamePresets.plist"));
    QString user = folder + QStringLiteral("/NamePresets.plist");

    // Makes the data folder only; both plist files are missing until a test writes them.
    Files() { QDir().mkpath(folder); }
    NamePresetManager manager() const
    {
        // The provider holds its own copy of the path, but the folder on disk goes away with
        // `dir`, so the Files object must outlive the use of the manager.
        return NamePresetManager({[folder = folder]() -> std::optional<QString> { return folder; }, resource});
    }
};

// One text for the whole list makes order and count part of the comparison. A preset without a
// name shows as "-".
QString names(const NamePresetStore& store)
{
    QStringList list;
    for (const NamePresetPtr& p : store.presets.value_or(NamePresetList()))
        list.append(p->name.value_or(QStringLiteral("-")));
    return list.join(QLatin1Char(' '));
}

} // namespace

TEST(NamePresetManagerTest, firstLaunchCopiesTheBundledPresets)
{
    Files files;
    ASSERT_TRUE(PropertyList::write(files.resource, store(3, QVariantList{preset("A", "a")})));
    NamePresetManager manager = files.manager();
    EXPECT_EQ(names(manager.store()), QStringLiteral("a"));
    EXPECT_EQ(manager.store().version, 3);
    // A byte copy, not written again.
    EXPECT_EQ(contents(files.user), contents(files.resource));
}

// The first row shows the merge: version 2 is below 3, so the retired preset goes, A stays "mine"
// although the bundled one says "theirs", and C lands behind B, giving "mine b c". In the last row
// the bundled copy has no "version", so it cannot be decoded and no upgrade takes place.
TEST(NamePresetManagerTest, loadingUpgradesOlderFiles)
{
    const struct {
        const char* name;
        QVariantMap user;
        QVariantMap resource;
        QString expectedNames;
        qint64 expectedVersion;
        // Whether loading must have changed the bytes of the user's file.
        bool written;
    } cases[] = {
        {"older: retired presets go, new ones are appended, the user's own version wins",
         store(2, QVariantList{preset("A", "mine"), preset(retired, "old"), preset("B", "b")}),
         store(3, QVariantList{preset("A", "theirs"), preset("C", "c")}), "mine b c", 3, true},
        {"same version: the file as it is", store(3, QVariantList{preset(retired, "old")}),
         store(3, QVariantList{preset("C", "c")}), "old", 3, false},
        {"newer: the file as it is", store(4, QVariantList{preset("A", "a")}), store(3, QVariantList{preset("C", "c")}),
         "a", 4, false},
        {"older without presets", store(1, std::nullopt), store(2, QVariantList{preset("C", "c"), preset("D", "d")}),
         "c d", 2, true},
        {"unreadable bundled copy: the user's presets stay", store(1, QVariantList{preset("A", "a")}),
         QVariantMap{{"presets", QVariantList()}}, "a", 1, false},
    };
    for (const auto& c : cases) {
        Files files;
        ASSERT_TRUE(PropertyList::write(files.resource, c.resource));
        ASSERT_TRUE(PropertyList::write(files.user, c.user, PropertyList::Format::Binary));
        // Taken before the first store() call, as that call may already rewrite the file.
        const QByteArray before = contents(files.user);
        NamePresetManager manager = files.manager();
        EXPECT_EQ(names(manager.store()), c.expectedNames) << c.name;
        EXPECT_EQ(manager.store().version, c.expectedVersion) << c.name;
        EXPECT_EQ(contents(files.user) != before, c.written) << c.name;
        if (c.written) {
            // Decoded from disk, to show that the upgrade reached the file and not just the store
            // in memory.
            const auto written = NamePresetStore::fromPropertyList(*PropertyList::read(files.user));
            ASSERT_TRUE(written) << c.name;
            EXPECT_EQ(names(*written), c.expectedNames) << c.name;
            // A binary property list begins with these characters.
            EXPECT_TRUE(contents(files.user).startsWith("bplist")) << c.name;
        }
    }
}

TEST(NamePresetManagerTest, anUnreadableFileIsMovedAsideAndTheBundledPresetsAreUsed)
{
    Files files;
    ASSERT_TRUE(PropertyList::write(files.resource, store(2, QVariantList{preset("C", "c")})));
    // A preset without "uuid" makes the whole file undecodable.
    ASSERT_TRUE(PropertyList::write(files.user, store(1, QVariantList{QVariantMap{{"name", "lost"}}})));
    const QByteArray broken = contents(files.user);
    NamePresetManager manager = files.manager();
    EXPECT_EQ(names(manager.store()), QStringLiteral("c"));
    // The old bytes have to survive unchanged under the new name.
    EXPECT_EQ(contents(files.user + QStringLiteral(".broken")), broken);

    // Once the old file has been moved aside, writing is allowed again. The new preset must go to
    // the fresh file and leave the ".broken" one alone.
    manager.store().presets->append(std::make_shared<NamePreset>());
    EXPECT_TRUE(manager.writeStore());
    EXPECT_EQ(contents(files.user + QStringLiteral(".broken")), broken);
}

TEST(NamePresetManagerTest, withoutADataFolderTheStoreStartsEmpty)
{
    NamePresetManager manager({[]() -> std::optional<QString> { return std::nullopt; }, QString()});
    EXPECT_EQ(manager.store().version, 1);
    // The list has to be present and empty, not absent, because callers append to it directly.
    EXPECT_TRUE(manager.store().presets && manager.store().presets->isEmpty());
    EXPECT_FALSE(manager.writeStore());
}

TEST(NamePresetManagerTest, theStoreIsReadOnceAndWrittenWhole)
{
    Files files;
    ASSERT_TRUE(PropertyList::write(files.resource, store(1, QVariantList{preset("A", "a")})));
    NamePresetManager manager = files.manager();
    NamePresetStore& first = manager.store();
    // Changed through the shared pointer, with no call that tells the manager; writeStore() still
    // picks it up, as it writes the store it holds.
    first.presets->first()->name = QStringLiteral("renamed");
    EXPECT_EQ(&manager.store(), &first);
    ASSERT_TRUE(manager.writeStore());
    // A second manager shares no memory with the first, so the new name can only come from the
    // file.
    NamePresetManager again = files.manager();
    EXPECT_EQ(names(again.store()), QStringLiteral("renamed"));
}
