#pragma once

#include "naming/TokenValue.h"

class AssetContext;

// Reads a key path (property names joined by ".", the first a field of the context) from a context.
namespace AssetKeyPaths {

using Reader = TokenValue (*)(const AssetContext& context);

// The reader of a path, or nullptr for a path that reaches nothing. Resolve once, read for every photo.
Reader reader(const QString& keyPath);
// Nothing when any step of the path is missing.
TokenValue value(const AssetContext& context, const QString& keyPath);

}  // namespace AssetKeyPaths
