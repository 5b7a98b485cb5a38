/*
 * Converts name formats to and from variant lists, keeping the order and sharing the token
 * objects, so an option set through one form shows in the other.
 */
#include "naming/NameFormat.h"

namespace NameFormats {

QVariantList toVariantList(const NameFormat& format)
{
    QVariantList list;
    list.reserve(qsizetype(format.size()));
    for (const auto& element : format) {
        // A null token is skipped, which moves later elements forward.
        if (const auto* text = std::get_if<QString>(&element))
            list.append(*text);
        else if (const auto& token = std::get<AssetTokenPtr>(element))
            list.append(QVariant::fromValue(token));
    }
    return list;
}

NameFormat fromVariantList(const QVariantList& list)
{
    NameFormat format;
    format.reserve(size_t(list.size()));
    for (const QVariant& element : list) {
        // The exact type is compared, so a number is dropped rather than converted to text.
        if (element.userType() == QMetaType::QString)
            format.emplace_back(element.toString());
        else if (element.userType() == qMetaTypeId<AssetTokenPtr>()) {
            if (auto token = element.value<AssetTokenPtr>())
                format.emplace_back(std::move(token));
        }
    }
    return format;
}

}  // namespace NameFormats
