/*
 * Checks the conversion between the model form of a name format, made of texts and token objects,
 * and the token field form, made of texts and dictionaries. The forward direction turns tokens
 * into dictionaries and the reverse direction makes new tokens from them. Some tests call the
 * static functions tokenFieldForm and modelForm, others go through the transformer's QVariant
 * interface, where both forms are variant lists. In both directions, elements that do not fit are
 * dropped and the texts keep their order. The last test uses the shared registry and removes its
 * entry again.
 */
#include "TokenFixtures.h"

#include "naming/AssetTokenFactory.h"
#include "naming/TextTokenFormatTransformer.h"

#include <gtest/gtest.h>

using namespace TokenFixtures;

namespace {

// Builds the expected and input dictionaries inline. If a key is given twice, the later value
// replaces the earlier one.
QVariantMap dict(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    QVariantMap map;
    for (const auto& [key, value] : entries)
        map.insert(key, value);
    return map;
}

const QString tokenKey = QStringLiteral("token");
const QString optionKey = QStringLiteral("option");

TEST(TextTokenFormatTransformer, ClassLevelAnswers)
{
    const TextTokenFormatTransformer transformer;
    EXPECT_TRUE(transformer.allowsReverseTransformation());
    // The answer is a meta type id, here that of the list which transformedValue returns.
    EXPECT_EQ(transformer.transformedValueClass(), int(QMetaType::QVariantList));
}

TEST(TextTokenFormatTransformer, EmptyArraysAndPlainTextsStayInBothDirections)
{
    const TextTokenFormatTransformer transformer;
    // The result must be a valid variant holding an empty list. An invalid variant is the answer
    // for input that is no list, as the next test shows.
    EXPECT_EQ(transformer.transformedValue(QVariantList()), QVariant(QVariantList()));
    EXPECT_EQ(transformer.reverseTransformedValue(QVariantList()), QVariant(QVariantList()));
    // Texts have the same shape in both forms, so a list of texts alone comes back unchanged
    // either way.
    const QVariantList dash{QStringLiteral(" - ")};
    EXPECT_EQ(transformer.transformedValue(dash), QVariant(dash));
    EXPECT_EQ(transformer.reverseTransformedValue(dash), QVariant(dash));
}

TEST(TextTokenFormatTransformer, ValuesThatAreNotArraysGiveNothing)
{
    const TextTokenFormatTransformer transformer;
    // The last value is a proper token dictionary but has no list around it, so it is refused like
    // the others.
    for (const QVariant& value : {QVariant(), QVariant(QStringLiteral("title")), QVariant(qint64(3)),
                                  QVariant(dict({{tokenKey, QStringLiteral("title")}}))}) {
        EXPECT_FALSE(transformer.transformedValue(value).isValid());
        EXPECT_FALSE(transformer.reverseTransformedValue(value).isValid());
    }
}

TEST(TextTokenFormatTransformer, TokensBecomeDictionariesWithOptionOnlyWhenTheyHaveOne)
{
    const NameFormat format{token("title"), QStringLiteral(" "), token("creationYear", QStringLiteral("yyyy")),
                            token("counter", QStringLiteral("000"))};
    // The title token has no option, so its dictionary must lack the option key altogether and not
    // carry an empty value.
    const QVariantList expected{dict({{tokenKey, QStringLiteral("title")}}), QStringLiteral(" "),
                                dict({{tokenKey, QStringLiteral("creationYear")}, {optionKey, QStringLiteral("yyyy")}}),
                                dict({{tokenKey, QStringLiteral("counter")}, {optionKey, QStringLiteral("000")}})};
    EXPECT_EQ(TextTokenFormatTransformer::tokenFieldForm(format), expected);
}

TEST(TextTokenFormatTransformer, OtherModelElementsAreDropped)
{
    const TextTokenFormatTransformer transformer;
    // The list holds a title token and a title dictionary, yet only one dictionary is expected. A
    // dictionary does not belong in the model form and is not passed through, and the number and
    // the null token pointer are dropped as well.
    const QVariantList model{QStringLiteral("a"), qint64(4), QVariant::fromValue(token("title")),
                             QVariant::fromValue(AssetTokenPtr()), dict({{tokenKey, QStringLiteral("title")}})};
    const QVariantList expected{QStringLiteral("a"), dict({{tokenKey, QStringLiteral("title")}})};
    EXPECT_EQ(transformer.transformedValue(model), QVariant(expected));
}

// One dictionary with the name and option that the token made from it must have. An option of
// nullopt means that the token must have none.
struct ReverseCase {
    QVariantMap dictionary;
    const char* tokenName;
    std::optional<QString> option;
};

TEST(TextTokenFormatTransformer, DictionariesBecomeTokens)
{
    // The first case gives no option, so the counter takes the default of its kind, "000". Title
    // and location have no default and stay without one. The unknown key in the last case is
    // ignored and does not spoil the token.
    const ReverseCase cases[] = {
        {dict({{tokenKey, QStringLiteral("counter")}}), "counter", QStringLiteral("000")},
        {dict({{tokenKey, QStringLiteral("creationMonth")}, {optionKey, QStringLiteral("MMMM")}}), "creationMonth",
         QStringLiteral("MMMM")},
        {dict({{tokenKey, QStringLiteral("filename")}, {optionKey, QStringLiteral("noextension")}}), "filename",
         QStringLiteral("noextension")},
        {dict({{tokenKey, QStringLiteral("title")}}), "title", std::nullopt},
        {dict({{tokenKey, QStringLiteral("location")}, {QStringLiteral("extra"), QStringLiteral("x")}}), "location",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tokenName);
        const NameFormat model = TextTokenFormatTransformer::modelForm({c.dictionary});
        // The size must hold before the first element is read below, hence the assertion that ends
        // the test.
        ASSERT_EQ(model.size(), 1u);
        const auto& made = std::get<AssetTokenPtr>(model[0]);
        EXPECT_EQ(made->name(), QLatin1String(c.tokenName));
        EXPECT_EQ(made->option(), c.option);
    }
}

TEST(TextTokenFormatTransformer, DictionariesThatNameNoKindAreDroppedAndTheTextsAroundStay)
{
    // The dictionaries name an unknown kind, no kind, a kind with a numeric option, and a number
    // as the kind. The numeric option drops the counter as a whole and does not lead to the
    // default option. The three texts also stay three elements and are not joined when what stood
    // between them goes.
    const QVariantList tokenField{QStringLiteral("a"),
                                  dict({{tokenKey, QStringLiteral("exposure")}}),
                                  QStringLiteral("b"),
                                  dict({{optionKey, QStringLiteral("000")}}),
                                  QStringLiteral("c"),
                                  dict({{tokenKey, QStringLiteral("counter")}, {optionKey, qint64(3)}}),
                                  dict({{tokenKey, qint64(1)}}),
                                  qint64(5),
                                  QVariantList{QStringLiteral("d")}};
    const NameFormat model = TextTokenFormatTransformer::modelForm(tokenField);
    ASSERT_EQ(model.size(), 3u);
    EXPECT_EQ(std::get<QString>(model[0]), "a");
    EXPECT_EQ(std::get<QString>(model[1]), "b");
    EXPECT_EQ(std::get<QString>(model[2]), "c");
}

TEST(TextTokenFormatTransformer, RoundTripGivesNewTokensOfTheSameKindsAndOptions)
{
    const NameFormat format{token("title"), QStringLiteral(" "), token("uniqueCounter", QStringLiteral("00")),
                            token("creationMonth", QStringLiteral("MMM"))};
    const NameFormat back = TextTokenFormatTransformer::modelForm(TextTokenFormatTransformer::tokenFieldForm(format));
    ASSERT_EQ(back.size(), format.size());
    for (size_t i = 0; i < format.size(); ++i) {
        // Texts are compared by value, and std::get throws if the element at the same index is not
        // a text any more.
        if (const auto* text = std::get_if<QString>(&format[i])) {
            EXPECT_EQ(std::get<QString>(back[i]), *text);
            continue;
        }
        const auto& before = std::get<AssetTokenPtr>(format[i]);
        const auto& after = std::get<AssetTokenPtr>(back[i]);
        EXPECT_NE(before, after);
        // The storage key belongs to the single token, so two tokens of the same kind and option
        // must still have different keys.
        EXPECT_NE(before->storageKey(), after->storageKey());
        // Kinds are compared by address, so both tokens must refer to the same kind object.
        EXPECT_EQ(&before->kind(), &after->kind());
        EXPECT_EQ(before->option(), after->option());
    }
}

TEST(TextTokenFormatTransformer, IsFoundByItsRegisteredName)
{
    const QString name = QStringLiteral("TextTokenFormatTransformer");
    ValueTransformer::setValueTransformer(std::make_shared<TextTokenFormatTransformer>(), name);
    const auto found = ValueTransformer::valueTransformer(name);
    ASSERT_TRUE(found);
    EXPECT_TRUE(dynamic_cast<TextTokenFormatTransformer*>(found.get()));
    EXPECT_TRUE(ValueTransformer::valueTransformerNames().contains(name));
    // Goes through the base interface only, as a caller that knows just the name would. The model
    // stays inside a variant between the two calls.
    const QVariant model = found->reverseTransformedValue(QVariantList{dict({{tokenKey, QStringLiteral("title")}})});
    EXPECT_EQ(found->transformedValue(model), QVariant(QVariantList{dict({{tokenKey, QStringLiteral("title")}})}));
    EXPECT_EQ(ValueTransformer::valueTransformer(QStringLiteral("NoSuchTransformer")), nullptr);
    // Setting a null transformer removes the name. The registry outlives this test, so the entry
    // would otherwise be visible to later tests in the same process.
    ValueTransformer::setValueTransformer(nullptr, name);
    EXPECT_EQ(ValueTransformer::valueTransformer(name), nullptr);
}

}  // namespace
