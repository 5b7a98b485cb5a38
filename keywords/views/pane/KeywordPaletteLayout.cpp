/*
 * Computes the frames of the pane's two controls and of the keyword buttons from the scroll area's
 * size. Each pass derives the column and row sizes first, then places the keywords column by
 * column, upper row before lower, and finally takes the content size from the frames. The results
 * are stored together at the end, along with the size that later decides whether a new pass is
 * due.
 */
#include "keywords/views/pane/KeywordPaletteLayout.h"

#include <algorithm>
#include <cmath>

void KeywordPaletteLayout::prepare(const Input& input)
{
    const QMarginsF& in = input.insets;
    const double W = input.scrollViewSize.width();
    const double H = input.scrollViewSize.height();
    const int n = std::max(0, input.keywordCount);

    Metrics m;
    // Width 800 without insets leaves 620, so four columns of 140 fit. Ten keywords need five,
    // each (620 - 32) / 5 = 117.6 wide; twenty need ten, whose 54.8 is raised to the 80 minimum.
    m.available = W - in.left() - in.right() - 16 - kControlColumnWidth - 24;
    m.widest = std::min(kControlColumnWidth, m.available);
    const double quotient = std::floor((m.available + 8) / (m.widest + 8));
    // An available width of -8 makes this 0 / 0; falling back to 1 keeps the column count usable
    // as a divisor.
    m.fitting = std::isfinite(quotient) ? int(quotient) : 1;
    m.columns = std::max((n + 1) / 2, m.fitting);
    m.columnWidth = std::min(m.widest, (m.available - 8.0 * (m.columns - 1)) / m.columns);
    m.baseWidth = std::max(kMinimumBaseWidth, m.columnWidth);
    // Height 120 without insets gives rows of 48 at y 8 and 64, the second ending 8 above the
    // bottom.
    m.rowHeight = std::floor((H - in.top() - in.bottom() - 16 - 8) * 0.5);
    const double h = m.rowHeight;
    const double q = m.baseWidth;

    std::vector<QRectF> controls{QRectF(kMargin, kMargin, kControlColumnWidth, h),
                                 QRectF(kMargin, h + 16, kControlColumnWidth, h)};
    std::vector<QRectF> keywords;
    keywords.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const int j = i / 2;
        double w = q;
        if (input.itemWidth) {
            const double first = input.itemWidth(2 * j);
            // With an odd count the last column has no lower item, so its width must not be asked
            // for.
            const double second = 2 * j + 1 < n ? input.itemWidth(2 * j + 1) : 0;
            // With a base of 80, requests of 50 and 90 give 110, while a request of 200 is capped
            // at 160.
            w = std::min(2 * q, std::max(q, std::max(first, second) + 20));
        }
        if (i % 2 == 1) {
            keywords.emplace_back(keywords.back().x(), h + 16, w, h);
            continue;
        }
        // The previous frame is the lower one of the column before, which shares its x and width
        // with the upper one.
        const double x = keywords.empty() ? kKeywordColumnX : keywords.back().right() + 8;
        keywords.emplace_back(x, kMargin, w, h);
    }

    QSizeF size(0, 0);
    for (const QRectF& frame : controls) {
        size.setWidth(std::max(size.width(), 148.0));
        size.setHeight(std::max(size.height(), frame.y() + h + 8));
    }
    for (const QRectF& frame : keywords) {
        size.setWidth(std::max({size.width(), frame.x(), frame.x() + frame.width()}));
        size.setHeight(std::max({size.height(), frame.y(), frame.y() + frame.height()}));
    }

    m_metrics = m;
    m_controlFrames = std::move(controls);
    m_keywordFrames = std::move(keywords);
    m_combinedSize = size;
    m_scrollViewSize = input.scrollViewSize;
}

bool KeywordPaletteLayout::shouldInvalidateForBoundsWidth(double width) const
{
    if (!m_scrollViewSize)
        return width != 0;
    return width != m_scrollViewSize->width();
}
