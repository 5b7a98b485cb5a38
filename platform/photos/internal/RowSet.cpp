/*
 * Row ids live either in a sorted m_list or in m_words, and a non-empty m_words is what marks the
 * bitmap form. Insertion starts with the list, turns it into a bitmap once the rows lie close
 * enough together, and turns back when a distant row would make the bitmap too wide. Merging two
 * bitmaps and subtracting from one end in fromBits, which recounts, trims and picks the form
 * again. Iteration gives ascending rows in both forms, and the set operations rely on that order.
 */
#include "platform/photos/internal/RowSet.h"

#include <algorithm>
#include <bit>

namespace PhotosInternal {

namespace {

// The multiple of 64 at or below `row`.
qint64 alignedDown(qint64 row)
{
    // The remainder takes the sign of `row` in C++, so it is shifted into 0..63: for -1 it becomes
    // 63, and the result is -64 instead of 0.
    const qint64 rest = ((row % 64) + 64) % 64;
    return row - rest;
}

// Words a bitmap from `low` to `high` takes.
size_t wordsFor(qint64 low, qint64 high) { return size_t((alignedDown(high) - alignedDown(low)) / 64 + 1); }

// A list this long or longer becomes a bitmap once the bitmap takes no more words than the list takes rows.
constexpr size_t kSmallestBitmap = 16;

} // namespace

RowSet RowSet::fromBits(qint64 base, std::vector<std::uint64_t> words)
{
    RowSet set;
    size_t count = 0;
    for (std::uint64_t word : words)
        count += size_t(std::popcount(word));
    // Besides covering empty input, this guarantees a non-zero word, without which the two
    // trimming loops below would run off the vector.
    if (count == 0)
        return set;
    // Trimmed to the words that hold rows; an unaligned base is realigned through the list.
    if (alignedDown(base) != base) {
        // Clearing the lowest set bit on each turn visits the rows in ascending order, so insert
        // mostly appends.
        for (size_t w = 0; w < words.size(); ++w)
            for (std::uint64_t word = words[w]; word; word &= word - 1)
                set.insert(base + qint64(w) * 64 + std::countr_zero(word));
        return set;
    }
    size_t first = 0;
    while (words[first] == 0)
        ++first;
    size_t last = words.size() - 1;
    while (words[last] == 0)
        --last;
    // The tail goes first, because erasing the front would shift the position `last` refers to.
    words.erase(words.begin() + qint64(last) + 1, words.end());
    words.erase(words.begin(), words.begin() + qint64(first));
    set.m_base = base + qint64(first) * 64;
    set.m_words = std::move(words);
    set.m_count = count;
    // Rows 0 and 128 span three words but are two rows, so they are kept as a list.
    if (set.m_words.size() > set.m_count)
        set.toList();
    return set;
}

bool RowSet::contains(qint64 row) const
{
    if (isBitmap()) {
        if (row < m_base)
            return false;
        const quint64 bit = quint64(row - m_base);
        return bit / 64 < m_words.size() && (m_words[bit / 64] >> (bit % 64) & 1);
    }
    return std::binary_search(m_list.begin(), m_list.end(), row);
}

qint64 RowSet::first() const
{
    if (empty())
        return 0;
    if (!isBitmap())
        return m_list.front();
    return *begin();
}

qint64 RowSet::last() const
{
    if (empty())
        return -1;
    if (!isBitmap())
        return m_list.back();
    // The highest set bit is 63 less the leading zeros: with bit 5 on top there are 58 of them,
    // and 63 - 58 = 5.
    for (size_t w = m_words.size(); w-- > 0;)
        if (m_words[w])
            return m_base + qint64(w) * 64 + 63 - std::countl_zero(m_words[w]);
    return -1;
}

bool RowSet::insert(qint64 row)
{
    if (isBitmap()) {
        // Once toList has emptied m_words, the repeated call takes the list path, so this recurses
        // just once.
        if (!growBitmapFor(row)) {
            toList();
            return insert(row);
        }
        const quint64 bit = quint64(row - m_base);
        std::uint64_t& word = m_words[bit / 64];
        const std::uint64_t mask = std::uint64_t(1) << (bit % 64);
        if (word & mask)
            return false;
        word |= mask;
        ++m_count;
        return true;
    }
    // Rows mostly come in ascending order: appending is the common case.
    if (m_list.empty() || m_list.back() < row) {
        m_list.push_back(row);
    } else {
        // The last row is not below `row` here, so the search cannot return end() and may be
        // dereferenced.
        const auto at = std::lower_bound(m_list.begin(), m_list.end(), row);
        if (*at == row)
            return false;
        m_list.insert(at, row);
    }
    ++m_count;
    // Sixteen rows from 0 to 1000 need (960 - 0) / 64 + 1 = 16 words and become a bitmap; a last
    // row of 1024 would need 17 and leave the list.
    if (m_list.size() >= kSmallestBitmap && wordsFor(m_list.front(), m_list.back()) <= m_list.size())
        toBitmap();
    return true;
}

bool RowSet::growBitmapFor(qint64 row)
{
    const qint64 end = m_base + qint64(m_words.size()) * 64;
    if (row >= m_base && row < end)
        return true;
    const size_t words = row < m_base ? wordsFor(row, end - 1) : wordsFor(m_base, row);
    // The row about to be added counts too: with 20 rows from base 0, row 1343 needs 21 words and
    // is accepted, while row 1344 needs 22 and is refused.
    if (words > m_count + 1)
        return false;
    if (row < m_base) {
        const size_t more = words - m_words.size();
        // New words in front move the old ones up, so m_base drops by the same number of whole
        // words; it stays a multiple of 64 and old bits keep their rows.
        m_words.insert(m_words.begin(), more, 0);
        m_base -= qint64(more) * 64;
    } else {
        m_words.resize(words, 0);
    }
    return true;
}

void RowSet::toBitmap()
{
    m_base = alignedDown(m_list.front());
    m_words.assign(wordsFor(m_list.front(), m_list.back()), 0);
    for (qint64 row : m_list) {
        const quint64 bit = quint64(row - m_base);
        m_words[bit / 64] |= std::uint64_t(1) << (bit % 64);
    }
    m_list = {};
}

void RowSet::toList()
{
    // The rows are collected aside because the iterator still reads m_words; emptying that vector
    // is what switches the form.
    std::vector<qint64> list;
    list.reserve(m_count);
    for (qint64 row : *this)
        list.push_back(row);
    m_words = {};
    m_base = 0;
    m_list = std::move(list);
}

void RowSet::merge(const RowSet& other)
{
    if (other.empty() || &other == this)
        return;
    if (empty()) {
        *this = other;
        return;
    }
    if (isBitmap() && other.isBitmap()) {
        // Both bases are multiples of 64, so the words of either set line up and can be combined
        // whole, without shifting bits.
        const qint64 low = std::min(m_base, other.m_base);
        const qint64 high = std::max(m_base + qint64(m_words.size()) * 64, other.m_base + qint64(other.m_words.size()) * 64);
        std::vector<std::uint64_t> words(size_t((high - low) / 64), 0);
        for (const RowSet* set : {static_cast<const RowSet*>(this), &other})
            for (size_t w = 0; w < set->m_words.size(); ++w)
                words[size_t((set->m_base - low) / 64) + w] |= set->m_words[w];
        *this = fromBits(low, std::move(words));
        return;
    }
    for (qint64 row : other)
        insert(row);
}

void RowSet::intersect(const RowSet& other)
{
    RowSet kept;
    for (qint64 row : *this)
        if (other.contains(row))
            kept.insert(row);
    *this = std::move(kept);
}

void RowSet::subtract(const RowSet& other)
{
    if (isBitmap()) {
        for (qint64 row : other) {
            if (row < m_base)
                continue;
            const quint64 bit = quint64(row - m_base);
            // Rows come in ascending order, so all that follow lie beyond the bitmap as well.
            if (bit / 64 >= m_words.size())
                break;
            std::uint64_t& word = m_words[bit / 64];
            const std::uint64_t mask = std::uint64_t(1) << (bit % 64);
            if (word & mask) {
                word &= ~mask;
                --m_count;
            }
        }
        *this = fromBits(m_base, std::move(m_words));
        return;
    }
    std::erase_if(m_list, [&](qint64 row) { return other.contains(row); });
    m_count = m_list.size();
}

RowSet::const_iterator::const_iterator(const RowSet* set, size_t index) : m_set(set), m_index(index)
{
    if (!set->isBitmap()) {
        if (m_index < set->m_list.size())
            m_row = set->m_list[m_index];
        return;
    }
    settle();
}

// Shifting drops the bits before m_index: at index 70, with bits 3 and 10 set in word 1, the shift
// by 6 leaves bit 4 lowest, and the index becomes 74.
void RowSet::const_iterator::settle()
{
    const std::vector<std::uint64_t>& words = m_set->m_words;
    const size_t total = words.size() * 64;
    while (m_index < total) {
        const size_t w = m_index / 64;
        const std::uint64_t rest = words[w] >> (m_index % 64);
        if (rest) {
            m_index += size_t(std::countr_zero(rest));
            m_row = m_set->m_base + qint64(m_index);
            return;
        }
        m_index = (w + 1) * 64;
    }
    // The same index end() uses, so a finished iterator compares equal to it.
    m_index = total;
}

RowSet::const_iterator& RowSet::const_iterator::operator++()
{
    ++m_index;
    if (!m_set->isBitmap()) {
        if (m_index < m_set->m_list.size())
            m_row = m_set->m_list[m_index];
        return *this;
    }
    settle();
    return *this;
}

RowSet::const_iterator RowSet::end() const
{
    return const_iterator(this, isBitmap() ? m_words.size() * 64 : m_list.size());
}

} // namespace PhotosInternal
