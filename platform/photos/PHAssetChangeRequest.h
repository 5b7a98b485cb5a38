#pragma once

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHLocation.h"

#include <memory>
#include <optional>
#include <vector>

namespace PhotosInternal {
class ChangeBlock;
}

// Changes to one photo, recorded inside a change block (PHPhotoLibrary::performChanges) and applied with the
// block's other requests in one transaction. Keywords are PHKeyword objects or placeholders of keywords created
// in the same block.
class PHAssetChangeRequest {
public:
    // Null outside a change block.
    static std::shared_ptr<PHAssetChangeRequest> changeRequest(const PHAsset& asset);

    void setFavorite(bool favorite);
    void setTitle(const std::optional<QString>& title);           // nullopt removes the title
    void setLocation(const std::optional<PHLocation>& location);  // nullopt removes the location
    void addKeywords(const std::vector<PHObjectPtr>& keywords);
    void removeKeywords(const std::vector<PHObjectPtr>& keywords);

    // Moves photos to the library's trash (hidden from every fetch; the files are kept), and back.
    static void deleteAssets(const std::vector<PHAssetPtr>& assets);
    static void undeleteAssets(const std::vector<PHAssetPtr>& assets);

    PHAssetChangeRequest(std::shared_ptr<PhotosInternal::ChangeBlock> block, QString assetIdentifier);

private:
    std::shared_ptr<PhotosInternal::ChangeBlock> m_block;
    QString m_asset;
};
