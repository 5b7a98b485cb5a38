#pragma once

// The metadata library (exiv2) keeps process-wide state: its XMP parser must be set up once, before any two threads
// read files, and torn down at exit. Every reader and writer of metadata calls ensureInitialised() first; the
// first call does the set-up, later calls return at once (and wait while the first is still running).
namespace MetadataLibrary {

void ensureInitialised();

} // namespace MetadataLibrary
