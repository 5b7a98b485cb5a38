#pragma once

// The main window over a large library as the large-library benchmarks drive it: the menu bar routed as the
// application routes it, the grid, the viewer and the inspector, and the waits and readings they share.

#include "app/MainMenu.h"
#include "app/MainWindowController.h"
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
#include "platform/photos/PHPhotosPreferences.h"
#include "platform/widgets/TokenField.h"
#include "ui/controls/PhotoSingleImageView.h"
#include "ui/window/MainWindow.h"
#include "viewer/MainViewerViewController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace largelibrary {

constexpr qint64 kGuardMs = 180000;

inline double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs the event loop until `done`; false when the guard ran out first.
template <class Done> bool waitFor(Done done, qint64 guardMs = kGuardMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > guardMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(100);
    }
    return true;
}

inline double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// ---- each size in a process of its own (the library gateway opens one library per process)

// A child's figures, each a list of rounds, or the first check that did not hold.
struct ChildResults {
    std::map<std::string, std::vector<double>> values;
    QString error;
};

// In the child: the benchmark library of `photos` photos made the current one and opened; none, with the reason
// in `results.error`, when it cannot be.
inline PHPhotoLibraryPtr openBenchLibrary(int photos, ChildResults& results)
{
    BenchLibrary& bench = BenchLibrary::withPhotos(photos);
    QString error;
    if (!PHPhotosPreferences::setCurrentLibrary(bench.path, &error)) {
        results.error = error;
        return nullptr;
    }
    PHPhotoLibraryPtr library = PhotoLibraryManager::photoLibrary();
    if (!library)
        results.error = QStringLiteral("the benchmark library does not open");
    return library;
}

// Written by the child: a line per figure (its name, then its rounds, tab-separated), and an `error` line.
inline bool writeChildResults(const ChildResults& results, const QString& path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (!results.error.isEmpty())
        out.write("error\t" + results.error.toUtf8() + '\n');
    for (const auto& [key, values] : results.values) {
        QByteArray line = QByteArray::fromStdString(key);
        for (double value : values)
            line += '\t' + QByteArray::number(value, 'g', 9);
        out.write(line + '\n');
    }
    return out.flush();
}

// Runs this program again as the child `benchmark` at `photos` photos (told through `photosVariable`; its results
// come back through the file `resultsVariable` names) and reads what it wrote.
inline ChildResults runChild(int photos, const char* benchmark, const char* photosVariable, const char* resultsVariable)
{
    ChildResults results;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("results.tsv"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(photosVariable), QString::number(photos));
    environment.insert(QString::fromLatin1(resultsVariable), file);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=") + QString::fromLatin1(benchmark)});
    if (!child.waitForFinished(3600000) || child.exitCode() != 0) {
        results.error = QStringLiteral("the run at %1 photos did not finish").arg(photos);
        return results;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        results.error = QStringLiteral("the run at %1 photos left no results").arg(photos);
        return results;
    }
    for (const QByteArray& line : in.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 2)
            continue;
        if (fields[0] == "error") {
            results.error = QStringLiteral("%1 photos: %2").arg(photos).arg(QString::fromUtf8(fields[1]));
            continue;
        }
        for (qsizetype i = 1; i < fields.size(); ++i)
            results.values[fields[0].toStdString()].push_back(fields[i].toDouble());
    }
    return results;
}

// One row of a large-library table: a figure's rounds at 1M and at 100k, met when the median at 1M is within `goal`
// (seconds, or megabytes when `unit` is "MB"), with its growth from 100k to 1M in the value (growth compares two
// sizes of our own, not a peer). An ERROR row unless both sizes have `wanted` rounds.
inline void addSizesRow(const std::string& figure, const std::vector<double>& small, const std::vector<double>& large,
                        double goal, const std::string& unit, size_t wanted)
{
    const auto s = benchsummary::spread(small);
    const auto l = benchsummary::spread(large);
    const double scale = unit == "MB" ? 1 : 1e3;
    std::string why;
    if (s.count != wanted || l.count != wanted)
        why = "not every round completed";
    char growth[64];
    std::snprintf(growth, sizeof growth, "; %.2f× from 100k to 1M", s.median > 0 ? l.median / s.median : 0.0);
    char goalText[64];
    std::snprintf(goalText, sizeof goalText, "≤ %g %s at 1M", goal * scale, unit.c_str());
    benchsummary::addRow({figure,
                          "1M: " + benchsummary::formatSpread(l, scale, unit) + "; 100k: "
                              + benchsummary::formatSpread(s, scale, unit) + growth,
                          goalText, "", "", why.empty() && l.median <= goal, why});
}

// ---- one size, in a process of its own

// The main window over the whole library, with the menu bar routed as the application routes it.
class Window {
public:
    Window(const PHAssetCollectionPtr& library, int photos) : m_photos(photos)
    {
        m_controller = std::make_unique<MainWindowController>();
        m_bar = MainMenu::build();
        m_controller->window()->setMenuBar(m_bar);
        ActionRouter::shared().attachMenuBar(m_bar);
        ActionRouter::shared().setFallbackWindow(m_controller->window());
        m_controller->window()->resize(1200, 800);
        m_controller->showWindow(nullptr);
        m_controller->setCollection(library);
    }
    ~Window() { ActionRouter::shared().setFallbackWindow(nullptr); }

    bool shown()
    {
        return QTest::qWaitForWindowExposed(m_controller->window())
            && waitFor([this] { return grid()->model() && grid()->model()->rowCount() == m_photos && grid()->isVisible(); });
    }
    MainWindowController* controller() const { return m_controller.get(); }
    MainViewerViewController* viewer() const { return m_controller->viewerViewController(); }
    InspectorViewController* inspector() const { return m_controller->inspectorViewController(); }
    PhotoGridCollectionView* grid() const
    {
        return static_cast<PhotoGridViewController*>(viewer()->photoGridViewController())->collectionView();
    }
    QList<QAction*> menuItems() const
    {
        QList<QAction*> items = MainMenu::allItems(m_bar);
        items += MainMenu::allItems(viewer()->filterMenu());
        return items;
    }
    QAction* menuItem(const QByteArray& action, qint64 tag) const
    {
        for (QAction* item : menuItems())
            if (ActionRouter::selector(item) == action && ActionRouter::tag(item) == tag)
                return item;
        return nullptr;
    }
    // Every item of the menu bar validated, as the menus do when they open.
    void validateMenus() const
    {
        for (QAction* item : menuItems())
            ActionRouter::shared().validate(item);
    }
    // The inspector shows `count` photos, with what a user reads there.
    bool inspectorShows(int count) const
    {
        const auto& large = inspector()->largeSelection();
        if (large)
            return large->count() == count && inspector()->summary().has_value();
        return inspector()->assets() && int(inspector()->assets()->size()) == count && inspector()->hasAssets();
    }
    bool selectionReady(int count) const
    {
        const auto& selection = viewer()->selection();
        return selection && selection->count() == count && inspectorShows(count);
    }
    // The single view is on screen with the photo of `identifier` drawn.
    bool singleShows(const QString& identifier) const
    {
        auto* single = qobject_cast<PhotoSingleViewController*>(viewer()->photoSingleViewController());
        return single && viewer()->shownPresentation() == 2 && single->isViewLoaded() && single->view()->isVisible()
            && single->assetLocalIdentifier() == identifier && single->imageView() && single->imageView()->hasImage();
    }
    bool inspectorEmpty() const { return !inspector()->largeSelection() && !inspector()->hasAssets(); }
    QString keywordField() const
    {
        QStringList tokens;
        if (auto* field = inspector()->view()->findChild<TokenField*>(QStringLiteral("keywordTokenField")))
            for (const QVariant& token : field->objectValue())
                tokens.append(token.toString());
        return tokens.join(QLatin1Char(','));
    }
    QString titlePlaceholder() const
    {
        auto* field = inspector()->view()->findChild<QLineEdit*>(QStringLiteral("titleField"));
        return field ? field->placeholderText() : QString();
    }
    // A point of the grid that shows no photo, where a click deselects.
    std::optional<QPoint> background() const
    {
        QWidget* viewport = grid()->viewport();
        for (int y = 2; y < viewport->height(); y += 3)
            for (int x = 2; x < viewport->width(); x += 3)
                if (!grid()->indexAt(QPoint(x, y)).isValid())
                    return QPoint(x, y);
        return std::nullopt;
    }

private:
    int m_photos;
    std::unique_ptr<MainWindowController> m_controller;
    QMenuBar* m_bar = nullptr;
};

} // namespace largelibrary
