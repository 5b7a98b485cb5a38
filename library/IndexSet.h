#pragma once

#include <cstddef>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

// A set of non-negative positions kept as sorted, separate ranges, so that "everything selected" costs one range.
// Iteration yields the positions in ascending order.
class IndexSet {
public:
    IndexSet() = default;
    IndexSet(std::initializer_list<int> indexes);
    explicit IndexSet(const std::set<int>& indexes);
    // The positions first … first + count − 1.
    static IndexSet range(int first, int count);

    bool isEmpty() const { return m_ranges.empty(); }
    int count() const;
    // The lowest and highest position; −1 when empty.
    int first() const { return m_ranges.empty() ? -1 : m_ranges.front().first; }
    int last() const { return m_ranges.empty() ? -1 : m_ranges.back().second - 1; }
    bool contains(int index) const;

    // Adding in ascending order is constant time.
    void add(int index);
    void addRange(int first, int count);
    void remove(int index);

    std::vector<int> toVector() const;
    std::set<int> toStdSet() const;
    // The ranges as [begin, end) pairs.
    const std::vector<std::pair<int, int>>& ranges() const { return m_ranges; }

    friend bool operator==(const IndexSet&, const IndexSet&) = default;

    class const_iterator {
    public:
        const_iterator(const std::vector<std::pair<int, int>>* ranges, std::size_t range, int index)
            : m_ranges(ranges), m_range(range), m_index(index)
        {
        }
        int operator*() const { return m_index; }
        const_iterator& operator++()
        {
            if (++m_index >= (*m_ranges)[m_range].second && ++m_range < m_ranges->size())
                m_index = (*m_ranges)[m_range].first;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_range == other.m_range && m_index == other.m_index; }
        bool operator!=(const const_iterator& other) const { return !(*this == other); }

    private:
        const std::vector<std::pair<int, int>>* m_ranges;
        std::size_t m_range;
        int m_index;
    };
    const_iterator begin() const { return {&m_ranges, 0, m_ranges.empty() ? 0 : m_ranges.front().first}; }
    const_iterator end() const { return {&m_ranges, m_ranges.size(), m_ranges.empty() ? 0 : m_ranges.back().second}; }

private:
    std::vector<std::pair<int, int>> m_ranges; // sorted, separated by at least one missing position
};
