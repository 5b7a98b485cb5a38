#pragma once

#include "naming/ValueTransformer.h"

// true exactly when a collection holds one element; none is false and any other value true. One way only.
class SingleItemBooleanTransformer : public ValueTransformer {
public:
    static const QString name;
    QVariant transformedValue(const QVariant& value) const override;
    int transformedValueClass() const override { return QMetaType::Bool; }
};
