#pragma once

#include <QString>
#include <QVariant>

#include <memory>

// A named value conversion that bindings refer to by name (the transformers an editor's fields are bound through).
class ValueTransformer {
public:
    virtual ~ValueTransformer() = default;
    virtual QVariant transformedValue(const QVariant& value) const = 0;
    virtual bool allowsReverseTransformation() const { return false; }
    virtual QVariant reverseTransformedValue(const QVariant& value) const { return value; }
};

// The process-wide registry of named transformers.
namespace ValueTransformerRegistry {

// A null transformer removes the name.
void setValueTransformer(const QString& name, std::shared_ptr<ValueTransformer> transformer);
std::shared_ptr<ValueTransformer> valueTransformer(const QString& name);

} // namespace ValueTransformerRegistry
