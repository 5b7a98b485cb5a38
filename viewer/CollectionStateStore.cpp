/*
 * Moves the viewer's per-collection memories between public containers and the user defaults.
 * Filter options follow their own path: they are read on first use and written on each change. The
 * other six values are loaded together and written together, after the list of collection switches
 * has been trimmed. That trimming also discards the memories of collections no longer on the list,
 * which keeps the stored data bounded.
 */
#include "viewer/CollectionStateStore.h"

#include <QSet>

namespace Keys = CollectionStateKeys;

// Only a pointer is kept, so the defaults must outlive the store.
CollectionStateStore::CollectionStateStore(UserDefaults& defaults) : m_defaults(&defaults) { }

QMap<QString, CollectionFilterOptions>& CollectionStateStore::filterOptionsByLocalIdentifier()
{
    // An unset optional means "not read yet", which differs from an empty map. A missing or
    // undecodable value therefore becomes an empty map once and is not read again.
    if (!m_filterOptions)
        m_filterOptions = decodedValue<QMap<QString, CollectionFilterOptions>>(*m_defaults, Keys::albumFilterOptions)
                              .value_or(QMap<QString, CollectionFilterOptions>());
    return *m_filterOptions;
}

void CollectionStateStore::rememberFilterOptions(const QString& key, const CollectionFilterOptions& options)
{
    // Going through the accessor loads the stored map first. Without that, the write below would
    // have no map to encode, and the options of other collections would be lost.
    filterOptionsByLocalIdentifier().insert(key, options);
    setEncodedValue(*m_defaults, *m_filterOptions, Keys::albumFilterOptions);
}

namespace {

// T follows from the container passed in, so the stored form is tied to the member's type. A
// missing or undecodable value leaves the memory untouched.
template <class T> void replaceIfDecoded(const UserDefaults& defaults, const QString& key, T& memory)
{
    if (std::optional<T> stored = decodedValue<T>(defaults, key))
        memory = std::move(*stored);
}

} // namespace

void CollectionStateStore::loadCollectionStates()
{
    replaceIfDecoded(*m_defaults, Keys::masterSelected, masterSelectedAssetIdentifiersByCollectionIdentifier);
    replaceIfDecoded(*m_defaults, Keys::detailAssets, detailAssetIdentifiersByCollectionIdentifier);
    replaceIfDecoded(*m_defaults, Keys::detailSelected, detailSelectedAssetIdentifiersByCollectionIdentifier);
    replaceIfDecoded(*m_defaults, Keys::everythingSelected, everythingSelectedCollectionIdentifiers);
    replaceIfDecoded(*m_defaults, Keys::viewerStates, viewerStateByCollectionIdentifier);
    replaceIfDecoded(*m_defaults, Keys::knownCollections, knownCollectionIdentifiers);
}

void CollectionStateStore::trimKnownCollectionIdentifiers()
{
    // With 103 switches and a maximum of 100 the excess is 3, and the three oldest entries at the
    // front go.
    const qsizetype excess = knownCollectionIdentifiers.size() - maximumKnownCollections;
    if (excess <= 0)
        return;
    // Copied before the erase, since the keys are still needed to clear their memories.
    const QStringList dropped = knownCollectionIdentifiers.mid(0, excess);
    knownCollectionIdentifiers.erase(knownCollectionIdentifiers.begin(), knownCollectionIdentifiers.begin() + excess);
    // A collection has one entry per switch, so a key dropped from the front may occur again among
    // the last 100. Such a key is still in use and keeps its memories; only keys that are gone
    // entirely lose them.
    const QSet<QString> kept(knownCollectionIdentifiers.cbegin(), knownCollectionIdentifiers.cend());
    for (const QString& key : dropped) {
        if (kept.contains(key))
            continue;
        masterSelectedAssetIdentifiersByCollectionIdentifier.remove(key);
        detailAssetIdentifiersByCollectionIdentifier.remove(key);
        detailSelectedAssetIdentifiersByCollectionIdentifier.remove(key);
        everythingSelectedCollectionIdentifiers.removeAll(key);
        viewerStateByCollectionIdentifier.remove(key);
    }
}

void CollectionStateStore::writeCollectionStates()
{
    // Trimming comes first so that discarded memories are not written back.
    trimKnownCollectionIdentifiers();
    setEncodedValue(*m_defaults, masterSelectedAssetIdentifiersByCollectionIdentifier, Keys::masterSelected);
    setEncodedValue(*m_defaults, detailAssetIdentifiersByCollectionIdentifier, Keys::detailAssets);
    setEncodedValue(*m_defaults, detailSelectedAssetIdentifiersByCollectionIdentifier, Keys::detailSelected);
    setEncodedValue(*m_defaults, everythingSelectedCollectionIdentifiers, Keys::everythingSelected);
    setEncodedValue(*m_defaults, viewerStateByCollectionIdentifier, Keys::viewerStates);
    setEncodedValue(*m_defaults, knownCollectionIdentifiers, Keys::knownCollections);
}
