#pragma once

#include <QString>

#include <functional>
#include <optional>

// A file in the application's data folder that starts as a copy of a bundled one, and that is moved aside, never
// written over, when it cannot be read.
namespace SeededFile {

// `folder`/`fileName`; when no file is there yet, first a byte copy of `resourcePath` (none without a resource, or
// when copying fails: "Unexpected error: <error>." on standard output).
std::optional<QString> seededPath(const QString& folder, const QString& fileName, const QString& resourcePath);

// Renames the file to `path + suffix`, or with ".2", ".3"… when that is taken; the new path, or none when the file
// stays where it is. `rename` stands in for the file system's rename when given.
std::optional<QString> moveAside(const QString& path, const QString& suffix,
                                 const std::function<bool(const QString& from, const QString& to)>& rename = {});

} // namespace SeededFile
