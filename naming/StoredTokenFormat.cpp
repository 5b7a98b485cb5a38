/*
 * Chains two conversions: writing turns tokens into plain dictionaries and then into bytes, and
 * reading undoes the two steps in the opposite order.
 */
#include "naming/StoredTokenFormat.h"

#include "naming/TextTokenFormatTransformer.h"

#include <QCoreApplication>

namespace StoredTokenFormat {

QByteArray data(const NameFormat& format, PropertyList::Format encoding)
{
    return PropertyList::toData(TextTokenFormatTransformer::tokenFieldForm(format), encoding);
}

NameFormat format(const QByteArray& data, QString* error)
{
    const auto value = PropertyList::fromData(data, error);
    if (!value)
        return {};
    // An empty array passes this check, so an empty format on its own does not mean that reading
    // failed.
    if (value->userType() != QMetaType::QVariantList) {
        if (error)
            *error = QCoreApplication::translate("StoredTokenFormat", "A stored name format must be an array.");
        return {};
    }
    return TextTokenFormatTransformer::modelForm(value->toList());
}

}  // namespace StoredTokenFormat
