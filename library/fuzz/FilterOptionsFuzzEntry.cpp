// The viewer's stored filter options and sort descriptors: whatever the stored data, decoding gives values or a
// message, and a decoded value stores and decodes to the same thing.
#include "fuzz/FuzzSupport.h"
#include "library/CodableSortDescriptor.h"
#include "library/CollectionFilterOptions.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

namespace {

using FuzzSupport::require;

QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    // The constructor copies the bytes, so the result does not depend on the caller's buffer.
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

void checkSortDescriptor(const QJsonValue& value)
{
    QString error;
    const auto descriptor = CodableSortDescriptor::fromJson(value, &error);
    if (!descriptor) {
        require(!error.isEmpty(), "a refused sort descriptor comes with a message");
        return;
    }
    // No error string is asked for: the value was just accepted, so a refusal of its own JSON
    // already fails the check below.
    const auto back = CodableSortDescriptor::fromJson(descriptor->toJson());
    require(back && back->key() == descriptor->key() && back->ascending() == descriptor->ascending(),
            "a sort descriptor stores and reads back");
    // An accepted descriptor may still have an empty key, and the conversion must then give no
    // value.
    require(CodableSortDescriptor::fromSortDescriptor(descriptor->sortDescriptor()).has_value() == !descriptor->key().isEmpty(),
            "only descriptors with a key are stored");
}

} // namespace

void fuzzFilterOptions(const std::uint8_t* data, std::size_t size)
{
    QStringList skipped;
    QString error;
    const auto options = CollectionFilterOptions::decodeDictionary(bytesOf(data, size), &skipped, &error);
    if (!options) {
        require(!error.isEmpty(), "refused filter options come with a message");
        return;
    }
    for (auto it = options->cbegin(); it != options->cend(); ++it) {
        require(!skipped.contains(it.key()), "an entry is either decoded or skipped");
        const QJsonObject stored = it.value().toJson();
        // The comparison is between two JSON forms, so a field that is lost on reading shows up
        // when it is written again.
        const auto back = CollectionFilterOptions::fromJson(stored);
        require(back && back->toJson() == stored, "filter options store and read back");
        // The results are dropped: the calls only have to get through whatever values were
        // decoded.
        it.value().fetchPredicate(14);
        it.value().fetchPredicate(15);
        it.value().isFiltering();
    }
    // Comparing the keys is enough here, because the loop has already checked each entry's value
    // on its own.
    const auto again = CollectionFilterOptions::decodeDictionary(CollectionFilterOptions::encodeDictionary(*options));
    require(again && again->keys() == options->keys(), "the stored dictionary reads back");
}

void fuzzSortDescriptors(const std::uint8_t* data, std::size_t size)
{
    // Malformed input gives a null document, which is neither an array nor an object, so nothing
    // is checked for it.
    const QJsonDocument document = QJsonDocument::fromJson(bytesOf(data, size));
    if (document.isArray()) {
        for (const QJsonValue& item : document.array())
            checkSortDescriptor(item);
    } else if (document.isObject()) {
        checkSortDescriptor(document.object());
    }
}
