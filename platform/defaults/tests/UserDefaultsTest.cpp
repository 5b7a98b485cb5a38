/*
 * Exercises UserDefaults against real files. Nearly every test builds its own instance on a path
 * in a fresh temporary folder, changes settings, then checks memory through the typed reads and
 * the disk through PropertyList or raw bytes. Where a test needs a finished file it calls
 * synchronize() or closes a block, so that the destructor writes before the file is examined.
 */
#include "platform/defaults/UserDefaults.h"
#include "platform/testing/EventPump.h"

#include "platform/plist/PropertyList.h"
#include "platform/plist/tests/BinaryPlistSamples.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Built from `dir`, so it must stay declared after it: members are initialized in declaration
    // order.
    QString path = dir.filePath(QStringLiteral("Morvane/Morvane.plist"));   // the folder does not exist yet

    // A missing or unreadable file comes back as an empty map, so comparing with a non-empty map
    // also proves that the file exists.
    QVariantMap fileContents() const { return PropertyList::read(path).value_or(QVariant()).toMap(); }

    // Plants a file before an instance is made. ASSERT_TRUE needs a void function and leaves only
    // this helper, not the calling test.
    void writeRaw(const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Gives empty bytes when the file cannot be opened, so a comparison with non-empty contents
    // fails if the file is missing.
    static QByteArray readRaw(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

// Expects XDG_CONFIG_HOME to be set for the test process; without it the expected path would start
// at the root.
TEST_F(UserDefaultsTest, StandardPathIsInTheConfigFolder)
{
    EXPECT_EQ(UserDefaults::standardPath(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Morvane/Morvane.plist"));
    EXPECT_EQ(UserDefaults::standard().path(), UserDefaults::standardPath());
}

// Follows one key through both domains: registered as 1, overridden by 2, then back to 1 once the
// stored value is removed.
TEST_F(UserDefaultsTest, StoredValuesWinOverRegisteredOnes)
{
    UserDefaults defaults(path);
    defaults.registerDefaults({{QStringLiteral("controlView"), 1}, {QStringLiteral("hotKeys"), true}});
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("controlView")), 1);
    EXPECT_FALSE(defaults.hasStoredValue(QStringLiteral("controlView")));

    defaults.setInteger(2, QStringLiteral("controlView"));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("controlView")), 2);
    EXPECT_TRUE(defaults.hasStoredValue(QStringLiteral("controlView")));

    defaults.removeObject(QStringLiteral("controlView"));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("controlView")), 1);
    // An invalid QVariant goes to removeObject(), which touches only the stored map, so the
    // registered true remains.
    defaults.setObject(QVariant(), QStringLiteral("hotKeys"));   // removing what is not stored changes nothing
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("hotKeys")));
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("missing")).isValid());

    // Something must be stored for a file check to mean much; the exact comparison below then
    // rules out both registered keys and the removed one.
    defaults.setBool(false, QStringLiteral("stored"));
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(fileContents(), (QVariantMap{{QStringLiteral("stored"), false}}));   // registered values never written
}

// Registers twice in a row to show that a later file replaces the keys it holds and leaves the
// others as they were.
TEST_F(UserDefaultsTest, RegistersFromAResourceOrAFile)
{
    UserDefaults defaults(path);
    QString error;
    ASSERT_TRUE(defaults.registerDefaultsFromFile(QStringLiteral(":/test/TestDefaults.plist"), &error))
        << error.toStdString();
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("keywordHotKeysEnabled")));
    EXPECT_DOUBLE_EQ(defaults.doubleForKey(QStringLiteral("gridZoomValue")), 0.5);

    const QString other = dir.filePath(QStringLiteral("Factory.plist"));
    ASSERT_TRUE(PropertyList::write(other, QVariantMap{{QStringLiteral("gridZoomValue"), 0.75}}));
    EXPECT_TRUE(defaults.registerDefaultsFromFile(other));
    EXPECT_DOUBLE_EQ(defaults.doubleForKey(QStringLiteral("gridZoomValue")), 0.75);

    const QString list = dir.filePath(QStringLiteral("List.plist"));
    ASSERT_TRUE(PropertyList::write(list, QVariantList{qint64(1)}));
    // Two different failures: the first file cannot be opened, the second parses but holds an
    // array. Both messages must name the path.
    for (const QString& bad : {dir.filePath(QStringLiteral("missing.plist")), list}) {
        EXPECT_FALSE(defaults.registerDefaultsFromFile(bad, &error));
        EXPECT_TRUE(error.contains(bad));
    }
    // This value came from the resource; neither the second file nor the two failed calls
    // disturbed it.
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("controlView")), 1);
}

TEST_F(UserDefaultsTest, TypedReadsTakeOnlyTheirType)
{
    UserDefaults defaults(path);
    // The 123 milliseconds are compared in memory, before a save. The persistence test below uses
    // whole seconds, because dates in an XML property list carry no fraction.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    defaults.setObject(QVariantList{QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("strings"));
    defaults.setObject(QVariantList{QStringLiteral("a"), qint64(1)}, QStringLiteral("mixed"));
    defaults.setObject(QVariantMap{{QStringLiteral("k"), true}}, QStringLiteral("dict"));
    defaults.setObject(QByteArray("bytes"), QStringLiteral("data"));
    defaults.setObject(when, QStringLiteral("date"));
    defaults.setObject(QStringLiteral("text"), QStringLiteral("string"));

    EXPECT_EQ(defaults.stringArrayForKey(QStringLiteral("strings")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The integer in second place rejects the list as strings, while the plain array read on the
    // next line still returns both elements.
    EXPECT_EQ(defaults.stringArrayForKey(QStringLiteral("mixed")), std::nullopt);
    EXPECT_EQ(defaults.arrayForKey(QStringLiteral("mixed"))->size(), 2);
    EXPECT_EQ(defaults.dictionaryForKey(QStringLiteral("dict")), (QVariantMap{{QStringLiteral("k"), true}}));
    EXPECT_EQ(defaults.dataForKey(QStringLiteral("data")), QByteArray("bytes"));
    EXPECT_EQ(defaults.dateForKey(QStringLiteral("date")), when);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("string")), QStringLiteral("text"));

    const QString others[] = {QStringLiteral("strings"), QStringLiteral("dict"), QStringLiteral("data"),
                              QStringLiteral("date"), QStringLiteral("string"), QStringLiteral("missing")};
    // Runs four typed reads over six keys: each read must answer for the one key of its own type
    // and give nothing for the other five, the missing key included.
    for (const QString& key : others) {
        const std::string name = key.toStdString();
        EXPECT_EQ(defaults.arrayForKey(key).has_value(), key == QLatin1String("strings")) << name;
        EXPECT_EQ(defaults.dictionaryForKey(key).has_value(), key == QLatin1String("dict")) << name;
        EXPECT_EQ(defaults.dataForKey(key).has_value(), key == QLatin1String("data")) << name;
        EXPECT_EQ(defaults.dateForKey(key).has_value(), key == QLatin1String("date")) << name;
    }
}

// Covers scalars, bytes with a zero in them, non-ASCII text and nested containers, all written by
// one instance and read by another.
TEST_F(UserDefaultsTest, ValuesPersistAcrossInstancesWithTheirTypes)
{
    const QVariantMap values{{QStringLiteral("bool"), true},
                             {QStringLiteral("int"), qint64(-42)},
                             {QStringLiteral("double"), 0.25},
                             {QStringLiteral("string"), QStringLiteral("Zürich")},
                             {QStringLiteral("date"), QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC)},
                             {QStringLiteral("data"), QByteArray("\x00\x01", 2)},
                             {QStringLiteral("list"), QVariantList{QStringLiteral("x"), qint64(1)}},
                             {QStringLiteral("dict"), QVariantMap{{QStringLiteral("nested"), false}}}};
    {
        UserDefaults first(path);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            first.setObject(it.value(), it.key());
    }   // the destructor writes what is pending
    UserDefaults second(path);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Nothing is registered on the second instance, so a match can come only from the file.
        EXPECT_EQ(second.objectForKey(it.key()), it.value()) << it.key().toStdString();
        EXPECT_TRUE(second.hasStoredValue(it.key()));
    }
}

TEST_F(UserDefaultsTest, ChangesAreSavedSoonInOneWrite)
{
    UserDefaults defaults(path);
    // Set before the first change, so the timer starts with 20 ms and not with the default second.
    defaults.setSaveDelay(20);
    defaults.setInteger(1, QStringLiteral("a"));
    defaults.setInteger(2, QStringLiteral("b"));
    // No events are processed between the changes and this check, so the timer cannot have fired,
    // however slow the machine is.
    EXPECT_FALSE(QFile::exists(path));   // not yet: the save is coalesced
    pumpUntil([&] { return QFile::exists(path); });
    // Both keys are in the file as soon as it appears, so one write carried both changes.
    EXPECT_EQ(fileContents(), (QVariantMap{{QStringLiteral("a"), qint64(1)}, {QStringLiteral("b"), qint64(2)}}));
}

TEST_F(UserDefaultsTest, SynchronizeWritesNowAndCreatesTheFolder)
{
    UserDefaults defaults(path);
    defaults.setDouble(1.5, QStringLiteral("zoom"));
    QString error;
    // Writes without waiting for the timer, and has to create the folder first because the fixture
    // leaves it out.
    ASSERT_TRUE(defaults.synchronize(&error)) << error.toStdString();
    EXPECT_EQ(fileContents().value(QStringLiteral("zoom")), QVariant(1.5));
    // The decoded values say nothing about the format on disk; the first raw bytes do.
    EXPECT_TRUE(readRaw(path).startsWith("<?xml"));
}

TEST_F(UserDefaultsTest, BrokenFileIsMovedAsideNotOverwritten)
{
    // Cut off inside a key element, so parsing fails as it would for a half-written file.
    const QByteArray garbage = "<?xml version=\"1.0\"?><plist><dict><key>half";
    writeRaw(garbage);
    {
        UserDefaults defaults(path);
        EXPECT_FALSE(defaults.objectForKey(QStringLiteral("half")).isValid());
        EXPECT_EQ(readRaw(path + QStringLiteral(".broken")), garbage);
        defaults.setBool(true, QStringLiteral("fresh"));
        // Saving is still allowed: the broken file was moved away, so the new one replaces
        // nothing.
        ASSERT_TRUE(defaults.synchronize());
    }
    EXPECT_EQ(fileContents(), (QVariantMap{{QStringLiteral("fresh"), true}}));
    EXPECT_EQ(readRaw(path + QStringLiteral(".broken")), garbage);

    // The file saved above is overwritten with a list, so the next instance has a second file to
    // set aside while ".broken" is taken.
    writeRaw(PropertyList::toData(QVariantList{}));   // readable, but not a dictionary
    UserDefaults again(path);
    EXPECT_FALSE(again.hasStoredValue(QStringLiteral("fresh")));
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".broken.2")));   // the first one is kept
    EXPECT_EQ(readRaw(path + QStringLiteral(".broken")), garbage);
}

// A control character costs a file only the entry that holds it, but this file is refused as a
// whole and moved aside byte for byte.
TEST_F(UserDefaultsTest, FileWithAKeyHoldingNulIsMovedAside)
{
    const QByteArray broken = PlistSamples::binaryDictionaryWithNulKey();
    writeRaw(broken);
    UserDefaults defaults(path);
    EXPECT_FALSE(defaults.hasStoredValue(QStringLiteral("a")));
    EXPECT_EQ(readRaw(path + QStringLiteral(".broken")), broken);
    // Starting empty does not count as a change, so no new file has been written in its place.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(UserDefaultsTest, UnstorableValuesAreRefused)
{
    UserDefaults defaults(path);
    defaults.setInteger(3, QStringLiteral("key"));
    // Created after the first setInteger(), so that its signal is not counted.
    QSignalSpy spy(&defaults, &UserDefaults::valueChanged);
    // A QPoint is no property-list type. The refusal must leave the earlier 3 in place, not remove
    // it.
    defaults.setObject(QVariant::fromValue(QPoint(1, 2)), QStringLiteral("key"));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("key")), 3);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(UserDefaultsTest, WhatTheXmlFileCannotHoldIsNeitherTakenNorKeptSoSavesGoOn)
{
    // A binary file from elsewhere with a control character in a value and in a key: both left out, the rest kept.
    const QString control(QChar(0x01));
    // Written as binary because that format can carry the control character that an XML save would
    // refuse.
    writeRaw(PropertyList::toData(QVariantMap{{QStringLiteral("kept"), 1},
                                              {QStringLiteral("text"), QStringLiteral("a") + control},
                                              {QStringLiteral("key") + control, 2}},
                                  PropertyList::Format::Binary));
    {
        UserDefaults defaults(path);
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("kept")), 1);
        EXPECT_FALSE(defaults.hasStoredValue(QStringLiteral("text")));
        EXPECT_FALSE(defaults.hasStoredValue(QStringLiteral("key") + control));
        // Nor are they taken from a caller (a settings link can ask for anything).
        defaults.setObject(QVariantList{QStringLiteral("b") + control}, QStringLiteral("list"));
        // Here the value is fine and only the key is bad, which a check of the value alone would
        // let through.
        defaults.setObject(3, QStringLiteral("other") + control);
        EXPECT_FALSE(defaults.hasStoredValue(QStringLiteral("list")));
        EXPECT_FALSE(defaults.hasStoredValue(QStringLiteral("other") + control));
        // Leaving entries out at load does not mark the settings as changed, so a real change is
        // needed before synchronize() writes anything.
        defaults.setBool(true, QStringLiteral("fresh"));
        QString error;
        EXPECT_TRUE(defaults.synchronize(&error)) << error.toStdString();
    }
    // The exact comparison shows that the rewritten file has the good entry and the new one, and
    // neither of the two left out.
    EXPECT_EQ(fileContents(), (QVariantMap{{QStringLiteral("kept"), 1}, {QStringLiteral("fresh"), true}}));
}

TEST_F(UserDefaultsTest, SignalsEachChangedKey)
{
    UserDefaults defaults(path);
    QSignalSpy spy(&defaults, &UserDefaults::valueChanged);
    defaults.setBool(true, QStringLiteral("a"));
    defaults.setObject(QStringLiteral("x"), QStringLiteral("b"));
    defaults.removeObject(QStringLiteral("a"));
    defaults.removeObject(QStringLiteral("never"));   // nothing to remove: no signal
    // "b" has a stored value, so its new fallback is hidden and silent; "c" has none, so it
    // signals.
    defaults.registerDefaults({{QStringLiteral("b"), QStringLiteral("hidden by the stored value")},
                               {QStringLiteral("c"), qint64(1)}});
    QStringList keys;
    for (const QList<QVariant>& args : spy)
        keys << args.at(0).toString();
    // "a" appears twice, once for being set and once for being removed.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
}

TEST_F(UserDefaultsTest, ChangesFromOtherThreadsSignalThereAndAreSaved)
{
    UserDefaults defaults(path);
    std::atomic<int> offMain{0};
    // The direct connection runs the slot on the emitting thread. An automatic one would queue it
    // to the object's thread, and the count would stay 0.
    QObject::connect(&defaults, &UserDefaults::valueChanged, &defaults,
                     [&](const QString&) { offMain += QThread::currentThread() != qApp->thread(); },
                     Qt::DirectConnection);
    std::vector<std::thread> writers;
    // Each thread writes 50 keys of its own, named by thread and index, so a lost insert shows up
    // as a missing key.
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                defaults.setInteger(i, QStringLiteral("t%1.%2").arg(t).arg(i));
        });
    // Joined before the checks, so every change has been made and signalled by then.
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(offMain, 200);
    // The timer starts queued by the writers have not run, since no events were processed, so this
    // call does the writing.
    ASSERT_TRUE(defaults.synchronize());
    // Four threads times 50 keys gives 200, the same number as the signals counted above.
    EXPECT_EQ(fileContents().size(), 200);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("t3.49")), 49);
}
