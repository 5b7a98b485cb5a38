// The compact set of rows behind change records and subsets: whatever form it takes, it holds what a plain set
// would, in ascending order.

#include "platform/photos/internal/RowSet.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using PhotosInternal::RowSet;

std::vector<qint64> listOf(const RowSet& rows) { return std::vector<qint64>(rows.begin(), rows.end()); }

void expectSame(const RowSet& rows, const std::set<qint64>& expected)
{
    ASSERT_EQ(rows.size(), expected.size());
    EXPECT_EQ(listOf(rows), std::vector<qint64>(expected.begin(), expected.end()));
    EXPECT_EQ(rows.first(), expected.empty() ? 0 : *expected.begin());
    EXPECT_EQ(rows.last(), expected.empty() ? -1 : *expected.rbegin());
    for (qint64 row : expected)
        EXPECT_TRUE(rows.contains(row)) << row;
}

// Rows dense and sparse, ascending and not, far apart and negative: inserts, merges, intersections and
// subtractions agree with a plain set.
TEST(RowSetTest, AgreesWithAPlainSet)
{
    struct Case {
        const char* name;
        qint64 low;
        qint64 span;
        int count;
    } cases[] = {
        {"dense", 1, 3000, 2500},
        {"sparse", 1, 10000000, 300},
        {"far apart", -5, qint64(1) << 50, 40},
        {"one block", 64, 64, 64},
    };
    QRandomGenerator random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowSet a, b;
        std::set<qint64> setA, setB;
        for (int i = 0; i < c.count; ++i) {
            const qint64 row = c.low + qint64(random.generate64() % quint64(c.span));
            EXPECT_EQ(a.insert(row), setA.insert(row).second);
            const qint64 other = c.low + qint64(random.generate64() % quint64(c.span));
            b.insert(other);
            setB.insert(other);
        }
        expectSame(a, setA);
        EXPECT_FALSE(a.contains(c.low - 1));

        RowSet merged = a;
        merged.merge(b);
        std::set<qint64> union_ = setA;
        union_.insert(setB.begin(), setB.end());
        expectSame(merged, union_);

        RowSet common = a;
        common.intersect(b);
        std::set<qint64> both;
        for (qint64 row : setA)
            if (setB.count(row))
                both.insert(row);
        expectSame(common, both);

        RowSet rest = merged;
        rest.subtract(a);
        std::set<qint64> onlyB;
        for (qint64 row : union_)
            if (!setA.count(row))
                onlyB.insert(row);
        expectSame(rest, onlyB);
    }
}

// A million rows in a row, made from bits or inserted one by one in ascending order, and a far row after them.
TEST(RowSetTest, AMillionRowsAndAFarOne)
{
    RowSet inserted;
    for (qint64 row = 1; row <= 1000000; ++row)
        inserted.insert(row);
    std::vector<std::uint64_t> words(1000000 / 64 + 1, ~std::uint64_t(0));
    const RowSet made = RowSet::fromBits(0, std::move(words));
    EXPECT_EQ(inserted.size(), 1000000u);
    EXPECT_EQ(made.size(), (1000000u / 64 + 1) * 64);
    EXPECT_TRUE(inserted.contains(777777) && made.contains(777777) && !inserted.contains(0));
    EXPECT_EQ(inserted.last(), 1000000);
    RowSet far = inserted;
    EXPECT_TRUE(far.insert(qint64(1) << 40));
    EXPECT_EQ(far.size(), 1000001u);
    EXPECT_TRUE(far.contains(qint64(1) << 40) && far.contains(5) && !far.contains(1000001));
    EXPECT_EQ(far.last(), qint64(1) << 40);
}

} // namespace
