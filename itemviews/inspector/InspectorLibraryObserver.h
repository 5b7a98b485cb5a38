#pragma once

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHChange.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHKeyword.h"
#include "platform/photos/PHPhotoLibrary.h"

#include <QPointer>

#include <mutex>

class InspectorViewController;

// What the inspector registers with the library (which holds it weakly). On the library's notification thread it
// works out what the change did to the shown photos and to the library's keywords, then hands the change to the
// inspector on the main thread while that thread waits.
class InspectorLibraryObserver final : public PHPhotoLibraryChangeObserver {
public:
    InspectorLibraryObserver(InspectorViewController* inspector, PHFetchResult<PHKeyword> keywords);

    void setShown(const PHFetchResult<PHAsset>& shown);
    void photoLibraryDidChange(const PHChange& change) override;

private:
    QPointer<InspectorViewController> m_inspector; // read on the main thread only
    std::mutex m_mutex;
    PHFetchResult<PHAsset> m_shown;
    PHFetchResult<PHKeyword> m_keywords;
};
