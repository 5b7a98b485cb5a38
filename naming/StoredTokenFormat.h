#pragma once

#include "naming/NameFormat.h"

#include "platform/plist/PropertyList.h"

// A name format stored as a property list: its token-field form (texts and {"token", "option"} dictionaries).
namespace StoredTokenFormat {

QByteArray data(const NameFormat& format, PropertyList::Format encoding = PropertyList::Format::Xml);
// XML or binary property-list data to the model form, with new tokens. Data that is not a property list, or whose
// root is not an array, gives an empty format (and a message in *error); elements that are not texts or token
// dictionaries of registered kinds are left out.
NameFormat format(const QByteArray& data, QString* error = nullptr);

}  // namespace StoredTokenFormat
