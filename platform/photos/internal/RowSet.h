#pragma once

#include <QtGlobal>

#include <cstdint>
#include <iterator>
#include <vector>

namespace PhotosInternal {

// A set of row ids that costs at most eight bytes a row and, for rows close together, one bit a row: a sorted list
// while the rows are few or far apart, a bitmap over their span once that is smaller. A change to a million photos
// is noted in some 125 kilobytes instead of a hash table of a million nodes. Read from many threads once made.
class RowSet {
public:
    RowSet() = default;
    // The rows whose bits are set in `words`, bit i of word w standing for row base + 64 * w + i.
    static RowSet fromBits(qint64 base, std::vector<std::uint64_t> words);

    // True when the row was not in the set yet.
    bool insert(qint64 row);
    bool contains(qint64 row) const;
    size_t count(qint64 row) const { return contains(row) ? 1 : 0; }
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // The lowest and highest row; 0 and -1 when empty.
    qint64 first() const;
    qint64 last() const;
    // Adds every row of `other` (which keeps its rows).
    void merge(const RowSet& other);
    // Keeps the rows that `other` holds too; removes them.
    void intersect(const RowSet& other);
    void subtract(const RowSet& other);

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = qint64;
        using difference_type = std::ptrdiff_t;
        using pointer = const qint64*;
        using reference = qint64;
        const_iterator() = default;
        qint64 operator*() const { return m_row; }
        const_iterator& operator++();
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            return a.m_set == b.m_set && a.m_index == b.m_index;
        }
        friend bool operator!=(const const_iterator& a, const const_iterator& b) { return !(a == b); }

    private:
        friend class RowSet;
        const_iterator(const RowSet* set, size_t index);
        void settle(); // moves m_index to the next set bit in bitmap form
        const RowSet* m_set = nullptr;
        size_t m_index = 0; // the list index, or the bit index in bitmap form
        qint64 m_row = 0;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const;

private:
    bool isBitmap() const { return !m_words.empty(); }
    void toBitmap();
    void toList();
    // Widens the bitmap to hold `row`; false when it would then cost more than a list.
    bool growBitmapFor(qint64 row);

    std::vector<qint64> m_list;          // sorted, while a list
    qint64 m_base = 0;                   // row of bit 0, while a bitmap
    std::vector<std::uint64_t> m_words;  // non-empty while a bitmap
    size_t m_count = 0;
};

} // namespace PhotosInternal
