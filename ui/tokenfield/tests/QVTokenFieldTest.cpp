/*
 * Checks token colours at two levels. A table runs the cell's rules without a widget, and then a
 * shown field is given delegates of both kinds and checked through its colour methods and the
 * pixels it draws. Colours are compared channel by channel with a tolerance, since neither a
 * conversion through HSV nor an 8-bit pixel gives back exact values. The last test covers the
 * caret on gaining focus.
 */
#include "ui/tokenfield/QVTokenField.h"

#include "platform/testing/EventPump.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QColor rgb(qreal r, qreal g, qreal b, qreal a = 1.0)
{
    return QColor::fromRgbF(r, g, b, a);
}

// Converts to RGB first, so that a failure message shows a scaled HSV colour in the same terms as
// the expected one.
std::string describe(const QColor& color)
{
    if (!color.isValid())
        return "invalid";
    const QColor c = color.toRgb();
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(c.redF(), 0, 'f', 3).arg(c.greenF(), 0, 'f', 3).arg(c.blueF(), 0, 'f', 3).arg(c.alphaF(), 0, 'f', 3)
        .toStdString();
}

// Within `tolerance` per channel; drawn pixels hold 8 bits a channel.
bool near(const QColor& a, const QColor& b, qreal tolerance = 0.002)
{
    // Two invalid colours match and an invalid one never matches a valid one, which lets the rows
    // without an RGB form go through the same check.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    // QColor's own comparison also looks at the colour model, so an HSV result would differ from
    // an equal RGB colour. Converting both removes that difference.
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    return std::abs(x.redF() - y.redF()) < tolerance && std::abs(x.greenF() - y.greenF()) < tolerance
        && std::abs(x.blueF() - y.blueF()) < tolerance && std::abs(x.alphaF() - y.alphaF()) < tolerance;
}

// The stand-in for a colour without an RGB form (a pattern colour on other systems).
const QColor noRgbForm;

struct ColourCase {
    const char* name;
    std::optional<QColor> tokenColor; // none: the cell has no colour
    bool faded;
    bool selected;
    QColor fill;
    QColor text; // invalid: the system text colour
};

const ColourCase colourCases[] = {
    {"defaultColour", rgb(0.82, 0.91, 0.98), false, false, rgb(0.82, 0.91, 0.98), Qt::black},
    // Hue 206.25° and brightness 0.98 stay; saturation 0.163 becomes 0.204.
    {"defaultSelected", rgb(0.82, 0.91, 0.98), false, true, rgb(0.78, 0.8925, 0.98), Qt::black},
    {"defaultFaded", rgb(0.82, 0.91, 0.98), true, false, rgb(0.82, 0.91, 0.98, 0.4), Qt::black},
    {"fadedAndSelected", rgb(0.82, 0.91, 0.98), true, true, rgb(0.78, 0.8925, 0.98), Qt::black},
    {"midBlueGivesWhite", rgb(0.2, 0.4, 0.8), false, false, rgb(0.2, 0.4, 0.8), Qt::white},
    {"fadedDarkStaysWhite", rgb(0.1, 0.1, 0.1), true, false, rgb(0.1, 0.1, 0.1, 0.4), Qt::white},
    // The mean of stored channels just above and just below 0.64.
    {"meanJustAboveThreshold", QColor::fromRgba64(41943, 41943, 41943), false, false,
     QColor::fromRgba64(41943, 41943, 41943), Qt::black},
    {"meanJustBelowThreshold", QColor::fromRgba64(41942, 41942, 41942), false, false,
     QColor::fromRgba64(41942, 41942, 41942), Qt::white},
    // Full saturation cannot grow further.
    {"saturatedSelected", rgb(1.0, 0.0, 0.0), false, true, rgb(1.0, 0.0, 0.0), Qt::white},
    {"noRgbFormSelected", noRgbForm, false, true, noRgbForm, QColor()},
    {"noColour", std::nullopt, false, false, rgb(0.95, 0.95, 0.95), QColor()},
    {"noColourSelected", std::nullopt, true, true, rgb(0.8, 0.8, 0.8), QColor()},
};

class TokenColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TokenColours, FillAndText)
{
    const ColourCase& c = GetParam();
    QVTokenFieldAttachmentCell cell;
    cell.tokenColor = c.tokenColor;
    cell.faded = c.faded;
    // Looked up while the test runs, because the table is filled during static initialisation, too
    // early to ask the application for its palette.
    const QColor expectedText = c.text.isValid() ? c.text : QApplication::palette().color(QPalette::Text);
    EXPECT_TRUE(near(cell.tokenForegroundColor(c.selected), c.fill))
        << describe(cell.tokenForegroundColor(c.selected)) << " expected " << describe(c.fill);
    EXPECT_TRUE(near(cell.textColor(c.selected), expectedText))
        << describe(cell.textColor(c.selected)) << " expected " << describe(expectedText);
}

INSTANTIATE_TEST_SUITE_P(Table, TokenColours, ::testing::ValuesIn(colourCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScaledColor, KeepsHueAndAlphaAndScalesBrightness)
{
    // With hue and saturation kept, halving the brightness halves all three channels: (0.2, 0.4,
    // 0.8) becomes (0.1, 0.2, 0.4), and alpha stays at 0.5.
    const QColor scaled = scaledColor(rgb(0.2, 0.4, 0.8, 0.5), 0.5, 1.0);
    EXPECT_TRUE(near(scaled, rgb(0.1, 0.2, 0.4, 0.5))) << describe(scaled);
}

// Answers colours and fading, but is not the field's own kind of delegate.
class ForeignDelegate : public TokenFieldDelegate {
public:
    std::optional<QColor> tokenColorForRepresentedObject(const TokenField*, const QVariant&) const override
    {
        // Dark enough that, if the field did use it, both the fill and a white text colour would
        // give it away.
        return rgb(0.1, 0.1, 0.1);
    }
    bool drawFadedTokenForRepresentedObject(const TokenField*, const QVariant&) const override { return true; }
};

class ColouringDelegate : public QVTokenFieldDelegate {
public:
    std::optional<QColor> tokenColorForRepresentedObject(const TokenField*, const QVariant& object) const override
    {
        if (object.toString() == QLatin1String("blue"))
            return rgb(0.2, 0.4, 0.8);
        // No colour of its own, so the field falls back to its default for this token.
        return std::nullopt;
    }
    bool drawFadedTokenForRepresentedObject(const TokenField*, const QVariant& object) const override
    {
        return object.toString() == QLatin1String("faded");
    }
};

// The line edit comes before the field in the layout and holds the focus at first, so a test can
// enter the field with Tab.
struct Window {
    QWidget window;
    QLineEdit* before = new QLineEdit;
    QVTokenField* field = new QVTokenField;
    Window()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(field);
        window.resize(400, 120);
        window.show();
        QApplication::setActiveWindow(&window);
        before->setFocus();
        pumpUntil([this] { return before->hasFocus(); });
    }

    // The colour drawn inside the token at `position`, left of its text.
    QColor drawnFill(int position) const
    {
        const QImage image = field->grab().toImage();
        const QRectF token = field->tokenRect(position);
        // Three pixels in from the left edge, at half height, to miss both the token's edge and
        // its text.
        return image.pixelColor(QPoint(int(token.left() + 3), int(token.center().y())));
    }
};

TEST(QVTokenField, ForeignDelegateGetsTheDefaultColourUnfaded)
{
    ForeignDelegate delegate;
    Window w;
    w.field->setDelegate(&delegate);
    w.field->setObjectValue({QStringLiteral("a")});
    EXPECT_TRUE(near(w.field->tokenFillColor(QStringLiteral("a"), false), rgb(0.82, 0.91, 0.98)));
    EXPECT_EQ(w.field->tokenTextColor(QStringLiteral("a"), false), QColor(Qt::black));
    // One step of an 8-bit channel is 1/255, about 0.004, so pixels need a wider tolerance than
    // the default 0.002.
    EXPECT_TRUE(near(w.drawnFill(0), rgb(0.82, 0.91, 0.98), 0.006)) << describe(w.drawnFill(0));
}

TEST(QVTokenField, DrawsTheDelegatesColoursAndFading)
{
    ColouringDelegate delegate;
    Window w;
    w.field->setDelegate(&delegate);
    w.field->setObjectValue({QStringLiteral("blue"), QStringLiteral("plain"), QStringLiteral("faded")});
    EXPECT_EQ(w.field->tokenTextColor(QStringLiteral("blue"), false), QColor(Qt::white));
    const QColor blue = w.drawnFill(0);
    // Loose bounds around the delegate's 0.2 red and 0.8 blue, enough to tell it from the light
    // default.
    EXPECT_LT(blue.redF(), 0.3);
    EXPECT_GT(blue.blueF(), 0.7);
    EXPECT_TRUE(near(w.drawnFill(1), rgb(0.82, 0.91, 0.98), 0.006)) << describe(w.drawnFill(1));
    // At alpha 0.4 over the field's base the faded token is lighter than the plain one.
    EXPECT_GT(w.drawnFill(2).lightnessF(), w.drawnFill(1).lightnessF());
}

TEST(QVTokenField, FocusPutsTheCaretAfterTheLastToken)
{
    Window w;
    w.field->setObjectValue({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Selects the first token beforehand, so that the caret at 3 and the empty selection below can
    // only come from gaining focus.
    w.field->setSelection(0, 1);
    QTest::keyClick(w.before, Qt::Key_Tab);
    ASSERT_TRUE(pumpUntil([&] { return w.field->hasFocus(); }));
    EXPECT_EQ(w.field->caretPosition(), 3);
    EXPECT_EQ(w.field->selectionLength(), 0);
}

} // namespace
