/*
 * Keeps shared transformers in one hash, with a mutex held for each insertion, removal and lookup.
 * A lookup returns its own shared pointer, so a transformer outlives its removal while a caller
 * holds it.
 */
#include "app/base/ValueTransformer.h"

#include <QHash>
#include <QMutex>

namespace {

struct Registry {
    QMutex mutex;
    QHash<QString, std::shared_ptr<ValueTransformer>> transformers;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

void ValueTransformerRegistry::setValueTransformer(const QString& name, std::shared_ptr<ValueTransformer> transformer)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (transformer)
        r.transformers.insert(name, std::move(transformer));
    else
        r.transformers.remove(name);
}

std::shared_ptr<ValueTransformer> ValueTransformerRegistry::valueTransformer(const QString& name)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // An unknown name gives a null pointer.
    return r.transformers.value(name);
}
