#pragma once

#include "geotagging/GPXPoint.h"
#include "geotagging/GPXTrack.h"
#include "geotagging/GPXValueKey.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Reads one GPX file (1.0 or 1.1, with the temperature and depth elements of the track-point extension) into
// tracks, waypoints and the value set, in one streaming pass: the XML is never held as a tree, and no single text
// or markup token may grow without bound. Runs wholly on the calling thread.
class GPXParser {
public:
    explicit GPXParser(const QUrl& gpxFileURL);
    ~GPXParser();
    GPXParser(const GPXParser&) = delete;
    GPXParser& operator=(const GPXParser&) = delete;

    const QUrl& gpxFileURL() const;

    // True when the document was read to its end without an error; only then are the results the file's content.
    bool parse();

    // Reads the document from `source` instead of the file (tests and fuzzing); the file URL still names tracks.
    // The source fills the buffer and returns the number of bytes, 0 at the end, -1 on a read error, or kStopped
    // when its owner no longer wants the document (the parse then ends quietly: nothing went wrong with the file).
    using ByteSource = std::function<qint64(char* buffer, qint64 capacity)>;
    static constexpr qint64 kStopped = -2;
    bool parse(const ByteSource& source);

    const std::optional<std::vector<GPXTrack>>& tracks() const;
    const std::optional<GPXValueKeySet>& trackValueKeyPaths() const;
    const std::optional<std::vector<GPXPoint>>& waypoints() const;
    std::optional<std::vector<GPXTrack>> takeTracks();  // moves the tracks out, leaving them absent
    int trackNameIndex() const;

    // Character data kept for one element; longer texts are cut there and do not count as numbers or times.
    static constexpr qint64 textLimit = qint64{1} << 20;
    // Largest markup token (a tag with its attributes, a comment) that is buffered before the file is refused.
    static constexpr qint64 tokenLimit = qint64{16} << 20;

    struct Private;

private:
    std::unique_ptr<Private> d;
};
