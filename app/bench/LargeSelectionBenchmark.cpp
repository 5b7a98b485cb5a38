// Selecting every photo of the whole library in the main window, at 100,000 and at 1,000,000 photos: until the grid
// is painted and until the viewer, the inspector and the menus are ready; deselecting; the favourites filter after a
// select-all; quitting with everything selected and starting again; the single view of everything selected; the
// memory the selection holds. Each size runs in a process of its own (the library gateway opens one library per
// process); this program starts them and compares their figures.

#include "app/bench/MainWindowHarness.h"
#include "bench/photos/BenchLibrary.h"
#include "bench/support/BenchSummary.h"
#include "itemviews/detail/PhotoSingleViewController.h"
#include "itemviews/detail/SingleScrollView.h"
#include "itemviews/grid/PhotoGridCollectionView.h"
#include "itemviews/grid/PhotoGridViewController.h"
#include "itemviews/inspector/InspectorViewController.h"
#include "library/AssetCollection.h"
#include "library/AssetSelection.h"
#include "library/PhotoLibraryManager.h"
#include "platform/actions/ActionRouter.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "platform/photos/PHPredicate.h"
#include "platform/widgets/TokenField.h"
#include "ui/controls/PhotoSingleImageView.h"
#include "ui/window/MainWindow.h"
#include "viewer/CollectionStateStore.h"
#include "viewer/MainViewerViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

using namespace largelibrary;

namespace {

constexpr const char* kPhotosVariable = "MORVANE_LARGE_SELECTION_PHOTOS";
constexpr const char* kResultsVariable = "MORVANE_LARGE_SELECTION_RESULTS";
// Set to a number, it makes selections up to that many photos go through their photo objects as every selection
// did before (for a comparison by hand; the runner never sets it).
constexpr const char* kObjectLimitVariable = "MORVANE_LARGE_SELECTION_OBJECT_LIMIT";
constexpr int kRounds = 3;
// Set, the child measures only the first select all of its process (the parent starts one such child per round).
constexpr const char* kFirstOnlyVariable = "MORVANE_LARGE_SELECTION_FIRST_ONLY";

struct Step {
    const char* key;
    const char* figure;
    double goal; // at 1,000,000 photos: seconds, or megabytes for memory
};
const Step kSteps[] = {
    {"painted", "Select all (Ctrl+A) → grid painted", 50e-3},
    {"ready", "Select all (Ctrl+A) → viewer, inspector and menus ready", 300e-3},
    {"deselect", "Deselect all (a click on the grid's background) → inspector empty", 50e-3},
    {"favorites", "Favourites filter after a select all → grid and inspector ready", 200e-3},
    {"quit", "Quit with everything selected → remembered state written", 1.0},
    {"start", "Start after quitting with everything selected → photos and inspector shown", 1.5},
    {"single", "Select all, then single view → first photo shown", 300e-3},
    // The library's titles are read off the main thread: the key keeps it only for the photos near the start.
    {"typeselect", "Type a letter no title starts with (nothing selected) → main thread free again", 50e-3},
    {"memory", "Resident memory after select all", 1024.0},
};
// The first select all of a process: what loads only once (the inspector's map among them) is in it.
const Step kFirstStep = {"first", "First select all after start (Ctrl+A) → viewer, inspector and menus ready", 300e-3};

// A fresh process: the window shows, a moment passes as it does before a user's first key, then select all.
ChildResults measureFirstSelectAll(int photos)
{
    ChildResults results;
    const PHPhotoLibraryPtr library = openBenchLibrary(photos, results);
    if (!library)
        return results;
    const PHAssetCollectionPtr whole =
        PHAssetCollection::fetchAssetCollections(PHAssetCollectionType::SmartAlbum,
                                                 PHAssetCollectionSubtype::SmartAlbumUserLibrary, PHFetchOptions(library))
            .firstObject();
    if (!whole) {
        results.error = QStringLiteral("the benchmark library is not as expected");
        return results;
    }
    auto window = std::make_unique<Window>(whole, photos);
    if (!window->shown()) {
        results.error = QStringLiteral("the window did not show the library");
        return results;
    }
    QTest::qWait(1000);
    window->grid()->setFocus();
    const auto start = std::chrono::steady_clock::now();
    QTest::keyClick(window->grid(), Qt::Key_A, Qt::ControlModifier);
    if (!waitFor([&] { return window->selectionReady(photos); })) {
        results.error = QStringLiteral("the inspector never showed the first selection");
        return results;
    }
    window->validateMenus();
    results.values[kFirstStep.key].push_back(seconds(start));
    if (window->titlePlaceholder() != QStringLiteral("Multiple Values"))
        results.error = QStringLiteral("the inspector shows %1 for every photo").arg(window->titlePlaceholder());
    return results;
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
    const PHFetchOptions options(library);
    const PHAssetCollectionPtr whole =
        PHAssetCollection::fetchAssetCollections(PHAssetCollectionType::SmartAlbum,
                                                 PHAssetCollectionSubtype::SmartAlbumUserLibrary, options)
            .firstObject();
    PHFetchOptions favoritesOnly(library);
    favoritesOnly.setPredicate(PHPredicate::comparison(PHPredicate::Key::Favorite, PHPredicate::Operator::Equal, true));
    const int favorites = PHAsset::fetchAssets(favoritesOnly).count();
    if (!whole || PHAsset::fetchAssets(options).count() != photos || favorites <= 0)
        return fail(QStringLiteral("the benchmark library is not as expected"));

    auto window = std::make_unique<Window>(whole, photos);
    if (!window->shown())
        return fail(QStringLiteral("the window did not show the library"));
    const auto selectAll = [&] {
        window->grid()->setFocus();
        QTest::keyClick(window->grid(), Qt::Key_A, Qt::ControlModifier);
    };
    // Until the viewer has the whole selection, the inspector shows it and the menus are validated.
    const auto untilReady = [&](int count) {
        if (!waitFor([&] { return window->selectionReady(count); }))
            return false;
        window->validateMenus();
        return true;
    };

    for (int round = 0; round < kRounds; ++round) {
        // Type-to-select with a letter that starts no title (the generator's titles all start with "Photo"): every
        // title is looked at (past the photos near the start, off the main thread), nothing is selected; a moment
        // later "p" selects a photo of such a title.
        window->grid()->setFocus();
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        auto start = std::chrono::steady_clock::now();
        QTest::keyClick(window->grid(), Qt::Key_Q);
        results.values["typeselect"].push_back(seconds(start));
        if (!window->grid()->selectionModel()->selectedIndexes().isEmpty())
            return fail(QStringLiteral("typing q selected a photo"));
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClick(window->grid(), Qt::Key_P);
        const QModelIndexList typed = window->grid()->selectionModel()->selectedIndexes();
        const PHAssetPtr found = typed.size() == 1 ? window->viewer()->assetCollection()->asset(typed.front().row()) : nullptr;
        if (!found || !found->title().value_or(QString()).startsWith(QLatin1Char('P')))
            return fail(QStringLiteral("typing p did not select a photo titled so"));
        QTest::mouseClick(window->grid()->viewport(), Qt::LeftButton, {}, *window->background());
        if (!waitFor([&] { return window->inspectorEmpty(); }))
            return fail(QStringLiteral("the inspector kept the typed selection"));

        // Select all.
        start = std::chrono::steady_clock::now();
        selectAll();
        window->grid()->viewport()->repaint();
        results.values["painted"].push_back(seconds(start));
        QItemSelectionModel* selection = window->grid()->selectionModel();
        if (!selection->isSelected(window->grid()->model()->index(0, 0))
            || !selection->isSelected(window->grid()->model()->index(photos - 1, 0)))
            return fail(QStringLiteral("Ctrl+A did not select every photo in the grid"));
        if (!untilReady(photos))
            return fail(QStringLiteral("the inspector never showed the selection"));
        results.values["ready"].push_back(seconds(start));
        if (window->titlePlaceholder() != QStringLiteral("Multiple Values")
            || !window->keywordField().split(QLatin1Char(',')).contains(QString::fromUtf8(BenchLibrary::kCommonKeyword)))
            return fail(QStringLiteral("the inspector shows %1 / %2 for every photo")
                            .arg(window->titlePlaceholder(), window->keywordField()));
        if (round == 0)
            results.values["memory"].push_back(residentMegabytes());

        // Deselect.
        const std::optional<QPoint> background = window->background();
        if (!background)
            return fail(QStringLiteral("the grid shows no background to click"));
        start = std::chrono::steady_clock::now();
        QTest::mouseClick(window->grid()->viewport(), Qt::LeftButton, {}, *background);
        if (!waitFor([&] { return window->inspectorEmpty(); }))
            return fail(QStringLiteral("the inspector kept the selection"));
        results.values["deselect"].push_back(seconds(start));

        // The favourites filter after a select-all, then back.
        selectAll();
        if (!untilReady(photos))
            return fail(QStringLiteral("the inspector never showed the selection"));
        QAction* filter = window->menuItem("filterWithFavorite:", 1);
        if (!filter)
            return fail(QStringLiteral("no favourites filter item"));
        start = std::chrono::steady_clock::now();
        // Validated as the menu does when it opens, then chosen from the viewer; the grid's count tells whether it
        // took.
        ActionRouter::shared().validate(filter);
        ActionRouter::shared().sendAction("filterWithFavorite:", nullptr, filter, window->viewer()->view());
        if (!waitFor([&] {
                return window->grid()->model()->rowCount() == favorites
                    && (window->inspectorEmpty() || window->inspectorShows(window->viewer()->selection()->count()));
            }))
            return fail(QStringLiteral("the filter did not show the favourites"));
        window->grid()->viewport()->repaint();
        results.values["favorites"].push_back(seconds(start));
        ActionRouter::shared().sendAction("filterWithFavorite:", nullptr, filter, window->viewer()->view());
        if (!waitFor([&] { return window->grid()->model()->rowCount() == photos; }))
            return fail(QStringLiteral("clearing the filter did not show every photo"));

        // Quit with everything selected, then start again.
        selectAll();
        if (!untilReady(photos))
            return fail(QStringLiteral("the inspector never showed the selection"));
        start = std::chrono::steady_clock::now();
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
        UserDefaults::standard().synchronize();
        results.values["quit"].push_back(seconds(start));
        window.reset();
        QCoreApplication::processEvents();

        start = std::chrono::steady_clock::now();
        window = std::make_unique<Window>(whole, photos);
        if (!window->shown() || !waitFor([&] { return window->selectionReady(photos); }))
            return fail(QStringLiteral("the start did not bring every photo back selected"));
        window->grid()->viewport()->repaint();
        results.values["start"].push_back(seconds(start));

        // Everything selected, then the single view: it shows the first selected photo.
        selectAll();
        if (!untilReady(photos))
            return fail(QStringLiteral("the inspector never showed the selection"));
        const PHAssetPtr first = window->viewer()->assetCollection()->asset(0);
        QAction* singleItem = window->menuItem("switchPresentation:", 2);
        QAction* gridItem = window->menuItem("switchPresentation:", 0);
        if (!first || !singleItem || !gridItem)
            return fail(QStringLiteral("no first photo or no presentation items"));
        start = std::chrono::steady_clock::now();
        ActionRouter::shared().validate(singleItem);
        ActionRouter::shared().sendAction("switchPresentation:", nullptr, singleItem, window->viewer()->view());
        if (!waitFor([&] { return window->singleShows(first->localIdentifier()); }))
            return fail(QStringLiteral("the single view did not show the first selected photo"));
        results.values["single"].push_back(seconds(start));
        ActionRouter::shared().sendAction("switchPresentation:", nullptr, gridItem, window->viewer()->view());
        if (!waitFor([&] { return window->grid()->isVisible(); }))
            return fail(QStringLiteral("the grid did not come back"));
        // Deselected again, so the next round starts as this one did.
        QTest::mouseClick(window->grid()->viewport(), Qt::LeftButton, {}, *window->background());
        if (!waitFor([&] { return window->inspectorEmpty(); }))
            return fail(QStringLiteral("the inspector kept the selection"));
    }
    return results;
}

void BM_LargeSelectionOneSize(benchmark::State& state)
{
    const int photos = qEnvironmentVariableIntValue(kPhotosVariable);
    if (qEnvironmentVariableIsSet(kObjectLimitVariable))
        AssetSelection::setObjectLimitForTesting(qEnvironmentVariableIntValue(kObjectLimitVariable));
    ChildResults results;
    for (auto _ : state)
        results = qEnvironmentVariableIsSet(kFirstOnlyVariable) ? measureFirstSelectAll(photos) : measureSize(photos);
    if (!writeChildResults(results, qEnvironmentVariable(kResultsVariable)))
        benchsummary::fail(state, "cannot write the results");
}

const bool kOneSizeRegistered = qEnvironmentVariableIsSet(kPhotosVariable)
    && benchmark::RegisterBenchmark("BM_LargeSelectionOneSize", BM_LargeSelectionOneSize)->Iterations(1) != nullptr;

// ---- both sizes, compared

ChildResults runSize(int photos) { return runChild(photos, "BM_LargeSelectionOneSize", kPhotosVariable, kResultsVariable); }

// The first select all of `kRounds` fresh processes, their rounds gathered.
void addFirstSelectAll(int photos, ChildResults& results)
{
    qputenv(kFirstOnlyVariable, "1");
    for (int round = 0; round < kRounds && results.error.isEmpty(); ++round) {
        ChildResults first = runSize(photos);
        if (!first.error.isEmpty())
            results.error = first.error;
        for (double value : first.values[kFirstStep.key])
            results.values[kFirstStep.key].push_back(value);
    }
    qunsetenv(kFirstOnlyVariable);
}

void BM_LargeSelection(benchmark::State& state)
{
    ChildResults hundredThousand;
    ChildResults million;
    for (auto _ : state) {
        hundredThousand = runSize(100000);
        addFirstSelectAll(100000, hundredThousand);
        million = runSize(1000000);
        addFirstSelectAll(1000000, million);
    }
    // Each size's child checked its library's size and what the grid, the inspector and the filter showed; an
    // error names the first check that did not hold.
    const QString error = !million.error.isEmpty() ? million.error : hundredThousand.error;
    benchsummary::check(state, error.isEmpty(), error.toStdString());
    std::vector<Step> steps(std::begin(kSteps), std::end(kSteps));
    steps.insert(steps.begin() + 1, kFirstStep);
    for (const Step& step : steps) {
        const bool memory = std::string(step.key) == "memory";
        const size_t wanted = memory ? 1 : size_t(kRounds);
        addSizesRow(step.figure, hundredThousand.values[step.key], million.values[step.key], step.goal,
                    memory ? "MB" : "ms", wanted);
        const double scale = memory ? 1 : 1e3;
        const auto small = benchsummary::spread(hundredThousand.values[step.key]);
        const auto large = benchsummary::spread(million.values[step.key]);
        state.counters[std::string(step.key) + "_1M"] = large.median * scale;
        state.counters[std::string(step.key) + "_100k"] = small.median * scale;
    }
}
BENCHMARK(BM_LargeSelection)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
