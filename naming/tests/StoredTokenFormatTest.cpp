/*
 * Checks how name formats are stored as property lists and read back, in XML and in binary. Fixed
 * fixtures in both encodings show that lists written by the platform can be read, and round trips
 * show that data and format agree with each other. Formats are compared through describe, which
 * flattens them to strings, because reading makes new token objects that do not compare equal by
 * pointer. The remaining tests cover locales with a decimal comma, input that is rejected as a
 * whole, and single elements that are dropped while their neighbours stay.
 */
#include "TokenFixtures.h"

#include "naming/AssetTokenFactory.h"
#include "naming/StoredTokenFormat.h"
#include "naming/TokenValue.h"
#include "platform/testing/ScopedLocale.h"

#include <gtest/gtest.h>

using namespace TokenFixtures;

namespace {

// [{"token": "title"}, " - ", {"token": "counter", "option": "000"}, {"token": "creationMonth", "option": "MMMM"}]
// as the platform's property-list serialiser writes it, in both encodings.
const char platformXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<array>
	<dict>
		<key>token</key>
		<string>title</string>
	</dict>
	<string> - </string>
	<dict>
		<key>option</key>
		<string>000</string>
		<key>token</key>
		<string>counter</string>
	</dict>
	<dict>
		<key>option</key>
		<string>MMMM</string>
		<key>token</key>
		<string>creationMonth</string>
	</dict>
</array>
</plist>
)";

const char platformBinary[] =
    "\x62\x70\x6c\x69\x73\x74\x30\x30\xa4\x01\x04\x05\x09\xd1\x02\x03\x55\x74\x6f\x6b\x65\x6e\x55\x74\x69\x74\x6c"
    "\x65\x53\x20\x2d\x20\xd2\x06\x02\x07\x08\x56\x6f\x70\x74\x69\x6f\x6e\x53\x30\x30\x30\x57\x63\x6f\x75\x6e\x74"
    "\x65\x72\xd2\x06\x02\x0a\x0b\x54\x4d\x4d\x4d\x4d\x5d\x63\x72\x65\x61\x74\x69\x6f\x6e\x4d\x6f\x6e\x74\x68\x08"
    "\x0d\x10\x16\x1c\x20\x25\x2c\x30\x38\x3d\x42\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x0c"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x50";

QByteArray binaryFixture()
{
    // The size is passed because the data contains zero bytes, at which a plain C string would
    // end. One is subtracted for the terminating zero that the compiler adds to the literal.
    return QByteArray(platformBinary, sizeof(platformBinary) - 1);
}

// "kind(option)" for tokens, the text itself for literals.
QStringList describe(const NameFormat& format)
{
    // A token without an option and one with an empty option look the same here, as in "title()".
    // A null token pointer adds no piece, so it shows up as a list that is too short.
    QStringList pieces;
    for (const auto& element : format) {
        if (const auto* text = std::get_if<QString>(&element))
            pieces.append(*text);
        else if (const auto& token = std::get<AssetTokenPtr>(element))
            pieces.append(token->name() + QStringLiteral("(") + token->option().value_or(QString()) +
                          QStringLiteral(")"));
    }
    return pieces;
}

const QStringList expected{"title()", " - ", "counter(000)", "creationMonth(MMMM)"};

TEST(StoredTokenFormat, ReadsWhatThePlatformWritesInBothEncodings)
{
    EXPECT_EQ(describe(StoredTokenFormat::format(QByteArray(platformXml))), expected);
    EXPECT_EQ(describe(StoredTokenFormat::format(binaryFixture())), expected);
    const NameFormat format = StoredTokenFormat::format(binaryFixture());
    // Index 2 is the third photo, so the counter gives 003. The month follows it directly because
    // the stored list has no text between the two.
    EXPECT_EQ(AssetTokenFactory::evaluateTokens(context(fullPhoto(), 2), format), "Beach - 003March");
}

TEST(StoredTokenFormat, RoundTripsInBothEncodings)
{
    // The literal with characters outside ASCII shows that both encodings keep Unicode text.
    const NameFormat format{token("creationYear", QStringLiteral("yy")), QStringLiteral("_"), token("title"),
                            QStringLiteral("é ✓"), token("uniqueCounter", QStringLiteral("0"))};
    for (auto encoding : {PropertyList::Format::Xml, PropertyList::Format::Binary}) {
        const QByteArray data = StoredTokenFormat::data(format, encoding);
        ASSERT_FALSE(data.isEmpty());
        const NameFormat back = StoredTokenFormat::format(data);
        EXPECT_EQ(describe(back), QStringList({"creationYear(yy)", "_", "title()", "é ✓", "uniqueCounter(0)"}));
        // Pointers are compared: reading must build a new token and not hand back the one that was
        // written.
        EXPECT_NE(std::get<AssetTokenPtr>(back[0]), std::get<AssetTokenPtr>(format[0]));
    }
    // An empty format is stored as an empty array, not as empty data.
    EXPECT_TRUE(StoredTokenFormat::data({}, PropertyList::Format::Xml).contains("<array/>"));
}

// A stored format and a token's plain value are data: the same in a locale with a decimal comma as in English.
class StoredTokenFormatInLocale : public ::testing::TestWithParam<const char*> {};

TEST_P(StoredTokenFormatInLocale, ReadsAndWritesAsInEnglish)
{
    const ScopedLocale locale(GetParam());
    // Stops here if the locale could not be set, since the checks below would then prove nothing
    // about a decimal comma.
    ASSERT_TRUE(locale.isValid()) << locale.why();
    EXPECT_EQ(describe(StoredTokenFormat::format(QByteArray(platformXml))), expected);
    // The option has a decimal point and the literal a decimal comma. Neither may be converted on
    // the way out or back.
    const NameFormat format{token("counter", QStringLiteral("0.00")), QStringLiteral("1,5"), token("title")};
    for (auto encoding : {PropertyList::Format::Xml, PropertyList::Format::Binary})
        EXPECT_EQ(describe(StoredTokenFormat::format(StoredTokenFormat::data(format, encoding))),
                  QStringList({"counter(0.00)", "1,5", "title()"}));
    const QDateTime instant(QDate(2023, 3, 5), QTime(6, 5, 9), Qt::UTC);
    // The instant is written in UTC with its offset, and the number below without grouping signs,
    // whatever the locale would use.
    EXPECT_EQ(TokenValues::plainDescription(TokenValue(instant)), QStringLiteral("2023-03-05 06:05:09 +0000"));
    EXPECT_EQ(TokenValues::plainDescription(TokenValue(qint64(-1234567))), QStringLiteral("-1234567"));
}

// The parameter becomes part of the test name, where only letters, digits and underscores are
// allowed. The first five characters, such as "de_DE", leave out the dot and the dash of
// "de_DE.UTF-8".
INSTANTIATE_TEST_SUITE_P(DecimalComma, StoredTokenFormatInLocale, ::testing::Values("de_DE.UTF-8", "fr_FR.UTF-8"),
                         [](const auto& info) { return std::string(info.param).substr(0, 5); });

TEST(StoredTokenFormat, BadStoredFormatsGiveAnEmptyFormat)
{
    const QByteArray xml(platformXml);
    // This is a well-formed property list, but its root is a dictionary. It must be refused
    // because a stored format has an array at the root.
    const QByteArray keyedArchive = PropertyList::toData(QVariantMap{
        {QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver")},
        {QStringLiteral("$objects"), QVariantList{QStringLiteral("$null"), QStringLiteral("title")}},
        {QStringLiteral("$top"), QVariantMap{{QStringLiteral("root"), QVariantMap{{QStringLiteral("CF$UID"), 1}}}}},
        {QStringLiteral("$version"), 100000}});
    // The inputs fail at different stages: no data, text that is no property list, lists cut short
    // in either encoding, and complete lists whose root is a string or a dictionary. Cutting only
    // five bytes off the binary form damages the trailer at its end, which a reader needs to find
    // the objects.
    const QByteArray bad[] = {
        QByteArray(),
        QByteArray("not a property list"),
        xml.left(xml.size() / 2),
        binaryFixture().left(60),
        binaryFixture().left(binaryFixture().size() - 5),
        PropertyList::toData(QStringLiteral("title")),
        PropertyList::toData(QVariantMap{{QStringLiteral("token"), QStringLiteral("title")}}),
        keyedArchive,
    };
    for (const QByteArray& data : bad) {
        QString error;
        EXPECT_TRUE(StoredTokenFormat::format(data, &error).empty()) << data.left(40).toHex().constData();
        // An empty format can be stored too, so the empty result alone does not tell of a failure.
        // The error text must be filled as well.
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(StoredTokenFormat, ElementsThatCannotBeTokensAreLeftOut)
{
    // Between the two texts stand an unknown kind, a number, a token whose option is a number, a
    // nested list, raw bytes and a dictionary without a token name. Each is dropped on its own and
    // does not make the whole list fail. The counter with the numeric option does not fall back to
    // its default option either.
    const QVariantList stored{QStringLiteral("a"),
                              QVariantMap{{QStringLiteral("token"), QStringLiteral("exposure")}},
                              qint64(3),
                              QVariantMap{{QStringLiteral("token"), QStringLiteral("counter")},
                                          {QStringLiteral("option"), qint64(0)}},
                              QVariantList{QStringLiteral("nested")},
                              QByteArray("data"),
                              QVariantMap{{QStringLiteral("option"), QStringLiteral("00")}},
                              QStringLiteral("b")};
    EXPECT_EQ(describe(StoredTokenFormat::format(PropertyList::toData(stored, PropertyList::Format::Binary))),
              QStringList({"a", "b"}));
}

}  // namespace
