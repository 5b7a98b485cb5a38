#pragma once

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetSubset.h"
#include "platform/photos/PHAssetValues.h"
#include "platform/photos/PHLocation.h"

#include <memory>
#include <optional>
#include <vector>

namespace PhotosInternal {
class ChangeBlock;
class RowSet;
}

// Changes to one photo, or to many at once, recorded inside a change block (PHPhotoLibrary::performChanges) and
// applied with the block's other requests in one transaction. Keywords are PHKeyword objects or placeholders of
// keywords created in the same block.
class PHAssetChangeRequest {
public:
    // Null outside a change block.
    static std::shared_ptr<PHAssetChangeRequest> changeRequest(const PHAsset& asset);
    // Every photo of `assets` changed alike: each setter is one statement over their rows, so a million photos cost
    // no object and no statement of their own. Photos no longer in the library are skipped. Null outside a change
    // block, for an empty subset or one of another library.
    static std::shared_ptr<PHAssetChangeRequest> changeRequest(const PHAssetSubset& assets);

    // The photos whose values this request changed: a photo that had the value already (the favourite flag, the
    // title, a keyword) does not count. Known once the block's transaction has committed (in the completion);
    // empty for a request about one photo.
    PHAssetSubset changedAssets() const;
    // What the photos this request changed had before: their titles after setTitle, their locations after
    // setLocation or restoreValues, kept compactly (no object each). Known once the transaction has committed; empty
    // for a request about one photo.
    PHAssetValues replacedValues() const;

    void setFavorite(bool favorite);
    void setTitle(const std::optional<QString>& title);           // nullopt removes the title
    void setLocation(const std::optional<PHLocation>& location);  // nullopt removes the location
    // Each photo of `values` that is one of this request's gets its own value back (a request about many only); a
    // photo that has it already does not count as changed.
    void restoreValues(const PHAssetValues& values);
    void addKeywords(const std::vector<PHObjectPtr>& keywords);
    void removeKeywords(const std::vector<PHObjectPtr>& keywords);

    // Moves photos to the library's trash (hidden from every fetch; the files are kept), and back.
    static void deleteAssets(const std::vector<PHAssetPtr>& assets);
    static void undeleteAssets(const std::vector<PHAssetPtr>& assets);

    PHAssetChangeRequest(std::shared_ptr<PhotosInternal::ChangeBlock> block, QString assetIdentifier);
    PHAssetChangeRequest(std::shared_ptr<PhotosInternal::ChangeBlock> block, PHAssetSubset assets);

private:
    std::shared_ptr<PhotosInternal::ChangeBlock> m_block;
    QString m_asset;
    PHAssetSubset m_assets;                          // the photos of a request about many
    std::shared_ptr<PhotosInternal::RowSet> m_changed; // filled while the transaction runs
    struct Replaced;
    std::shared_ptr<Replaced> m_replaced;            // the same
};
