#pragma once

#include "library/AssetSelection.h"
#include "library/LibraryTypes.h"

#include <optional>

class QKeyEvent;

class HeaderViewController;

// What a presentation asks of the viewer that shows it. The viewer implements it and hands itself to each
// presentation it puts in a tab, so the presentations (in other panes) never include the viewer.
class ViewerPresentationHost {
public:
    virtual ~ViewerPresentationHost() = default;

    // The photos the user selected in the presentation; none when nothing is shown.
    virtual void setSelection(const std::optional<AssetSelection>& selection) = 0;
    void setSelectedAssets(const std::optional<AssetList>& assets)
    {
        setSelection(assets ? std::optional<AssetSelection>(AssetSelection(*assets)) : std::nullopt);
    }
    // The single-photo presentation of the photo at that position of the collection.
    virtual void showSingle(int index) = 0;
    // A double click on a photo (its position) or on the background (none).
    virtual void doubleClickPhoto(std::optional<int> clickedIndex) = 0;
    // The header above the presentations, or none.
    virtual HeaderViewController* headerViewController() const = 0;
    // Whether the key is one of the keyword hot keys, which the presentation leaves to the viewer.
    virtual bool isKeywordHotKey(const QKeyEvent& event) const = 0;
};
