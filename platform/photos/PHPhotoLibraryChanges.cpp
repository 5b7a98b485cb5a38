#include "platform/photos/PHPhotoLibrary.h"

#include "platform/core/SerialQueue.h"
#include "platform/photos/PHStrings.h"
#include "platform/photos/internal/ChangeData.h"
#include "platform/photos/internal/ChangeJournal.h"
#include "platform/photos/internal/ChangeState.h"
#include "platform/photos/internal/LibraryCore.h"
#include "platform/photos/internal/Sql.h"

#include <QFileInfo>
#include <QSemaphore>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

using namespace PhotosInternal;

namespace {

// One change thread and one notification thread for every library of the process; they live as long as it.
SerialQueue& changeQueue()
{
    static auto* queue = new SerialQueue(QStringLiteral("photos.change"));
    return *queue;
}

SerialQueue& notificationQueue()
{
    static auto* queue = new SerialQueue(QStringLiteral("photos.notification"));
    return *queue;
}

// Checkpoints (copying the write-ahead log into the database, with two syncs to disk) run here, so a commit never
// waits for one: left to the committing connection, one in every few changes paid for them.
SerialQueue& checkpointQueue()
{
    static auto* queue = new SerialQueue(QStringLiteral("photos.checkpoint"));
    return *queue;
}

// The log length at which the committing connection would have checkpointed by itself.
constexpr int kCheckpointPages = 1000;

// Commits through `db` without checkpointing; returns whether the commit succeeded and the log's length in pages.
bool commitWithoutCheckpoint(SqlConnection& db, int* logPages)
{
    *logPages = 0;
    sqlite3_wal_hook(
        db.handle(),
        [](void* pages, sqlite3*, const char*, int count) {
            *static_cast<int*>(pages) = count;
            return SQLITE_OK;
        },
        logPages);
    const bool committed = db.execute("COMMIT");
    // The pooled connection goes back as it was, checkpointing by itself for other writers.
    sqlite3_wal_autocheckpoint(db.handle(), kCheckpointPages);
    return committed;
}

void checkpointSoon(const std::shared_ptr<LibraryCore>& core)
{
    static std::atomic<bool> queued = false;
    if (queued.exchange(true))
        return;
    checkpointQueue().async([core] {
        queued = false;
        // Passive: readers and the next commit go on meanwhile; what it cannot copy now waits for the next one.
        if (auto db = core->connection()) {
            auto checkpoint = db->prepare("PRAGMA wal_checkpoint(PASSIVE)");
            while (checkpoint.next()) { }
        }
    });
}

// Moves whenever another connection, in this process or another, commits a change.
std::optional<qint64> dataVersion(SqlConnection& db)
{
    auto q = db.prepare("PRAGMA data_version");
    if (!q.next())
        return std::nullopt;
    return q.int64(0);
}

PHError libraryError(int code, const QString& description)
{
    return PHError{PHStrings::errorDomain(), code, description};
}

} // namespace

void PHPhotoLibrary::performChanges(std::function<void()> block, Completion completion)
{
    // The library stays alive until its change has been applied and announced.
    auto self = shared_from_this();
    changeQueue().async([self, block = std::move(block), completion = std::move(completion)]() mutable {
        self->applyChanges(std::move(block), std::move(completion));
    });
}

bool PHPhotoLibrary::finishChanges(int waitMs)
{
    if (changeQueue().isCurrent())
        return false;
    // The change thread is serial: an empty change queued now completes after every change queued before it.
    auto done = std::make_shared<QSemaphore>();
    performChanges([] {}, [done](bool, const PHError&) { done->release(); });
    if (done->tryAcquire(1, waitMs))
        return true;
    // The running statement notices within a few thousand steps (the progress handler set for each change).
    m_changes->abandoned = true;
    done->acquire();
    return false;
}

bool PHPhotoLibrary::changesAbandoned() const { return m_changes->abandoned; }

bool PHPhotoLibrary::performChangesAndWait(std::function<void()> block, PHError* error)
{
    if (changeQueue().isCurrent()) {
        if (error)
            *error = libraryError(PHErrorCode::ChangeNotAllowed, QStringLiteral("A change cannot wait for itself"));
        return false;
    }
    QSemaphore done;
    bool success = false;
    PHError failure;
    performChanges(std::move(block), [&](bool ok, const PHError& e) {
        success = ok;
        failure = e;
        done.release();
    });
    done.acquire();
    if (error)
        *error = failure;
    return success;
}

void PHPhotoLibrary::applyChanges(std::function<void()> block, Completion completion)
{
    auto finish = [&](bool ok, const PHError& error) {
        if (completion)
            completion(ok, error);
    };
    const auto abandonedError = [] {
        return libraryError(PHErrorCode::Internal, QStringLiteral("The change was not made: the application quit first"));
    };
    if (m_changes->abandoned) {
        finish(false, abandonedError());
        return;
    }
    if (authorizationStatus(PHAccessLevel::ReadWrite) != PHAuthorizationStatus::Authorized) {
        finish(false, libraryError(PHErrorCode::NotAuthorized, QStringLiteral("Access to the photo library is not authorized")));
        return;
    }

    auto recorded = std::make_shared<ChangeBlock>(m_core);
    {
        ChangeBlock::Scope scope(recorded);
        if (block)
            block();
    }
    if (recorded->operations().empty()) {
        if (m_changes->abandoned)
            finish(false, abandonedError());
        else
            finish(true, {});
        return;
    }

    std::optional<PHError> injected;
    std::function<void()> hook;
    bool incremental = true;
    {
        std::lock_guard lock(m_changes->mutex);
        injected = std::exchange(m_changes->failNext, std::nullopt);
        hook = m_changes->transactionHook;
        incremental = m_changes->incremental;
    }

    QString connectionError;
    auto db = m_core->connection(&connectionError);
    if (!db) {
        finish(false, libraryError(PHErrorCode::Internal, connectionError));
        return;
    }
    if (!db->execute("BEGIN IMMEDIATE")) {
        finish(false, libraryError(PHErrorCode::Internal, db->lastError()));
        return;
    }
    // A change abandoned at the end of the process stops in its running statement, not after its last one.
    sqlite3_progress_handler(
        db->handle(), 4096,
        [](void* abandoned) { return static_cast<std::atomic<bool>*>(abandoned)->load() ? 1 : 0; },
        &m_changes->abandoned);
    ChangeTransaction transaction(*m_core, *db);
    bool ok = true;
    for (const ChangeOperation& operation : recorded->operations()) {
        if (m_changes->abandoned || !operation(transaction)) {
            ok = false;
            break;
        }
    }
    sqlite3_progress_handler(db->handle(), 0, nullptr, nullptr);
    if (ok && hook)
        hook();
    // From here on the change is written whole: what follows is short.
    if (m_changes->abandoned) {
        transaction.error = abandonedError();
        ok = false;
    }
    if (ok && injected) {
        transaction.error = *injected;
        ok = false;
    }
    // Other processes learn of the change from its record; a library an older program made may lack the table,
    // which only costs them a full reload.
    if (ok)
        appendChangeRecord(*db, m_core->writerToken(), transaction.touched);
    int logPages = 0;
    if (ok) {
        m_core->commits().begin();
        const bool committed = commitWithoutCheckpoint(*db, &logPages);
        m_core->commits().end(committed ? transaction.touched : TouchedSets());
        if (!committed) {
            transaction.fail(PHErrorCode::Internal, db->lastError());
            ok = false;
        }
    }
    if (!ok) {
        db->execute("ROLLBACK");
        if (transaction.error.isNull())
            transaction.fail(PHErrorCode::Internal, QStringLiteral("The change could not be applied"));
        finish(false, transaction.error);
        return;
    }

    // The completion comes first, so what it queues on the main thread runs before the observers' hand-over.
    finish(true, {});
    if (!transaction.touched.isEmpty())
        notifyObservers(std::make_shared<ChangeData>(m_core, std::move(transaction.touched), incremental));
    if (logPages >= kCheckpointPages)
        checkpointSoon(m_core);
}

void PHPhotoLibrary::notifyObservers(std::shared_ptr<ChangeData> change)
{
    auto self = shared_from_this();
    notificationQueue().async([self, change = std::move(change)] {
        std::vector<std::shared_ptr<PHPhotoLibraryChangeObserver>> live;
        {
            std::lock_guard lock(self->m_changes->mutex);
            auto& observers = self->m_changes->observers;
            observers.erase(std::remove_if(observers.begin(), observers.end(),
                                           [](const ChangeState::Registration& r) { return r.observer.expired(); }),
                            observers.end());
            for (const auto& registration : observers)
                if (auto observer = registration.observer.lock())
                    live.push_back(std::move(observer));
        }
        // No lock is held here: observers may hop to the main thread and wait for it.
        const PHChange publicChange(change);
        for (const auto& observer : live)
            observer->photoLibraryDidChange(publicChange);
    });
}

void PHPhotoLibrary::registerChangeObserver(const std::shared_ptr<PHPhotoLibraryChangeObserver>& observer)
{
    if (!observer)
        return;
    std::lock_guard lock(m_changes->mutex);
    for (const auto& registration : m_changes->observers)
        if (registration.identity == observer.get() && !registration.observer.expired())
            return;
    std::erase_if(m_changes->observers, [&](const ChangeState::Registration& r) { return r.identity == observer.get(); });
    m_changes->observers.push_back({observer.get(), observer});
}

void PHPhotoLibrary::unregisterChangeObserver(const PHPhotoLibraryChangeObserver* observer)
{
    std::lock_guard lock(m_changes->mutex);
    std::erase_if(m_changes->observers, [&](const ChangeState::Registration& r) { return r.identity == observer; });
}

void PHPhotoLibrary::failNextTransactionForTesting(const PHError& error)
{
    std::lock_guard lock(m_changes->mutex);
    m_changes->failNext = error;
}

void PHPhotoLibrary::failNextFetchForTesting(PHObjectKind kind, const PHError& error)
{
    m_core->injectFetchFailure(kind, error);
}

void PHPhotoLibrary::setIncrementalChangesForTesting(bool incremental)
{
    std::lock_guard lock(m_changes->mutex);
    m_changes->incremental = incremental;
}

void PHPhotoLibrary::setTransactionHookForTesting(std::function<void()> hook)
{
    std::lock_guard lock(m_changes->mutex);
    m_changes->transactionHook = std::move(hook);
}

void PHPhotoLibrary::postAttributeChangeForTesting(const QStringList& assetUuids)
{
    TouchedSets touched;
    for (const QString& uuid : assetUuids)
        touched.assetAttributeUuids.insert(uuid);
    bool incremental = true;
    {
        std::lock_guard lock(m_changes->mutex);
        incremental = m_changes->incremental;
    }
    auto self = shared_from_this();
    auto change = std::make_shared<ChangeData>(m_core, std::move(touched), incremental);
    // Through the change thread, so it keeps its place among real changes.
    changeQueue().async([self, change] { self->notifyObservers(change); });
}

void PHPhotoLibrary::watchForeignChanges()
{
    // Watch first, then take the marks: a commit after the marks were read is always heard of.
    std::weak_ptr<PHPhotoLibrary> weak = weak_from_this();
    ChangeState* state = m_changes.get();
    const QFileInfo database(m_core->databasePath());
    auto watch = std::make_unique<FileWatch>(
        database.absolutePath(), QStringList{database.fileName(), database.fileName() + QLatin1String("-wal")},
        [weak, state] {
            if (state->foreign.checkQueued.exchange(true))
                return;
            changeQueue().async([weak] {
                if (const auto self = weak.lock())
                    self->checkForeignChanges();
            });
        });
    if (!watch->isWatching())
        return;
    QString error;
    auto connection = SqlConnection::open(m_core->databasePath(), false, true, &error);
    if (!connection)
        return;
    connection->execute("BEGIN");
    const std::optional<qint64> newest = newestChangeRecord(*connection);
    const std::optional<qint64> version = dataVersion(*connection);
    connection->execute("COMMIT");
    auto& foreign = m_changes->foreign;
    foreign.connection = std::move(connection);
    foreign.newestRecord = newest.value_or(0);
    foreign.dataVersion = version.value_or(-1);
    m_changes->watch = std::move(watch);
}

void PHPhotoLibrary::checkForeignChanges()
{
    auto& foreign = m_changes->foreign;
    // Cleared first: a commit that lands while this runs queues another look.
    foreign.checkQueued = false;
    if (!foreign.connection)
        return;
    const std::optional<qint64> version = dataVersion(*foreign.connection);
    if (!version || *version == foreign.dataVersion)
        return; // only the checkpoint or our own reads touched the files
    const std::optional<ForeignChanges> changes =
        readForeignChanges(*foreign.connection, foreign.newestRecord, m_core->writerToken());
    if (!changes)
        return; // read again on the next write
    foreign.dataVersion = *version;
    foreign.newestRecord = changes->newest;

    TouchedSets touched;
    bool incremental = true;
    if (changes->lostRecords || !changes->anyRecord) {
        // Records were dropped before we read them, or a program that keeps none wrote: anything may have changed.
        touched.everything = true;
        incremental = false;
    } else if (changes->anyForeign) {
        touched = changes->touched;
    }
    if (touched.isEmpty())
        return;
    {
        std::lock_guard lock(m_changes->mutex);
        incremental = incremental && m_changes->incremental;
    }
    // Counted when heard of: results read before now are brought up to date over these rows too.
    m_core->commits().begin();
    m_core->commits().end(touched);
    notifyObservers(std::make_shared<ChangeData>(m_core, std::move(touched), incremental));
}
