/*
 * Builds what the detail tests run on: photo records in the managed library, backed by JPEG files
 * in a temporary folder or by a path that does not exist, and a window that hosts a real viewer. A
 * test adds photos, puts them in an album, calls show(), then showSingle() or showCompare(), and
 * drives the controllers that single() and compare() return. Photos and albums draw their numbers
 * from one shared counter, so titles and file names stay distinct for the whole process.
 */
#include "itemviews/detail/tests/DetailTestSupport.h"

#include "itemviews/detail/PhotoCompareViewController.h"
#include "itemviews/detail/PhotoSingleViewController.h"
#include "library/tests/OperationSupport.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/testing/EventPump.h"
#include "tools/photolibrary/DemoLibraryGenerator.h"
#include "ui/presentation/ViewerPresentationController.h"

#include <QFile>
#include <QTest>
#include <QThreadPool>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

int photoCounter = 0;

// Made on first use and removed at process exit, so the originals outlive the test that wrote
// them.
QTemporaryDir& originals()
{
    static QTemporaryDir dir;
    return dir;
}

void registerDetailPresentations()
{
    // The initialiser of a local static runs once, so the makers are set a single time however
    // many windows a process builds.
    static const bool registered = [] {
        setViewerPresentationMaker(ViewerPresentation::Single, [] { return new PhotoSingleViewController; });
        setViewerPresentationMaker(ViewerPresentation::Compare, [] { return new PhotoCompareViewController; });
        return true;
    }();
    (void)registered;
}

} // namespace

namespace DetailTestSupport {

AssetList addPhotos(int count, QSize size)
{
    AssetList photos;
    for (int i = 0; i < count; ++i) {
        const int number = ++photoCounter;
        const QString path = originals().filePath(QStringLiteral("DETAIL_%1.JPG").arg(number));
        DemoLibraryGenerator::ImageSpec spec;
        spec.width = size.width();
        spec.height = size.height();
        // The seed is the photo's number, which gives each photo its own picture; the compare
        // tests tell the two sides apart by a pixel.
        spec.seed = quint32(number);
        QString error;
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so cannot be
        // used in a function that returns one.
        EXPECT_TRUE(DemoLibraryGenerator::writeImage(path, spec, &error)) << error.toStdString();
        PHAssetRecord record;
        record.title = QStringLiteral("Detail photo %1").arg(number);
        record.originalFilename = QStringLiteral("DETAIL_%1.JPG").arg(number);
        record.originalPath = path;
        record.pixelWidth = size.width();
        record.pixelHeight = size.height();
        photos.push_back(ManagedLibrary::instance().addPhoto(record));
    }
    return photos;
}

PHAssetPtr addHugePhoto(QSize size)
{
    const int number = ++photoCounter;
    const QString path = originals().filePath(QStringLiteral("HUGE_%1.JPG").arg(number));
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    EXPECT_TRUE(file);
    if (!file)
        return nullptr;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error handler has to be in place before jpeg_create_compress, which already reports
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so that is set first; the quality comes after, since
    // the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 30, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(size.width()));
    // A ramp from black to nearly white: at width 30,000, x = 0 gives 0, x = 15,000 gives 127 and
    // x = 29,999 gives 254. The same row is written for each scanline.
    for (size_t x = 0; x < row.size(); ++x)
        row[x] = JSAMPLE(x * 255 / row.size());
    JSAMPROW rows[1] = {row.data()};
    while (info.next_scanline < info.image_height)
        jpeg_write_scanlines(&info, rows, 1);
    // Finishing writes out the last buffered data, so the file is closed only after it.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);

    PHAssetRecord record;
    record.title = QStringLiteral("Huge photo %1").arg(number);
    record.originalFilename = QStringLiteral("HUGE_%1.JPG").arg(number);
    record.originalPath = path;
    record.pixelWidth = size.width();
    record.pixelHeight = size.height();
    return ManagedLibrary::instance().addPhoto(record);
}

PHAssetPtr addMissingPhoto()
{
    const int number = ++photoCounter;
    PHAssetRecord record;
    record.title = QStringLiteral("Missing photo %1").arg(number);
    record.originalFilename = QStringLiteral("MISSING_%1.JPG").arg(number);
    record.originalPath = QStringLiteral("/nonexistent/missing%1.jpg").arg(number);
    record.pixelWidth = 600;
    record.pixelHeight = 400;
    return ManagedLibrary::instance().addPhoto(record);
}

PHAssetCollectionPtr addAlbum(const AssetList& photos)
{
    // The number comes from the photo counter: after photos 1 to 3 the album is number 4.
    return ManagedLibrary::instance().addAlbum(QStringLiteral("Detail album %1").arg(++photoCounter), photos);
}

// The leading :: reaches the global function; this one has the same name.
PHAssetPtr current(const PHAssetPtr& photo) { return ::current(photo); }

} // namespace DetailTestSupport

DetailWindow::DetailWindow()
{
    registerDetailPresentations();
    m_viewer = std::make_unique<MainViewerViewController>(nullptr, &m_defaults);
    m_window.setCentralWidget(m_viewer->view());
    m_window.resize(1000, 700);
    WindowNotifier::registerNotifier(&m_window, &m_notifier, &m_notifier);
}

DetailWindow::~DetailWindow()
{
    // Work still in the pool is finished first, while the window and viewer exist. The window then
    // gives up the view it took in setCentralWidget, before the viewer goes.
    QThreadPool::globalInstance()->waitForDone();
    m_window.hide();
    m_window.takeCentralWidget();
    m_viewer.reset();
}

void DetailWindow::show(const PHAssetCollectionPtr& album)
{
    m_viewer->showCollection(album);
    QThreadPool::globalInstance()->waitForDone(); // the collection is registered with the library
    m_window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    m_window.activateWindow();
    pumpEvents();
}

void DetailWindow::showSingle()
{
    m_viewer->showSinglePresentation();
    pumpEvents();
}

void DetailWindow::showCompare()
{
    m_viewer->showComparePresentation();
    pumpEvents();
}

PhotoSingleViewController* DetailWindow::single() const
{
    // Null if the viewer's controller is absent or of another class, so tests call showSingle()
    // first.
    return qobject_cast<PhotoSingleViewController*>(m_viewer->photoSingleViewController());
}

PhotoCompareViewController* DetailWindow::compare() const
{
    return qobject_cast<PhotoCompareViewController*>(m_viewer->photoCompareViewController());
}
