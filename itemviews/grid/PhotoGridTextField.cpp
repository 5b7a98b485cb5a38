#include "itemviews/grid/PhotoGridTextField.h"

#include <algorithm>
#include <cmath>

namespace {

const QChar kEllipsis(0x2026);
constexpr int kCachedTitles = 4000;

bool isBreakable(QChar c)
{
    return !c.isLetterOrNumber();
}

// The length of the longest prefix strictly narrower than maxWidth, by bisection.
int fittingLength(const QString& text, double maxWidth, const PhotoGridTextField::Measure& width)
{
    const int length = int(text.size());
    int low = 0;
    int high = length;
    int a = length / 2;
    // The bisection halves the interval every round; the bound only guards against a measure that is not monotonic.
    for (int rounds = 0; rounds < 4 * 64; ++rounds) {
        if (width(text.left(a)) < maxWidth) {
            if (high == a + 1)
                return a;
            low = a;
            a += (high - a) / 2;
        } else {
            if (a == 0)
                return 0;
            high = a;
            a -= a - low == 1 ? 1 : (a - low) / 2;
        }
    }
    return low;
}

// Where the first line ends: after the last break character when it lies in the last third of the fitting prefix,
// else at the fitting length.
int firstLineCut(const QString& text, int fitting)
{
    for (int p = fitting - 1; p >= 0; --p) {
        if (!isBreakable(text.at(p)))
            continue;
        if (p >= 3 && p >= (2 * fitting) / 3)
            return p + 1;
        break;
    }
    return fitting;
}

QString shortenedSecondLine(const QString& rest, double maxWidth, const PhotoGridTextField::Measure& width)
{
    if (width(rest) <= maxWidth)
        return rest;
    const int c = int(rest.size());
    if (c <= 4)
        return rest;
    const int k = (c - 1) / 2;
    for (int i = 1; i <= k; ++i) {
        const QString candidate = rest.left(k - i) + kEllipsis + rest.mid(k + i);
        if (width(candidate) <= maxWidth)
            return candidate;
    }
    return rest;
}

} // namespace

QString PhotoGridTextField::reflow(const QString& title, double boundsWidth, const Measure& width)
{
    const double maxWidth = std::max(5.0, boundsWidth - 5);
    if (width(title) <= maxWidth)
        return title;
    const int cut = firstLineCut(title, fittingLength(title, maxWidth, width));
    const QString first = title.left(cut);
    if (cut >= title.size())
        return first;
    return first + QLatin1Char('\n') + shortenedSecondLine(title.mid(cut), maxWidth, width);
}

PhotoGridTextField::PhotoGridTextField(const QFont& font) : m_font(font), m_metrics(font), m_cache(kCachedTitles) { }

QString PhotoGridTextField::flowedText(const QString& title, double boundsWidth) const
{
    const Key key{title, int(std::lround(boundsWidth * 4))};
    if (const QString* flowed = m_cache.object(key))
        return *flowed;
    const QString flowed = reflow(title, boundsWidth, [this](const QString& text) { return m_metrics.horizontalAdvance(text); });
    m_cache.insert(key, new QString(flowed));
    return flowed;
}
