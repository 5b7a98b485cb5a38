#pragma once

#include <QString>

#include <optional>

class PHCollection;

// A name the application attaches to one collection object so that it is recognised across launches ("Library",
// "Recents"); it does not carry over to a refetched object.
std::optional<QString> persistentIdentifier(const PHCollection& collection);
void setPersistentIdentifier(const PHCollection& collection, const std::optional<QString>& identifier);

// The collection key: the persistent identifier when there is one, else the local identifier.
QString collectionKey(const PHCollection& collection);
