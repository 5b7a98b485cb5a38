#pragma once

#include "viewer/ViewerState.h"

#include "library/CollectionFilterOptions.h"

#include <QMap>
#include <QStringList>

class UserDefaults;

// Coding of a collection's filter options inside the viewer's stored dictionary.
template <> struct JsonCoding<CollectionFilterOptions> {
    static std::optional<QJsonValue> encode(const CollectionFilterOptions& options) { return options.toJson(); }
    static std::optional<CollectionFilterOptions> decode(const QJsonValue& json)
    {
        return json.isObject() ? CollectionFilterOptions::fromJson(json.toObject()) : std::nullopt;
    }
};

// The viewer's memories of every collection it has shown, keyed by collection key: filter options, the selection,
// the selection inside the detail presentations and the presentation itself, and the list of switches that bounds
// them. They live in memory while the application runs and in the user defaults between runs.
class CollectionStateStore {
public:
    using IdentifiersByCollection = QMap<QString, QStringList>;

    static constexpr int maximumKnownCollections = 100;

    explicit CollectionStateStore(UserDefaults& defaults);

    UserDefaults& defaults() const { return *m_defaults; }

    // Read from "albumFilterOptions" on first use; empty when absent.
    QMap<QString, CollectionFilterOptions>& filterOptionsByLocalIdentifier();
    // Remembers the options and writes the whole dictionary at once.
    void rememberFilterOptions(const QString& key, const CollectionFilterOptions& options);

    IdentifiersByCollection masterSelectedAssetIdentifiersByCollectionIdentifier;
    IdentifiersByCollection detailAssetIdentifiersByCollectionIdentifier;
    IdentifiersByCollection detailSelectedAssetIdentifiersByCollectionIdentifier;
    // Collections whose whole list was selected: remembered as that, not as every photo's identifier.
    QStringList everythingSelectedCollectionIdentifiers;
    QMap<QString, ViewerState> viewerStateByCollectionIdentifier;
    QStringList knownCollectionIdentifiers; // oldest first, one entry per switch

    // Each stored value that decodes replaces its memory; the others stay as they are.
    void loadCollectionStates();
    // Trims the switches to the last 100 (keys that drop out lose their memories, except their filter options),
    // then writes the six values.
    void writeCollectionStates();
    void trimKnownCollectionIdentifiers();

private:
    UserDefaults* m_defaults;
    std::optional<QMap<QString, CollectionFilterOptions>> m_filterOptions;
};

namespace CollectionStateKeys {
inline const QString albumFilterOptions = QStringLiteral("albumFilterOptions");
inline const QString masterSelected = QStringLiteral("masterSelectedAssetIdentifiersByCollectionIdentifier");
inline const QString detailAssets = QStringLiteral("detailAssetIdentifiersByCollectionIdentifier");
inline const QString detailSelected = QStringLiteral("detailSelectedAssetIdentifiersByCollectionIdentifier");
inline const QString everythingSelected = QStringLiteral("everythingSelectedCollectionIdentifiers");
inline const QString viewerStates = QStringLiteral("viewerStateByCollectionIdentifier");
inline const QString knownCollections = QStringLiteral("knownCollectionIdentifiers");
} // namespace CollectionStateKeys
