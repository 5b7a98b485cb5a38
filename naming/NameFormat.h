#pragma once

#include "naming/AssetToken.h"

#include <QVariantList>

#include <variant>
#include <vector>

// One element of a name format: a literal text or a token.
using FormatElement = std::variant<QString, AssetTokenPtr>;
// An ordered list of literal texts and tokens: the model form of a name format.
using NameFormat = std::vector<FormatElement>;

namespace NameFormats {

// The model form as a generic array of texts and tokens (what bindings and value transformers carry).
QVariantList toVariantList(const NameFormat& format);
// Texts and tokens of the array, in order; any other element is left out.
NameFormat fromVariantList(const QVariantList& list);

}  // namespace NameFormats
