#pragma once

#include <QStringList>

// The metadata library (exiv2) keeps process-wide state: its XMP parser must be set up once, before any two threads
// read files, and torn down at exit. Every reader and writer of metadata calls ensureInitialised() first; the
// first call does the set-up, later calls return at once (and wait while the first is still running).
namespace MetadataLibrary {

void ensureInitialised();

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
