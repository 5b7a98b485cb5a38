#include "keywords/common/LibraryKeywordsFollower.h"

#include "library/PhotoLibraryManager.h"
#include "platform/core/Dispatch.h"
#include "platform/photos/PHChange.h"
#include "platform/photos/PHPhotoLibrary.h"

#include <QPointer>

#include <mutex>

class LibraryKeywordsFollower::Observer : public PHPhotoLibraryChangeObserver {
public:
    explicit Observer(LibraryKeywordsFollower* follower) : m_follower(follower) { }
    void photoLibraryDidChange(const PHChange& change) override
    {
        PHFetchResult<PHKeyword> result;
        {
            std::lock_guard lock(m_mutex);
            result = m_result;
        }
        const auto details = change.changeDetails(result);
        if (!details)
            return;
        const PHFetchResult<PHKeyword> after = details->fetchResultAfterChanges();
        setResult(after);
        Dispatch::runOnMainSync([this, after] {
            if (!m_follower)
                return;
            m_follower->m_result = after;
            emit m_follower->changed();
        });
    }
    void setResult(const PHFetchResult<PHKeyword>& result)
    {
        std::lock_guard lock(m_mutex);
        m_result = result;
    }
    void detach() { m_follower = nullptr; }

private:
    QPointer<LibraryKeywordsFollower> m_follower; // read on the main thread only
    std::mutex m_mutex;
    PHFetchResult<PHKeyword> m_result;
};

LibraryKeywordsFollower::LibraryKeywordsFollower(QObject* parent) : QObject(parent) { }

LibraryKeywordsFollower::~LibraryKeywordsFollower()
{
    if (!m_observer)
        return;
    m_observer->detach();
    if (const PHPhotoLibraryPtr library = PhotoLibraryManager::photoLibrary())
        library->unregisterChangeObserver(m_observer.get());
}

bool LibraryKeywordsFollower::start()
{
    Q_ASSERT(Dispatch::isMainThread());
    const PHPhotoLibraryPtr library = PhotoLibraryManager::photoLibrary();
    if (!library)
        return false;
    if (!m_observer)
        m_observer = std::make_shared<Observer>(this);
    m_result = PHKeyword::fetchKeywords(PhotoLibraryManager::makeFetchOptions());
    m_observer->setResult(m_result);
    library->registerChangeObserver(m_observer);
    return true;
}
