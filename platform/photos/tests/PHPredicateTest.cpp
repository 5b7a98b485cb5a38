/*
 * Pins down the text side of predicates: the format they print, the JSON they are stored as, and
 * the folding and wildcard rules for comparing titles. Predicates are built with the static
 * factories or decoded by fromJson(), which gives an empty result for input it refuses and can
 * report why through an optional error string. Round trips are judged by the printed format.
 */
#include "platform/photos/PHPredicate.h"
#include "platform/photos/internal/TextFolding.h"

#include <gtest/gtest.h>

namespace {

using Key = PHPredicate::Key;
using Op = PHPredicate::Operator;

TEST(PHPredicateTest, PrintsLikeThePlatform)
{
    const int cd = PHPredicate::CaseInsensitive | PHPredicate::DiacriticInsensitive;
    // Each row pairs a predicate with its exact text. The rows fix such details as the noindex
    // wrapper around `kind`, the backslash before a quote inside a title, and the parentheses
    // around an OR under NOT, while the outer AND has none.
    const struct {
        PHPredicate predicate;
        const char* format;
    } cases[] = {
        {PHPredicate::comparison(Key::Favorite, Op::Equal, 1), "favorite == 1"},
        {PHPredicate::comparison(Key::AdjustmentsState, Op::NotEqual, 0), "adjustmentsState != 0"},
        {PHPredicate::comparison(Key::HasAdjustments, Op::Equal, 0), "hasAdjustments == 0"},
        {PHPredicate::isNotNil(Key::LocationData), "locationData != nil"},
        {PHPredicate::comparison(Key::Kind, Op::Equal, 1), "noindex:(kind) == 1"},
        {PHPredicate::localIdentifierIn({"A/L0/001", "B"}), "localIdentifier IN {\"A/L0/001\", \"B\"}"},
        {PHPredicate::keywordCount(Op::Like, cd, "Beach", Op::Equal, 1),
         "SUBQUERY(additionalAttributes.keywords, $keyword, $keyword.title LIKE[cd] \"Beach\").@count == 1"},
        {PHPredicate::keywordCount(Op::Equal, cd, "Say \"hi\"", Op::Greater, 0),
         "SUBQUERY(additionalAttributes.keywords, $keyword, $keyword.title ==[cd] \"Say \\\"hi\\\"\").@count > 0"},
        {PHPredicate::andPredicate({PHPredicate::comparison(Key::Favorite, Op::Equal, 1),
                                    PHPredicate::notPredicate(PHPredicate::orPredicate(
                                        {PHPredicate::comparison(Key::Kind, Op::Equal, 0),
                                         PHPredicate::comparison(Key::Kind, Op::Equal, 1)}))}),
         "favorite == 1 AND NOT (noindex:(kind) == 0 OR noindex:(kind) == 1)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.predicate.predicateFormat().toStdString(), c.format);
}

TEST(PHPredicateTest, StoredFormRoundTripsAndRejectsUnknownKeys)
{
    // Mixes a number, a nil test, a negated keyword count with an accented title, and a date, so
    // nesting and several value types go through the JSON together.
    const PHPredicate predicate = PHPredicate::andPredicate(
        {PHPredicate::comparison(Key::Favorite, Op::Equal, 1), PHPredicate::isNil(Key::LocationData),
         PHPredicate::notPredicate(PHPredicate::keywordCount(Op::Equal, 3, "Café", Op::Greater, 0)),
         PHPredicate::comparison(Key::CreationDate, Op::Less, QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC))});
    const auto decoded = PHPredicate::fromJson(predicate.toJson());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->predicateFormat(), predicate.predicateFormat());

    QString error;
    // Keys must come from a known set: text that reads like SQL is refused while parsing, before a
    // predicate exists.
    EXPECT_FALSE(PHPredicate::fromJson(R"({"type":"comparison","key":"1=1; --","operator":"==","value":1})", &error));
    EXPECT_TRUE(error.contains("unknown predicate key")) << error.toStdString();
    EXPECT_FALSE(PHPredicate::fromJson(R"({"type":"comparison","key":"favorite","operator":"MATCHES","value":1})"));
    EXPECT_FALSE(PHPredicate::fromJson("{broken"));
    // JSON null is valid input and decodes to a predicate whose isNull() is true, which differs
    // from the empty result of a refusal.
    ASSERT_TRUE(PHPredicate::fromJson("null"));
    EXPECT_TRUE(PHPredicate::fromJson("null")->isNull());
}

TEST(PHPredicateTest, StoredNumbersOutOfRangeAreRefused)
{
    // The arguments are pasted in as raw JSON text, so a case can also supply a quoted string
    // where a number belongs.
    const QString comparison = R"({"type":"comparison","key":"favorite","operator":"==","value":%1})";
    const QString keyword = R"({"type":"keywordCount","titleOperator":"==","options":%1,"title":"Sea",)"
                            R"("countOperator":">","count":%2})";
    // Refused are fractions, numbers too large for the target, a count below the 32-bit minimum of
    // -2147483648, a count given as a string, and options of 4 or -1. The value
    // 9223372036854775807 fits 64 bits but is refused as well.
    const QString refused[] = {
        comparison.arg("1e300"), comparison.arg("-1e300"), comparison.arg("0.5"), comparison.arg("9223372036854775807"),
        keyword.arg("0", "1e300"), keyword.arg("0", "-3000000000"), keyword.arg("0", "2.5"), keyword.arg("0", "\"1\""),
        keyword.arg("1e300", "0"), keyword.arg("4", "0"), keyword.arg("-1", "0"),
        // inside a compound rule too
        QStringLiteral(R"({"type":"and","subpredicates":[%1]})").arg(comparison.arg("1e300")),
    };
    for (const QString& json : refused) {
        SCOPED_TRACE(json.toStdString());
        QString error;
        EXPECT_FALSE(PHPredicate::fromJson(json.toUtf8(), &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // This is 2^53, the end of the range in which a double holds every integer exactly, and it
    // must arrive unchanged.
    const auto largest = PHPredicate::fromJson(comparison.arg("9007199254740992").toUtf8());
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->value().toLongLong(), 9007199254740992LL);
    // A negative count is accepted as long as it is a whole number in range.
    const auto counted = PHPredicate::fromJson(keyword.arg("3", "-2").toUtf8());
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->options(), 3);
    EXPECT_EQ(counted->count(), -2);
}

TEST(TextFoldingTest, FoldsCaseAndDiacritics)
{
    using PhotosInternal::foldForComparison;
    using PhotosInternal::likeMatches;
    EXPECT_EQ(foldForComparison("Café"), foldForComparison("CAFE"));
    EXPECT_EQ(foldForComparison("Zürich"), "zurich");
    // With case folding alone the accent still counts, so the two stay different.
    EXPECT_NE(foldForComparison("Café", PhotosInternal::FoldCase), foldForComparison("cafe", PhotosInternal::FoldCase));
    // The pattern comes first. `*` covers any run, here "ea", and may be empty, while `?` covers
    // exactly one character: it takes "É" but not "ea". The whole text must match, so "beach" does
    // not match "beaches".
    EXPECT_TRUE(likeMatches("b*ch", "Beach", 3));
    EXPECT_TRUE(likeMatches("b?ach", "BÉACH", 3));
    EXPECT_FALSE(likeMatches("b?ch", "beach", 3));
    EXPECT_TRUE(likeMatches("*", "", 3));
    EXPECT_FALSE(likeMatches("beach", "beaches", 3));
}

} // namespace
