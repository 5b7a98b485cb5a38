#pragma once

#include "platform/photos/PHImageManager.h"

#include <QSet>

#include <map>

// An image manager that answers only when the test tells it to, so orders of arrival can be staged.
class FakeImageManager : public PHCachingImageManager {
public:
    struct Request {
        PHAssetPtr asset;
        QSize targetSize;
        PHImageContentMode contentMode;
        PHImageRequestOptions options;
        PHImageResultHandler handler;
    };

    PHImageRequestID requestImage(const PHAssetPtr& asset, QSize targetSize, PHImageContentMode contentMode,
                                  const PHImageRequestOptions& options, PHImageResultHandler handler) override
    {
        const PHImageRequestID id = ++m_lastId;
        requests[id] = Request{asset, targetSize, contentMode, options, std::move(handler)};
        return id;
    }
    void cancelImageRequest(PHImageRequestID requestID) override { cancelled.insert(requestID); }

    // Hands `image` to the request's handler as the manager would, cancelled requests included when asked.
    void deliver(PHImageRequestID id, const QImage& image, bool degraded, bool evenIfCancelled = false)
    {
        if (cancelled.contains(id) && !evenIfCancelled)
            return;
        PHImageResultInfo info;
        info.requestID = id;
        info.degraded = degraded;
        info.cancelled = cancelled.contains(id);
        requests.at(id).handler(image, info);
    }

    PHImageRequestID lastId() const { return m_lastId; }

    std::map<PHImageRequestID, Request> requests;
    QSet<PHImageRequestID> cancelled;

private:
    PHImageRequestID m_lastId = 0;
};
