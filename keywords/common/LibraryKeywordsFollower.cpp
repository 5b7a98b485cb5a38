#include "keywords/common/LibraryKeywordsFollower.h"

#include "library/PhotoLibraryManager.h"
#include "platform/core/Dispatch.h"
#include "platform/photos/PHChange.h"
#include "platform/photos/PHPhotoLibrary.h"

#include <QPointer>

#include <mutex>
#include <utility>

class LibraryKeywordsFollower::Observer : public PHPhotoLibraryChangeObserver {
public:
    explicit Observer(LibraryKeywordsFollower* follower) : m_follower(follower) { }
    void photoLibraryDidChange(const PHChange& change) override
    {
        PHFetchResult<PHKeyword> result;
        {
            std::lock_guard lock(m_mutex);
            if (!m_read) {
                // Registered but not read yet: the read may have come before this change, so it is made again.
                m_missed = true;
                return;
            }
            result = m_result;
        }
        const auto details = change.changeDetails(result);
        if (!details)
            return;
        const PHFetchResult<PHKeyword> after = details->fetchResultAfterChanges();
        {
            std::lock_guard lock(m_mutex);
            m_result = after;
        }
        Dispatch::runOnMainSync([this, after] {
            if (!m_follower)
                return;
            m_follower->m_result = after;
            emit m_follower->changed();
        });
    }
    // Before a read: the changes from here on are either in the read or handed over to it.
    void startReading()
    {
        std::lock_guard lock(m_mutex);
        m_read = false;
        m_missed = false;
    }
    // The read follows the library from here on, unless a change came in while it was made: then false, and
    // the keywords are read again.
    bool adopt(const PHFetchResult<PHKeyword>& result)
    {
        std::lock_guard lock(m_mutex);
        if (std::exchange(m_missed, false))
            return false;
        m_result = result;
        m_read = true;
        return true;
    }
    void detach() { m_follower = nullptr; }

private:
    QPointer<LibraryKeywordsFollower> m_follower; // read on the main thread only
    std::mutex m_mutex;
    PHFetchResult<PHKeyword> m_result;
    bool m_read = false;
    bool m_missed = false;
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
    // Registered before the read, so that a change committed right after the read is not lost.
    m_observer->startReading();
    library->registerChangeObserver(m_observer);
    do
        m_result = readKeywords();
    while (!m_observer->adopt(m_result));
    return true;
}

PHFetchResult<PHKeyword> LibraryKeywordsFollower::readKeywords() const
{
    return PHKeyword::fetchKeywords(PhotoLibraryManager::makeFetchOptions());
}
