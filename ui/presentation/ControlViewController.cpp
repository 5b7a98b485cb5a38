/*
 * Keeps a pane's selection and makes its photo objects only when assets() is first called, caching
 * them until the next setSelection(). A plain list given to setAssets() is wrapped in a selection
 * and goes the same way.
 */
#include "ui/presentation/ControlViewController.h"

std::optional<ControlViewPosition> controlViewPositionFromRawValue(int rawValue)
{
    switch (rawValue) {
    case 0:
        return ControlViewPosition::Top;
    case 1:
        return ControlViewPosition::Bottom;
    default:
        return std::nullopt;
    }
}

ControlViewController::ControlViewController(QObject* parent) : ViewController(parent) { }

void ControlViewController::setSelection(const std::optional<AssetSelection>& selection)
{
    m_selection = selection;
    m_assets.reset();
    // No selection counts as already made, so assets() never dereferences an absent one. The
    // subclass hook below runs before the signal.
    m_assetsMade = !selection;
    assetsDidSet();
    emit assetsChanged();
}

const std::optional<AssetList>& ControlViewController::assets() const
{
    if (!m_assetsMade) {
        m_assets = m_selection->assets();
        m_assetsMade = true;
    }
    return m_assets;
}

void ControlViewController::setAssets(const std::optional<AssetList>& assets)
{
    setSelection(assets ? std::optional<AssetSelection>(AssetSelection(*assets)) : std::nullopt);
}

void ControlViewController::setAcceptsAssetAttributes(bool accepts)
{
    if (m_acceptsAssetAttributes == accepts)
        return;
    m_acceptsAssetAttributes = accepts;
    emit acceptsAssetAttributesChanged(accepts);
}
