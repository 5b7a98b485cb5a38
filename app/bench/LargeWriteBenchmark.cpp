// Writing to every photo of the whole library in the main window, at 100,000 and at 1,000,000 photos: a keyword hot
// key, a star rating, the favourite flag, a title typed into the inspector, a pasted location and a new album made
// from everything selected, each undone and redone. For each change: until
// the library holds it (read back from a connection of its own on another thread, as another program would see
// it), the longest stretch the main thread was busy from the key until the change has settled, and the peak memory
// meanwhile. Each size runs in a process of its own (the library gateway opens one library per process); this
// program starts them and compares their figures.

#include "app/bench/MainWindowHarness.h"
#include "bench/photos/BenchLibrary.h"
#include "bench/support/BenchSummary.h"
#include "library/PhotoLibraryManager.h"
#include "library/PhotoLibraryTask.h"
#include "platform/core/UndoManager.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHAssetSubset.h"
#include "platform/photos/PHKeyword.h"
#include "platform/photos/PHKeywordChangeRequest.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "platform/photos/internal/LibraryCore.h"
#include "platform/photos/internal/FetchResultData.h"
#include "platform/photos/internal/RowSet.h"
#include "platform/photos/internal/Sql.h"
#include "platform/testing/PrivateFolders.h"
#include "viewer/CoordinatesPasteboard.h"
#include "viewer/ViewerCommandPrompts.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMimeData>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <future>
#include <map>

using namespace largelibrary;
using PhotosInternal::RowSet;
using PhotosInternal::SqlConnection;

namespace {

constexpr const char* kPhotosVariable = "MORVANE_LARGE_WRITE_PHOTOS";
constexpr const char* kResultsVariable = "MORVANE_LARGE_WRITE_RESULTS";
constexpr int kRounds = 3;
// Set to kinds' keys separated by commas ("keyword,favorite"), the child measures only those, for a profile by hand
// (the runner never sets it; the comparison then reports rounds missing).
constexpr const char* kOnlyKindsVariable = "MORVANE_LARGE_WRITE_ONLY";
// The keyword the hot key switches: the bench library gives it to about a tenth of the photos.
constexpr const char* kHotKeyword = BenchLibrary::kRareKeyword;
constexpr Qt::Key kHotKey = Qt::Key_F;
constexpr int kRating = 3;
// The title typed, the place pasted (thousandths of a degree) and the new album's title.
constexpr const char* kTitle = "Everywhere at once";
constexpr qint64 kLatitude = 48860;
constexpr qint64 kLongitude = 2350;
constexpr const char* kAlbumTitle = "Every photo as shown";

struct Kind {
    const char* key;
    const char* figure;
};
const Kind kKinds[] = {
    {"keyword", "Keyword hot key on every photo"},
    {"rating", "Star rating (Ctrl+3) on every photo"},
    {"favorite", "Favourite on every photo"},
    {"title", "Title typed into the inspector for every photo"},
    {"location", "Location pasted on every photo"},
    {"album", "New Album from every photo"},
};

bool runsKind(const char* key)
{
    const QString chosen = qEnvironmentVariable(kOnlyKindsVariable);
    return chosen.isEmpty() || chosen.split(QLatin1Char(',')).contains(QString::fromLatin1(key));
}
struct Phase {
    const char* key;
    const char* figure;
};
const Phase kPhases[] = {{"do", ""}, {"undo", ", undone"}, {"redo", ", redone"}};
constexpr double kLandedGoal = 2.0;     // seconds at 1M
constexpr double kMainGoal = 50e-3;     // seconds at 1M
constexpr double kMemoryGoal = 1024.0;  // megabytes at 1M

// The most the process's resident memory has been since the last reset.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

bool changesComplete()
{
    for (const auto& task : PhotoLibraryTask::tasks())
        if (!task->isReady())
            return false;
    return true;
}

// One figure of the library read back on a connection of its own.
qint64 readNumber(SqlConnection& db, const char* sql, std::optional<qint64> value = std::nullopt)
{
    auto q = db.prepare(sql);
    if (value)
        q.bind(1, *value);
    return q.next() ? q.int64(0) : -1;
}

// What the library says about the written values: the hot keyword's photos, each star rating's, the favourites;
// the titles and the locations as sums that tell each photo's own value from another's (a value given back to the
// wrong photos, or one value to all, changes them); the new albums, their photos and their order. A kind reads only
// its own figures ("" reads all).
struct LibraryState {
    qint64 keyword = 0;
    std::vector<qint64> stars;
    qint64 favorites = 0;
    qint64 titled = 0, titleLength = 0, titleMark = 0;
    qint64 located = 0, latitudes = 0, longitudeMark = 0;
    qint64 albums = 0, albumPhotos = 0, albumOrderMark = 0;
    friend bool operator==(const LibraryState&, const LibraryState&) = default;
};

// Marks of an order: each position weighed by its photo, so another order gives another sum.
qint64 orderMark(qint64 position, qint64 row) { return (position % 1009) * (row % 1013); }

class LibraryReader {
public:
    explicit LibraryReader(const QString& databasePath) : m_path(databasePath) { }

    std::unique_ptr<SqlConnection> open() const
    {
        QString error;
        return SqlConnection::open(m_path, false, true, &error);
    }
    static qint64 keywordId(SqlConnection& db, const QString& title)
    {
        auto q = db.prepare("SELECT id FROM keyword WHERE title = ? ORDER BY id LIMIT 1");
        q.bind(1, title);
        return q.next() ? q.int64(0) : 0;
    }
    static LibraryState state(SqlConnection& db, const std::string& kind = {})
    {
        const auto reads = [&kind](const char* key) { return kind.empty() || kind == key; };
        db.execute("BEGIN");
        LibraryState state;
        const char* links = "SELECT count(*) FROM asset_keyword WHERE keyword_id = ?";
        if (reads("keyword"))
            state.keyword = readNumber(db, links, keywordId(db, QString::fromUtf8(kHotKeyword)));
        if (reads("rating"))
            for (int stars = 1; stars <= 5; ++stars)
                state.stars.push_back(readNumber(db, links, keywordId(db, QStringLiteral("%1 Star").arg(stars))));
        if (reads("favorite"))
            state.favorites = readNumber(db, "SELECT count(*) FROM asset WHERE trashed = 0 AND favorite = 1");
        if (reads("title")) {
            auto q = db.prepare("SELECT count(title), total(length(title)), total((id % 1000) * length(title)) "
                                "FROM asset WHERE trashed = 0");
            if (q.next())
                state = withTitles(state, q.int64(0), qint64(q.real(1)), qint64(q.real(2)));
        }
        if (reads("location")) {
            auto q = db.prepare("SELECT count(latitude), total(CAST(round(latitude * 1000) AS INTEGER)), "
                                "total((id % 1000) * CAST(round(longitude * 1000) AS INTEGER)) FROM asset WHERE trashed = 0");
            if (q.next()) {
                state.located = q.int64(0);
                state.latitudes = qint64(q.real(1));
                state.longitudeMark = qint64(q.real(2));
            }
        }
        if (reads("album")) {
            auto q = db.prepare("SELECT count(DISTINCT c.id), count(a.asset_id), "
                                "total((a.position % 1009) * (a.asset_id % 1013)) FROM collection c "
                                "LEFT JOIN album_asset a ON a.album_id = c.id WHERE c.title = ?");
            q.bind(1, QString::fromUtf8(kAlbumTitle));
            if (q.next()) {
                state.albums = q.int64(0);
                state.albumPhotos = q.int64(1);
                state.albumOrderMark = qint64(q.real(2));
            }
        }
        db.execute("COMMIT");
        return state;
    }
    static LibraryState withTitles(LibraryState state, qint64 titled, qint64 length, qint64 mark)
    {
        state.titled = titled;
        state.titleLength = length;
        state.titleMark = mark;
        return state;
    }

private:
    QString m_path;
};

// What the written state depends on besides the kind: the sum of the photos' row marks, and the shown order's mark.
struct Expected {
    qint64 rowMarks = 0;  // total(id % 1000) over the photos
    qint64 shownOrder = 0; // the mark of the shown order
};

// The state every photo written by a kind has.
LibraryState written(const char* kind, const LibraryState& before, int photos, const Expected& expected)
{
    LibraryState after = before;
    const std::string key = kind;
    if (key == "keyword") {
        after.keyword = photos;
    } else if (key == "rating") {
        for (int stars = 1; stars <= 5; ++stars)
            after.stars[size_t(stars - 1)] = stars == kRating ? photos : 0;
    } else if (key == "favorite") {
        after.favorites = photos;
    } else if (key == "title") {
        const qint64 length = qint64(QString::fromUtf8(kTitle).size());
        after = LibraryReader::withTitles(after, photos, photos * length, expected.rowMarks * length);
    } else if (key == "location") {
        after.located = photos;
        after.latitudes = photos * kLatitude;
        after.longitudeMark = expected.rowMarks * kLongitude;
    } else {
        after.albums = before.albums + 1;
        after.albumPhotos = before.albumPhotos + photos;
        after.albumOrderMark = before.albumOrderMark + expected.shownOrder;
    }
    return after;
}

struct Outcome {
    double landed = -1;   // seconds from the key until the library held the change
    double longest = 0;   // seconds: the longest the main thread was busy at a time
    double peak = 0;      // megabytes
    bool ok = false;
};

// Does `act` on the main thread and runs its event loop until the library, read on another thread, holds
// `expected` and every library change of the window has completed, then a further moment for what follows.
Outcome measure(const LibraryReader& reader, const std::string& kind, const LibraryState& expected,
                const std::function<void()>& act)
{
    Outcome outcome;
    resetPeakMemory();
    std::atomic<bool> stop = false;
    const auto start = std::chrono::steady_clock::now();
    auto landed = std::async(std::launch::async, [&reader, &kind, &expected, &stop, start] {
        const auto db = reader.open();
        // Counted again only once another connection has committed: counting all the time would take a core from
        // the change it waits for.
        std::optional<qint64> seen;
        while (db && !stop) {
            const qint64 version = readNumber(*db, "PRAGMA data_version");
            if (version != seen) {
                seen = version;
                if (LibraryReader::state(*db, kind) == expected)
                    return seconds(start);
            }
            QThread::msleep(5);
        }
        return -1.0;
    });
    act();
    outcome.longest = seconds(start);
    QElapsedTimer guard;
    guard.start();
    const auto pump = [&outcome] {
        const auto step = std::chrono::steady_clock::now();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        outcome.longest = std::max(outcome.longest, seconds(step));
        QThread::usleep(200);
    };
    while (landed.wait_for(std::chrono::seconds(0)) != std::future_status::ready || !changesComplete()) {
        if (guard.elapsed() > kGuardMs) {
            stop = true;
            break;
        }
        pump();
    }
    outcome.landed = landed.get();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        pump();
    outcome.peak = peakMegabytes();
    outcome.ok = outcome.landed >= 0;
    return outcome;
}

ChildResults measureSize(int photos)
{
    ChildResults results;
    const auto fail = [&results](const QString& why) {
        if (results.error.isEmpty())
            results.error = why;
        return results;
    };
    const PHPhotoLibraryPtr library = openBenchLibrary(photos, results);
    if (!library)
        return results;
    const LibraryReader reader(library->core()->databasePath());
    const auto db = reader.open();
    if (!db)
        return fail(QStringLiteral("the benchmark library cannot be read"));
    const LibraryState original = LibraryReader::state(*db);
    if (original.keyword <= 0 || original.keyword >= photos || original.favorites <= 0 || original.favorites >= photos
        || original.titled <= 0 || original.titled >= photos || original.located <= 0 || original.located >= photos
        || original.albums != 0)
        return fail(QStringLiteral("the benchmark library is not as expected"));
    Expected expected;
    expected.rowMarks = readNumber(*db, "SELECT CAST(total(id % 1000) AS INTEGER) FROM asset WHERE trashed = 0");

    // The hot key's keyword gets its shortcut before the window reads the table.
    const PHKeywordPtr hot = PHKeyword::fetchKeywords(QStringList{QString::fromUtf8(kHotKeyword)},
                                                                PhotoLibraryManager::makeFetchOptions())
                                 .firstObject();
    if (!hot)
        return fail(QStringLiteral("no keyword for the hot key"));
    if (hot->shortcut() != std::optional<QString>(QStringLiteral("f"))) {
        std::atomic<bool> done = false;
        PhotoLibraryManager::setKeywordShortcut(QStringLiteral("f"), hot, nullptr, [&done](bool, const PHError&) { done = true; });
        if (!waitFor([&done] { return done.load(); }))
            return fail(QStringLiteral("the hot key's shortcut was not set"));
    }

    const PHFetchOptions options(library);
    const PHAssetCollectionPtr whole =
        PHAssetCollection::fetchAssetCollections(PHAssetCollectionType::SmartAlbum,
                                                 PHAssetCollectionSubtype::SmartAlbumUserLibrary, options)
            .firstObject();
    auto window = std::make_unique<Window>(whole, photos);
    if (!whole || !window->shown())
        return fail(QStringLiteral("the window did not show the library"));
    UndoManager* undoManager = window->controller()->window()->undoManager();
    // Shortcuts and the keyword table arrive in the event loop: a moment for them.
    QTest::qWait(500);
    // The new album holds the photos in the order the grid shows them.
    const std::vector<qint64>& shownRows = window->viewer()->assetCollection()->fetchResult().data()->ids();
    for (size_t i = 0; i < shownRows.size(); ++i)
        expected.shownOrder += orderMark(qint64(i), shownRows[i]);
    // The album's title is given where the prompt would ask for it.
    ViewerCommandPrompts::albumTitlePrompt() = [](QWidget*) { return std::optional<QString>(QString::fromUtf8(kAlbumTitle)); };

    const auto sendMenuCommand = [&](const char* action, qint64 tag) {
        QAction* item = window->menuItem(action, tag);
        ActionRouter::shared().validate(item);
        ActionRouter::shared().sendAction(action, nullptr, item, window->viewer()->view());
    };
    const std::map<std::string, std::function<void()>> acts = {
        {"keyword", [&] { QTest::keyClick(window->grid(), kHotKey); }},
        {"rating",
         [&] {
             QAction* item = window->menuItem("applyStarRating:", kRating);
             ActionRouter::shared().validate(item);
             ActionRouter::shared().sendAction("applyStarRating:", nullptr, item, window->viewer()->view());
         }},
        {"favorite",
         [&] {
             QAction* item = window->menuItem("toggleFavorite:", 2);
             ActionRouter::shared().validate(item);
             ActionRouter::shared().sendAction("toggleFavorite:", nullptr, item, window->viewer()->view());
         }},
        {"title",
         [&] {
             // Typed as a user types: the field, the text, Return.
             auto* field = window->inspector()->view()->findChild<QLineEdit*>(QStringLiteral("titleField"));
             QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
             field->selectAll();
             QTest::keyClicks(field, QString::fromUtf8(kTitle));
             QTest::keyClick(field, Qt::Key_Return);
         }},
        {"location", [&] { sendMenuCommand("pasteLocation:", 0); }},
        {"album", [&] { sendMenuCommand("createAlbum:", 0); }},
    };
    if (!window->menuItem("applyStarRating:", kRating) || !window->menuItem("toggleFavorite:", 2)
        || !window->menuItem("pasteLocation:", 0) || !window->menuItem("createAlbum:", 0))
        return fail(QStringLiteral("no rating, favourite, paste location or new album menu item"));
    if (!window->inspector()->view()->findChild<QLineEdit*>(QStringLiteral("titleField")))
        return fail(QStringLiteral("no title field in the inspector"));

    for (int round = 0; round < kRounds; ++round) {
        for (const Kind& kind : kKinds) {
            if (!runsKind(kind.key))
                continue;
            // The place to paste is on the clipboard before the key.
            QGuiApplication::clipboard()->setMimeData(
                CoordinatesPasteboard::mimeData({double(kLatitude) / 1000, double(kLongitude) / 1000}).release());
            window->grid()->setFocus();
            QTest::keyClick(window->grid(), Qt::Key_A, Qt::ControlModifier);
            if (!waitFor([&] { return window->selectionReady(photos); }))
                return fail(QStringLiteral("the inspector never showed the selection"));
            const LibraryState before = LibraryReader::state(*db, kind.key);
            const LibraryState after = written(kind.key, before, photos, expected);
            const auto record = [&](const char* phase, const Outcome& outcome) {
                const std::string key = std::string(kind.key) + "_" + phase;
                results.values[key + "_landed"].push_back(outcome.landed);
                results.values[key + "_main"].push_back(outcome.longest);
                results.values[key + "_peak"].push_back(outcome.peak);
            };
            const QString name = QString::fromUtf8(kind.figure);
            Outcome outcome = measure(reader, kind.key, after, acts.at(kind.key));
            if (!outcome.ok || LibraryReader::state(*db, kind.key) != after)
                return fail(name + QStringLiteral(": the library does not hold the change"));
            if (undoManager->canRedo() || !undoManager->canUndo())
                return fail(name + QStringLiteral(": not one undo step"));
            record("do", outcome);
            outcome = measure(reader, kind.key, before, [&] { undoManager->undo(); });
            if (!outcome.ok || LibraryReader::state(*db, kind.key) != before)
                return fail(name + QStringLiteral(": the undo did not restore the library"));
            record("undo", outcome);
            outcome = measure(reader, kind.key, after, [&] { undoManager->redo(); });
            if (!outcome.ok || LibraryReader::state(*db, kind.key) != after)
                return fail(name + QStringLiteral(": the redo did not write the change again"));
            record("redo", outcome);
            // Back as it was, for the next change.
            undoManager->undo();
            if (!waitFor([&] { return changesComplete() && LibraryReader::state(*db, kind.key) == before; }))
                return fail(name + QStringLiteral(": the second undo did not restore the library"));
            undoManager->removeAllActions();
        }
    }
    if (LibraryReader::state(*db) != original)
        return fail(QStringLiteral("the library did not end as it started"));
    return results;
}

void BM_LargeWriteOneSize(benchmark::State& state)
{
    const int photos = qEnvironmentVariableIntValue(kPhotosVariable);
    ChildResults results;
    for (auto _ : state)
        results = measureSize(photos);
    if (!writeChildResults(results, qEnvironmentVariable(kResultsVariable)))
        benchsummary::fail(state, "cannot write the results");
}

const bool kOneSizeRegistered = qEnvironmentVariableIsSet(kPhotosVariable)
    && benchmark::RegisterBenchmark("BM_LargeWriteOneSize", BM_LargeWriteOneSize)->Iterations(1) != nullptr;

// ---- both sizes, compared

ChildResults runSize(int photos) { return runChild(photos, "BM_LargeWriteOneSize", kPhotosVariable, kResultsVariable); }

void addRow(const std::string& figure, const std::vector<double>& small, const std::vector<double>& large, double goal,
            bool memory)
{
    addSizesRow(figure, small, large, goal, memory ? "MB" : "ms", size_t(kRounds));
}

void BM_LargeWrite(benchmark::State& state)
{
    ChildResults hundredThousand;
    ChildResults million;
    for (auto _ : state) {
        hundredThousand = runSize(100000);
        million = runSize(1000000);
    }
    // Each size's child read every change back from the library, after the change, its undo and its redo; an error
    // names the first check that did not hold.
    const QString error = !million.error.isEmpty() ? million.error : hundredThousand.error;
    benchsummary::check(state, error.isEmpty(), error.toStdString());
    for (const Kind& kind : kKinds) {
        for (const Phase& phase : kPhases) {
            const std::string key = std::string(kind.key) + "_" + phase.key;
            const std::string figure = std::string(kind.figure) + phase.figure;
            addRow(figure + " → in the library", hundredThousand.values[key + "_landed"],
                   million.values[key + "_landed"], kLandedGoal, false);
            addRow(figure + " → longest main-thread step", hundredThousand.values[key + "_main"],
                   million.values[key + "_main"], kMainGoal, false);
            state.counters[key + "_1M_ms"] = benchsummary::spread(million.values[key + "_landed"]).median * 1e3;
        }
        // Each round's peak: the highest of its change, undo and redo.
        const auto peaks = [&kind](ChildResults& results) {
            std::vector<double> rounds;
            const std::string key = kind.key;
            const auto& done = results.values[key + "_do_peak"];
            const auto& undone = results.values[key + "_undo_peak"];
            const auto& redone = results.values[key + "_redo_peak"];
            for (size_t i = 0; i < done.size() && i < undone.size() && i < redone.size(); ++i)
                rounds.push_back(std::max({done[i], undone[i], redone[i]}));
            return rounds;
        };
        addRow(std::string(kind.figure) + ", undone and redone → peak resident memory", peaks(hundredThousand),
               peaks(million), kMemoryGoal, true);
    }
}
BENCHMARK(BM_LargeWrite)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- quitting during a write: the application itself, started twice

namespace quitting {

constexpr double kEndGoal = 2.0; // seconds from the quit until the process has ended, at 1M

// A nanosecond moment of the steady clock, which every process of the machine shares.
qint64 now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Morvane (the probe) in the folders of `home`, on the library at `path`.
class Instance {
public:
    Instance(const QTemporaryDir& home, const QString& path, int photos, const char* role)
    {
        QProcessEnvironment environment = withPrivateFolders(QProcessEnvironment::systemEnvironment(), home.path());
        environment.insert(QStringLiteral("MORVANE_QUIT_PROBE_LIBRARY"), path);
        environment.insert(QStringLiteral("MORVANE_QUIT_PROBE_PHOTOS"), QString::number(photos));
        environment.insert(QStringLiteral("MORVANE_QUIT_PROBE_ROLE"), QString::fromLatin1(role));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setReadChannel(QProcess::StandardOutput);
        m_process.start(QStringLiteral(MORVANE_QUIT_PROBE), {});
    }
    ~Instance()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // The moment the probe printed after `word`; none when it ended or the guard ran out first.
    std::optional<qint64> moment(const QByteArray& word)
    {
        QElapsedTimer guard;
        guard.start();
        while (guard.elapsed() < kGuardMs) {
            while (m_process.canReadLine()) {
                const QList<QByteArray> fields = m_process.readLine().trimmed().split(' ');
                if (fields.size() == 2 && fields[0] == word)
                    return fields[1].toLongLong();
            }
            if (m_process.state() == QProcess::NotRunning)
                return std::nullopt;
            m_process.waitForReadyRead(100);
        }
        return std::nullopt;
    }
    // The moment the process ended; none when it had not by the guard or ended badly.
    std::optional<qint64> end()
    {
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(int(kGuardMs)))
            return std::nullopt;
        const qint64 ended = now();
        if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0)
            return std::nullopt;
        return ended;
    }
    QByteArray errors() { return m_process.readAllStandardError(); }

private:
    QProcess m_process;
};

// The photos carrying the hot keyword, read on a connection of its own.
RowSet carriers(SqlConnection& db)
{
    RowSet rows;
    auto q = db.prepare("SELECT asset_id FROM asset_keyword WHERE keyword_id = ? ORDER BY asset_id");
    q.bind(1, LibraryReader::keywordId(db, QString::fromUtf8(kHotKeyword)));
    while (q.next())
        rows.insert(q.int64(0));
    return rows;
}

// Each round: the first instance selects every photo, presses the hot key and quits; meanwhile a second start waits
// for it. Seconds from the quit until the first process ended, or the first check that did not hold.
ChildResults measureSize(int photos)
{
    ChildResults results;
    const auto fail = [&results, photos](const QString& why) {
        if (results.error.isEmpty())
            results.error = QStringLiteral("%1 photos: %2").arg(photos).arg(why);
        return results;
    };
    BenchLibrary& bench = BenchLibrary::withPhotos(photos);
    QString error;
    const PHPhotoLibraryPtr library = PHPhotoLibrary::open(bench.path, &error);
    if (!library)
        return fail(error);
    const LibraryReader reader(library->core()->databasePath());
    const auto db = reader.open();
    if (!db)
        return fail(QStringLiteral("the benchmark library cannot be read"));
    PHFetchOptions options(library);
    const PHKeywordPtr hot = PHKeyword::fetchKeywords(QStringList{QString::fromUtf8(kHotKeyword)}, options).firstObject();
    if (!hot)
        return fail(QStringLiteral("no keyword for the hot key"));
    if (hot->shortcut() != std::optional<QString>(QStringLiteral("f"))
        && !library->performChangesAndWait([&] { PHKeywordChangeRequest::changeRequest(*hot)->setShortcut(QStringLiteral("f")); }))
        return fail(QStringLiteral("the hot key's shortcut was not set"));
    const RowSet original = carriers(*db);
    if (original.empty() || qint64(original.size()) >= photos)
        return fail(QStringLiteral("the benchmark library is not as expected"));

    QTemporaryDir home;
    for (int round = 0; round < kRounds; ++round) {
        Instance first(home, bench.path, photos, "first");
        const std::optional<qint64> quit = first.moment("quit");
        if (!quit)
            return fail(QStringLiteral("the first instance never quit: ") + QString::fromUtf8(first.errors()));
        // A start while the first is still writing: it must wait for the first to end.
        Instance second(home, bench.path, photos, "second");
        const std::optional<qint64> ended = first.end();
        if (!ended)
            return fail(QStringLiteral("the first instance did not end well: ") + QString::fromUtf8(first.errors()));
        results.values["quit_end"].push_back(double(*ended - *quit) * 1e-9);
        const std::optional<qint64> shown = second.moment("shown");
        if (!shown || !second.end())
            return fail(QStringLiteral("the second start did not run: ") + QString::fromUtf8(second.errors()));
        if (*shown < *ended)
            return fail(QStringLiteral("the second start showed its window while the first still ran"));
        // Whole or not at all.
        const RowSet now = carriers(*db);
        const bool untouched = now.size() == original.size();
        const bool whole = qint64(now.size()) == photos;
        if (!untouched && !whole)
            return fail(QStringLiteral("the change is in the library in part: %1 photos carry the keyword").arg(now.size()));
        results.values["quit_whole"].push_back(whole ? 1 : 0);
        if (whole) {
            // Back as it was, for the next round.
            RowSet added;
            for (qint64 row : now)
                if (!original.contains(row))
                    added.insert(row);
            const PHAssetSubset subset(library->core(), std::make_shared<const RowSet>(std::move(added)));
            if (!library->performChangesAndWait([&] { PHAssetChangeRequest::changeRequest(subset)->removeKeywords({hot}); })
                || carriers(*db).size() != original.size())
                return fail(QStringLiteral("the library could not be put back"));
        }
    }
    return results;
}

} // namespace quitting

void BM_LargeWriteQuit(benchmark::State& state)
{
    ChildResults hundredThousand;
    ChildResults million;
    for (auto _ : state) {
        hundredThousand = quitting::measureSize(100000);
        million = quitting::measureSize(1000000);
    }
    const QString error = !million.error.isEmpty() ? million.error : hundredThousand.error;
    benchsummary::check(state, error.isEmpty(), error.toStdString());
    addRow("Quit during the keyword hot key on every photo → process ended (the change whole or not at all; a second "
           "start waits for it)",
           hundredThousand.values["quit_end"], million.values["quit_end"], quitting::kEndGoal, false);
    state.counters["quit_1M_ms"] = benchsummary::spread(million.values["quit_end"]).median * 1e3;
    // How many rounds' changes were whole in the library (the rest left it untouched).
    double wholeSmall = 0, wholeLarge = 0;
    for (double whole : hundredThousand.values["quit_whole"])
        wholeSmall += whole;
    for (double whole : million.values["quit_whole"])
        wholeLarge += whole;
    state.counters["quit_whole_100k"] = wholeSmall;
    state.counters["quit_whole_1M"] = wholeLarge;
}
BENCHMARK(BM_LargeWriteQuit)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
