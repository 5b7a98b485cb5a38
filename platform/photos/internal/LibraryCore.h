#pragma once

#include "platform/photos/PHAssetRecord.h"
#include "platform/photos/PHError.h"
#include "platform/photos/PHObject.h"
#include "platform/photos/internal/CommitLog.h"
#include "platform/photos/internal/LibraryOrder.h"
#include "platform/photos/internal/Sql.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class PHAsset;

namespace PhotosInternal {

class LibraryCore;

// A connection borrowed from the library's pool; goes back when destroyed. One thread uses it at a time, so
// every thread reading at once has its own connection (WAL lets readers run beside the writer).
class PooledConnection {
public:
    PooledConnection(LibraryCore* core, std::unique_ptr<SqlConnection> connection);
    PooledConnection(PooledConnection&&) = default;
    ~PooledConnection();
    SqlConnection* operator->() const { return m_connection.get(); }
    SqlConnection& operator*() const { return *m_connection; }
    explicit operator bool() const { return m_connection != nullptr; }

private:
    LibraryCore* m_core;
    std::unique_ptr<SqlConnection> m_connection;
};

// The storage of one opened library: its folder, its database and its connection pool. Shared by the library
// object, the objects fetched from it and their fetch results.
class LibraryCore : public std::enable_shared_from_this<LibraryCore> {
public:
    // Opens the library folder; with `create`, makes a new empty library first (the folder must not exist or be
    // empty). Null with a message in `error` on failure.
    static std::shared_ptr<LibraryCore> open(const QString& bundlePath, bool create, QString* error);
    ~LibraryCore();

    const QString& bundlePath() const { return m_bundlePath; }
    QString databasePath() const;
    QString originalsPath() const;
    QString thumbnailsPath() const;
    const QString& libraryUuid() const { return m_uuid; }
    // Names this opening of the library in the change records, so that its own changes are told from others'.
    const QString& writerToken() const { return m_writerToken; }
    QString name() const;

    // The commits made to the library, for bringing fetch results up to date.
    CommitLog& commits() { return m_commits; }
    // The photos in date order, shared by the fetches over the whole library.
    LibraryOrder& libraryOrder() { return m_libraryOrder; }

    // A connection for the calling thread's work; null only when the database cannot be opened any more.
    PooledConnection connection(QString* error = nullptr);

    // Asset rows. `loadAssets` gives the objects of `ids` in that order (missing rows give null entries).
    static const char* assetColumns();
    PHAssetRecord assetRecordFromRow(const SqlStatement& row, int firstColumn = 1) const;
    std::vector<std::shared_ptr<const PHAsset>> loadAssets(SqlConnection& db, const qint64* ids, size_t count);
    std::vector<std::shared_ptr<const PHObject>> loadCollections(SqlConnection& db, const qint64* ids, size_t count);
    std::vector<std::shared_ptr<const PHObject>> loadKeywords(SqlConnection& db, const qint64* ids, size_t count);
    // Any kind; assets of results are loaded through loadAssets.
    std::vector<std::shared_ptr<const PHObject>> loadObjects(SqlConnection& db, PHObjectKind kind, const qint64* ids,
                                                              size_t count);

    // Inserts a new asset row (uuid filled in when empty). Returns the row id, 0 on failure (error on the connection).
    qint64 insertAsset(SqlConnection& db, PHAssetRecord& record, const QString& contentKey = {});

    // Test hook: the next fetch of objects of `kind` that the calling thread makes from this library fails.
    void injectFetchFailure(PHObjectKind kind, PHError error);
    std::optional<PHError> takeInjectedFetchFailure(PHObjectKind kind);

    // Stored paths of originals copied into the library are relative to its folder.
    QString resolveOriginalPath(const QString& stored) const;
    QString storedOriginalPath(const QString& absolute) const;

private:
    friend class PooledConnection;
    LibraryCore() = default;
    bool initialise(bool create, QString* error);
    static bool upgrade(SqlConnection& db, QString* error);
    void giveBack(std::unique_ptr<SqlConnection> connection);

    QString m_bundlePath;
    QString m_uuid;
    QString m_writerToken;
    CommitLog m_commits;
    LibraryOrder m_libraryOrder;
    std::mutex m_poolMutex;
    std::vector<std::unique_ptr<SqlConnection>> m_pool;

    struct InjectedFetchFailure {
        std::thread::id thread;
        PHObjectKind kind;
        PHError error;
    };
    std::atomic<bool> m_hasInjectedFetchFailures{false};
    std::mutex m_injectedMutex;
    std::vector<InjectedFetchFailure> m_injectedFetchFailures;
};

} // namespace PhotosInternal
