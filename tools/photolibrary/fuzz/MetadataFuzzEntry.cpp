// The library tool's reading of an imported file: whatever the bytes, reading fills a record or gives a message.
#include "fuzz/FuzzSupport.h"
#include "tools/photolibrary/PhotoMetadataReader.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>

// Writes the input to one scratch file, replaced on each call, because read() takes a path. The
// .jpg suffix makes kindOf() choose the image branch.
void fuzzPhotoMetadata(const std::uint8_t* data, std::size_t size)
{
    using FuzzSupport::require;
    const auto path = FuzzSupport::scratchFolder() / "photo.jpg";
    {
        // The inner block closes the stream, so all bytes are flushed before read() opens the
        // file.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        require(bool(file), "the input can be written");
    }
    PHAssetRecord record;
    QString error;
    if (!PhotoMetadataReader::read(QString::fromStdString(path.string()), record, &error)) {
        require(!error.isEmpty(), "a refused file comes with a message");
        return;
    }
    require(record.pixelWidth > 0 && record.pixelHeight > 0, "an image read has a size");
    // Due even without a capture date, because read() falls back to the modification time.
    require(record.creationDate.has_value() && record.creationDate->isValid(), "a file read has a date");
    if (record.location)
        require(std::abs(record.location->latitude) <= 90 && std::abs(record.location->longitude) <= 180,
                "a location read is on the globe");
}
