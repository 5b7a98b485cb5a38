#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Until the photo library gateway lands, a Photos collection and the photos shown are named by local identifiers.
// The panes' own issues replace these with the library's objects.
struct PhotosCollection {
    QString localIdentifier;
    // Shared albums refuse edits of photo attributes.
    bool acceptsAssetAttributes = true;
};
using PhotosCollectionRef = std::optional<PhotosCollection>;

// The photos a pane shows or works on: none, or a list (possibly empty).
using AssetList = std::optional<QStringList>;

// The viewer's shown collection.
class AssetCollection {
public:
    explicit AssetCollection(PhotosCollection collection)
        : m_collection(std::move(collection))
    {
    }
    const PhotosCollection& collection() const { return m_collection; }
    bool acceptsAssetAttributes() const { return m_collection.acceptsAssetAttributes; }

private:
    PhotosCollection m_collection;
};
