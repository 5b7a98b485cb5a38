#pragma once

#include "ui/base/ViewController.h"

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

    const std::optional<AssetList>& assets() const { return m_assets; }
    // Subclasses follow it through assetsDidSet (recount keywords, update the map).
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
    std::optional<AssetList> m_assets;
    ControlViewPosition m_position = ControlViewPosition::Top;
    bool m_acceptsAssetAttributes = false;
};
