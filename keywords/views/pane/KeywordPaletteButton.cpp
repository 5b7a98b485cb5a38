/*
 * Draws a push button whose colours and dash follow a keyword state, and turns matching key
 * presses into clicks. The setters store what to show and ask for a repaint only when the value
 * changes. Painting then places title, shortcut and dash from those values and records their
 * rectangles. A mouse release and a key equivalent both store the held modifiers before the click
 * is emitted, so a slot connected to clicked can read them from the button.
 */
#include "keywords/views/pane/KeywordPaletteButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace {

// Qt::KeypadModifier is left out, so Alt with a digit on the numeric pad still compares equal to a
// plain Alt mask.
constexpr Qt::KeyboardModifiers kModifierBits =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
constexpr int kShortcutGap = 13;

} // namespace

KeywordPaletteButton::KeywordPaletteButton(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("keywordButton"));
    // Tab can reach the button, but a mouse click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

void KeywordPaletteButton::setKeywordState(KeywordState state)
{
    if (m_keywordState == state)
        return;
    m_keywordState = state;
    update();
}

void KeywordPaletteButton::setKeyboardShortcutString(const std::optional<QString>& text)
{
    if (m_keyboardShortcutString == text)
        return;
    m_keyboardShortcutString = text;
    update();
}

bool KeywordPaletteButton::matches(const QKeyEvent& event, Qt::KeyboardModifiers mask) const
{
    // The comparison is exact: with a mask of Alt, Ctrl+Alt+1 does not match.
    if ((event.modifiers() & kModifierBits) != mask)
        return false;
    const std::optional<QString> digit = KeywordPaletteRules::digitOfKey(event.key());
    return digit && *digit == m_keyEquivalent;
}

bool KeywordPaletteButton::performKeyEquivalent(const QKeyEvent& event)
{
    // click() does nothing on a disabled button, so without this test the method would report a
    // press that did not happen.
    if (m_keyEquivalent.isEmpty() || !isEnabled())
        return false;
    const bool match = matches(event, m_mask) || matches(event, m_alternateMask);
    if (!match)
        return false;
    // The flag and the modifiers must be set before click(), because clicked is emitted inside
    // that call and directly connected slots read both.
    m_isPerformingKeyEquivalent = true;
    m_activationModifiers = event.modifiers();
    click();
    m_isPerformingKeyEquivalent = false;
    return true;
}

void KeywordPaletteButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Stored first because the base handler emits clicked from within the release.
    m_activationModifiers = event->modifiers();
    QPushButton::mouseReleaseEvent(event);
}

QSize KeywordPaletteButton::sizeHint() const
{
    QSize size = QPushButton::sizeHint();
    // Room for the dash of the mixed state beside a centred title.
    size.rwidth() += fontMetrics().horizontalAdvance(QLatin1Char('-')) * 2;
    return size;
}

void KeywordPaletteButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString title = option.text;
    option.text.clear();
    const bool accent = m_keywordState != KeywordState::Off;
    if (accent) {
        option.palette.setColor(QPalette::Button, palette().color(QPalette::Highlight));
        option.palette.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
    }
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const QRect frame = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(2, 0, -2, 0);
    const QFontMetrics metrics(font());
    const QColor textColor = accent ? palette().color(QPalette::HighlightedText)
                                    : palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                                      QPalette::ButtonText);
    painter.setPen(textColor);
    const QString shown = metrics.elidedText(title, Qt::ElideRight, frame.width());
    const int titleWidth = metrics.horizontalAdvance(shown);
    // Centred in the frame, unless the shortcut needs its room: then no nearer to it than the gap.
    int titleLeft = frame.x() + (frame.width() - titleWidth) / 2;

    m_shortcutRect = QRect();
    if (m_keyboardShortcutString) {
        const int width = metrics.horizontalAdvance(*m_keyboardShortcutString);
        // QRect::right() is x + width - 1, so the + 1 makes the shortcut end flush with the frame:
        // x 2 and width 100 give right() 101, and a shortcut 30 wide starts at 72.
        const QRect rect(frame.right() + 1 - width, frame.y(), width, frame.height());
        // Only where it leaves the title room, measured from the title frame's left edge.
        if (rect.x() > frame.x() + titleWidth + kShortcutGap) {
            painter.drawText(rect, Qt::AlignVCenter | Qt::AlignLeft, *m_keyboardShortcutString);
            m_shortcutRect = rect;
            // For a frame at 0 of width 100, a title of 40 centres at 30. A shortcut of 35 starts
            // at 65, which passes the test (65 > 53), and the title moves left to 65 - 13 - 40 =
            // 12.
            titleLeft = std::min(titleLeft, rect.x() - kShortcutGap - titleWidth);
        }
    }
    m_titleRect = QRect(titleLeft, frame.y(), titleWidth, frame.height());
    painter.drawText(m_titleRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
    m_dashRect = QRect();
    if (m_keywordState == KeywordState::Mixed) {
        const QString dash = QStringLiteral("-");
        const QRect rect(frame.x(), frame.y(), metrics.horizontalAdvance(dash), frame.height());
        painter.drawText(rect, Qt::AlignVCenter | Qt::AlignLeft, dash);
        m_dashRect = rect;
    }
}
