// The single-photo and compare views on 24-megapixel JPEGs made here: stepping to the next photo (the degraded
// first picture and the final one), pan and zoom frames of the single view, and frames of the compare view's two
// synced sides. Each figure checks what it measured: the right photo at the right size, a frame that shows it.
#include "bench/support/BenchSummary.h"
#include "ui/images/PhotoImageLoader.h"
#include "ui/images/PhotoImageView.h"
#include "itemviews/detail/PhotoCompareViewController.h"
#include "itemviews/detail/PhotoSingleViewController.h"
#include "itemviews/detail/SingleScrollView.h"
#include "library/CollectionAssetCollection.h"
#include "library/PhotoLibraryManager.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "tools/photolibrary/DemoLibraryGenerator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Steps wrap around modulo this count, and the stepping rounds need at least two photos, so that
// the one shown before a step differs from its target.
constexpr int kPhotoCount = 4;
// 6000 × 4000 is 24 million pixels. The waits below also tell a full picture from a reduced one by
// this width.
constexpr QSize kPhotoSize(6000, 4000);

// Handles what is already queued, for at most about 5 ms, and returns early when nothing is
// pending, since it does not ask to wait for more events.
void pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

// A library of four 24-megapixel JPEGs in one album, the manager's current library.
struct LargeLibrary {
    // Declared first so that it is destroyed last: the library, album and photos are let go before
    // the folder holding their files is deleted.
    QTemporaryDir dir;
    PHPhotoLibraryPtr library;
    PHAssetCollectionPtr album;
    AssetList photos;
    // Stays false after an early return from the constructor. Each benchmark tests it before using
    // the album or the photos.
    bool ready = false;

    LargeLibrary()
    {
        const QString path = dir.filePath(QStringLiteral("Detail.photolibrary"));
        QString error;
        // The second call runs only if the first succeeded, and either one leaves its message in
        // the same string.
        if (!PHPhotoLibrary::create(path, &error) || !PHPhotosPreferences::setCurrentLibrary(path, &error)) {
            std::fprintf(stderr, "cannot make the library: %s\n", qPrintable(error));
            return;
        }
        library = PhotoLibraryManager::photoLibrary();
        PHLibraryBuilder builder(library);
        QStringList identifiers;
        for (int i = 0; i < kPhotoCount; ++i) {
            const QString file = dir.filePath(QStringLiteral("IMG_%1.JPG").arg(i));
            DemoLibraryGenerator::ImageSpec spec;
            spec.width = kPhotoSize.width();
            spec.height = kPhotoSize.height();
            // Seeds run from 100 to 103, so no two photos share one and a rerun uses the same
            // four.
            spec.seed = quint32(100 + i);
            if (!DemoLibraryGenerator::writeImage(file, spec, &error)) {
                std::fprintf(stderr, "cannot write the photo: %s\n", qPrintable(error));
                return;
            }
            PHAssetRecord record;
            record.originalPath = file;
            record.originalFilename = QStringLiteral("IMG_%1.JPG").arg(i);
            record.pixelWidth = kPhotoSize.width();
            record.pixelHeight = kPhotoSize.height();
            identifiers.append(builder.addAsset(record)->localIdentifier());
        }
        const QString albumId = builder.addAlbum(QStringLiteral("Large"), identifiers);
        if (!builder.commit(&error)) {
            std::fprintf(stderr, "cannot commit: %s\n", qPrintable(error));
            return;
        }
        album = PHAssetCollection::fetchAssetCollections({albumId}, PhotoLibraryManager::makeFetchOptions()).firstObject();
        // Fetched with the same identifier list the album was built from. The stepping check
        // relies on photos[i] being the photo at selection index i of the album's collection.
        photos = PhotoLibraryManager::fetchAssetsByLocalIdentifier(identifiers);
        ready = album && int(photos.size()) == kPhotoCount;
    }

    // The small renditions are on the disk (the grid has shown the album); nothing is in memory.
    void forgetMemory() const { PhotoImageLoader::sharedImageManager().clearMemoryCache(); }

    // Every photo decoded whole once, for the frame benchmarks.
    QImage decoded(int index) const
    {
        PHImageRequestOptions options;
        // The callback writes to a local variable by reference, so it has to run before this
        // method returns. If it delivers nothing, the image stays null and the callers notice by
        // its size.
        options.synchronous = true;
        options.deliveryMode = PHImageRequestOptions::DeliveryMode::HighQualityFormat;
        options.resizeMode = PHImageRequestOptions::ResizeMode::None;
        QImage image;
        PhotoImageLoader::sharedImageManager().requestImage(photos[size_t(index)], PHImageManagerMaximumSize,
                                                            PHImageContentMode::AspectFit, options,
                                                            [&](const QImage& result, const PHImageResultInfo&) { image = result; });
        return image;
    }
};

// Shows `view` filling `window` at `size`, as the viewer shows a presentation.
void showFilling(QWidget& window, QWidget* view, QSize size)
{
    // The layout hands the view to the window as a child, and without margins the view gets the
    // window's whole area.
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window.resize(size);
    window.show();
}

LargeLibrary& largeLibrary()
{
    // Built on the first call and shared by all the benchmarks, so the four large files are
    // written once per run. A failed attempt is not repeated: later callers find the same object
    // with ready still false.
    static LargeLibrary made;
    return made;
}

// Stepping in the single view: the time from the step to the degraded picture and to the final one.
void stepAndTime(benchmark::State& state, bool final)
{
    LargeLibrary& large = largeLibrary();
    if (!benchsummary::check(state, large.ready, "no library"))
        return;
    auto collection = std::make_shared<CollectionAssetCollection>(large.album, CollectionFilterOptions{});
    // Blocks until the global thread pool is idle, so that tasks left there do not compete with
    // the timed rounds for the processor.
    QThreadPool::globalInstance()->waitForDone();
    QWidget window;
    PhotoSingleViewController single;
    showFilling(window, single.view(), QSize(1200, 800));
    single.setAssetCollection(collection);
    // The renditions for the degraded pictures, as a grid leaves them.
    for (int i = 0; i < kPhotoCount; ++i) {
        collection->setSelectionIndexes(IndexSet{i});
        while (!(single.imageView()->hasImage() && single.imageView()->image().width() == kPhotoSize.width()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    benchsummary::Rounds rounds;
    int step = 0;
    for (auto _ : state) {
        const int index = step++ % kPhotoCount;
        // Starts the round from the photo before the target: for index 0 that is (0 + 3) % 4 = 3.
        // Adding the count keeps the left side from going negative, as -1 % 4 is -1 in C++.
        collection->setSelectionIndexes(IndexSet{(index + kPhotoCount - 1) % kPhotoCount});
        while (!(single.imageView()->hasImage() && single.imageView()->image().width() == kPhotoSize.width()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // Done before the clock starts, so that clearing is not measured. Targets come round again
        // every fourth step, and a picture kept in memory would make the later rounds look faster
        // than a first visit.
        large.forgetMemory();
        const QString expected = large.photos[size_t(index)]->localIdentifier();
        // The previous photo's picture may stay on screen until the next one's arrives: the round ends at a new one.
        const qint64 previous = single.imageView()->image().cacheKey();
        {
            // Lives until the closing brace of this block, which keeps the checks below out of the
            // measured time.
            auto timed = rounds.time();
            collection->setSelectionIndexes(IndexSet{index});
            // A changed cache key means another picture has been set. For the final figure that is
            // not enough, because a degraded picture also brings a new key, so the full width is
            // required too.
            while (!single.imageView()->hasImage() || single.imageView()->image().cacheKey() == previous ||
                   (final && single.imageView()->image().width() != kPhotoSize.width()))
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        }
        if (!benchsummary::check(state, single.assetLocalIdentifier() == expected, "another photo was shown"))
            return;
        const QSize size = single.imageView()->image().size();
        // A final picture must be exactly 6000 × 4000, a degraded one at most 256 wide. A full
        // picture arriving first therefore fails the degraded run instead of being timed under the
        // wrong name.
        if (!benchsummary::check(state, final ? size == kPhotoSize : size.width() <= 256, "the picture is not the one asked for"))
            return;
    }
    window.hide();
    single.setAssetCollection(nullptr);
    benchsummary::addTimeRow(final ? "Single view: next 24 MP photo, final picture"
                                   : "Single view: next 24 MP photo, degraded first picture",
                             rounds.spread(), final ? 400e-3 : 50e-3);
}

void BM_SingleNextPhotoDegraded(benchmark::State& state) { stepAndTime(state, false); }
// Twelve rounds over four photos make each photo the target three times.
BENCHMARK(BM_SingleNextPhotoDegraded)->Unit(benchmark::kMillisecond)->Iterations(12);

void BM_SingleNextPhotoFinal(benchmark::State& state) { stepAndTime(state, true); }
BENCHMARK(BM_SingleNextPhotoFinal)->Unit(benchmark::kMillisecond)->Iterations(12);

// A 24 MP photo in a 1200×800 scroll view. Checks that the frame shows the photo's own pixel under the centre.
struct ShownPhoto {
    QWidget window;
    // No delete is needed: showFilling makes this a child of the window, which destroys it, and
    // the scroll view in turn owns the image view.
    SingleScrollView* scrollView = new SingleScrollView;
    PhotoImageView* image = new PhotoImageView;
    QImage photo;

    explicit ShownPhoto(const QImage& decoded) : photo(decoded)
    {
        image->setImage(photo);
        scrollView->setDocumentView(image);
        showFilling(window, scrollView, QSize(1200, 800));
        // Lets pending show and resize events through before a caller zooms or scrolls, because
        // the document takes its size from the visible area.
        pump();
    }
    // Grabs a fresh frame and compares its middle pixel with the photo pixel that should lie
    // there. The centre of the visible area is turned into a fraction of the fitted picture, then
    // into photo pixels: in a 1200×800 document filled by the photo, a centre at x = 590 gives 590
    // / 1200 × 6000 = 2950.
    bool frameShowsThePhoto()
    {
        const QImage frame = scrollView->viewport()->grab().toImage();
        const QPointF centre = scrollView->clipBounds().center();
        const QRectF fitted = PhotoImageView::fittedRect(QSizeF(photo.size()), QRectF(QPointF(), scrollView->documentSize()), true);
        const QPoint source(int((centre.x() - fitted.x()) / fitted.width() * photo.width()),
                            int((centre.y() - fitted.y()) / fitted.height() * photo.height()));
        const QColor want = photo.pixelColor(source);
        const QColor got = frame.pixelColor(frame.rect().center());
        // The frame is drawn scaled, so its pixel can blend several photo pixels. Each channel may
        // differ by up to 39 of 255.
        return std::abs(want.red() - got.red()) < 40 && std::abs(want.green() - got.green()) < 40 &&
               std::abs(want.blue() - got.blue()) < 40;
    }
};

void BM_SinglePanFrame(benchmark::State& state)
{
    LargeLibrary& large = largeLibrary();
    // An unusable library gives a null image, whose size also differs from the expected one, so
    // the single check below covers both failures.
    const QImage decoded = large.ready ? large.decoded(0) : QImage();
    if (!benchsummary::check(state, decoded.size() == kPhotoSize, "no photo"))
        return;
    ShownPhoto shown(decoded);
    shown.scrollView->setMagnification(3.0);
    benchsummary::Rounds rounds;
    int step = 0;
    for (auto _ : state) {
        // Offsets run from 0 to 390 across and 0 to 195 down, then jump back. At 3× about 400×267
        // of a 1200×800 document is visible, leaving 800×533 to travel, so no step is held at an
        // edge and each one really moves the photo.
        const qreal x = (step++ % 40) * 10.0;
        auto timed = rounds.time();
        shown.scrollView->scrollToPoint(QPointF(x, x / 2));
        // Paints at once, whereas update() would only queue the painting and leave it outside the
        // measured time.
        shown.scrollView->viewport()->repaint();
    }
    // Checked once after the loop, on the last position, so that grabbing a frame adds nothing to
    // the rounds.
    benchsummary::check(state, shown.frameShowsThePhoto(), "the frame does not show the photo");
    benchsummary::addTimeRow("Single view: pan frame of a 24 MP photo at 3×, 1200×800", rounds.spread(), 8e-3);
}
BENCHMARK(BM_SinglePanFrame)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_SingleZoomFrame(benchmark::State& state)
{
    LargeLibrary& large = largeLibrary();
    const QImage decoded = large.ready ? large.decoded(0) : QImage();
    if (!benchsummary::check(state, decoded.size() == kPhotoSize, "no photo"))
        return;
    ShownPhoto shown(decoded);
    benchsummary::Rounds rounds;
    int step = 0;
    for (auto _ : state) {
        // A pinch from the whole photo in to 4× and back, one frame per step.
        const int phase = step++ % 60;
        // Phase 0 gives 1×, 15 gives 2.5×, 30 gives 4×, 45 gives 2.5× again and 59 gives 1.1×,
        // from where the next round starts over at 1×.
        const qreal magnification = 1.0 + 3.0 * (phase < 30 ? phase : 60 - phase) / 30.0;
        auto timed = rounds.time();
        // The fixed point lies off the centre of the document, so a step changes the origin as
        // well as the scale.
        shown.scrollView->setMagnification(magnification, QPointF(500, 300));
        shown.scrollView->viewport()->repaint();
    }
    benchsummary::check(state, shown.frameShowsThePhoto(), "the frame does not show the photo");
    benchsummary::addTimeRow("Single view: zoom frame of a 24 MP photo between 1× and 4×, 1200×800", rounds.spread(), 8e-3);
}
BENCHMARK(BM_SingleZoomFrame)->Unit(benchmark::kMillisecond)->Iterations(240);

void BM_CompareSyncedFrame(benchmark::State& state)
{
    LargeLibrary& large = largeLibrary();
    if (!benchsummary::check(state, large.ready, "no library"))
        return;
    auto collection = std::make_shared<CollectionAssetCollection>(large.album, CollectionFilterOptions{});
    QThreadPool::globalInstance()->waitForDone();
    QWidget window;
    PhotoCompareViewController compare;
    showFilling(window, compare.view(), QSize(1600, 900));
    compare.setAssetCollection(collection);
    const auto loaded = [&] {
        return compare.pickImageView()->image().size() == kPhotoSize && compare.candidateImageView()->image().size() == kPhotoSize;
    };
    // Both sides must hold full pictures before timing starts, or the frames would include loading
    // and draw smaller images.
    while (!loaded())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // Only the candidate side is magnified. The pick side has to reach 2× through the syncing,
    // which the check after the loop confirms.
    compare.candidateScrollView()->setMagnification(2.0);
    benchsummary::Rounds rounds;
    int step = 0;
    for (auto _ : state) {
        const qreal x = (step++ % 40) * 12.0;
        auto timed = rounds.time();
        // One side moves, the other follows, both are drawn.
        compare.candidateScrollView()->scrollToPoint(QPointF(x, x / 3));
        // Repainting the common parent draws both sides within the same measured round.
        compare.view()->repaint();
    }
    benchsummary::check(state, compare.pickScrollView()->clipBounds() == compare.candidateScrollView()->clipBounds() &&
        compare.pickScrollView()->magnification() == 2.0, "the two sides are not in step");
    window.hide();
    compare.setAssetCollection(nullptr);
    benchsummary::addTimeRow("Compare view: frame of two synced 24 MP photos at 2×, 1600×900", rounds.spread(), 12e-3);
}
// Two hundred rounds make five passes over the 40 offsets.
BENCHMARK(BM_CompareSyncedFrame)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
