/*
 * Helpers that let collection tests fetch photos by letter, print selections and wait for library
 * changes to settle. A change runs on the library, reaches the settler's observer, and that
 * observer queues a counting step on the main queue; the waiting side spins the event loop until
 * the count reaches its target.
 */
#include "library/tests/CollectionTestSupport.h"
#include "platform/testing/EventPump.h"

#include "platform/core/Dispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>

#include <atomic>

void RecordingObserver::assetCollectionDidChange(AssetCollection* collection,
                                                 const PHFetchResultChangeDetails<PHAsset>* details)
{
    calls.push_back({collection, details != nullptr, Dispatch::isMainThread()});
}

PHFetchResult<PHAsset> fetchLetters(const LibraryFixture& fixture, const QString& letters, bool ascending)
{
    PHFetchOptions options = fixture.options();
    options.setSortDescriptors({{QStringLiteral("creationDate"), ascending}});
    if (letters == QLatin1String("*"))
        return PHAsset::fetchAssets(options);
    // An unknown letter adds an empty identifier. The order of the result comes from the date
    // sort, so "c a" ascending gives a, then c.
    QStringList identifiers;
    for (const QString& letter : letters.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        identifiers.append(fixture.photoIds.value(letter));
    return PHAsset::fetchAssets(identifiers, options);
}

IndexSet indexes(std::initializer_list<int> list) { return IndexSet(list); }

QString describe(const std::optional<IndexSet>& selection)
{
    // No selection prints as "none" and an empty one as "{}", so a test can tell them apart.
    if (!selection)
        return QStringLiteral("none");
    QStringList parts;
    for (int index : *selection)
        parts.append(QString::number(index));
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

class ChangeSettler::Observer : public PHPhotoLibraryChangeObserver {
public:
    std::atomic<int> arrived{0}; // main-queue steps done
    void photoLibraryDidChange(const PHChange&) override
    {
        // Queued rather than counted at once, so that it lands behind the steps of observers
        // notified earlier.
        Dispatch::runOnMain([this] { ++arrived; });
    }
};

ChangeSettler::ChangeSettler(const PHPhotoLibraryPtr& library) : m_library(library), m_observer(std::make_shared<Observer>())
{
    // Collections register from the thread pool. Registering before they finish could put this
    // observer ahead of them.
    waitForRegistrations();
    m_library->registerChangeObserver(m_observer);
}

bool ChangeSettler::change(const std::function<void()>& block, PHError* error)
{
    const bool ok = m_library->performChangesAndWait(block, error);
    if (ok)
        waitForNextChange();
    return ok;
}

void ChangeSettler::waitForNextChange()
{
    // A running total: a change that arrived before this call satisfies it immediately.
    const int target = ++m_seen;
    EXPECT_TRUE(waitUntil([&] { return m_observer->arrived.load() >= target; })) << "no change arrived";
    QCoreApplication::processEvents();
}

void waitForRegistrations() { QThreadPool::globalInstance()->waitForDone(); }

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    return pumpUntil(done, timeoutMs);
}
