#pragma once

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHPhotoLibrary.h"

#include <QHash>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace PhotosInternal {
class PooledConnection;
struct TouchedSets;
}

// Fills a library directly, without change requests or notifications to this process: for the library tool (import,
// demo) and for test fixtures. Other processes that have the library open hear of what it added. Everything added between construction and commit() lands in one transaction; destroying the
// builder without committing leaves the library as it was.
class PHLibraryBuilder {
public:
    explicit PHLibraryBuilder(PHPhotoLibraryPtr library);
    ~PHLibraryBuilder();
    PHLibraryBuilder(const PHLibraryBuilder&) = delete;
    PHLibraryBuilder& operator=(const PHLibraryBuilder&) = delete;

    // Adds a photo or video; gives its snapshot, or null on failure (see lastError()). `contentKey` identifies the
    // file's content for duplicate detection (see hasContent()).
    PHAssetPtr addAsset(PHAssetRecord record, const QString& contentKey = {});
    bool hasContent(const QString& contentKey);
    // The originals (absolute paths) of the photos whose content key is `contentKey`.
    QStringList originalPathsWithContent(const QString& contentKey);
    bool hasOriginalPath(const QString& absolutePath);

    // Keywords; gives the keyword's local identifier (empty on failure).
    QString addKeyword(const std::optional<QString>& title, const std::optional<QString>& shortcut = std::nullopt);
    bool addKeywordsToAsset(const QString& assetLocalIdentifier, const QStringList& keywordLocalIdentifiers);

    // Collections; a parent is a folder's local identifier, empty for the top level. Children keep the order in
    // which they are added. Albums keep the order of `assets` as their manual order.
    QString addFolder(const QString& title, const QString& parentFolder = {});
    QString addAlbum(const QString& title, const QStringList& assets = {}, const QString& parentFolder = {},
                     quint32 customSortKey = 0, bool customSortAscending = true);
    QString addSharedAlbum(const QString& title, bool owned, bool canContribute, const QStringList& assets = {});
    // A user smart album whose rule is the stored form of an internal predicate (PHPredicate::toJson()).
    QString addUserSmartAlbum(const QString& title, const QByteArray& rule, const QString& parentFolder = {});
    bool addAssetsToAlbum(const QString& albumLocalIdentifier, const QStringList& assets);

    // For filling a new library with many rows at once (the demo, benchmark libraries): the secondary indexes of
    // the photo, keyword and album member tables are dropped before the first row and made again by commit(), as
    // sorting a finished table costs far less than keeping each index in order through every insert. Lookups by
    // content or path (hasContent, originalPathsWithContent, hasOriginalPath) scan the table until then. Call it
    // before adding anything.
    void deferIndexes() { m_deferIndexes = true; }

    bool commit(QString* error = nullptr);
    QString lastError() const { return m_error; }

private:
    struct Private;
    bool ensureTransaction();
    qint64 rowIdOf(const char* table, const QString& localIdentifier);
    qint64 assetRowId(const QString& localIdentifier);
    qint64 keywordRowId(const QString& localIdentifier);
    bool dropDeferredIndexes();
    QString addCollection(int kind, int type, qint64 subtype, const QString& title, const QString& parentFolder,
                          const QString& suffix, quint32 sortKey, bool ascending, bool owned, bool canContribute,
                          const QByteArray& rule);

    PHPhotoLibraryPtr m_library;
    std::unique_ptr<PhotosInternal::PooledConnection> m_db;
    std::unique_ptr<PhotosInternal::TouchedSets> m_touched; // what the transaction added, for its change record
    bool m_inTransaction = false;
    bool m_deferIndexes = false;
    std::vector<std::string> m_deferredIndexes; // the statements that make the dropped indexes again
    // The photo added last (its keywords usually follow) and every keyword's row, so that neither is looked up by
    // identifier again.
    QString m_lastAsset;
    qint64 m_lastAssetId = 0;
    QHash<QString, qint64> m_keywordIds;
    // In a bulk load, every photo added (by identifier, sorted when first searched), for the albums that follow.
    bool m_keepAdded = false;
    bool m_addedSorted = true;
    std::vector<std::pair<QUuid, qint64>> m_added;
    QString m_error;
};
