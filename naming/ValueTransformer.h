#pragma once

#include <QStringList>
#include <QVariant>

#include <memory>

// Converts values between a model and what a bound control shows. Transformers are registered by name so that
// bindings made elsewhere (the shell, interface definitions) can name them.
class ValueTransformer {
public:
    virtual ~ValueTransformer() = default;

    virtual QVariant transformedValue(const QVariant& value) const = 0;
    // Invalid unless reverse transformation is allowed.
    virtual QVariant reverseTransformedValue(const QVariant& value) const;
    virtual bool allowsReverseTransformation() const { return false; }
    // The meta-type of transformed values.
    virtual int transformedValueClass() const { return QMetaType::UnknownType; }

    // The named registry; a second registration under one name replaces the first, a null transformer removes it.
    static void setValueTransformer(std::shared_ptr<ValueTransformer> transformer, const QString& name);
    static std::shared_ptr<ValueTransformer> valueTransformer(const QString& name);
    static QStringList valueTransformerNames();
};
