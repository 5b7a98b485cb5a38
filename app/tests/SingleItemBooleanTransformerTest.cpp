/*
 * Runs a table of QVariant values through one transformer and checks the boolean that comes back.
 * List-like values give true only at exactly one element, an invalid variant gives false, and
 * other values count as one item, so a two-entry map is still true.
 */
#include "app/SingleItemBooleanTransformer.h"

#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

TEST(SingleItemBooleanTransformer, TrueExactlyForASingleElementOrAnyOtherValue)
{
    SingleItemBooleanTransformer transformer;
    struct Case {
        const char* what;
        QVariant value;
        bool expected;
    } cases[] = {
        {"none", QVariant(), false},
        {"empty list", QVariantList(), false},
        {"one-element list", QVariantList{1}, true},
        {"two-element list", QVariantList{1, 2}, false},
        {"one string in a string list", QStringList{QStringLiteral("a")}, true},
        {"two indexes", QVariant::fromValue(QList<int>{3, 4}), false},
        {"one index", QVariant::fromValue(QList<int>{3}), true},
        {"a string", QStringLiteral("ab"), true},
        {"a number", 42, true},
        {"a dictionary", QVariantMap{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}}, true},
    };
    for (const Case& c : cases) {
        const QVariant result = transformer.transformedValue(c.value);
        // Checked apart from the value because toBool() also converts numbers and strings, which
        // would hide a result of the wrong type.
        EXPECT_EQ(result.userType(), QMetaType::Bool) << c.what;
        EXPECT_EQ(result.toBool(), c.expected) << c.what;
    }
    EXPECT_FALSE(transformer.allowsReverseTransformation());
}

} // namespace
