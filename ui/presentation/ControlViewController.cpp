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

void ControlViewController::setAssets(const std::optional<AssetList>& assets)
{
    m_assets = assets;
    assetsDidSet();
    emit assetsChanged();
}

void ControlViewController::setAcceptsAssetAttributes(bool accepts)
{
    if (m_acceptsAssetAttributes == accepts)
        return;
    m_acceptsAssetAttributes = accepts;
    emit acceptsAssetAttributesChanged(accepts);
}
