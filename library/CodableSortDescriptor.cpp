/*
 * Converts a sort descriptor to and from a JSON object with a key and a direction.
 * CollectionFilterOptions uses it for each entry of its sort list, both when storing and when
 * reading.
 */
#include "library/CodableSortDescriptor.h"

#include "library/CollectionFilterOptionsKeys.h"

namespace Keys = CollectionFilterOptionsKeys;

std::optional<CodableSortDescriptor> CodableSortDescriptor::fromSortDescriptor(const PHSortDescriptor& descriptor)
{
    // Without a key there is nothing to store, and CollectionFilterOptions::toJson() leaves such
    // descriptors out.
    if (descriptor.key.isEmpty())
        return std::nullopt;
    return CodableSortDescriptor(descriptor.key, descriptor.ascending);
}

QJsonObject CodableSortDescriptor::toJson() const
{
    return {{QLatin1String(Keys::key), m_key}, {QLatin1String(Keys::ascending), m_ascending}};
}

std::optional<CodableSortDescriptor> CodableSortDescriptor::fromJson(const QJsonValue& value, QString* error)
{
    // Fills the optional message and returns none in one step, so each check below can be a single
    // return.
    auto fail = [error](const QString& message) -> std::optional<CodableSortDescriptor> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (!value.isObject())
        return fail(QStringLiteral("a sort descriptor is not an object"));
    const QJsonObject object = value.toObject();
    const QJsonValue key = object.value(QLatin1String(Keys::key));
    const QJsonValue ascending = object.value(QLatin1String(Keys::ascending));
    // A missing member reads as undefined, which is neither a string nor a Bool, so it fails with
    // the same message as a wrong type.
    if (!key.isString())
        return fail(QStringLiteral("a sort descriptor needs \"%1\" as a string").arg(QLatin1String(Keys::key)));
    if (!ascending.isBool())
        return fail(QStringLiteral("a sort descriptor needs \"%1\" as a Bool").arg(QLatin1String(Keys::ascending)));
    return CodableSortDescriptor(key.toString(), ascending.toBool());
}
