#pragma once

#include "ui/base/ViewController.h"

#include "library/AssetSelection.h"
#include "library/LibraryTypes.h"

#include <optional>

// Where the viewer places a control pane: above the header, or below the photos.
enum class ControlViewPosition { Top = 0, Bottom = 1 };
// None for any other raw value.
std::optional<ControlViewPosition> controlViewPositionFromRawValue(int rawValue);

// The base of the panes shown above or below the viewer's photos (the keyword pane, the location pane): the photos
// the pane works on, where it sits, and whether the shown collection lets it change photo attributes.
class ControlViewController : public ViewController {
    Q_OBJECT
public:
    explicit ControlViewController(QObject* parent = nullptr);

    // The selected photos, as positions in the viewer's list or as a list of photos; none when nothing is shown.
    // Subclasses follow it through assetsDidSet (recount keywords, update the map).
    const std::optional<AssetSelection>& selection() const { return m_selection; }
    void setSelection(const std::optional<AssetSelection>& selection);
    // Whether the photos are to be asked about through the library's queries, not photo by photo.
    bool hasLargeSelection() const { return m_selection && m_selection->isLarge(); }
    // The selected photos as objects. A large selection makes them on the first call, which only a change to every
    // selected photo needs; showing them goes through selection().
    const std::optional<AssetList>& assets() const;
    void setAssets(const std::optional<AssetList>& assets);

    ControlViewPosition position() const { return m_position; }
    void setPosition(ControlViewPosition position) { m_position = position; }

    bool acceptsAssetAttributes() const { return m_acceptsAssetAttributes; }
    void setAcceptsAssetAttributes(bool accepts);

signals:
    void assetsChanged();
    void acceptsAssetAttributesChanged(bool accepts);

protected:
    virtual void assetsDidSet() { }

private:
    std::optional<AssetSelection> m_selection;
    // The selection's objects, once asked for.
    mutable std::optional<AssetList> m_assets;
    mutable bool m_assetsMade = true;
    ControlViewPosition m_position = ControlViewPosition::Top;
    bool m_acceptsAssetAttributes = false;
};
