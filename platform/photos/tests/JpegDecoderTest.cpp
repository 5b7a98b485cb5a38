/*
 * Checks JpegDecoder against QImageReader on pictures drawn and encoded here, and against damaged
 * or oversized files that it has to refuse. The fixture writes each file into a temporary
 * directory; a test then opens it, which reads the headers, and calls read for the pixels. Refusal
 * can come at either step: content that is not a usable JPEG fails in open, while a picture that
 * would cost too much opens and then gives a null image with an error string. The scaling and Exif
 * tests call static functions and need no file.
 */
#include "platform/photos/internal/JpegDecoder.h"
#include "platform/photos/tests/HostileJpeg.h"
#include "platform/photos/tests/OrientedJpeg.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/resource.h>

using PhotosInternal::JpegDecoder;

namespace {

using T = QImageIOHandler::Transformation;

// Smooth gradients with the top-left quarter red: scaling paths may differ a little, the red corner may not.
QImage picture(QSize size, bool grey = false)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(40 + 120 * x / size.width(), 60 + 120 * y / size.height(), 200));
    }
    // The temporary painter ends with this statement, so the image is no longer being painted on
    // when it is converted or returned.
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height() / 2, Qt::red);
    return grey ? image.convertToFormat(QImage::Format_Grayscale8) : image;
}

// The mean difference per channel of two images of one size.
double meanDifference(const QImage& a, const QImage& b)
{
    // Both sides are brought to one pixel format so that grey and colour images compare channel by
    // channel. The loops run over the first image's size, so callers check that the sizes are
    // equal first.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    // The result is in levels of 0 to 255: images that differ by 3 in red alone give 1.0.
    return sum / (3.0 * x.width() * x.height());
}

class JpegDecoderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // The file is closed, and so flushed, when this function returns; the path can be opened at
    // once.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // What QImageReader makes of the file at the displayed size `shown` (invalid: full size), turned upright.
    static QImage byQImageReader(const QString& path, QSize shown)
    {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        // The reader scales before it turns, so a displayed size has to be transposed for quarter
        // turns. The Rotate90 bit is also set in Rotate270 and in the two combined mirror and flip
        // values, so one test covers orientations 5 to 8.
        if (shown.isValid())
            reader.setScaledSize(reader.transformation() & QImageIOHandler::TransformationRotate90 ? shown.transposed() : shown);
        return reader.read();
    }
};

TEST(JpegDecoderScaling, TheSmallestEighthThatKeepsBothSides)
{
    // Scaled sides round up: 100 at one eighth is 12.5 and counts as 13, so 13 needs 1 and 14
    // needs 2. Likewise 4000 x 3000 at one eighth is exactly 500 x 375, and asking for 501 moves
    // to 2.
    const struct {
        QSize stored, wanted;
        int eighths;
    } cases[] = {
        {{4000, 3000}, {256, 192}, 1},   {{4000, 3000}, {500, 375}, 1},   {{4000, 3000}, {501, 375}, 2},
        {{4000, 3000}, {1024, 768}, 3},  {{4000, 3000}, {3500, 2625}, 7}, {{4000, 3000}, {3600, 2700}, 8},
        {{4000, 3000}, {4000, 3000}, 8}, {{100, 100}, {13, 13}, 1},       {{100, 100}, {14, 14}, 2},
        {{6000, 4000}, {256, 171}, 1},   {{3000, 4000}, {192, 256}, 1},   {{1, 1}, {1, 1}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.width() << "x" << c.stored.height() << " to " << c.wanted.width()
                                        << "x" << c.wanted.height());
        EXPECT_EQ(JpegDecoder::scaleEighths(c.stored, c.wanted), c.eighths);
    }
}

TEST(JpegDecoderExif, OrientationInBothByteOrdersAndNothingFromDamagedSegments)
{
    // Indexed by the Exif orientation value, 1 to 8; entry 0 is a filler that keeps the index
    // direct.
    const T expected[9] = {T::TransformationNone,   T::TransformationNone,    T::TransformationMirror,
                           T::TransformationRotate180, T::TransformationFlip, T::TransformationFlipAndRotate90,
                           T::TransformationRotate90, T::TransformationMirrorAndRotate90, T::TransformationRotate270};
    // mid(6) drops the start marker, the segment's marker and its length, two bytes each. The
    // payload then starts with the six bytes "Exif\0\0", which is why the offsets below are
    // written as 6 plus a position in the TIFF data.
    const auto app1Of = [](int orientation, bool bigEndian) {
        // The segment's payload: what follows the marker and its length.
        return OrientedJpeg::withOrientation(QByteArray("\xff\xd8", 2), orientation, bigEndian).mid(6);
    };
    for (const bool bigEndian : {false, true}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(testing::Message() << (bigEndian ? "MM " : "II ") << orientation);
            EXPECT_EQ(JpegDecoder::orientationOfExif(app1Of(orientation, bigEndian)), expected[orientation]);
        }
    }
    const QByteArray good = app1Of(6, false);
    QByteArray notShort = good;
    // The TIFF header takes 8 bytes and the entry count 2, so the first entry starts at 10 and its
    // type follows the two-byte tag. The data is little-endian, so this is the type's low byte.
    notShort[6 + 10 + 2] = 4; // the tag's type becomes LONG
    QByteArray badMagic = good;
    // The TIFF magic number is 42, stored after the two byte-order letters.
    badMagic[6 + 2] = 43;
    QByteArray farIfd = good;
    // Changes the low byte of the directory's offset, so the directory is sought at least 112
    // bytes into the TIFF data.
    farIfd[6 + 4] = char(0x70);
    // The two cuts fall inside the 8-byte TIFF header and inside the first directory entry.
    // Orientations 0 and 9 lie just outside the valid range, and "XX" is neither byte order.
    const QByteArray damaged[] = {good.left(6 + 7), good.left(6 + 14), notShort, badMagic, farIfd,
                                  app1Of(0, false), app1Of(9, true), QByteArray("Exif\0\0XX*\0", 10), QByteArray()};
    for (const QByteArray& segment : damaged) {
        SCOPED_TRACE(segment.toHex().toStdString());
        EXPECT_EQ(JpegDecoder::orientationOfExif(segment), T::TransformationNone);
    }
}

TEST_F(JpegDecoderTest, MatchesQImageReaderForEveryOrientationAndSize)
{
    const QByteArray jpeg = OrientedJpeg::encoded(picture(QSize(640, 480)));
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QString path = write(QStringLiteral("o%1.jpg").arg(orientation), OrientedJpeg::withOrientation(jpeg, orientation));
        const bool turned = orientation >= 5;
        // Orientations 5 to 8 swap the sides: a stored 640 x 480 is shown as 480 x 640.
        const auto shown = [turned](int w, int h) { return turned ? QSize(h, w) : QSize(w, h); };
        // The sizes cover different scaling paths: 320 x 240 is exactly four eighths, while 81 x
        // 61 just misses one eighth (80 x 60) and has to be scaled down from two.
        for (const QSize size : {QSize(), shown(640, 480), shown(320, 240), shown(256, 192), shown(100, 75), shown(81, 61)}) {
            SCOPED_TRACE(testing::Message() << "orientation " << orientation << " size " << size.width() << "x" << size.height());
            JpegDecoder decoder;
            ASSERT_TRUE(decoder.open(path));
            EXPECT_EQ(decoder.storedSize(), QSize(640, 480));
            EXPECT_EQ(decoder.displayedSize(), shown(640, 480));
            const QImage ours = decoder.read(size);
            const QImage theirs = byQImageReader(path, size);
            ASSERT_FALSE(ours.isNull());
            EXPECT_EQ(ours.format(), QImage::Format_RGB32);
            ASSERT_EQ(ours.size(), theirs.size());
            EXPECT_LT(meanDifference(ours, theirs), 3.0);
            // A decoder gives its picture once, which is why the loop makes a new one for each
            // size.
            EXPECT_TRUE(decoder.read(size).isNull()) << "a file is decoded once";
        }
    }
}

TEST_F(JpegDecoderTest, LargeImagesAreWholeAndCopiesDetach)
{
    // 12 MB of pixels: large enough for the buffer of large images.
    const QString path = write("large.jpg", OrientedJpeg::withOrientation(OrientedJpeg::encoded(picture(QSize(2048, 1536))), 1));
    // Declared outside the block so that it is still there after the decoder and the first image
    // are destroyed.
    QImage copy;
    {
        JpegDecoder decoder;
        ASSERT_TRUE(decoder.open(path));
        const QImage image = decoder.read(QSize());
        ASSERT_EQ(image.size(), QSize(2048, 1536));
        // Stricter than the 3.0 used for scaled reads, because at full size no scaling differences
        // come in.
        EXPECT_LT(meanDifference(image, byQImageReader(path, QSize())), 1.0);
        copy = image;
        // Writing makes the copy detach; if it wrote into the shared buffer, the original's pixel
        // would change as well.
        copy.setPixel(0, 0, qRgb(0, 255, 0));
        EXPECT_NE(image.pixel(0, 0), copy.pixel(0, 0)) << "a changed copy does not change the original";
        copy = image; // outlives the decoder and the first image
    }
    // These reads fail if the pixel buffer was freed with the decoder or the first image. The
    // limits leave room for JPEG loss around pure red and a blue of 200.
    EXPECT_TRUE(qRed(copy.pixel(10, 10)) > 200 && qBlue(copy.pixel(10, 10)) < 80);
    EXPECT_GT(qBlue(copy.pixel(2000, 1500)), 150);
}

TEST_F(JpegDecoderTest, GreyFilesBecomeOpaqueGreyPixels)
{
    const QString path = write("grey.jpg", OrientedJpeg::encoded(picture(QSize(300, 200), true)));
    JpegDecoder decoder;
    ASSERT_TRUE(decoder.open(path));
    const QImage ours = decoder.read(QSize(150, 100));
    ASSERT_EQ(ours.size(), QSize(150, 100));
    // One point lies in the former red quarter, which ends at 75 x 50 here, and one in the
    // gradient.
    for (const QPoint point : {QPoint(10, 10), QPoint(140, 90)}) {
        const QRgb pixel = ours.pixel(point);
        EXPECT_EQ(qAlpha(pixel), 255);
        EXPECT_EQ(qRed(pixel), qGreen(pixel));
        EXPECT_EQ(qGreen(pixel), qBlue(pixel));
    }
    EXPECT_LT(meanDifference(ours, byQImageReader(path, QSize(150, 100))), 3.0);
}

TEST_F(JpegDecoderTest, LeavesWhatItDoesNotHandleToTheCaller)
{
    QByteArray png;
    {
        const QString path = dir.filePath("picture.png");
        ASSERT_TRUE(picture(QSize(40, 30)).save(path, "png"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        png = file.readAll();
    }
    // The PNG is a valid picture under a JPEG name, so the content has to decide. The garbage
    // starts with proper markers, but its next two bytes read as a segment length of 0x2074, or
    // 8308, far more than the file holds.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"png.jpg", png},
        {"garbage.jpg", QByteArray("\xff\xd8\xff\xe0 this is no JPEG at all")},
        {"tiny.jpg", QByteArray("\xff\xd8")},
        {"empty.jpg", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JpegDecoder decoder;
        EXPECT_FALSE(decoder.open(write(QString::fromLatin1(c.name), c.bytes)));
        // Reading after a failed open has to give a null image too.
        EXPECT_TRUE(decoder.read(QSize(10, 10)).isNull());
    }
    JpegDecoder missing;
    EXPECT_FALSE(missing.open(dir.filePath("gone.jpg")));
}

TEST_F(JpegDecoderTest, AHeaderClaimingMorePixelsThanAnyCameraMakesGivesNone)
{
    QByteArray jpeg = OrientedJpeg::encoded(picture(QSize(64, 48)));
    // Finds the baseline frame marker; the assertion stops the test before a result of -1 could be
    // used as an offset.
    const int frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    ASSERT_GT(frame, 0);
    // Baseline frame header: length (2), precision (1), height (2), width (2).
    for (const int at : {frame + 5, frame + 7}) {
        jpeg[at] = char(0xea);
        jpeg[at + 1] = char(0x60); // 60,000
    }
    JpegDecoder decoder;
    // Opening still succeeds, since the claimed size is taken from the header; the refusal comes
    // in read, before 3.6 billion pixels are decoded.
    ASSERT_TRUE(decoder.open(write("huge.jpg", jpeg)));
    EXPECT_EQ(decoder.storedSize(), QSize(60000, 60000));
    EXPECT_TRUE(decoder.read(QSize()).isNull());
    EXPECT_FALSE(decoder.errorString().isEmpty());
}

TEST_F(JpegDecoderTest, WhatADecodeWouldTakeIsBoundedBeforeItStarts)
{
    using HostileJpeg::claiming;
    // Each would make libjpeg set aside from 0.6 to 25 GB, or decode grey for a minute.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"progressive 65500 x 65500", claiming({true, 65500, 65500, 1})},
        {"progressive colour 32000 x 32000", claiming({true, 32000, 32000, 3})},
        {"baseline 14856 x 16320", claiming({false, 14856, 16320, 1})},
        {"CMYK 30000 x 30000", claiming({true, 30000, 30000, 4})},
        // Data enough for one bit per block, but more samples than any camera makes: 2.15 billion.
        {"baseline 46400 x 46400 with data", claiming({false, 46400, 46400, 1}, 5800 * 5800 / 8)},
        // Under the size bound and with data enough for one bit per block: libjpeg's own memory limit refuses it.
        {"progressive colour 10000 x 10000 with data", claiming({true, 10000, 10000, 3}, 600'000)},
        {"more scans than any encoder writes", HostileJpeg::withScans(101)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JpegDecoder decoder;
        // Opened, CMYK too: QImageReader, which has no such bounds, is never asked.
        ASSERT_TRUE(decoder.open(write("hostile.jpg", c.bytes)));
        EXPECT_TRUE(decoder.read(QSize(256, 256)).isNull());
        EXPECT_FALSE(decoder.errorString().isEmpty());
    }
    // The peak belongs to the whole process, so tests that ran earlier in it count towards the 256
    // MiB as well.
    rusage usage {};
    ASSERT_EQ(getrusage(RUSAGE_SELF, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 256 * 1024) << "peak resident memory in KiB";

    // Within the bounds the same kinds of file decode: ten scans, and a small picture cut off early.
    JpegDecoder scans;
    ASSERT_TRUE(scans.open(write("scans.jpg", HostileJpeg::withScans(10))));
    EXPECT_EQ(scans.read(QSize()).size(), QSize(8, 8));
    JpegDecoder small;
    // 64 x 64 in three components is 192 blocks, so 24 bytes supply exactly one bit for each.
    ASSERT_TRUE(small.open(write("small.jpg", claiming({true, 64, 64, 3}, 24))));
    EXPECT_EQ(small.read(QSize()).size(), QSize(64, 64));
}

TEST_F(JpegDecoderTest, ACutOffFileStillGivesAPictureOfItsSize)
{
    const QByteArray jpeg = OrientedJpeg::encoded(picture(QSize(640, 480)));
    // The frame header lies in the first half, so the size is still known although the lower rows
    // are lost.
    const QString path = write("cut.jpg", jpeg.left(jpeg.size() / 2));
    JpegDecoder decoder;
    ASSERT_TRUE(decoder.open(path));
    const QImage image = decoder.read(QSize(320, 240));
    ASSERT_EQ(image.size(), QSize(320, 240));
    // The sampled point is near the top, in rows stored before the cut, so it has to keep its real
    // colour.
    EXPECT_EQ(qRed(image.pixel(10, 10)) > 200, true);
}

} // namespace
