/*
 * Connects one image view to the image manager, one request at a time. loadImage() cancels the
 * running request, records the new photo's identifier and passes the manager a handler that puts
 * results into the view. That handler may outlive the loader, so what it needs sits in a shared
 * State that it holds only weakly.
 */
#include "ui/images/PhotoImageLoader.h"

#include "ui/images/PhotoImageView.h"

#include <QtGlobal>

// The view pointer becomes null by itself when the widget is deleted. The manager is not owned and
// must outlive the loader, whose destructor may still call it. The request id stays set after
// delivery, so a later cancel may name a finished request.
struct PhotoImageLoader::State {
    QPointer<PhotoImageView> imageView;
    PHImageManager* manager = nullptr;
    std::optional<QString> assetIdentifier;
    std::optional<PHImageRequestID> imageRequestID;
};

PhotoImageLoader::PhotoImageLoader(PhotoImageView* imageView, PHImageManager* manager)
    : m_state(std::make_shared<State>())
{
    Q_ASSERT(imageView);
    m_state->imageView = imageView;
    m_state->manager = manager ? manager : &sharedImageManager();
}

PhotoImageLoader::~PhotoImageLoader() { cancelRunningRequest(); }

PHCachingImageManager& PhotoImageLoader::sharedImageManager()
{
    static auto* manager = new PHCachingImageManager; // lives as long as the process
    return *manager;
}

PhotoImageView* PhotoImageLoader::imageView() const { return m_state->imageView; }
std::optional<QString> PhotoImageLoader::assetIdentifier() const { return m_state->assetIdentifier; }
std::optional<PHImageRequestID> PhotoImageLoader::imageRequestID() const { return m_state->imageRequestID; }

void PhotoImageLoader::cancel()
{
    cancelRunningRequest();
    // With no identifier left, the handler's comparison also rejects a result that arrives despite
    // the cancelling.
    m_state->assetIdentifier.reset();
}

void PhotoImageLoader::cancelRunningRequest()
{
    if (!m_state->imageRequestID)
        return;
    m_state->manager->cancelImageRequest(*m_state->imageRequestID);
    m_state->imageRequestID.reset();
}

QSize PhotoImageLoader::requestSize(QSize size, bool cropToSquare)
{
    if (cropToSquare && size.width() != size.height()) {
        const int side = qMin(size.width(), size.height());
        return QSize(side, side);
    }
    return size;
}

QImage PhotoImageLoader::squareCropped(const QImage& image)
{
    if (image.isNull() || image.width() == image.height())
        return image;
    const int side = qMin(image.width(), image.height());
    // A 400×300 image keeps the 300×300 square that starts at (50, 0).
    QImage cropped = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    // The copy is null when memory runs out; the uncropped image is then better than none.
    if (cropped.isNull())
        return image;
    cropped.setDevicePixelRatio(image.devicePixelRatio());
    return cropped;
}

void PhotoImageLoader::loadImage(const PHAssetPtr& asset, bool cropToSquare, std::optional<QSize> targetSize,
                                 bool opportunistic, Completion completion)
{
    cancelRunningRequest();
    PhotoImageView* view = m_state->imageView;
    if (!asset) {
        if (view)
            view->setImage({});
        return;
    }
    const QSize size = requestSize(targetSize ? *targetSize : (view ? view->size() : QSize()), cropToSquare);
    const QString identifier = asset->localIdentifier();
    // Recorded before the request goes out, so the handler finds the right identifier however
    // early it is called.
    m_state->assetIdentifier = identifier;

    PHImageRequestOptions options;
    options.resizeMode = PHImageRequestOptions::ResizeMode::None;
    options.deliveryMode = opportunistic ? PHImageRequestOptions::DeliveryMode::Opportunistic
                                         : PHImageRequestOptions::DeliveryMode::HighQualityFormat;
    options.networkAccessAllowed = true;
    options.synchronous = false;
    // Without `opportunistic` the previous photo stays until the final image replaces it.
    if (opportunistic && view)
        view->setImage({}); // no previous photo stays visible while the first image is on its way

    std::weak_ptr<State> weakState = m_state;
    auto handler = [weakState, identifier, cropToSquare, completion](const QImage& image,
                                                                      const PHImageResultInfo& info) {
        const auto state = weakState.lock();
        // The lock fails once the loader is destroyed.
        if (!state || info.cancelled)
            return;
        if (state->assetIdentifier != identifier)
            return; // a newer request has taken over
        PhotoImageView* target = state->imageView;
        if (!target)
            return;
        target->setImage(cropToSquare ? squareCropped(image) : image);
        // An empty result has just cleared the view, so it ends in the branch that reports false.
        if (target->hasImage()) {
            if (info.degraded)
                return; // a better image follows
            if (completion)
                completion(true);
        } else if (completion) {
            completion(false);
        }
    };
    m_state->imageRequestID =
        m_state->manager->requestImage(asset, size, PHImageContentMode::AspectFit, options, std::move(handler));
}
