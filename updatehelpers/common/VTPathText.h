#pragma once

#include <string>

// Paths as text, for messages and names: nothing here touches the file system.
namespace VTPathText {

std::string lastPathComponent(const std::string& path);
std::string parentPath(const std::string& path);
std::string joinPath(const std::string& folder, const std::string& name);

// A new random UUID in upper case with hyphens.
std::string newUUIDString();

// "<name> (backup XXXXXXXX).<extension>" beside the item: Example.app -> Example (backup 1A2B3C4D).app.
std::string backupPathFor(const std::string& item);

} // namespace VTPathText
