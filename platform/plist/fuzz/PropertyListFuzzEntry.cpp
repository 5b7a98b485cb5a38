// Fuzz entries for both property-list readers: whatever the input, reading gives a value or a message, and a value
// read can be written again and reads back the same.
#include "fuzz/FuzzSupport.h"
#include "platform/plist/PropertyList.h"

#include <QDateTime>

#include <cstddef>
#include <cstdint>

namespace {

using FuzzSupport::require;

void checkPropertyList(const QByteArray& bytes)
{
    QString error;
    const std::optional<QVariant> value = PropertyList::fromData(bytes, &error);
    if (!value) {
        require(!error.isEmpty(), "a refused property list comes with a message");
        return;
    }
    const QByteArray binary = PropertyList::toData(*value, PropertyList::Format::Binary, &error);
    if (binary.isEmpty())
        return;   // the writer refuses some values it reads (dates at the end of its range); it says so
    const std::optional<QVariant> again = PropertyList::fromData(binary, &error);
    require(again.has_value(), "a value written as binary reads back");
    // A value read back once reads back the same ever after (the first pass may move a date of the last second
    // of 2000, which the library reads mirrored into 2001). Compared as values, since the writer's order of shared
    // objects may differ between runs; a real that is not a number equals itself only in the written forms.
    const QByteArray binaryAgain = PropertyList::toData(*again, PropertyList::Format::Binary);
    const std::optional<QVariant> third = PropertyList::fromData(binaryAgain);
    const QByteArray againXml = PropertyList::toData(*again);
    require(third && (*third == *again || (!againXml.isEmpty() && PropertyList::toData(*third) == againXml)
                      || PropertyList::toData(*third, PropertyList::Format::Binary) == binaryAgain),
            "binary writing is stable");
    const QByteArray xml = PropertyList::toData(*value, PropertyList::Format::Xml, &error);
    if (!xml.isEmpty())
        require(PropertyList::fromData(xml, &error).has_value(), "a value written as XML reads back");
}

QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

} // namespace

void fuzzPropertyListXml(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    if (!bytes.startsWith("bplist"))
        checkPropertyList(bytes);
}

void fuzzPropertyListBinary(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    if (bytes.startsWith("bplist"))
        checkPropertyList(bytes);
}
