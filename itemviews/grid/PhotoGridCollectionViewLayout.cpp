/*
 * Turns a zoom value, a width and an item count into item size, columns and gaps, and answers
 * frame and hit questions from these. The setters of zoom, size delta and width go through
 * updateItemSize(), which emits layoutChanged() when the geometry differs; the item count does not
 * affect it, so setting the count emits nothing. The other queries build on itemFrame();
 * displayFrame() adds the drop gap, while indexAt() ignores it.
 */
#include "itemviews/grid/PhotoGridCollectionViewLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSmallestSide = 64;
constexpr double kLargestSide = 512;
constexpr double kZoomSteps = 27;
constexpr double kSmallestItemWidth = 110;
constexpr double kSmallestItemHeight = 60;
constexpr double kMaximumDropGap = 50;

} // namespace

PhotoGridCollectionViewLayout::PhotoGridCollectionViewLayout(QObject* parent) : QObject(parent)
{
    updateItemSize();
}

// For zoom 0.25, 0.25 × 27 is 6.75, rounded to step 7, and 7 / 27 × 448 + 64 rounds to a side of
// 180. With a delta of 34 and enough width the item is 186 by 214. The lower limits win over a
// width that is too small or negative.
QSizeF PhotoGridCollectionViewLayout::itemSizeFor(double zoomValue, double sizeDelta, double availableWidth)
{
    // std::round rounds halves away from zero; the side takes 28 steps from 64 to 512 points.
    const double side = zoomValue == 1.0
        ? std::max(availableWidth, kSmallestSide)
        : std::round(std::round(zoomValue * kZoomSteps) / kZoomSteps * (kLargestSide - kSmallestSide) + kSmallestSide);
    return {std::max(kSmallestItemWidth, std::min(availableWidth, side + 6)), std::max(kSmallestItemHeight, side + sizeDelta)};
}

void PhotoGridCollectionViewLayout::setZoomValue(double value)
{
    const bool changed = value != m_zoomValue;
    m_zoomValue = value;
    m_zoomToFit = value == 1.0;
    // The geometry is updated first, so a listener to zoomValueChanged() reads the new item size.
    updateItemSize();
    if (changed)
        emit zoomValueChanged(value);
}

void PhotoGridCollectionViewLayout::setSizeDelta(double delta)
{
    m_sizeDelta = delta;
    updateItemSize();
}

void PhotoGridCollectionViewLayout::setBoundsWidth(double width)
{
    if (width == m_boundsWidth)
        return;
    m_boundsWidth = width;
    updateItemSize();
}

void PhotoGridCollectionViewLayout::setItemCount(int count)
{
    m_itemCount = std::max(count, 0);
    // An index equal to the count stays, as it means after the last item.
    if (m_dropTargetIndex && *m_dropTargetIndex > m_itemCount)
        m_dropTargetIndex.reset();
}

double PhotoGridCollectionViewLayout::availableWidth() const
{
    return m_boundsWidth - (kInsetLeft + kInsetRight);
}

void PhotoGridCollectionViewLayout::updateItemSize()
{
    const QSizeF size = itemSizeFor(m_zoomValue, m_sizeDelta, availableWidth());
    const double available = availableWidth();
    // Columns and the gaps between them must fit, hence the spacing added on both sides of the
    // division. With 994 available and items 186 wide, 997 / 189 gives 5 columns, and the 64 left
    // over make four gaps of 16. At a bounds width of 0 the available width is −6; the minimum of
    // one column keeps later divisions by m_columns valid.
    const int columns = std::max(1, int(std::floor((available + kInterItemSpacing) / (size.width() + kInterItemSpacing))));
    const double spacing = columns > 1 ? (available - columns * size.width()) / (columns - 1) : kInterItemSpacing;
    // Nearby zoom values can round to the same step (0.25 and 0.26 both give 7); then no
    // layoutChanged() goes out.
    if (size == m_itemSize && columns == m_columns && spacing == m_spacing)
        return;
    m_itemSize = size;
    m_columns = columns;
    m_spacing = spacing;
    emit layoutChanged();
}

double PhotoGridCollectionViewLayout::columnPitch() const
{
    return m_itemSize.width() + m_spacing;
}

int PhotoGridCollectionViewLayout::rowCount() const
{
    return (m_itemCount + m_columns - 1) / m_columns;
}

double PhotoGridCollectionViewLayout::contentHeight() const
{
    const int rows = rowCount();
    if (rows == 0)
        return kInsetTop + kInsetBottom;
    return kInsetTop + rows * m_itemSize.height() + (rows - 1) * kLineSpacing + kInsetBottom;
}

QRectF PhotoGridCollectionViewLayout::itemFrame(int index) const
{
    if (index < 0 || index >= m_itemCount)
        return {};
    const int row = index / m_columns;
    const int column = index % m_columns;
    return {kInsetLeft + column * columnPitch(), kInsetTop + row * (m_itemSize.height() + kLineSpacing),
            m_itemSize.width(), m_itemSize.height()};
}

QRectF PhotoGridCollectionViewLayout::displayFrame(int index) const
{
    QRectF frame = itemFrame(index);
    const std::optional<QRectF> row = dropTargetRow();
    if (!row || !frame.intersects(*row))
        return frame;
    // An item 186 wide gives a gap of 46.5; from a width of 200 on it stays 50. Items before the
    // target move left, the target and those after it right.
    const double gap = std::min(kMaximumDropGap, m_itemSize.width() * 0.25);
    frame.translate(index < *m_dropTargetIndex ? -gap : gap, 0);
    return frame;
}

std::optional<std::pair<int, int>> PhotoGridCollectionViewLayout::indexRangeInRect(const QRectF& rect) const
{
    if (m_itemCount == 0 || rect.isEmpty())
        return std::nullopt;
    const double pitch = m_itemSize.height() + kLineSpacing;
    const int lastRow = rowCount() - 1;
    // The result covers whole rows. With a pitch of 219, a band from 500 to 900 gives rows 2 to 4,
    // so 5 columns give indexes 10 to 24, cut to the last item.
    const int firstRow = std::clamp(int(std::floor((rect.top() - kInsetTop) / pitch)), 0, lastRow);
    const int endRow = std::clamp(int(std::floor((rect.bottom() - kInsetTop) / pitch)), 0, lastRow);
    const int first = firstRow * m_columns;
    const int last = std::min(m_itemCount - 1, (endRow + 1) * m_columns - 1);
    // A band that lies wholly in the gap below the last row, or above the first, meets nothing.
    if (!itemFrame(first).united(itemFrame(last)).intersects(rect))
        return std::nullopt;
    return std::make_pair(first, last);
}

std::optional<int> PhotoGridCollectionViewLayout::indexAt(const QPointF& point) const
{
    if (m_itemCount == 0 || point.x() < kInsetLeft || point.y() < kInsetTop)
        return std::nullopt;
    const int row = int(std::floor((point.y() - kInsetTop) / (m_itemSize.height() + kLineSpacing)));
    const int column = int(std::floor((point.x() - kInsetLeft) / columnPitch()));
    if (column >= m_columns)
        return std::nullopt;
    const long long index = (long long)row * m_columns + column;
    // The divisions count the gap after an item as part of it, so the frame has the last word.
    if (index >= m_itemCount || !itemFrame(int(index)).contains(point))
        return std::nullopt;
    return int(index);
}

std::optional<int> PhotoGridCollectionViewLayout::nextIndex(int from, int dx, int dy) const
{
    if (from < 0 || from >= m_itemCount)
        return std::nullopt;
    // Stays −1 for a move that leads nowhere, such as down from the last row or a diagonal one.
    int target = -1;
    if (dx != 0 && dy == 0)
        target = from + (dx > 0 ? 1 : -1);
    else if (dx == 0 && dy > 0)
        // Down from the row above a short last row lands on the last item.
        target = from / m_columns < rowCount() - 1 ? std::min(from + m_columns, m_itemCount - 1) : -1;
    else if (dx == 0 && dy < 0)
        target = from - m_columns;
    if (target < 0 || target >= m_itemCount)
        return std::nullopt;
    return target;
}

void PhotoGridCollectionViewLayout::setDropTargetIndex(std::optional<int> index)
{
    if (index == m_dropTargetIndex)
        return;
    m_dropTargetIndex = index;
    emit layoutChanged();
}

std::optional<QRectF> PhotoGridCollectionViewLayout::dropTargetRow() const
{
    if (!m_dropTargetIndex)
        return std::nullopt;
    // The item count is a valid target but has no frame, so a drop at the end opens no gap.
    const QRectF frame = itemFrame(*m_dropTargetIndex);
    if (frame.isEmpty())
        return std::nullopt;
    return QRectF(0, frame.y(), m_boundsWidth, frame.height());
}
