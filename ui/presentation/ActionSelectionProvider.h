#pragma once

#include "library/LibraryTypes.h"

#include <optional>

// A presentation that can name the photos a command should apply to instead of its selection (the list answers
// with the clicked row while a context menu is open on a row that is not selected). None: use the selection.
class ActionSelectionProvider {
public:
    virtual ~ActionSelectionProvider() = default;
    virtual std::optional<AssetList> actionSelection() const = 0;
};
