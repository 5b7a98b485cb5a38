#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QObject;
class ValueTransformer;

// A control's binding of one of its values to a property of a model object, with an optional value transformer
// (an object, or the name it is registered under).
struct KeyValueBinding {
    QPointer<QObject> observedObject;
    QString observedKeyPath;
    std::shared_ptr<ValueTransformer> valueTransformer;
    QString valueTransformerName;

    // Binds or unbinds (none) a control's binding; the record goes with the control.
    static void bind(QObject* control, const QString& binding, std::optional<KeyValueBinding> info);
    static std::optional<KeyValueBinding> info(const QObject* control, const QString& binding);
};

// Writes an edited value back to the model the way a binding would: reverse-transformed when the binding's
// transformer can, then set on the observed object's key path. A control without that binding writes nothing.
class KeyValueBindingUtility {
public:
    static void propagateValue(QObject* object, const QVariant& value, const QString& binding);
};
