#include "platform/photos/internal/JpegDecoder.h"

#include <QFile>
#include <QTransform>

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <sys/mman.h>

namespace PhotosInternal {

namespace {

constexpr qint64 kLargestFile = qint64(1) << 30;
// 1 GiB of pixels, beyond any camera's: a header claiming more is not believed.
constexpr qint64 kLargestImage = qint64(1) << 28;
// What a decode may take, checked before it starts: the samples the header claims (width x height x components,
// some 700 million colour pixels, a large panorama's), the scans of a progressive file (encoders write about ten), and libjpeg's own
// working memory (a progressive file keeps every coefficient of the stored image until its last scan). A few bytes
// can claim 65500 x 65500 pixels; without these bounds libjpeg sets aside gigabytes for them.
constexpr qint64 kLargestStoredSamples = qint64(1) << 31;
constexpr int kMostScans = 100;
constexpr long kLibjpegMemory = long(512) << 20;

// libjpeg reports fatal errors through a callback that must not return: it jumps back to the guarded call.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void leaveOnError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    errors->pub.format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Called by libjpeg between steps; a progressive file with more scans than any encoder writes is given up early, as
// each scan costs a pass over all of the image's coefficients.
void limitScans(j_common_ptr info)
{
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= kMostScans)
        return;
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    std::snprintf(errors->message, sizeof errors->message, "The image has more than %d scans", kMostScans);
    std::longjmp(errors->jump, 1);
}

// Warnings about damaged data come once per file at most and change nothing: not worth a line on the console.
void dropMessage(j_common_ptr) { }

// Four bytes per pixel in QImage::Format_RGB32's layout, the fourth set opaque.
constexpr J_COLOR_SPACE kRgb32Layout = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;



// Pixels of large images go on huge pages where the system offers them on request: one page fault per 2 MB instead
// of one per 4 KB, which roughly halves decoding a full-size camera photo on machines where faults are dear.
QImage blankRgb32(int width, int height)
{
    constexpr size_t kHugePage = size_t(2) << 20;
    constexpr size_t kLargeImage = size_t(8) << 20;
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    const size_t bytes = size_t(bytesPerLine) * size_t(height);
    if (bytes < kLargeImage)
        return QImage(width, height, QImage::Format_RGB32);
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, rounded);
    if (!memory)
        return QImage(width, height, QImage::Format_RGB32);
    madvise(memory, rounded, MADV_HUGEPAGE); // only advice: without huge pages the memory is as good
    QImage image(static_cast<uchar*>(memory), width, height, bytesPerLine, QImage::Format_RGB32, [](void* m) { std::free(m); }, memory);
    if (image.isNull())
        std::free(memory);
    return image;
}

// Why a file whose header has been read is not decoded at all; empty when the decode may start.
QString refusalOf(const jpeg_decompress_struct& info)
{
    qint64 blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        blocks += qint64(info.comp_info[c].width_in_blocks) * qint64(info.comp_info[c].height_in_blocks);
    if (qint64(info.image_width) * qint64(info.image_height) * info.num_components > kLargestStoredSamples)
        return QStringLiteral("The image is too large");
    // Every 8 x 8 block of every component costs at least one bit of a complete file (its first DC code): data
    // short of that belongs to a header that claims far more than the file holds, or to a file cut off before its
    // first few per cent. Decoding either would be mostly made-up grey at the cost of the full size.
    if (qint64(info.src->bytes_in_buffer) * 8 < blocks)
        return QStringLiteral("The file holds too little data for the size it claims");
    return {};
}

} // namespace

struct JpegDecoder::Decompress {
    jpeg_decompress_struct info {};
    ErrorManager errors {};
    QByteArray data;
    bool created = false;
    bool headerRead = false;
    bool used = false;
    QString refusal; // why a file read fine up to its header is not decoded
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone;
    QString error;
    jpeg_progress_mgr progress {};

    Decompress()
    {
        info.err = jpeg_std_error(&errors.pub);
        errors.pub.error_exit = leaveOnError;
        errors.pub.output_message = dropMessage;
        jpeg_create_decompress(&info);
        created = true;
        info.mem->max_memory_to_use = kLibjpegMemory;
        progress.progress_monitor = limitScans;
        info.progress = &progress;
    }
    ~Decompress()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }

    bool failed()
    {
        error = QString::fromLocal8Bit(errors.message);
        return false;
    }

    // The guarded steps hold nothing that a jump out of libjpeg would have to clean up.
    bool readHeader()
    {
        if (setjmp(errors.jump))
            return false;
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size()));
        jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
        jpeg_read_header(&info, TRUE);
        return true;
    }

    bool planOutput(int eighths)
    {
        if (setjmp(errors.jump))
            return failed();
        info.scale_num = static_cast<unsigned int>(eighths);
        info.scale_denom = 8;
        info.out_color_space = kRgb32Layout;
        jpeg_calc_output_dimensions(&info);
        return true;
    }

    bool decodeInto(uchar* bits, qsizetype bytesPerLine)
    {
        if (setjmp(errors.jump))
            return failed();
        jpeg_start_decompress(&info);
        JSAMPROW rows[16];
        while (info.output_scanline < info.output_height) {
            const JDIMENSION first = info.output_scanline;
            const JDIMENSION count = std::min<JDIMENSION>(16, info.output_height - first);
            for (JDIMENSION i = 0; i < count; ++i)
                rows[i] = bits + qsizetype(first + i) * bytesPerLine;
            if (jpeg_read_scanlines(&info, rows, count) == 0) {
                error = QStringLiteral("The image data ends early"); // cannot happen with all data in memory
                return false;
            }
        }
        // What follows the last line (the end marker) needs no reading.
        jpeg_abort_decompress(&info);
        return true;
    }
};

JpegDecoder::JpegDecoder() : m_d(std::make_unique<Decompress>()) { }

JpegDecoder::~JpegDecoder() = default;

bool JpegDecoder::open(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    const qint64 size = file.size();
    if (size < 4 || size > kLargestFile)
        return false;
    m_d->data.resize(qsizetype(size));
    if (file.read(m_d->data.data(), size) != size)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(m_d->data.constData());
    if (bytes[0] != 0xFF || bytes[1] != 0xD8)
        return false;
    if (!m_d->readHeader())
        return false;
    m_d->refusal = refusalOf(m_d->info);
    const J_COLOR_SPACE space = m_d->info.jpeg_color_space;
    if (m_d->refusal.isEmpty() && space != JCS_GRAYSCALE && space != JCS_YCbCr && space != JCS_RGB)
        return false; // CMYK and its relatives: QImageReader knows their conventions
    for (jpeg_saved_marker_ptr marker = m_d->info.marker_list; marker; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1)
            continue;
        const QByteArray app1 = QByteArray::fromRawData(reinterpret_cast<const char*>(marker->data), int(marker->data_length));
        if (app1.startsWith(QByteArray("Exif\0\0", 6))) {
            m_d->transformation = orientationOfExif(app1);
            break;
        }
    }
    m_d->headerRead = true;
    return true;
}

QSize JpegDecoder::storedSize() const
{
    return m_d->headerRead ? QSize(int(m_d->info.image_width), int(m_d->info.image_height)) : QSize();
}

QSize JpegDecoder::displayedSize() const
{
    const QSize stored = storedSize();
    return m_d->transformation & QImageIOHandler::TransformationRotate90 ? stored.transposed() : stored;
}

QImageIOHandler::Transformations JpegDecoder::transformation() const { return m_d->transformation; }

QString JpegDecoder::errorString() const { return m_d->error; }

QImage JpegDecoder::read(QSize displayed)
{
    if (!m_d->headerRead || m_d->used)
        return {};
    m_d->used = true;
    if (!m_d->refusal.isEmpty()) {
        m_d->error = m_d->refusal;
        return {};
    }
    const QSize stored = storedSize();
    QSize wanted = displayed;
    if (m_d->transformation & QImageIOHandler::TransformationRotate90)
        wanted.transpose();
    if (wanted.isEmpty() || wanted.width() > stored.width() || wanted.height() > stored.height())
        wanted = stored;
    if (!m_d->planOutput(scaleEighths(stored, wanted)))
        return {};
    if (qint64(m_d->info.output_width) * qint64(m_d->info.output_height) > kLargestImage) {
        m_d->error = QStringLiteral("The image is too large");
        return {};
    }
    QImage image = blankRgb32(int(m_d->info.output_width), int(m_d->info.output_height));
    if (image.isNull()) {
        m_d->error = QStringLiteral("Not enough memory for the image");
        return {};
    }
    if (!m_d->decodeInto(image.bits(), image.bytesPerLine()))
        return {};
    if (image.size() != wanted)
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return transformed(std::move(image), m_d->transformation);
}

int JpegDecoder::scaleEighths(QSize stored, QSize wanted)
{
    const auto scaled = [](int side, int eighths) { return (qint64(side) * eighths + 7) / 8; };
    for (int eighths = 1; eighths < 8; ++eighths) {
        if (scaled(stored.width(), eighths) >= wanted.width() && scaled(stored.height(), eighths) >= wanted.height())
            return eighths;
    }
    return 8;
}

QImageIOHandler::Transformations JpegDecoder::orientationOfExif(const QByteArray& app1)
{
    constexpr int kTiff = 6; // after "Exif\0\0"
    const auto* bytes = reinterpret_cast<const uchar*>(app1.constData());
    const qint64 size = app1.size() - kTiff;
    if (size < 8)
        return QImageIOHandler::TransformationNone;
    const uchar* tiff = bytes + kTiff;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return QImageIOHandler::TransformationNone;
    const auto u16 = [&](qint64 at) -> quint32 {
        return little ? quint32(tiff[at] | tiff[at + 1] << 8) : quint32(tiff[at] << 8 | tiff[at + 1]);
    };
    const auto u32 = [&](qint64 at) -> quint32 {
        return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
    };
    if (u16(2) != 42)
        return QImageIOHandler::TransformationNone;
    const qint64 ifd = u32(4);
    if (ifd + 2 > size)
        return QImageIOHandler::TransformationNone;
    const quint32 entries = u16(ifd);
    for (quint32 i = 0; i < entries; ++i) {
        const qint64 entry = ifd + 2 + 12 * qint64(i);
        if (entry + 12 > size)
            break;
        if (u16(entry) != 0x0112)
            continue;
        if (u16(entry + 2) != 3 || u32(entry + 4) < 1) // one SHORT
            break;
        switch (u16(entry + 8)) {
        case 2: return QImageIOHandler::TransformationMirror;
        case 3: return QImageIOHandler::TransformationRotate180;
        case 4: return QImageIOHandler::TransformationFlip;
        case 5: return QImageIOHandler::TransformationFlipAndRotate90;
        case 6: return QImageIOHandler::TransformationRotate90;
        case 7: return QImageIOHandler::TransformationMirrorAndRotate90;
        case 8: return QImageIOHandler::TransformationRotate270;
        default: return QImageIOHandler::TransformationNone;
        }
    }
    return QImageIOHandler::TransformationNone;
}

QImage JpegDecoder::transformed(QImage image, QImageIOHandler::Transformations transformation)
{
    if (transformation == QImageIOHandler::TransformationNone)
        return image;
    if (transformation == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    image = std::move(image).mirrored(transformation & QImageIOHandler::TransformationMirror,
                                      transformation & QImageIOHandler::TransformationFlip);
    if (transformation & QImageIOHandler::TransformationRotate90)
        image = image.transformed(QTransform().rotate(90));
    return image;
}

} // namespace PhotosInternal
