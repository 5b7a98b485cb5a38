#pragma once

#include <QStringList>

// Whole-file operations of the import: a key for a file's content, a byte-for-byte comparison and a copy that
// keeps the file's times.
namespace FileContent {

// "<size>:xxh128:<hash>" over every byte of the file; empty with the reason in words when it cannot be read.
QString key(const QString& path, QString* error = nullptr);

// True when both files can be read and hold the same bytes.
bool same(const QString& a, const QString& b);

// Copies `source` to the new file `target` (which must not exist) with permission bits `mode`, whatever the
// umask, and the source's access and modification times. A failed copy leaves no target behind.
bool copy(const QString& source, const QString& target, unsigned mode, QString* error);

// Waits until the files and folders at `paths` are on the disk: their content, and the names a folder holds. False
// with the first failure in words when one cannot be opened or the system reports a write error.
bool durable(const QStringList& paths, QString* error);

} // namespace FileContent
