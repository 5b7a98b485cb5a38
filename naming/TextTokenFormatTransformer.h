#pragma once

#include "naming/NameFormat.h"
#include "naming/ValueTransformer.h"

// Converts a name format between its model form (texts and token objects) and its token-field form (texts and
// {"token", "option"} dictionaries), the plain property-list form that token fields, pasteboards and stored records
// hold. The shell registers one under "TextTokenFormatTransformer".
class TextTokenFormatTransformer final : public ValueTransformer {
public:
    TextTokenFormatTransformer() = default;

    // Model form to token-field form; invalid for a value that is not an array. Other elements are dropped.
    QVariant transformedValue(const QVariant& value) const override;
    // Token-field form to model form, with new token objects every time; invalid for a value that is not an array.
    // Dictionaries naming no registered kind, without "token" or with a value that is not a text are dropped.
    QVariant reverseTransformedValue(const QVariant& value) const override;
    bool allowsReverseTransformation() const override { return true; }
    int transformedValueClass() const override { return QMetaType::QVariantList; }

    static QVariantList tokenFieldForm(const NameFormat& format);
    static NameFormat modelForm(const QVariantList& tokenFieldForm);
};
