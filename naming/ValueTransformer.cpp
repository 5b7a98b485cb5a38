/*
 * Keeps one process-wide table of transformers, and each static method holds its mutex while using
 * it. Lookups return shared pointers, so a transformer already handed out outlives its replacement
 * or removal.
 */
#include "naming/ValueTransformer.h"

#include <QHash>

#include <mutex>

namespace {

struct Registry {
    std::mutex lock;
    QHash<QString, std::shared_ptr<ValueTransformer>> transformers;
};

Registry& registry()
{
    // Created on first use, so static initialisers in other files can already register.
    static Registry instance;
    return instance;
}

}  // namespace

QVariant ValueTransformer::reverseTransformedValue(const QVariant&) const
{
    return {};
}

void ValueTransformer::setValueTransformer(std::shared_ptr<ValueTransformer> transformer, const QString& name)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (transformer)
        r.transformers.insert(name, std::move(transformer));
    else
        r.transformers.remove(name);
}

std::shared_ptr<ValueTransformer> ValueTransformer::valueTransformer(const QString& name)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // An unknown name gives a null pointer.
    return r.transformers.value(name);
}

QStringList ValueTransformer::valueTransformerNames()
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    QStringList names = r.transformers.keys();
    // Hash order is arbitrary; sorting makes the result repeatable.
    names.sort();
    return names;
}
