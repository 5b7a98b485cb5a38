/*
 * Holds a selection either as positions in a fetch result or as a ready list of photos, in one
 * Data block shared by all copies. A non-null fetch result marks the positional form. Counting,
 * comparing and taking the first few photos work from the positions, while assets() makes the full
 * list once and keeps it in the shared block.
 */
#include "library/AssetSelection.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace {
// Atomic because copies may be read on any thread, and localIdentifiers() and isSame() consult the
// limit.
std::atomic<int> g_objectLimit{1000};
}

int AssetSelection::objectLimit() { return g_objectLimit; }

void AssetSelection::setObjectLimitForTesting(int limit) { g_objectLimit = limit; }

// Everything but assets is settled in the constructors. The assets list is filled under the
// once-flag, so all copies share one list.
struct AssetSelection::Data {
    PHFetchResult<PHAsset> result;
    IndexSet positions;
    int count = 0;
    std::once_flag made;
    AssetList assets;
};

AssetSelection::AssetSelection() : AssetSelection(AssetList()) { }

AssetSelection::AssetSelection(AssetList assets) : m_data(std::make_shared<Data>())
{
    m_data->count = int(assets.size());
    m_data->assets = std::move(assets);
    // Uses up the flag, so that assets() returns this list as it stands and does not run its fill
    // step over it.
    std::call_once(m_data->made, [] { });
}

AssetSelection::AssetSelection(PHFetchResult<PHAsset> result, IndexSet positions) : m_data(std::make_shared<Data>())
{
    // Positions past the end of the list hold no photo.
    const int size = result.count();
    // Range ends are exclusive. With 10 photos, a range from 8 to 13 becomes start 8, length 2,
    // and a range starting at 10 or later is dropped. The emptiness test comes first because
    // last() needs a position.
    if (!positions.isEmpty() && positions.last() >= size) {
        IndexSet inRange;
        for (const auto& [begin, end] : positions.ranges())
            if (begin < size)
                inRange.addRange(begin, std::min(end, size) - begin);
        positions = std::move(inRange);
    }
    m_data->count = positions.count();
    m_data->result = std::move(result);
    m_data->positions = std::move(positions);
}

int AssetSelection::count() const { return m_data->count; }

bool AssetSelection::hasPositions() const { return !m_data->result.isNull(); }

const PHFetchResult<PHAsset>& AssetSelection::fetchResult() const { return m_data->result; }

const IndexSet& AssetSelection::positions() const { return m_data->positions; }

PHAssetPtr AssetSelection::firstAsset() const
{
    const AssetList first = firstAssets(1);
    return first.empty() ? nullptr : first.front();
}

AssetList AssetSelection::firstAssets(int limit) const
{
    if (!hasPositions()) {
        const AssetList& all = m_data->assets;
        return AssetList(all.begin(), all.begin() + std::min<qsizetype>(limit, qsizetype(all.size())));
    }
    std::vector<int> wanted;
    // Stops at the limit, so asking for one photo of a huge selection walks one position.
    for (int position : m_data->positions) {
        if (int(wanted.size()) >= limit)
            break;
        wanted.push_back(position);
    }
    AssetList photos;
    // Positions that yield no photo are left out, so the list can be shorter than the limit.
    for (PHAssetPtr& photo : m_data->result.objectsAt(wanted))
        if (photo)
            photos.push_back(std::move(photo));
    return photos;
}

const AssetList& AssetSelection::assets() const
{
    // Threads that ask at the same time wait here until one of them has filled the list.
    std::call_once(m_data->made, [data = m_data.get()] {
        data->assets.reserve(size_t(data->count));
        for (PHAssetPtr& photo : data->result.objectsAt(data->positions.toVector()))
            if (photo)
                data->assets.push_back(std::move(photo));
    });
    return m_data->assets;
}

PHAssetSubset AssetSelection::subset() const
{
    if (!hasPositions())
        return {};
    return PHAssetSubset(m_data->result, m_data->positions.ranges());
}

QStringList AssetSelection::localIdentifiers() const
{
    QStringList identifiers;
    if (!hasPositions() || m_data->count <= objectLimit()) {
        // firstAssets() makes temporary photos here, so reading identifiers does not fill the list
        // that assets() would keep.
        for (const PHAssetPtr& photo : hasPositions() ? firstAssets(m_data->count) : m_data->assets)
            identifiers.append(photo->localIdentifier());
        return identifiers;
    }
    // Row order, not position order: the stored selection is a set, found again by identifier.
    return subset().localIdentifiers().value_or(QStringList());
}

bool AssetSelection::isSame(const AssetSelection& other) const
{
    if (m_data == other.m_data)
        return true;
    if (count() != other.count())
        return false;
    if (hasPositions() && other.hasPositions() && fetchResult() == other.fetchResult())
        return positions() == other.positions();
    // Above the limit, identifiers are not compared: selections over different fetch results then
    // count as different.
    if (count() > objectLimit())
        return false;
    return localIdentifiers() == other.localIdentifiers();
}
