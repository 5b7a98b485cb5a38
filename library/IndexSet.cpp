/*
 * Keeps positions as half-open ranges that are sorted and never touch, so equal sets have equal
 * ranges and can be compared directly. Every addition ends in addRange(), which merges neighbours,
 * while remove() drops, shortens or splits a range. The binary searches depend on that order.
 */
#include "library/IndexSet.h"

#include <algorithm>

IndexSet::IndexSet(std::initializer_list<int> indexes)
{
    for (int index : indexes)
        add(index);
}

IndexSet::IndexSet(const std::set<int>& indexes)
{
    for (int index : indexes)
        add(index);
}

IndexSet IndexSet::range(int first, int count)
{
    IndexSet set;
    set.addRange(first, count);
    return set;
}

int IndexSet::count() const
{
    int n = 0;
    for (const auto& [begin, end] : m_ranges)
        n += end - begin;
    return n;
}

bool IndexSet::contains(int index) const
{
    // Finds the first range starting after index, so only the one before it can hold index. With
    // [2, 5) and [8, 9), 6 leads to [2, 5) and is rejected because 6 is not below 5.
    auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), index,
                               [](int value, const std::pair<int, int>& range) { return value < range.first; });
    return it != m_ranges.begin() && index < std::prev(it)->second;
}

void IndexSet::add(int index) { addRange(index, 1); }

void IndexSet::addRange(int first, int count)
{
    if (first < 0 || count <= 0)
        return;
    const int end = first + count;
    if (m_ranges.empty() || first > m_ranges.back().second) {
        m_ranges.emplace_back(first, end);
        return;
    }
    // Here the new range overlaps or touches the last one: adding 5 to [2, 5) gives [2, 6). The
    // maximum keeps the old end when the addition lies inside.
    if (first >= m_ranges.back().first) {
        m_ranges.back().second = std::max(m_ranges.back().second, end);
        return;
    }
    // Merge with every range that overlaps or touches [first, end).
    auto low = std::lower_bound(m_ranges.begin(), m_ranges.end(), first,
                                [](const std::pair<int, int>& range, int value) { return range.second < value; });
    auto high = std::upper_bound(low, m_ranges.end(), end,
                                 [](int value, const std::pair<int, int>& range) { return value < range.first; });
    if (low == high) {
        m_ranges.insert(low, {first, end});
        return;
    }
    // Adding [3, 5) to [1, 3), [5, 7), [9, 10) selects the first two, which both touch it, and
    // yields [1, 7).
    const std::pair<int, int> merged{std::min(first, low->first), std::max(end, std::prev(high)->second)};
    const auto at = m_ranges.erase(low, high);
    m_ranges.insert(at, merged);
}

void IndexSet::remove(int index)
{
    auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), index,
                               [](int value, const std::pair<int, int>& range) { return value < range.first; });
    if (it == m_ranges.begin() || index >= std::prev(it)->second)
        return;
    --it;
    const auto [begin, end] = *it;
    if (begin == index && end == index + 1) {
        m_ranges.erase(it);
    } else if (begin == index) {
        it->first = index + 1;
    } else if (end == index + 1) {
        it->second = index;
    } else {
        // Removing 4 from [2, 8) leaves [2, 4) and [5, 8). The left part is cut first because the
        // insertion may invalidate the iterator.
        it->second = index;
        m_ranges.insert(std::next(it), {index + 1, end});
    }
}

std::vector<int> IndexSet::toVector() const
{
    std::vector<int> indexes;
    indexes.reserve(size_t(count()));
    for (int index : *this)
        indexes.push_back(index);
    return indexes;
}

std::set<int> IndexSet::toStdSet() const
{
    std::set<int> indexes;
    // Positions arrive in ascending order, so the end hint makes each insertion constant time on
    // average.
    for (int index : *this)
        indexes.insert(indexes.end(), index);
    return indexes;
}
