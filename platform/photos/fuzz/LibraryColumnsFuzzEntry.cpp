// The library database's JSON columns as they are read back: a smart album's stored rule, a photo's address and its
// place names. Whatever a column holds, a rule is refused with a message or stores and reads back as the same rule;
// an address and names read back as what they store.
#include "fuzz/FuzzSupport.h"
#include "platform/photos/PHPredicate.h"
#include "platform/photos/internal/PlaceNaming.h"

#include <cstddef>
#include <cstdint>

namespace {

using FuzzSupport::require;
using namespace PhotosInternal;

bool sameAddress(const PHPostalAddress& a, const PHPostalAddress& b)
{
    return a.street == b.street && a.subLocality == b.subLocality && a.city == b.city
        && a.subAdministrativeArea == b.subAdministrativeArea && a.state == b.state && a.postalCode == b.postalCode
        && a.country == b.country && a.isoCountryCode == b.isoCountryCode;
}

} // namespace

// The address sanitizer's defaults for this program: the slow unwinder, so that the leak suppression for Qt's JSON
// parser matches its public entry point.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

void fuzzLibraryColumns(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

    QString error;
    const auto rule = PHPredicate::fromJson(bytes, &error);
    if (!rule) {
        require(!error.isEmpty(), "a refused rule comes with a message");
    } else {
        const QByteArray stored = rule->toJson();
        const auto back = PHPredicate::fromJson(stored);
        require(back && back->predicateFormat() == rule->predicateFormat() && back->toJson() == stored,
                "a rule stores and reads back as itself");
    }

    const QString text = QString::fromUtf8(bytes);
    if (const auto address = reverseAddressFromJson(text)) {
        const auto back = reverseAddressFromJson(reverseAddressJson(address));
        require(back && sameAddress(*back, *address), "an address stores and reads back");
    }
    if (const auto names = reverseNamesFromJson(text)) {
        const auto back = reverseNamesFromJson(reverseNamesJson(names));
        require(back && *back == *names, "place names store and read back");
    }
}
