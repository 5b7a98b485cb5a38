#pragma once

#include "platform/photos/PHError.h"
#include "platform/photos/PHObject.h"
#include "platform/photos/internal/RowSet.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace PhotosInternal {

class LibraryCore;
class SqlConnection;

// What the touched photos changed in. Change details of a list whose query reads none of these keep the list and
// only mark the touched photos in it, without looking them up again.
enum AssetColumn : unsigned {
    KeywordLinksColumn = 1,
    FavoriteColumn = 2,
    TitleColumn = 4,
    LocationColumns = 8,
    OtherAssetColumns = 0x8000, // anything else (trashing, a new photo)
};

// What one transaction touched, by row id: change details mark these objects as changed, and object details
// report them.
struct TouchedSets {
    RowSet assets;
    RowSet keywords;
    RowSet collections;
    RowSet trashedAssets;
    RowSet deletedKeywords;
    RowSet deletedCollections;
    QSet<QString> assetAttributeUuids; // assets whose additional attributes (the title) changed
    RowSet attributeAssets;            // the same by row, for changes to many photos (no text each)
    bool orderChanged = false;         // an order changed that belongs to no object (the top level)
    bool everything = false;           // anything may have changed (a change made elsewhere that left no record)
    unsigned assetColumns = 0;         // AssetColumn flags of what the touched photos changed in; 0: not known
    bool isEmpty() const
    {
        return !orderChanged && !everything && assets.empty() && keywords.empty() && collections.empty() && trashedAssets.empty()
            && deletedKeywords.empty() && deletedCollections.empty() && assetAttributeUuids.isEmpty()
            && attributeAssets.empty();
    }
};

// The state of one change while it is applied inside its database transaction.
class ChangeTransaction {
public:
    ChangeTransaction(LibraryCore& core, SqlConnection& db) : core(core), db(db) { }

    LibraryCore& core;
    SqlConnection& db;
    TouchedSets touched;
    PHError error;

    bool fail(int code, const QString& description);
    bool failFromDatabase();
    // The row of an object (or of a placeholder made earlier in the block) of the given kind; 0 and an error when
    // it does not exist (any more).
    qint64 rowOf(const PHObject& object, PHObjectKind kind);
    qint64 rowOfIdentifier(const QString& localIdentifier, PHObjectKind kind);

    // An album's manual order, and writing a new one (positions 0..n-1).
    std::vector<qint64> albumOrder(qint64 album);
    bool writeAlbumOrder(qint64 album, const std::vector<qint64>& assets);
    // The user collections in a folder (or at the top level for nullopt), in order; and writing a new order.
    std::vector<qint64> childOrder(std::optional<qint64> folder);
    bool writeChildOrder(std::optional<qint64> folder, const std::vector<qint64>& children);
    // A new user album or folder at the end of the top level (a folder request may move it in the same block).
    bool insertTopLevelCollection(const QString& uuid, int kind, int type, int subtype,
                                  const std::optional<QString>& title);
    std::optional<qint64> parentOf(qint64 collection);
    bool isFolderOrDescendant(qint64 candidate, qint64 folder); // candidate == folder or lies inside it
    bool bumpVersion(const char* table, qint64 row);
};

using ChangeOperation = std::function<bool(ChangeTransaction&)>;

// The requests of one change block, recorded on the change thread while the block runs.
class ChangeBlock {
public:
    explicit ChangeBlock(std::shared_ptr<LibraryCore> core) : m_core(std::move(core)) { }

    // The block running on this thread, or null outside a change block.
    static std::shared_ptr<ChangeBlock> current();
    // Makes `block` current on this thread for the lifetime of the scope.
    class Scope {
    public:
        explicit Scope(std::shared_ptr<ChangeBlock> block);
        ~Scope();
    };

    const std::shared_ptr<LibraryCore>& core() const { return m_core; }
    // Appends an operation; false (and nothing recorded) once the block has ended or on another thread.
    bool record(ChangeOperation operation);
    void close() { m_open = false; }
    bool isOpen() const { return m_open; }
    const std::vector<ChangeOperation>& operations() const { return m_operations; }

private:
    std::shared_ptr<LibraryCore> m_core;
    std::vector<ChangeOperation> m_operations;
    bool m_open = true;
};

// The current block when `object` belongs to its library; null (with a line on standard error) otherwise.
std::shared_ptr<ChangeBlock> blockFor(const char* what, const PHObject* object = nullptr);

} // namespace PhotosInternal
