/*
 * Checks how a format is evaluated for one photo and how the registry of token kinds behaves.
 * Evaluation joins the pieces in format order but runs them in another: literal texts first, then
 * the tokens, which can see what ran before them. A token kind defined here records those running
 * values to make that order visible. The registry tests work on state shared by the whole process,
 * so a test that changes an entry has to put it back.
 */
#include "TokenFixtures.h"

#include "naming/AbstractAssetToken.h"
#include "naming/AssetTokenFactory.h"
#include "naming/AssetTokenKind.h"

#include <gtest/gtest.h>

using namespace TokenFixtures;

namespace {

// By default the photo is the first of its batch and the counter starts at 1.
QString evaluate(const NameFormat& format, TokenAssetPtr photo, qint64 index = 0, qint64 counterStart = 1)
{
    return AssetTokenFactory::evaluateTokens(context(std::move(photo), index, counterStart), format);
}

TEST(AssetTokenFactory, TitleAndCounter)
{
    const NameFormat format{token("title"), QStringLiteral(" - "), token("counter", QStringLiteral("000"))};
    // Index 2 plus start 1 gives 3, shown as "003". For the photo without values the title is
    // empty, while the literal and the counter remain.
    EXPECT_EQ(evaluate(format, fullPhoto(), 2, 1), "Beach - 003");
    EXPECT_EQ(evaluate(format, emptyPhoto(), 2, 1), " - 003");
}

TEST(AssetTokenFactory, FormatsMixingTextAndTokens)
{
    struct Case {
        NameFormat format;
        const char* full;
        const char* empty;
    };
    // Each format is evaluated for a photo with all values and for one with none. Missing values
    // leave empty gaps between the literals, as in "-- ", except for the pixel sizes, which show
    // as 0.
    const Case cases[] = {
        {{}, "", ""},
        {{QStringLiteral("b"), QStringLiteral("a")}, "ba", "ba"},
        {{QStringLiteral("x"), token("title"), QStringLiteral("x")}, "xBeachx", "xx"},
        {{QStringLiteral("IMG "), token("creationYear")}, "IMG 2023", "IMG "},
        {{token("creationYear"), QStringLiteral("-"), token("creationMonth"), QStringLiteral("-"),
          token("creationDay", QStringLiteral("dd")), QStringLiteral(" "), token("location")},
         "2023-03-05 Paris, France", "-- "},
        {{token("cameraMake"), QStringLiteral(" "), token("cameraModel"), QStringLiteral(" "), token("pixelWidth"),
          QStringLiteral("x"), token("pixelHeight"), QStringLiteral(" "), token("filename", QStringLiteral("noextension")),
          QStringLiteral("."), token("fileExtension")},
         "Maker Model X 400x300 IMG_0001.heic", "  0x0 ."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(evaluate(c.format, fullPhoto()), QString::fromUtf8(c.full));
        EXPECT_EQ(evaluate(c.format, emptyPhoto()), QString::fromUtf8(c.empty));
    }
}

TEST(AssetTokenFactory, EvaluationLeavesTheFormatAsItIs)
{
    // The unique counter stands first but runs after the title, so evaluation follows an order
    // that differs from the format's. The checks below make sure that this order is not written
    // back into the format.
    const auto counter = token("uniqueCounter");
    const auto title = token("title");
    const NameFormat format{counter, QStringLiteral("b"), title, QStringLiteral("a")};
    evaluate(format, fullPhoto());
    ASSERT_EQ(format.size(), 4u);
    EXPECT_EQ(std::get<AssetTokenPtr>(format[0]), counter);
    EXPECT_EQ(std::get<QString>(format[1]), "b");
    EXPECT_EQ(std::get<AssetTokenPtr>(format[2]), title);
}

// A kind whose tokens contribute nothing, and that records what the running values held when it ran.
class SilentToken final : public AbstractAssetToken {
public:
    SilentToken(const QString& name, const std::optional<QString>& option)
        : AbstractAssetToken(tokenType(), 1, name, option)
    {
    }
    // Both objects are static, so the kind that the tokens refer to lasts for the whole run. The
    // entry comes first because the kind is built from it. The kind is not registered in this
    // function; the test creates its token directly.
    static const AssetTokenKind& tokenType()
    {
        static const NamingStrings::CatalogueEntry entry{"SilentToken", "silent", "Silent", "", 1, {}, nullptr};
        static const AssetTokenKind kind(entry, [] { return TokenValue(); }, noFormatter,
                                         makeAssetToken<SilentToken>);
        return kind;
    }
    std::optional<QString> stringForContext(const AssetContext&, RunningValues& runningValues) override
    {
        // Copied, so that the test can look at the values after the evaluation has ended.
        seen = runningValues;
        return std::nullopt;
    }
    RunningValues seen;
};

TEST(AssetTokenFactory, ATokenWithoutTextLeavesAGapAndLiteralsRunFirst)
{
    const auto silent = std::make_shared<SilentToken>(QStringLiteral("silent"), std::nullopt);
    const NameFormat format{QStringLiteral("a"), silent, QStringLiteral("b"), token("title")};
    // The silent token returns no text, so "a" and "b" meet without a placeholder between them.
    EXPECT_EQ(evaluate(format, fullPhoto()), "abBeach");
    // Literals are evaluated before every token; tokens of one priority in format order.
    const RunningValues expected{{QStringLiteral("a"), QStringLiteral("a")}, {QStringLiteral("b"), QStringLiteral("b")}};
    // "b" is present although it stands after the silent token, and the title is absent because it
    // runs later.
    EXPECT_EQ(silent->seen, expected);
}

TEST(AssetTokenFactory, RegistryFindsEveryCatalogueIdentifierAndNothingElse)
{
    // Each identifier must lead to a kind that reports the same name, which also catches two
    // entries swapped in the registry.
    for (const char* name : {"title", "titleOrFilename", "filename", "fileExtension", "counter", "creationYear",
                             "creationMonth", "creationDay", "creationTime", "creationTime24", "creationDateCounter",
                             "currentYear", "currentMonth", "currentDay", "currentTime", "currentTime24",
                             "cameraMake", "cameraModel", "pixelWidth", "pixelHeight", "pixelCount", "customString",
                             "location", "uniqueCounter"}) {
        const auto* kind = AssetTokenFactory::tokenType(QString::fromLatin1(name));
        ASSERT_TRUE(kind) << name;
        EXPECT_EQ(kind->tokenName(), QLatin1String(name));
    }
    // The lookup is case-sensitive. An unknown identifier gives null, both as a kind and as a
    // token.
    EXPECT_EQ(AssetTokenFactory::tokenType(QStringLiteral("Title")), nullptr);
    EXPECT_EQ(AssetTokenFactory::tokenType(QStringLiteral("exposure")), nullptr);
    EXPECT_EQ(AssetTokenFactory::makeToken(QStringLiteral("exposure")), nullptr);
}

TEST(AssetTokenFactory, RegistryIsFilledOnce)
{
    const auto* first = &AssetTokenFactory::tokenTypes();
    const auto size = first->size();
    // The same address and size on a later call show that the kinds are neither rebuilt nor added
    // twice.
    EXPECT_EQ(&AssetTokenFactory::tokenTypes(), first);
    EXPECT_EQ(AssetTokenFactory::tokenTypes().size(), size);
}

TEST(AssetTokenFactory, KindsWithoutNameOrDisplayNameAreLeftOut)
{
    // One entry lacks the name and the other the display name, so each trips a different check in
    // registerType.
    static const NamingStrings::CatalogueEntry noName{"NamelessToken", "", "Nameless", "", 1, {}, nullptr};
    static const NamingStrings::CatalogueEntry noDisplay{"HiddenToken", "hidden", "", "", 1, {}, nullptr};
    const AssetTokenKind nameless(noName, [] { return TokenValue(); }, noFormatter, makeAssetToken<SilentToken>);
    const AssetTokenKind hidden(noDisplay, [] { return TokenValue(); }, noFormatter, makeAssetToken<SilentToken>);
    // Reading the size first also makes sure the registry is filled before the capture starts, so
    // the captured text comes from the two registrations alone.
    const auto size = AssetTokenFactory::tokenTypes().size();
    testing::internal::CaptureStdout();
    nameless.registerType();
    hidden.registerType();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "Did not provide a tokenName: NamelessToken\n"
                       "Did not provide a localizedTokenName: HiddenToken\n");
    // Neither kind was stored, so the registry holds no pointer to these two local objects when
    // the test ends.
    EXPECT_EQ(AssetTokenFactory::tokenTypes().size(), size);
    EXPECT_EQ(AssetTokenFactory::tokenType(QStringLiteral("hidden")), nullptr);
}

TEST(AssetTokenFactory, ASecondRegistrationReplacesTheFirst)
{
    const AssetTokenKind* original = AssetTokenFactory::tokenType(QStringLiteral("title"));
    static const NamingStrings::CatalogueEntry other{"OtherTitleToken", "title", "Other Title", "", 1, {}, nullptr};
    const AssetTokenKind replacement(other, [] { return TokenValue(); }, noFormatter, makeAssetToken<SilentToken>);
    // The registry keeps the address of the kind itself, as the next check shows, and this one is
    // a local object.
    replacement.registerType();
    EXPECT_EQ(AssetTokenFactory::tokenType(QStringLiteral("title")), &replacement);
    // Must happen before the test ends: otherwise the registry would keep pointing at the
    // destroyed local kind, and later lookups of "title" would use it.
    original->registerType();
    EXPECT_EQ(AssetTokenFactory::tokenType(QStringLiteral("title")), original);
}

}  // namespace
