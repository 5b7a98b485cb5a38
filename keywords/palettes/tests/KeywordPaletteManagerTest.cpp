/*
 * Runs a KeywordPaletteManager against a temporary data folder and bundled list, and checks both
 * what it returns and what it leaves on disk. Tests write one or both property lists through the
 * fixture, load or save, then compare names, versions, object identity or raw bytes. The manager
 * holds its loaded store between calls, so the order of writing, touching and loading matters
 * within a test. The data folder comes from a callback that reads m_hasSupportFolder when it is
 * called, so a test can take the folder away after the manager was built.
 */
#include "keywords/palettes/KeywordPaletteManager.h"

#include "library/tests/LibraryFixture.h"
#include "platform/plist/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

// Fixed identifiers let one palette appear in both the bundled and the user list; the merge tests
// need idB to be recognised on both sides.
const QString idA = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001");
const QString idB = QStringLiteral("BBBBBBBB-0000-4000-8000-000000000002");
const QString idC = QStringLiteral("CCCCCCCC-0000-4000-8000-000000000003");

// The stored form with all four keys set. Without `keywords` the key holds an empty list rather
// than being absent, so cases about missing keys build their own map.
QVariantMap palette(const QString& uuid, const QString& name, const QStringList& keywords = {})
{
    return QVariantMap{{QStringLiteral("uuid"), uuid},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("keywords"), keywords},
                       {QStringLiteral("enabled"), true}};
}

QVariantMap root(qint64 version, const QVariantList& palettes)
{
    return QVariantMap{{QStringLiteral("version"), version}, {QStringLiteral("palettes"), palettes}};
}

// A file that cannot be opened reads as empty, the same as an empty file, so two missing files
// would compare equal.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT macros need a function returning void. A failure leaves only this helper; the calling
// test goes on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Bundled lists are written as XML while user files are binary, so comparing bytes can tell a
// plain copy from a list that was encoded again.
QByteArray xml(const QVariant& value) { return PropertyList::toData(value, PropertyList::Format::Xml); }

// A null store and a store without palettes both give an empty list; a palette without a name
// shows as "-", so it still counts as an entry.
QStringList names(const KeywordPaletteStorePtr& store)
{
    QStringList result;
    if (store && store->palettes)
        for (const KeywordPalettePtr& palette : *store->palettes)
            result.append(palette->name().value_or(QStringLiteral("-")));
    return result;
}

// A data folder and a bundled copy of our own for each test.
class KeywordPaletteManagerTest : public ::testing::Test {
protected:
    KeywordPaletteManagerTest()
    {
        // The folder has to be there first: writeBytes opens a file but creates no folders.
        QDir(m_dir.path()).mkpath(QStringLiteral("support"));
        m_support = m_dir.filePath(QStringLiteral("support"));
        m_resource = m_dir.filePath(QStringLiteral("Bundled.plist"));
        KeywordPaletteManager::Locations locations;
        // Evaluated at call time through `this`, so setting m_hasSupportFolder in a test body
        // takes effect on a manager that already exists.
        locations.applicationSupportURL = [this]() -> std::optional<QString> {
            if (!m_hasSupportFolder)
                return std::nullopt;
            return m_support;
        };
        locations.resourcePath = m_resource;
        // Built before a test has written its files, so these must be found at load time and not
        // at construction.
        m_manager = std::make_unique<KeywordPaletteManager>(locations);
    }

    QString userPath() const { return m_support + QStringLiteral("/KeywordPalettes.plist"); }
    void setResource(const QVariant& value) { writeBytes(m_resource, xml(value)); }
    void setUserFile(const QVariant& value)
    {
        writeBytes(userPath(), PropertyList::toData(value, PropertyList::Format::Binary));
    }
    // A new modification date, as another writer would leave.
    void touchUserFile()
    {
        // The date is moved two seconds forward instead of waiting, which is enough to differ even
        // where file times are coarse. The file must exist, as these calls throw otherwise.
        const std::filesystem::path path = userPath().toStdString();
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    }
    // A missing or unreadable file gives an empty map, so lookups in it yield invalid values
    // instead of crashing.
    QVariantMap storedRoot() const { return PropertyList::read(userPath()).value_or(QVariant()).toMap(); }

    // Declared first and so destroyed last: the folder is deleted only after the manager is gone.
    QTemporaryDir m_dir;
    QString m_support;
    QString m_resource;
    bool m_hasSupportFolder = true;
    std::unique_ptr<KeywordPaletteManager> m_manager;
};

} // namespace

TEST_F(KeywordPaletteManagerTest, TheFirstLoadSeedsTheUserFileAsAByteCopy)
{
    setResource(root(3, {palette(idA, "People", {"Anna"}), palette(idB, "Places")}));
    ASSERT_FALSE(QFile::exists(userPath()));

    const KeywordPaletteStorePtr store = m_manager->loadPaletteStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(names(store), (QStringList{"People", "Places"}));
    EXPECT_EQ(store->version, 3);
    // The bundled list is XML and saving writes binary, so equal bytes show that the file was
    // copied and not encoded from the loaded store.
    EXPECT_EQ(readBytes(userPath()), readBytes(m_resource));
    EXPECT_EQ(m_manager->palettesFileURL(), std::optional<QString>(userPath()));
}

TEST_F(KeywordPaletteManagerTest, WithoutAFolderOrABundledCopyThereAreNoPalettes)
{
    // The first case has a list to copy but nowhere to put it, the second a folder but nothing to
    // copy.
    struct Case {
        const char* name;
        bool supportFolder;
        bool resource;
    } const cases[] = {{"no data folder", false, true}, {"no file and no bundled copy", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_hasSupportFolder = c.supportFolder;
        // Both cases share one folder, so the list written for the first must not be left for the
        // second.
        QFile::remove(m_resource);
        if (c.resource)
            setResource(root(1, {palette(idA, "People")}));
        EXPECT_FALSE(m_manager->loadPaletteStore());
        EXPECT_FALSE(m_manager->savePalettes({std::make_shared<KeywordPalette>()}));
        EXPECT_FALSE(QFile::exists(userPath()));
    }
}

TEST_F(KeywordPaletteManagerTest, ANewerBundledVersionIsMergedInMemoryOnly)
{
    // Bundled version 2 is above the user's 1, so the lists are merged. The user's B and C keep
    // their places, B keeps the user's name over "B bundled", and the missing A goes to the end:
    // B, C, A, with version 2.
    setResource(root(2, {palette(idA, "A"), palette(idB, "B bundled")}));
    setUserFile(root(1, {palette(idB, "B"), palette(idC, "C")}));
    const QByteArray before = readBytes(userPath());

    const KeywordPaletteStorePtr store = m_manager->loadPaletteStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(names(store), (QStringList{"B", "C", "A"}));
    EXPECT_EQ(store->version, 2);
    // Loading leaves the older user file as it was; the merged list reaches the disk only through
    // a save.
    EXPECT_EQ(readBytes(userPath()), before);
    // The cached store is the merged one.
    EXPECT_EQ(m_manager->loadPaletteStore(), store);
}

TEST_F(KeywordPaletteManagerTest, OneStoreObjectServesUntilTheFileChanges)
{
    setResource(root(1, {palette(idA, "People"), palette(idB, "Places")}));
    const KeywordPaletteStorePtr first = m_manager->loadPaletteStore();
    ASSERT_TRUE(first);
    // Changed in the shared object only and not saved, so the name tells a cached store from one
    // read again.
    first->palettes->front()->setName(QStringLiteral("Renamed in memory"));

    const KeywordPaletteStorePtr second = m_manager->loadPaletteStore();
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->palettes->front(), first->palettes->front());
    EXPECT_EQ(names(second).front(), QStringLiteral("Renamed in memory"));

    // The content stays the same; the new date alone makes the manager read again.
    touchUserFile();
    const KeywordPaletteStorePtr third = m_manager->loadPaletteStore();
    ASSERT_TRUE(third);
    EXPECT_NE(third, first);
    EXPECT_NE(third->palettes->front(), first->palettes->front());
    // Palettes compare by identifier, so the two are equal although one is called "Renamed in
    // memory" and the other "People".
    EXPECT_TRUE(*third->palettes->front() == *first->palettes->front());
    EXPECT_EQ(names(third).front(), QStringLiteral("People"));
}

TEST_F(KeywordPaletteManagerTest, SavingWritesABinaryListWithOnlyTheSetKeys)
{
    setResource(root(1, {palette(idA, "People")}));
    // Only the identifier is set, so its stored map must have the single key "uuid".
    auto bare = std::make_shared<KeywordPalette>(idC, std::nullopt, std::nullopt, std::nullopt);
    auto full = std::make_shared<KeywordPalette>(idB, QStringLiteral("Trip"), QStringList{"Sea", "Sun"}, false);
    // Loading first gives the manager a version to write, since savePalettes takes only the
    // palettes; the 1 checked below comes from here.
    const KeywordPaletteStorePtr before = m_manager->loadPaletteStore();

    ASSERT_TRUE(m_manager->savePalettes({full, bare}));
    // A binary property list begins with these eight characters.
    EXPECT_TRUE(readBytes(userPath()).startsWith("bplist00"));
    const QVariantMap stored = storedRoot();
    EXPECT_EQ(stored.value(QStringLiteral("version")).toLongLong(), 1);
    const QVariantList palettes = stored.value(QStringLiteral("palettes")).toList();
    ASSERT_EQ(palettes.size(), 2);
    // Arrays come back from a property list as QVariantList, so the keywords are compared in that
    // type and not as a QStringList.
    EXPECT_EQ(palettes[0].toMap(), (QVariantMap{{"uuid", idB},
                                                {"name", "Trip"},
                                                {"keywords", QVariantList{"Sea", "Sun"}},
                                                {"enabled", false}}));
    EXPECT_EQ(palettes[1].toMap(), (QVariantMap{{"uuid", idC}}));

    // The next load reads fresh objects.
    const KeywordPaletteStorePtr after = m_manager->loadPaletteStore();
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_EQ(names(after), (QStringList{"Trip", "-"}));

    ASSERT_TRUE(m_manager->savePalettes({}));
    // An empty list is still written as a "palettes" key, which differs from a store whose
    // palettes are unset.
    EXPECT_EQ(storedRoot().value(QStringLiteral("palettes")), QVariant(QVariantList()));
}

TEST_F(KeywordPaletteManagerTest, APaletteDeletedAfterAMergeStaysDeleted)
{
    setResource(root(2, {palette(idA, "A"), palette(idB, "B")}));
    setUserFile(root(1, {palette(idB, "B")}));
    KeywordPaletteStorePtr store = m_manager->loadPaletteStore();
    ASSERT_EQ(names(store), (QStringList{"B", "A"}));

    // The user removes the bundled A and saves: the merged version is kept, so A does not come back.
    ASSERT_TRUE(m_manager->savePalettes({store->palettes->front()}));
    // With 1 on disk the bundled 2 would count as newer again, and the next load would append A
    // once more.
    EXPECT_EQ(storedRoot().value(QStringLiteral("version")).toLongLong(), 2);
    store = m_manager->loadPaletteStore();
    EXPECT_EQ(names(store), (QStringList{"B"}));
}

TEST_F(KeywordPaletteManagerTest, TheFileIsDecodedByItsKeysAndTypes)
{
    struct Case {
        const char* name;
        QVariant content;
        bool readable;
        QStringList palettes;
    } const cases[] = {
        {"no palettes key", QVariantMap{{"version", 1}}, true, {}},
        {"extra keys", QVariantMap{{"version", 1}, {"other", "x"}, {"palettes", QVariantList{[] {
                                       // One palette with a key the format does not know; reading
                                       // must skip it and writing must not bring it back.
                                       QVariantMap p = palette(idA, "A");
                                       p.insert("colour", "red");
                                       return p;
                                   }()}}},
         true, {"A"}},
        {"palette without uuid", root(1, {QVariantMap{{"name", "A"}}}), false, {}},
        {"no version", QVariantMap{{"palettes", QVariantList{palette(idA, "A")}}}, false, {}},
        {"version of the wrong type", QVariantMap{{"version", "1"}}, false, {}},
        {"name of the wrong type", root(1, {QVariantMap{{"uuid", idA}, {"name", 3}}}), false, {}},
        {"keyword of the wrong type", root(1, {QVariantMap{{"uuid", idA}, {"keywords", QVariantList{1}}}}), false, {}},
        {"enabled of the wrong type", root(1, {QVariantMap{{"uuid", idA}, {"enabled", "yes"}}}), false, {}},
        {"palettes not a list", QVariantMap{{"version", 1}, {"palettes", "A"}}, false, {}},
        {"root not a dictionary", QVariantList{1}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        // As a file gives it back.
        const std::optional<QVariant> read = PropertyList::fromData(xml(c.content));
        // The trip through XML makes the decoder see the types a real file yields, not those the
        // case was built with.
        ASSERT_TRUE(read);
        const std::optional<KeywordPaletteStore> store = KeywordPaletteStore::fromPropertyList(*read, &error);
        EXPECT_EQ(store.has_value(), c.readable) << error.toStdString();
        if (!store)
            continue;
        QStringList loaded;
        // A missing "palettes" key is readable and leaves the list unset; it counts as empty here.
        for (const KeywordPalettePtr& p : store->palettes.value_or(KeywordPaletteList()))
            loaded.append(p->name().value_or(QString()));
        EXPECT_EQ(loaded, c.palettes);
        // For a store without palettes value(0) gives an empty map, so the check holds there too.
        EXPECT_EQ(store->toPropertyList().toMap().value("palettes").toList().value(0).toMap().contains("colour"),
                  false);
    }
}

TEST_F(KeywordPaletteManagerTest, AnUnreadableFileIsMovedAsideAndTheBundledPalettesAreUsed)
{
    setResource(root(1, {palette(idA, "People")}));
    // The first is no property list at all; the second parses, but its palette has no "uuid". Both
    // must be treated as unreadable.
    const QByteArray broken[] = {QByteArray("not a property list"), xml(root(1, {QVariantMap{{"name", "x"}}}))};
    const QString asideNames[] = {userPath() + ".broken", userPath() + ".broken.2"};
    // The same manager runs both rounds. In the second the name ".broken" is already taken, so the
    // file must go to ".broken.2" and leave the first one intact.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        writeBytes(userPath(), broken[i]);
        // The file may be rewritten within the same clock tick as the copy seeded in the round
        // before; the later date makes sure the change is noticed.
        touchUserFile();
        const KeywordPaletteStorePtr store = m_manager->loadPaletteStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(names(store), QStringList{"People"});
        EXPECT_EQ(readBytes(asideNames[i]), broken[i]);
        EXPECT_EQ(readBytes(userPath()), readBytes(m_resource));
    }
    // Saving afterwards writes the user's file and leaves both broken files alone.
    ASSERT_TRUE(m_manager->savePalettes({std::make_shared<KeywordPalette>()}));
    EXPECT_EQ(readBytes(asideNames[0]), broken[0]);
    EXPECT_EQ(readBytes(asideNames[1]), broken[1]);
}

TEST_F(KeywordPaletteManagerTest, AnUnreadableFileThatCannotBeMovedIsNeverWritten)
{
    setResource(root(1, {palette(idA, "People")}));
    writeBytes(userPath(), "garbage");
    // The file system refuses to move the file (a folder that cannot be changed, a file held elsewhere).
    KeywordPaletteManager::Locations locations;
    locations.applicationSupportURL = [this] { return std::optional<QString>(m_support); };
    locations.resourcePath = m_resource;
    QStringList refused;
    // Refuses each move and notes the source path, so the test can see that exactly one move was
    // tried.
    locations.renameFile = [&refused](const QString& from, const QString&) {
        refused.append(from);
        return false;
    };
    KeywordPaletteManager manager(locations);
    EXPECT_FALSE(manager.loadPaletteStore());
    EXPECT_EQ(refused, QStringList{userPath()});
    // Saving has to fail as well, since it would overwrite the only copy of what the user had.
    EXPECT_FALSE(manager.savePalettes({std::make_shared<KeywordPalette>()}));
    EXPECT_EQ(readBytes(userPath()), QByteArray("garbage"));
    EXPECT_FALSE(QFile::exists(userPath() + ".broken"));
}

TEST_F(KeywordPaletteManagerTest, AnUnreadableBundledCopyLeavesTheUserStoreCachedUnmerged)
{
    setUserFile(root(1, {palette(idB, "B")}));
    writeBytes(m_resource, "broken bundle");
    // The first load fails because the bundled list cannot be read, yet the user's store is
    // already cached and the second load returns it unmerged.
    EXPECT_FALSE(m_manager->loadPaletteStore());
    const KeywordPaletteStorePtr next = m_manager->loadPaletteStore();
    ASSERT_TRUE(next);
    EXPECT_EQ(names(next), QStringList{"B"});
    // The fault lies in the bundled list, so the user's file must stay in its place.
    EXPECT_FALSE(QFile::exists(userPath() + ".broken"));
}

TEST_F(KeywordPaletteManagerTest, KnownTitlesAreTheLibrarysAndThePalettesInCodePointOrder)
{
    // Supplies the library whose titles are expected below, so it has to exist before the manager
    // is asked.
    LibraryFixture fixture;
    setResource(root(1, {palette(idA, "People", {"Anna", "beach", "zebra"}), palette(idB, "Empty")}));
    const QStringList library = m_manager->libraryKeywordTitles();
    // Code points put digits before capitals and capitals before small letters. "5 Star" precedes
    // "50%" because a space (U+0020) is below "0" (U+0030), and "Be*ch" precedes "Beach" because
    // "*" is below "a".
    EXPECT_EQ(library, (QStringList{"2 Star", "3 Star", "5 Star", "50% \"off\"", "Be*ch", "Beach", "Bench", "Cafe",
                                    "Café", "beach"}));
    const QStringList known = m_manager->knownKeywordTitles();
    // "beach" is in both the library and a palette but is listed once, while "Beach" stays a title
    // of its own. The palette without keywords adds nothing.
    EXPECT_EQ(known, (QStringList{"2 Star", "3 Star", "5 Star", "50% \"off\"", "Anna", "Be*ch", "Beach", "Bench",
                                  "Cafe", "Café", "beach", "zebra"}));
}
