/*
 * Pins down what the property-list reader and writer keep and what they refuse. Values go through
 * toData and fromData in memory, or through write and read with files in a temporary folder, and
 * must come back equal, apart from the milliseconds that XML drops. Input or values that cannot be
 * kept must give no result, and where the message is checked, it must be filled or name the
 * reason. Binary lists that no ordinary writer makes are put together byte by byte by the
 * PlistSamples and HostilePlists helpers. The last test repeats the reals under locales with a
 * decimal comma.
 */
#include "platform/plist/PropertyList.h"
#include "platform/plist/testsupport/HostilePlists.h"
#include "platform/plist/tests/BinaryPlistSamples.h"
#include "platform/testing/ScopedLocale.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

using PropertyList::Format;

namespace {

// Takes ISO text with or without milliseconds; the samples end in "Z", so they name the same
// instant in whatever time zone the tests run.
QDateTime utc(const char* iso)
{
    QDateTime date = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    return date.toUTC();
}

// Writes and reads back in one step. The checks are EXPECT because ASSERT needs a function
// returning void; after a failure the result is an invalid QVariant, which the caller's comparison
// then reports as well.
QVariant roundTrip(const QVariant& value, Format format)
{
    QString error;
    const QByteArray bytes = PropertyList::toData(value, format, &error);
    EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
    std::optional<QVariant> back = PropertyList::fromData(bytes, &error);
    EXPECT_TRUE(back.has_value()) << error.toStdString();
    return back.value_or(QVariant());
}

// The name only labels a failure, since many of the values print poorly.
struct Case {
    const char* name;
    QVariant value;
};

std::vector<Case> scalarCases()
{
    // Integers are given as qint64, the type the reader gives back, because the types are compared
    // too. The data sample needs its length of 10 spelled out: its first byte is zero, and without
    // a length it would end there.
    return {
        {"string", QStringLiteral("Zürich <&> \"quoted\" ✓")},
        {"emptyString", QString(QLatin1String(""))},
        {"zero", qint64(0)},
        {"negative", qint64(-5)},
        {"int64Max", std::numeric_limits<qint64>::max()},
        {"int64Min", std::numeric_limits<qint64>::min()},
        {"real", 0.1},
        {"realHuge", 1.5e300},
        {"realNegativeTiny", -2.5e-300},
        {"true", true},
        {"false", false},
        {"data", QByteArray("\x00\x01\xff binary", 10)},
        {"emptyData", QByteArray("")},
        {"date", QVariant(utc("2024-02-29T23:59:58Z"))},
        {"dateBefore2001", QVariant(utc("1969-07-20T20:17:40Z"))},
        {"emptyArray", QVariantList{}},
        {"emptyDict", QVariantMap{}},
    };
}

} // namespace

TEST(PropertyList, ScalarsRoundTripInBothFormats)
{
    for (Format format : {Format::Xml, Format::Binary})
        for (const Case& c : scalarCases()) {
            const QVariant back = roundTrip(c.value, format);
            EXPECT_EQ(back, c.value) << c.name << (format == Format::Xml ? " xml" : " binary");
            // QVariant compares numbers of different types by value, so equality alone would let
            // an int pass for a qint64.
            EXPECT_EQ(back.userType(), c.value.userType()) << c.name;
        }
}

TEST(PropertyList, NestedContainersRoundTrip)
{
    // The same dictionary stands twice in one array, and an empty key sits beside ordinary ones:
    // neither repeated content nor a key without characters may be lost.
    QVariantMap inner{{QStringLiteral("ids"), QVariantList{QStringLiteral("a"), QStringLiteral("b")}},
                      {QStringLiteral("deep"), QVariantList{QVariantList{QVariantMap{{QStringLiteral("x"), qint64(1)}}}}}};
    QVariantMap root{{QStringLiteral("version"), qint64(2)},
                     {QStringLiteral("palettes"), QVariantList{inner, inner}},
                     {QStringLiteral("when"), utc("2023-05-01T10:00:00Z")},
                     {QStringLiteral(""), QStringLiteral("empty key")}};
    for (Format format : {Format::Xml, Format::Binary})
        EXPECT_EQ(roundTrip(root, format), QVariant(root));
}

TEST(PropertyList, WritingAcceptsOtherQtTypesAndReadsThemCanonically)
{
    QVariantHash hash{{QStringLiteral("n"), 7}};
    // Types the reader never gives back: each has one canonical form, such as qint64 for int and
    // uint, double for float and a map for a hash. 0.5 is exact in both float and double, so
    // widening does not change it.
    const QVariant value = QVariantMap{{QStringLiteral("int"), 42},
                                       {QStringLiteral("uint"), 7u},
                                       {QStringLiteral("float"), 0.5f},
                                       {QStringLiteral("list"), QStringList{QStringLiteral("x")}},
                                       {QStringLiteral("hash"), hash},
                                       {QStringLiteral("local"), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), QTimeZone(3600))}};
    // 03:04:05 at one hour (3600 seconds) east of UTC is 02:04:05 UTC.
    const QVariantMap expected{{QStringLiteral("int"), qint64(42)},
                               {QStringLiteral("uint"), qint64(7)},
                               {QStringLiteral("float"), 0.5},
                               {QStringLiteral("list"), QVariantList{QStringLiteral("x")}},
                               {QStringLiteral("hash"), QVariantMap{{QStringLiteral("n"), qint64(7)}}},
                               {QStringLiteral("local"), utc("2020-01-02T02:04:05Z")}};
    const QVariant back = roundTrip(value, Format::Binary);
    EXPECT_EQ(back, QVariant(expected));
    // QDateTime equality compares instants and ignores how they are expressed, so UTC is checked
    // on its own.
    EXPECT_EQ(back.toMap().value(QStringLiteral("local")).toDateTime().timeSpec(), Qt::UTC);
    // normalized() must give the canonical form without a trip through bytes.
    EXPECT_EQ(PropertyList::normalized(value), std::optional<QVariant>(expected));
}

TEST(PropertyList, DatesKeepMillisecondsInBinaryAndSecondsInXml)
{
    for (const char* iso : {"2021-03-04T05:06:07.123Z", "1999-12-31T23:59:58.250Z", "2001-01-01T00:00:00.001Z"}) {
        const QDateTime date = utc(iso);
        EXPECT_EQ(roundTrip(date, Format::Binary).toDateTime(), date) << iso;
        // Goes back to the start of the second: for .123 the remainder is 123, and -(123 + 1000) %
        // 1000 gives -123; for a whole second it gives 0. The 1999 sample shows that XML drops the
        // fraction towards the earlier second, .250 past :58 becoming :58, also for a date before
        // 2001.
        const QDateTime whole = date.addMSecs(-(date.toMSecsSinceEpoch() % 1000 + 1000) % 1000);
        EXPECT_EQ(roundTrip(date, Format::Xml).toDateTime(), whole) << iso;
    }
}

TEST(PropertyList, UnwritableValuesAreRefused)
{
    // An invalid variant, a type without a counterpart, an invalid date, a number above the signed
    // 64-bit range and a date too late to write. The last case hides the bad value two containers
    // deep, so the check has to reach into maps and lists.
    const QVariant cases[] = {QVariant(), QVariant(QSize(1, 2)), QVariant(QDateTime()),
                              QVariant(quint64(std::numeric_limits<quint64>::max())),
                              QVariant(utc("2100-01-01T00:00:00Z")),
                              QVariantMap{{QStringLiteral("bad"), QVariantList{QVariant(QSize())}}}};
    for (const QVariant& value : cases) {
        QString error;
        // An empty array is how toData reports failure; normalized() must refuse the same values,
        // or it would promise a form that cannot be written.
        EXPECT_TRUE(PropertyList::toData(value, Format::Xml, &error).isEmpty()) << value.typeName();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(PropertyList::normalized(value).has_value());
    }
}

TEST(PropertyList, ReadsHandWrittenXml)
{
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>a</key><integer> -12 </integer><key>b</key><true/><key>c</key><real>2.5</real>"
                           "<key>d</key><data>AAEC</data><key>e</key><string>x &amp; y</string></dict></plist>";
    // The spaces around -12 are ignored, "AAEC" is base64 for the bytes 0, 1 and 2, and &amp;
    // becomes a plain ampersand.
    const QVariantMap expected{{QStringLiteral("a"), qint64(-12)}, {QStringLiteral("b"), true},
                               {QStringLiteral("c"), 2.5}, {QStringLiteral("d"), QByteArray("\x00\x01\x02", 3)},
                               {QStringLiteral("e"), QStringLiteral("x & y")}};
    EXPECT_EQ(PropertyList::fromData(xml), std::optional<QVariant>(expected));
}

TEST(PropertyList, BrokenInputGivesAnError)
{
    // A list known to be good, so that the cut copies below fail for the cut alone.
    const QByteArray goodXml = PropertyList::toData(QVariantMap{{QStringLiteral("k"), QVariantList{qint64(1), qint64(2)}}});
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("garbage"),
        goodXml.left(goodXml.size() - 12),   // truncated before the closing tags
        goodXml.left(goodXml.size() / 2),
        QByteArray("<html><body/></html>"),
        QByteArray("<plist><integer>12x</integer></plist>"),
        QByteArray("<plist><integer>18446744073709551615</integer></plist>"),   // beyond 64-bit signed
        QByteArray("bplist00 but nothing more"),
    };
    // Each refusal must also explain itself, empty input included.
    for (const QByteArray& bytes : cases) {
        QString error;
        EXPECT_FALSE(PropertyList::fromData(bytes, &error).has_value()) << bytes.constData();
        EXPECT_FALSE(error.isEmpty()) << bytes.constData();
    }
}

TEST(PropertyList, EveryTruncationOfABinaryListIsAnError)
{
    const QByteArray bin = PropertyList::toData(
        QVariantMap{{QStringLiteral("list"), QVariantList{QStringLiteral("x"), 1.5, true, QByteArray("abc")}}},
        Format::Binary);
    // Without this a failed write would leave an empty array, the loop would run zero times and
    // the test would pass without testing anything.
    ASSERT_TRUE(bin.startsWith("bplist00"));
    // Stops one byte short of the full size. The format keeps its trailer in the last 32 bytes, so
    // a cut anywhere leaves the reader without the real one.
    for (int size = 0; size < bin.size(); ++size)
        EXPECT_FALSE(PropertyList::fromData(bin.left(size)).has_value()) << size;
}

TEST(PropertyList, DeepNestingIsRefusedNotCrashing)
{
    // The tags are balanced, so the text is well-formed and only its depth of 2000 can be the
    // reason for refusing it; the word looked for in the message confirms that.
    QByteArray xml = "<plist>";
    for (int i = 0; i < 2000; ++i)
        xml += "<array>";
    for (int i = 0; i < 2000; ++i)
        xml += "</array>";
    xml += "</plist>";
    QString error;
    EXPECT_FALSE(PropertyList::fromData(xml, &error).has_value());
    EXPECT_TRUE(error.contains(QLatin1String("deep")));
}

// Lists from a drop, the pasteboard or the profile: a few hundred bytes whose containers refer to each other would
// be built into gigabytes, and a file too large is not read whole. Shared strings, as desktop writers make them, pass.
TEST(PropertyList, ExpandingOrHugeListsAreRefusedBeforeTheyAreBuilt)
{
    // 40 arrays and one integer take 326 bytes but unfold into 2^40 integers, about a million
    // million. The test can only finish if the refusal comes before the building.
    const std::string bomb = doublingPlist(40);
    QString error;
    EXPECT_FALSE(PropertyList::fromData(QByteArray::fromStdString(bomb), &error).has_value());
    EXPECT_TRUE(error.contains(QLatin1String("tree"))) << error.toStdString();
    error.clear();
    // Here the unfolding would never end, as the only array holds itself.
    EXPECT_FALSE(PropertyList::fromData(QByteArray::fromStdString(cyclicPlist()), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(PropertyList::fromData(QByteArray::fromStdString(sharedDataPlist(40000, 40000)), &error).has_value())
        << "1.6 GB of data from 80 kB";
    EXPECT_FALSE(error.isEmpty());

    // The counterpart to the refusals: referring to one object several times is legal, so sharing
    // as such must not be the reason to refuse.
    const QVariant sharedStrings = QVariantList{QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("a")};
    // 0xa3 starts an array of three references, all to object 1; 0x51 0x61 is the one-character
    // text "a".
    EXPECT_EQ(PropertyList::fromData(QByteArray::fromStdString(binaryPlist({std::string("\xa3\x01\x01\x01", 4),
                                                                             std::string("\x51\x61", 2)}))),
              std::optional<QVariant>(sharedStrings));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Huge.plist"));
    QFile huge(path);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Just past the limit. The file holds nothing but zeros, which is no property list either, so
    // the message has to show that the size was the reason.
    ASSERT_TRUE(huge.resize(PropertyList::kMostBytes + 4096));   // sparse: costs no disk
    huge.close();
    error.clear();
    EXPECT_FALSE(PropertyList::read(path, &error).has_value());
    EXPECT_TRUE(error.contains(QLatin1String("bytes"))) << error.toStdString();
}

TEST(PropertyList, FilesAreWrittenAndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Test.plist"));
    const QVariantMap value{{QStringLiteral("k"), QStringLiteral("v")}};
    // The second pass writes over the file of the first, and read() is not told the format, so it
    // has to find it out from the content.
    for (Format format : {Format::Xml, Format::Binary}) {
        QString error;
        ASSERT_TRUE(PropertyList::write(path, value, format, &error)) << error.toStdString();
        EXPECT_EQ(PropertyList::read(path, &error), std::optional<QVariant>(value));
    }
    // A temporary file left behind by either write would show up in this list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Test.plist")});   // no leftovers
}

TEST(PropertyList, FileErrorsNameThePath)
{
    QTemporaryDir dir;
    QString error;
    const QString missing = dir.filePath(QStringLiteral("missing.plist"));
    EXPECT_FALSE(PropertyList::read(missing, &error).has_value());
    EXPECT_TRUE(error.contains(missing));
    // The folder does not exist and write() must not create it, only report.
    EXPECT_FALSE(PropertyList::write(dir.filePath(QStringLiteral("no/such/folder.plist")), QVariantMap{}, Format::Xml, &error));
    EXPECT_FALSE(error.isEmpty());

    const QString broken = dir.filePath(QStringLiteral("broken.plist"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Valid up to where it stops: the file opens well and fails in parsing, and that message must
    // carry the path too.
    file.write("<plist><dict><key>a</key>");
    file.close();
    EXPECT_FALSE(PropertyList::read(broken, &error).has_value());
    EXPECT_TRUE(error.contains(broken));
}

TEST(PropertyList, FailedWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Keep.plist"));
    ASSERT_TRUE(PropertyList::write(path, QVariantMap{{QStringLiteral("old"), true}}));
    // QSize has no property-list form, so the write fails although the path itself is fine; the
    // earlier content must survive.
    EXPECT_FALSE(PropertyList::write(path, QVariant(QSize(1, 1))));
    EXPECT_EQ(PropertyList::read(path), std::optional<QVariant>(QVariantMap{{QStringLiteral("old"), true}}));
}

TEST(PropertyList, KeyHoldingNulMakesTheListUnreadable)
{
    // In the key objects the high digit 6 marks UTF-16 text and the low digit counts its units: 63
    // is three units, 61 is one.
    const QByteArray cases[] = {
        PlistSamples::binaryDictionaryWithNulKey(),
        PlistSamples::binaryDictionaryWithKey(QByteArray::fromHex("61" "0000")),           // only U+0000
    };
    for (const QByteArray& bytes : cases) {
        QString error;
        EXPECT_FALSE(PropertyList::fromData(bytes, &error).has_value()) << bytes.toHex().constData();
        // The message must name the character, which tells this refusal from one for a damaged
        // list.
        EXPECT_TRUE(error.contains(QLatin1String("U+0000"))) << error.toStdString();
    }
    // The same key written as an XML character reference, and then from the writing side: none of
    // the ways in may cut it down to "a".
    EXPECT_FALSE(PropertyList::fromData("<plist><dict><key>a&#0;b</key><true/></dict></plist>").has_value());
    EXPECT_TRUE(PropertyList::toData(QVariantMap{{QStringLiteral("a") + QChar(0) + QStringLiteral("b"), true}}).isEmpty());
}

TEST(PropertyList, KeysKeepEveryOtherCharacter)
{
    // U+0001 is the neighbour of the refused character and must pass in binary, as must the
    // accented letter after it.
    const QByteArray utf16 = PlistSamples::binaryDictionaryWithKey(QByteArray::fromHex("63" "0061" "0001" "00e9"));
    EXPECT_EQ(PropertyList::fromData(utf16),
              std::optional<QVariant>(QVariantMap{{QStringLiteral("a") + QChar(1) + QChar(0xe9), true}}));
    QVariantMap map;
    // The empty key, characters XML has to escape, text beyond ASCII and white space inside a key.
    // The value is the key's length in UTF-16 units, where the emoji counts as two: 11 for the
    // third key.
    for (const QString& key : {QString(), QStringLiteral("<&>\"' ;&amp;"), QStringLiteral("Zürich ✓ 😀"),
                               QStringLiteral("tab\tnew\nline")})
        map.insert(key, qint64(key.size()));
    for (Format format : {Format::Xml, Format::Binary})
        EXPECT_EQ(roundTrip(map, format), QVariant(map));
}

// The library's writers take texts as C strings and write control characters into XML as they are: such a text is
// refused with a message rather than cut short, or written into a file that no reader accepts.
TEST(PropertyList, TextsTheWriterWouldChangeAreRefused)
{
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const QString control = QStringLiteral("a") + QChar(0x1f) + QStringLiteral("b");
    // Once as the top value and once inside a dictionary in a list, so nested texts are checked as
    // well.
    for (const QVariant& value : {QVariant(nul), QVariant(QVariantList{QVariantMap{{QStringLiteral("k"), nul}}})}) {
        for (Format format : {Format::Xml, Format::Binary}) {
            QString error;
            EXPECT_TRUE(PropertyList::toData(value, format, &error).isEmpty());
            EXPECT_TRUE(error.contains(QLatin1String("U+0000"))) << error.toStdString();
        }
    }
    // U+001F is refused for XML only, as a key and as a list entry alike; binary stores it
    // unchanged, as the last line shows.
    QString error;
    EXPECT_TRUE(PropertyList::toData(QVariantMap{{control, true}}, Format::Xml, &error).isEmpty());
    EXPECT_TRUE(error.contains(QLatin1String("U+001F"))) << error.toStdString();
    EXPECT_TRUE(PropertyList::toData(QVariantList{control}, Format::Xml).isEmpty());
    EXPECT_EQ(roundTrip(QVariantList{control}, Format::Binary), QVariant(QVariantList{control}));
}

// A property list is data: its reals read and write the same in a locale with a decimal comma as in English.
class PropertyListInLocale : public ::testing::TestWithParam<const char*> {};

TEST_P(PropertyListInLocale, RealsReadAndWriteWithAPoint)
{
    const ScopedLocale locale(GetParam());
    // A locale that is not installed must fail here; going on would test the previous locale and
    // pass for the wrong reason.
    ASSERT_TRUE(locale.isValid()) << locale.why();
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
                           "<real>0.1</real><real>0.25</real><real>47.3769</real><real>-8.5417e-3</real>"
                           "</array></plist>";
    const QVariantList expected{0.1, 0.25, 47.3769, -8.5417e-3};
    EXPECT_EQ(PropertyList::fromData(xml), std::optional<QVariant>(expected));

    const QByteArray written = PropertyList::toData(QVariantList{0.25, 47.3769});
    // 0.25 is exact in binary, so its text is predictable. Nothing else in this list is written
    // with a comma, so finding one would mean a decimal comma.
    EXPECT_TRUE(written.contains("<real>0.25</real>")) << written.toStdString();
    EXPECT_FALSE(written.contains(',')) << written.toStdString();
    for (const Format format : {Format::Xml, Format::Binary})
        EXPECT_EQ(roundTrip(expected, format), QVariant(expected));
}

// Test names may hold only letters, digits and underscores, so the name stops before the point:
// "de_DE.UTF-8" becomes "de_DE".
INSTANTIATE_TEST_SUITE_P(DecimalComma, PropertyListInLocale, ::testing::Values("de_DE.UTF-8", "fr_FR.UTF-8"),
                         [](const auto& info) { return std::string(info.param).substr(0, 5); });
