#pragma once

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHImageManager.h"

#include <QPointer>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

class PhotoImageView;

// Fills one image view with one photo's image, asynchronously, through the image manager that all loaders share.
// A new request replaces the previous one; a late result for a photo that is no longer the current one is dropped,
// so a reused view never shows the wrong photo. The holder keeps the loader as long as it shows the photo;
// destroying the loader cancels its running request.
class PhotoImageLoader {
public:
    using Completion = std::function<void(bool shown)>;

    // `manager` defaults to the shared one; tests pass their own.
    explicit PhotoImageLoader(PhotoImageView* imageView, PHImageManager* manager = nullptr);
    ~PhotoImageLoader();
    PhotoImageLoader(const PhotoImageLoader&) = delete;
    PhotoImageLoader& operator=(const PhotoImageLoader&) = delete;

    static PHCachingImageManager& sharedImageManager();

    // `targetSize` nil: the view's current bounds. With `opportunistic` a degraded image may come first; the
    // completion runs once, with true for the final image or false when none could be delivered. A nil photo
    // clears the view and calls no completion. Main thread only.
    void loadImage(const PHAssetPtr& asset, bool cropToSquare, std::optional<QSize> targetSize, bool opportunistic,
                   Completion completion = {});

    // Cancels the running request and forgets which photo it was for (a view going off screen).
    void cancel();

    PhotoImageView* imageView() const;
    std::optional<QString> assetIdentifier() const;
    std::optional<PHImageRequestID> imageRequestID() const;

    // The request size for a view of `size`: with a square crop both sides become the smaller one.
    static QSize requestSize(QSize size, bool cropToSquare);
    // The centred square of the image's shorter side; the image unchanged when it is square or empty.
    static QImage squareCropped(const QImage& image);

private:
    struct State;
    void cancelRunningRequest();

    std::shared_ptr<State> m_state; // the result handlers hold it weakly
};
