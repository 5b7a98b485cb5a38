#include "itemviews/detail/CompareStepping.h"

#include <gtest/gtest.h>

namespace {

using CompareStepping::initialSides;
using CompareStepping::nextCandidate;
using CompareStepping::previousCandidate;
using Index = std::optional<int>;

TEST(CompareSteppingTest, InitialSides)
{
    struct Case {
        std::optional<IndexSet> selection;
        int count;
        Index pick;
        Index candidate;
    } cases[] = {
        {IndexSet{0}, 3, 0, 1},             // a snapshot of three: its first selected
        {IndexSet{0, 2}, 5, 0, 2},          // the pick is the first: the first other selected
        {IndexSet{3}, 5, 3, 0},             // the pick elsewhere: the first photo
        {IndexSet(), 5, 1, 0},              // nothing selected: the second photo
        {std::nullopt, 1, 0, 0},            // one photo: both on it
        {IndexSet(), 0, std::nullopt, std::nullopt},
        {IndexSet{0}, 1, 0, 0},             // 1 modulo 1
    };
    for (const Case& c : cases) {
        const auto sides = initialSides(c.selection, c.count);
        EXPECT_EQ(sides.pick, c.pick) << c.count;
        EXPECT_EQ(sides.candidate, c.candidate) << c.count;
    }
}

TEST(CompareSteppingTest, StepsNeverWrapAndPassOverThePick)
{
    struct Case {
        const char* name;
        bool forward;
        Index candidate;
        Index pick;
        int count;
        Index written; // none: stays
    } cases[] = {
        {"next from 1 of 3", true, 1, 0, 3, 2},
        {"next at the end stays", true, 2, 0, 3, std::nullopt},
        {"next onto the pick passes over it", true, 1, 2, 4, 3},
        {"next onto the last pick stays", true, 1, 2, 3, std::nullopt},
        {"next without a candidate: the last", true, std::nullopt, 0, 3, 2},
        {"next without a candidate, the last is the pick", true, std::nullopt, 2, 3, 2},
        {"previous onto pick 0 stays", false, 1, 0, 3, std::nullopt},
        {"previous over the pick", false, 2, 1, 3, 0},
        {"previous at 0 stays", false, 0, 2, 3, std::nullopt},
        {"previous without a candidate: the first", false, std::nullopt, 2, 3, 0},
        {"previous without a candidate, the first is the pick", false, std::nullopt, 0, 3, 0},
        {"empty collection", true, std::nullopt, std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        const Index result = c.forward ? nextCandidate(c.candidate, c.pick, c.count) : previousCandidate(c.candidate, c.pick, c.count);
        EXPECT_EQ(result, c.written) << c.name;
    }
}

TEST(CompareSteppingTest, AWalkThroughThreeSelectedPhotos)
{
    // Three selected: pick 0, candidate 1; next → 2; next → stays; Return at 1 → pick 1, candidate 2.
    auto sides = initialSides(IndexSet{0}, 3);
    ASSERT_EQ(sides.pick, 0);
    ASSERT_EQ(sides.candidate, 1);
    EXPECT_EQ(nextCandidate(1, 0, 3), 2);
    EXPECT_EQ(nextCandidate(2, 0, 3), std::nullopt);
    // Return: the candidate becomes the pick, then the candidate steps on.
    EXPECT_EQ(nextCandidate(1, 1, 3), 2);
    EXPECT_EQ(nextCandidate(1, 1, 2), std::nullopt);
}

} // namespace
