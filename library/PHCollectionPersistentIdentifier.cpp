/*
 * Keeps the identifier in an attachment slot of the collection object, where collectionKey looks
 * before it uses the local identifier.
 */
#include "library/PHCollectionPersistentIdentifier.h"

#include "platform/photos/PHCollection.h"

namespace {
const std::string kPersistentIdentifierKey = "morvane.persistentIdentifier";
}

std::optional<QString> persistentIdentifier(const PHCollection& collection)
{
    const std::any value = collection.attachedValue(kPersistentIdentifierKey);
    if (const auto* identifier = std::any_cast<QString>(&value))
        return *identifier;
    return std::nullopt;
}

void setPersistentIdentifier(const PHCollection& collection, const std::optional<QString>& identifier)
{
    if (identifier)
        collection.setAttachedValue(kPersistentIdentifierKey, *identifier);
    else
        collection.removeAttachedValue(kPersistentIdentifierKey);
}

QString collectionKey(const PHCollection& collection)
{
    // Only an absent identifier leads to the local one; an identifier set to an empty text would
    // itself become the key.
    return persistentIdentifier(collection).value_or(collection.localIdentifier());
}
