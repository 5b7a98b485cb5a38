#pragma once

#include <QString>

// An error of the photo library: a domain, a code and a description people can read.
struct PHError {
    QString domain;
    int code = 0;
    QString description;

    bool isNull() const { return domain.isEmpty() && code == 0 && description.isEmpty(); }
    // "Error Domain=<domain> Code=<code> "<description>"", the way errors print themselves in lines.
    QString toString() const
    {
        return QStringLiteral("Error Domain=%1 Code=%2 \"%3\"").arg(domain).arg(code).arg(description);
    }
};

namespace PHErrorCode {
inline constexpr int Internal = -1;
inline constexpr int InvalidRequest = 3300;    // a request that names objects that are gone or not allowed
inline constexpr int NotAuthorized = 3311;
inline constexpr int InvalidHierarchy = 3302;  // a folder moved into itself or one of its subfolders
inline constexpr int NotAvailableLocally = 3164; // the original file is missing or not on this computer
inline constexpr int UnreadableImage = 3303;
inline constexpr int ChangeNotAllowed = 3301;  // a change request made outside a change block
} // namespace PHErrorCode
