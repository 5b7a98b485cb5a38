/*
 * Checks how a title is broken onto two lines for a given width, and that a field gives consistent
 * text for repeated calls. The table passes measure to the static reflow, so its results depend on
 * no installed font; the second test goes through flowedText with a real font.
 */
#include "itemviews/grid/PhotoGridTextField.h"

#include <gtest/gtest.h>

namespace {

// Every character 10 points wide, except 'W' (40) and 'X' (95).
double measure(const QString& text)
{
    double width = 0;
    for (QChar c : text)
        width += c == QLatin1Char('W') ? 40 : c == QLatin1Char('X') ? 95 : 10;
    return width;
}

TEST(PhotoGridTextFieldTest, TitlesFlowOntoAtMostTwoLines)
{
    struct Case {
        const char* name;
        QString title;
        double width;
        QString shown;
    };
    // At width 105 a title of ten plain characters, 100 wide, stays whole, but a longer one gets a
    // first line of at most nine. In "Holiday in the mountains" the space is the eighth of those
    // nine, so the line ends there; in "ABCD EFGHIJKLMNOPQ" it is the fifth, too early, and the
    // cut falls after H.
    const Case cases[] = {
        {"fits", "Short", 105, "Short"},
        {"fits exactly", "ABCDEFGHIJ", 105, "ABCDEFGHIJ"},
        {"break after a space in the last third, middle ellipsis", "Holiday in the mountains", 105,
         QString::fromUtf8("Holiday \nin \u2026tains")},
        {"no break character", "ABCDEFGHIJKLMNOP", 105, "ABCDEFGHI\nJKLMNOP"},
        {"break at position 2", "AB CDEFGHIJKLMNOP", 105, "AB CDEFGH\nIJKLMNOP"},
        {"break before two thirds", "ABCD EFGHIJKLMNOPQ", 105, "ABCD EFGH\nIJKLMNOPQ"},
        {"punctuation breaks too", "Beach_day_IMG0001234.JPG", 125, QString::fromUtf8("Beach_day_\nIMG0\u202634.JPG")},
        {"second line exactly as wide", "ABCDEFGHIJKLMNOPQRS", 105, "ABCDEFGHI\nJKLMNOPQRS"},
        {"short remainder never shortened", "ABCDEFGHIWWWW", 105, "ABCDEFGHI\nWWWW"},
        {"nothing fits the shortest candidate", "ABCDEFGHIXXXXXX", 105, "ABCDEFGHI\nXXXXXX"},
        {"very narrow field measures against 5", "AB", 8, "\nAB"},
        {"empty", "", 105, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PhotoGridTextField::reflow(c.title, c.width, measure), c.shown);
    }
}

TEST(PhotoGridTextFieldTest, FlowedTextIsRememberedPerTitleAndWidth)
{
    PhotoGridTextField field(QFont(QStringLiteral("Sans"), 10));
    const QString title = QStringLiteral("A rather long title of a photograph taken on holiday");
    const QString narrow = field.flowedText(title, 80);
    EXPECT_TRUE(narrow.contains(QLatin1Char('\n')));
    EXPECT_EQ(field.flowedText(title, 80), narrow);
    // A width of 4000 holds the whole title, so text remembered by title alone would show up here
    // as the narrow version.
    EXPECT_EQ(field.flowedText(title, 4000), title);
}

} // namespace
