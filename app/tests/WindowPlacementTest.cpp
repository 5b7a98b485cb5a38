/*
 * Checks window geometry with plain rectangles, so no window or real screen is needed. One test
 * covers the first frame, which fills the available area; a parameterized table covers a stored
 * frame, which is kept while enough of it shows and otherwise moved to the primary screen. Frames
 * exclude the decorations, which the margins add around them.
 */
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

const QRect laptop(0, 0, 1920, 1080);
const QRect laptopBelowPanel(0, 32, 1920, 1048);
const QRect monitorRight(1920, 0, 2560, 1440);
const QMargins undecorated;
const QMargins decorated(4, 30, 4, 4);

TEST(WindowPlacement, FirstFrameFillsTheAvailableAreaWithItsDecorations)
{
    EXPECT_EQ(WindowPlacement::firstFrame(laptop, undecorated), laptop);
    // Left 0 + 4, top 32 + 30, width 1920 - 8, height 1048 - 34.
    EXPECT_EQ(WindowPlacement::firstFrame(laptopBelowPanel, decorated), QRect(4, 62, 1912, 1014));
    // Title bar and bottom edge stay on the screen.
    const QRect outer = WindowPlacement::firstFrame(laptopBelowPanel, decorated).marginsAdded(decorated);
    EXPECT_TRUE(laptopBelowPanel.contains(outer));
}

struct RestoreCase {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    QRect stored;
    QList<QRect> screens;
    QMargins decorations;
    QRect expected;
};

class RestoredFrame : public ::testing::TestWithParam<RestoreCase> {
};

TEST_P(RestoredFrame, KeepsAVisibleFrameAndMovesALostOne)
{
    const RestoreCase& c = GetParam();
    // The first screen doubles as the primary one, so a case needs at least one screen, primary
    // first.
    EXPECT_EQ(WindowPlacement::restoredFrame(c.stored, c.screens, c.screens.first(), c.decorations), c.expected);
}

// At x = 1860 only 60 of the laptop's 1920 pixels show and the frame moves; at 1820, 100 show and
// it stays. A moved frame keeps its size unless it exceeds the screen, as 2500x1400 does.
INSTANTIATE_TEST_SUITE_P(
    Table, RestoredFrame,
    ::testing::Values(
        RestoreCase{"inside", QRect(100, 100, 800, 600), {laptop}, undecorated, QRect(100, 100, 800, 600)},
        RestoreCase{"onTheSecondScreen", QRect(2000, 100, 800, 600), {laptop, monitorRight}, undecorated,
                    QRect(2000, 100, 800, 600)},
        // The monitor was unplugged: only a sliver would remain.
        RestoreCase{"screenGone", QRect(2000, 100, 800, 600), {laptop}, undecorated, QRect(0, 0, 800, 600)},
        RestoreCase{"sliverAtTheRightEdge", QRect(1860, 100, 800, 600), {laptop}, undecorated, QRect(0, 0, 800, 600)},
        RestoreCase{"hundredPixelsShownIsEnough", QRect(1820, 100, 800, 600), {laptop}, undecorated,
                    QRect(1820, 100, 800, 600)},
        // Only the bottom is on screen: the title bar is not, so it cannot be moved by hand.
        RestoreCase{"titleAboveTheScreen", QRect(100, -500, 800, 600), {laptop}, undecorated, QRect(0, 0, 800, 600)},
        RestoreCase{"titleBarCountsWithDecorations", QRect(100, 20, 800, 600), {laptopBelowPanel}, decorated,
                    QRect(4, 62, 800, 600)},
        RestoreCase{"tooLargeForThePrimaryScreen", QRect(5000, 0, 2500, 1400), {laptop}, undecorated,
                    QRect(0, 0, 1920, 1080)},
        RestoreCase{"straddlingTwoScreens", QRect(1500, 100, 1000, 600), {laptop, monitorRight}, undecorated,
                    QRect(1500, 100, 1000, 600)}),
    [](const ::testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.name); });

} // namespace
