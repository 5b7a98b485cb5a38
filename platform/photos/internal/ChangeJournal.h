#pragma once

#include "platform/photos/internal/ChangeTransaction.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace PhotosInternal {

class SqlConnection;

// Every committed change leaves a short record in the library: the rows it touched and which opening of the
// library made it. Another process that has the library open reads the records of the changes it did not make and
// tells its observers about them as about its own. Old records are dropped; a reader that fell further behind
// than that reloads everything.
inline constexpr const char* kChangeJournalSql =
    "CREATE TABLE IF NOT EXISTS change_log (seq INTEGER PRIMARY KEY AUTOINCREMENT, writer TEXT NOT NULL, "
    "touched BLOB NOT NULL)";
inline constexpr qint64 kChangeJournalLength = 1000;

QByteArray encodeTouched(const TouchedSets& touched);
std::optional<TouchedSets> decodeTouched(const QByteArray& bytes);

// Inside the change's transaction: appends its record and drops the oldest. False on a database error.
bool appendChangeRecord(SqlConnection& db, const QString& writer, const TouchedSets& touched);

// What other writers changed since record `after`: their touched rows merged, and the newest record read.
struct ForeignChanges {
    qint64 newest = 0;
    bool anyRecord = false;     // records newer than `after` exist (ours or others')
    bool lostRecords = false;   // records this reader never saw were dropped, or cannot be read
    bool anyForeign = false;
    TouchedSets touched;
};
// Records after `after` not written by `self`. Nullopt on a database error.
std::optional<ForeignChanges> readForeignChanges(SqlConnection& db, qint64 after, const QString& self);
// The newest record's number (0 for none); nullopt on a database error.
std::optional<qint64> newestChangeRecord(SqlConnection& db);

} // namespace PhotosInternal
