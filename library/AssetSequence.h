/*
 * Lets a range-based for loop walk photos the same way whether they come from a fetch result or a
 * vector, with m_useList choosing the source. An iterator is a pointer to the sequence plus an
 * index, and looks the photo up at each dereference, so the sequence must outlive its iterators
 * and stay where it is.
 */
#pragma once

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchResult.h"

#include <vector>

// The photos of a collection as they were when the iteration started: over a fetch result, or over a list.
class AssetSequence {
public:
    // Stays in list mode with an empty list, so the count is 0 without asking a null fetch result.
    AssetSequence() = default;
    explicit AssetSequence(PHFetchResult<PHAsset> result) : m_result(std::move(result)), m_useList(false) { }
    explicit AssetSequence(std::vector<PHAssetPtr> list) : m_list(std::move(list)), m_useList(true) { }

    int count() const { return m_useList ? int(m_list.size()) : m_result.count(); }
    PHAssetPtr at(int index) const { return m_useList ? m_list.at(size_t(index)) : m_result.objectAt(index); }

    class Iterator {
    public:
        Iterator(const AssetSequence* sequence, int index) : m_sequence(sequence), m_index(index) { }
        PHAssetPtr operator*() const { return m_sequence->at(m_index); }
        Iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        // Compares indexes alone, so both iterators must come from the same sequence.
        bool operator==(const Iterator& other) const { return m_index == other.m_index; }
        bool operator!=(const Iterator& other) const { return m_index != other.m_index; }

    private:
        const AssetSequence* m_sequence;
        int m_index;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, count()}; }

private:
    PHFetchResult<PHAsset> m_result;
    std::vector<PHAssetPtr> m_list;
    bool m_useList = true;
};
