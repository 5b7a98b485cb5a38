#pragma once

#include "keywords/palettes/KeywordPalette.h"

#include <QVariant>

#include <memory>
#include <optional>

// The root record of "KeywordPalettes.plist": the palettes in display order and the format version of the content.
struct KeywordPaletteStore {
    std::optional<KeywordPaletteList> palettes;
    qint64 version = 0;

    // The property-list form: "version", and "palettes" only when set; each palette "uuid", and "name", "keywords",
    // "enabled" only when set.
    QVariant toPropertyList() const;
    // Other keys are ignored; a missing "version" or "uuid", or a value of the wrong type, gives none and says why.
    static std::optional<KeywordPaletteStore> fromPropertyList(const QVariant& value, QString* error = nullptr);
};

using KeywordPaletteStorePtr = std::shared_ptr<KeywordPaletteStore>;
