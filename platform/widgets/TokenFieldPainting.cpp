// Layout, hit testing and drawing of the token field.
#include "platform/widgets/TokenField.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

// Built from the widget's font on first use and kept in a mutable member, so const layout and
// drawing code can fill it. The reference points into that member and dies when the optional is
// reset.
const QFontMetricsF& TokenField::fontMetricsF() const
{
    if (!m_metrics)
        m_metrics.emplace(font());
    return *m_metrics;
}

QColor TokenField::defaultTokenColor()
{
    return QColor::fromRgbF(0.82, 0.91, 0.98, 1.0);
}

QColor TokenField::tokenFillColor(const QVariant& object, bool selected) const
{
    const QColor color = effectiveDelegate().tokenColorForRepresentedObject(this, object).value_or(defaultTokenColor());
    // Selection is decided before fading, so a selected faded token shows the darkened opaque
    // colour, not the pale one.
    if (selected)
        return color.darker(118);
    if (!effectiveDelegate().drawFadedTokenForRepresentedObject(this, object))
        return color;
    return fadedTokenColor(color);
}

QColor TokenField::fadedTokenColor(const QColor& color)
{
    QColor faded = color;
    faded.setAlphaF(0.4);
    return faded;
}

QColor TokenField::tokenTextColor(const QVariant&, bool) const
{
    return Qt::black;
}

qreal TokenField::atomWidth(const Atom& atom) const
{
    // A negative width means not measured yet. The cached value depends on the font, the display
    // string and whether there is a menu, so a change to one of them needs fresh atoms or a width
    // put back to -1.
    if (atom.width >= 0)
        return atom.width;
    const QFontMetricsF& metrics = fontMetricsF();
    if (!atom.isToken) {
        atom.width = metrics.horizontalAdvance(atom.character);
        return atom.width;
    }
    // A 30-pixel text gives 30 + 14 = 44, or 55 with the menu arrow. Painting places text and
    // arrow by the same constants, so change both together.
    atom.width = metrics.horizontalAdvance(displayString(atom.token)) + 2 * tokenPadding
        + (tokenHasMenu(atom.token) ? menuArrowWidth : 0);
    return atom.width;
}

// Tokens and words (text up to and including a space) flow left to right and wrap as wholes.
TokenField::Layout TokenField::computeLayout(qreal width) const
{
    Layout layout;
    const int count = length();
    // The extra entry is the caret's place after the last atom. An empty field therefore still has
    // position 0 at x 0 on one line.
    layout.x.resize(count + 1);
    layout.line.resize(count + 1);
    layout.lineHeight = std::ceil(fontMetricsF().height()) + 6;
    layout.width = width;
    const qreal available = std::max<qreal>(1, width - 2 * margin);
    qreal x = 0;
    int line = 0;
    int i = 0;
    while (i < count) {
        int end = i + 1;
        qreal wordWidth = atomWidth(m_atoms[i]);
        // A token, or a space met here, is a unit by itself. Otherwise the unit grows through the
        // first space but stops short of a token, so a token can wrap away from the text before
        // it.
        if (!m_atoms[i].isToken && m_atoms[i].character != QLatin1Char(' ')) {
            while (end < count && !m_atoms[end].isToken) {
                wordWidth += atomWidth(m_atoms[end]);
                if (m_atoms[end++].character == QLatin1Char(' '))
                    break;
            }
        }
        // With 100 available and x at 70, a 40-wide unit moves down. The x > 0 test keeps a unit
        // wider than the field on the line it starts, where it overflows instead of leaving an
        // empty line above.
        if (x > 0 && x + wordWidth > available) {
            ++line;
            x = 0;
        }
        for (int k = i; k < end; ++k) {
            layout.x[k] = x;
            layout.line[k] = line;
            x += atomWidth(m_atoms[k]) + (m_atoms[k].isToken ? tokenGap : 0);
        }
        i = end;
    }
    layout.x[count] = x;
    layout.line[count] = line;
    layout.lineCount = line + 1;
    return layout;
}

void TokenField::relayout()
{
    // The layout comes first because the size hints that updateGeometry makes the parent ask for
    // read m_layout.
    m_layout = computeLayout(width());
    updateGeometry();
    update();
}

void TokenField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int lines = m_layout.lineCount;
    m_layout = computeLayout(width());
    // The height depends on the width only through the line count, so the parent is bothered only
    // when that count changes.
    if (lines != m_layout.lineCount)
        updateGeometry();
}

int TokenField::heightForWidth(int width) const
{
    // Reuse compares the full widget width, which is what computeLayout stores, and relies on
    // m_layout matching the current atoms.
    const Layout layout = width == m_layout.width ? m_layout : computeLayout(width);
    return int(std::ceil(layout.lineCount * layout.lineHeight + 2 * margin));
}

QSize TokenField::sizeHint() const
{
    return {200, heightForWidth(width() > 0 ? width() : 200)};
}

QSize TokenField::minimumSizeHint() const
{
    return {40, int(std::ceil(m_layout.lineHeight + 2 * margin))};
}

QPointF TokenField::positionPoint(int position) const
{
    position = std::clamp(position, 0, length());
    // Position length() is valid here and reads the extra entry at the end of the layout.
    return {margin + m_layout.x[position], margin + m_layout.line[position] * m_layout.lineHeight};
}

QRectF TokenField::tokenRect(int position) const
{
    if (position < 0 || position >= length() || !m_atoms[position].isToken)
        return {};
    const QPointF origin = positionPoint(position);
    // The line is ceil(text height) + 6 high and the token ceil(text height) + 2, which leaves 2
    // pixels above and below it.
    const qreal height = std::ceil(fontMetricsF().height()) + 2;
    return {origin.x(), origin.y() + (m_layout.lineHeight - height) / 2, atomWidth(m_atoms[position]), height};
}

QRect TokenField::caretRect() const
{
    const QPointF origin = positionPoint(m_caret);
    return QRect(int(origin.x()), int(origin.y()) + 2, 1, int(m_layout.lineHeight) - 4);
}

// The atom under the point, or the position after the last atom of the point's line.
int TokenField::positionAt(const QPointF& point) const
{
    const int line = std::clamp(int(std::floor((point.y() - margin) / m_layout.lineHeight)), 0, m_layout.lineCount - 1);
    // Line numbers never decrease along the positions, so both ends of the line can be found by
    // binary search. The searches stop before the final entry, since no atom stands there.
    const auto lineBegin = std::lower_bound(m_layout.line.begin(), m_layout.line.end() - 1, line);
    const auto lineEnd = std::upper_bound(lineBegin, m_layout.line.end() - 1, line);
    const qreal x = point.x() - margin;
    int position = int(lineBegin - m_layout.line.begin());
    const int end = int(lineEnd - m_layout.line.begin());
    while (position < end && m_layout.x[position] + atomWidth(m_atoms[position]) <= x)
        ++position;
    return position;
}

int TokenField::boundaryAt(const QPointF& point) const
{
    const int position = positionAt(point);
    // For an atom at 10 that is 20 wide, a point at 21 gives the position after it and a point at
    // 20 the one before.
    if (position < length() && point.x() > positionPoint(position).x() + atomWidth(m_atoms[position]) / 2)
        return position + 1;
    return position;
}

void TokenField::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
    frame.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect().adjusted(1, 1, -1, -1));

    const QFontMetricsF& metrics = fontMetricsF();
    // Just the lines touching the exposed rectangle are drawn. The loop starts at the first
    // position on firstLine and stops past lastLine, so a tall field in a scroll view paints its
    // visible part.
    const int firstLine = std::max(0, int((event->rect().top() - margin) / m_layout.lineHeight));
    const int lastLine = int((event->rect().bottom() - margin) / m_layout.lineHeight);
    const int first = int(std::lower_bound(m_layout.line.begin(), m_layout.line.end() - 1, firstLine) - m_layout.line.begin());
    const int selectionFirst = selectionStart();
    const int selectionLast = selectionFirst + selectionLength();
    // Text is centred in the line: with a text height of 16, an ascent of 12 and a line of 22, the
    // baseline lies 3 + 12 = 15 below the line's top.
    const qreal baseline = (m_layout.lineHeight - metrics.height()) / 2 + metrics.ascent();

    for (int i = first; i < length() && m_layout.line[i] <= lastLine;) {
        const bool selected = i >= selectionFirst && i < selectionLast;
        const QPointF origin = positionPoint(i);
        if (m_atoms[i].isToken) {
            const QVariant& object = m_atoms[i].token;
            const QRectF chip = tokenRect(i);
            QPainterPath path;
            path.addRoundedRect(chip, chip.height() / 2, chip.height() / 2);
            painter.fillPath(path, tokenFillColor(object, selected));
            painter.setPen(tokenTextColor(object, selected));
            painter.drawText(QPointF(chip.left() + tokenPadding, origin.y() + baseline), displayString(object));
            if (tokenHasMenu(object)) {
                // The arrow's centre is 9.5 pixels in from the right edge, inside the extra width
                // that atomWidth reserves.
                const qreal cx = chip.right() - tokenPadding - menuArrowWidth / 2 + 3;
                const qreal cy = chip.center().y();
                painter.drawLine(QPointF(cx - 3, cy - 1.5), QPointF(cx, cy + 1.5));
                painter.drawLine(QPointF(cx, cy + 1.5), QPointF(cx + 3, cy - 1.5));
            }
            ++i;
            continue;
        }
        // A stretch of characters on one line with one selection state is drawn at once.
        int end = i + 1;
        while (end < length() && !m_atoms[end].isToken && m_layout.line[end] == m_layout.line[i]
               && (end >= selectionFirst && end < selectionLast) == selected)
            ++end;
        const qreal width = m_layout.x[end] - m_layout.x[i];
        if (selected) {
            // When the run ends its line, position end already lies on the next line and its x
            // starts again at 0. The right edge then comes from the last character: at 40 and 5
            // wide, in a run from 10, it gives 35.
            const qreal stretch = m_layout.line[end] == m_layout.line[i] ? width : atomWidth(m_atoms[end - 1]) + m_layout.x[end - 1] - m_layout.x[i];
            painter.fillRect(QRectF(origin.x(), origin.y() + 1, stretch, m_layout.lineHeight - 2), palette().highlight());
        }
        painter.setPen(selected ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text));
        painter.drawText(QPointF(origin.x(), origin.y() + baseline), textOf(i, end));
        i = end;
    }

    if (hasFocus() && m_editable && m_anchor == m_caret)
        painter.fillRect(caretRect(), palette().color(QPalette::Text));
}
