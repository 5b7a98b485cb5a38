#pragma once

// Names of the values the application attaches to one photo object.

#include <string>

namespace PHAssetAttachments {
inline const std::string modifiedTitle = "morvane.modifiedTitle";
inline const std::string postalAddress = "morvane.postalAddress";
inline const std::string displayCreationDate = "morvane.displayCreationDateString";
inline const std::string displayTimeZone = "morvane.displayTimeZone";
inline const std::string changeNotifier = "morvane.changeNotifier";
} // namespace PHAssetAttachments
