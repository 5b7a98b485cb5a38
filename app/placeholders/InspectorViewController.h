#pragma once

#include "app/base/ViewController.h"
#include "library/LibraryTypes.h"

#include <optional>

// Placeholder of the inspector: keeps the photos it is given and whether it may change them.
class InspectorViewController : public ViewController {
    Q_OBJECT
public:
    explicit InspectorViewController(QObject* parent = nullptr);

    const std::optional<AssetList>& assets() const { return m_assets; }
    void setAssets(const std::optional<AssetList>& assets);
    bool acceptsAssetAttributes() const { return m_acceptsAssetAttributes; }
    void setAcceptsAssetAttributes(bool accepts) { m_acceptsAssetAttributes = accepts; }

protected:
    QWidget* loadView() override;

private:
    std::optional<AssetList> m_assets;
    bool m_acceptsAssetAttributes = true;
};
