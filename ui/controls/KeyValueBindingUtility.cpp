/*
 * Keeps a control's binding as a dynamic property on the control itself and uses that record to
 * carry edited values back to the model. Propagation looks up the record, picks a transformer,
 * reverses the value where it can and sets the property at the end of the key path. A missing
 * record, observed object or path ends it silently.
 */
#include "ui/controls/KeyValueBindingUtility.h"

#include "naming/ValueTransformer.h"

#include <QObject>

namespace {

const char* propertyName(const QString& binding)
{
    // The cache holds the bytes behind the returned pointer and its entries are never removed, so
    // the pointer outlives the call.
    static QHash<QString, QByteArray> names;
    QByteArray& name = names[binding];
    if (name.isEmpty())
        name = "_keyValueBinding_" + binding.toUtf8();
    return name.constData();
}

} // namespace

Q_DECLARE_METATYPE(KeyValueBinding)

void KeyValueBinding::bind(QObject* control, const QString& binding, std::optional<KeyValueBinding> info)
{
    if (!control)
        return;
    // An invalid variant removes the dynamic property, so unbinding leaves no record for info() to
    // find.
    control->setProperty(propertyName(binding), info ? QVariant::fromValue(*info) : QVariant());
}

std::optional<KeyValueBinding> KeyValueBinding::info(const QObject* control, const QString& binding)
{
    if (!control)
        return std::nullopt;
    const QVariant stored = control->property(propertyName(binding));
    if (!stored.canConvert<KeyValueBinding>())
        return std::nullopt;
    return stored.value<KeyValueBinding>();
}

void KeyValueBindingUtility::propagateValue(QObject* object, const QVariant& value, const QString& binding)
{
    const std::optional<KeyValueBinding> info = KeyValueBinding::info(object, binding);
    if (!info)
        return;
    std::shared_ptr<ValueTransformer> transformer = info->valueTransformer;
    if (!transformer && !info->valueTransformerName.isEmpty())
        transformer = ValueTransformer::valueTransformer(info->valueTransformerName);
    const QVariant written = transformer && transformer->allowsReverseTransformation()
        ? transformer->reverseTransformedValue(value)
        : value;
    if (!info->observedObject || info->observedKeyPath.isEmpty())
        return;
    // A dotted key path walks object-valued properties to the one that is set.
    QObject* target = info->observedObject;
    const QStringList keys = info->observedKeyPath.split(QLatin1Char('.'));
    // For "a.b.title" this reads a, then b, and leaves title to be set; a step that yields no
    // object makes the target null and stops the walk.
    for (int i = 0; i + 1 < keys.size() && target; ++i)
        target = target->property(keys[i].toUtf8().constData()).value<QObject*>();
    if (target)
        target->setProperty(keys.last().toUtf8().constData(), written);
}
