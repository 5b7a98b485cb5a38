#pragma once

#include <QStringList>

// The metadata library (exiv2) keeps process-wide state: its XMP parser must be set up once, before any two threads
// read files, and torn down at exit. Every reader and writer of metadata calls ensureInitialised() first; the
// first call does the set-up, later calls return at once (and wait while the first is still running).
namespace MetadataLibrary {

void ensureInitialised();

// Held by whoever reads or writes one file's metadata, from opening the file until its values are read out and the
// image is gone. The XMP parser learns every namespace a file declares into one table for the whole process, and a
// file that gives a prefix another file used for another namespace re-points that prefix, while other threads build
// keys from the same table: unguarded, a file's XMP was then lost now and then, and which file drew a complaint
// depended on which went first. So one file at a time uses the parser, and what a file taught the table is
// forgotten when its access ends: each file is read as if it were the only one.
class FileAccess {
public:
    FileAccess();
    ~FileAccess();
    FileAccess(const FileAccess&) = delete;
    FileAccess& operator=(const FileAccess&) = delete;
};

// Collects what the metadata library and the image decoders report while one file is read on this thread, instead
// of letting them print it: the reader turns it into one line in words about that file. Messages on threads
// without a capture are dropped.
class WarningCapture {
public:
    WarningCapture();
    ~WarningCapture();
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;

    const QStringList& messages() const { return m_messages; }
    void add(const QString& message);

private:
    WarningCapture* m_outer;
    QStringList m_messages;
};

} // namespace MetadataLibrary
