#pragma once

#include "library/AssetCollectionObserver.h"
#include "ui/base/ViewController.h"
#include "ui/presentation/AssetCollectionViewer.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>

class HeaderViewController;
class ToolbarMenuControl;
class ZoomSlider;

// Told when the user moved the header's zoom slider; the grid adopts it.
class HeaderViewDelegate {
public:
    virtual ~HeaderViewDelegate() = default;
    virtual void headerViewControllerDidChangeZoom(HeaderViewController* header) = 0;
};

// The thin pane above the presentations: the shown album's title and a line counting its photos (all, selected or
// left by the filter), the sort and filter controls, and the grid's zoom slider while the grid shows.
class HeaderViewController : public ViewController, public AssetCollectionObserver, public AssetCollectionViewer {
    Q_OBJECT
public:
    explicit HeaderViewController(QObject* parent = nullptr);
    ~HeaderViewController() override;

    AssetCollectionPtr assetCollection() const override { return m_assetCollection; }
    void setAssetCollection(const AssetCollectionPtr& collection) override;
    void assetCollectionDidChange(AssetCollection* collection,
                                  const PHFetchResultChangeDetails<PHAsset>* details) override;

    QString albumTitle() const { return m_albumTitle; }
    QString subtitle() const { return m_subtitle; }
    // Whether the filter control shows as highlighted (a filter is set).
    bool isFilterHighlighted() const;

    // The slider shows only while the grid supports zooming.
    bool supportsZoom() const { return m_supportsZoom; }
    void setSupportsZoom(bool supportsZoom);
    // 0 to 1; setting it moves the slider to 100 × the value, clamped.
    double gridZoomValue() const { return m_gridZoomValue; }
    void setGridZoomValue(double value);
    static int sliderValueForZoom(double zoom);
    HeaderViewDelegate* headerViewDelegate() const { return m_headerViewDelegate; }
    void setHeaderViewDelegate(HeaderViewDelegate* delegate) { m_headerViewDelegate = delegate; }

    // The menus the sort and filter controls open (the viewer's).
    void setMenus(QMenu* sortMenu, QMenu* filterMenu);

    // Recomputes the title, the count line and the filter highlight from the collection.
    void updateTexts();
    // The slider's action.
    void zoomChanged();

    ToolbarMenuControl* sortControl() const;
    ToolbarMenuControl* filterControl() const;
    ZoomSlider* zoomSlider() const;

signals:
    void textsChanged();

protected:
    QWidget* loadView() override;

private:
    AssetCollectionPtr m_assetCollection;
    QMetaObject::Connection m_selectionObservation;
    QMetaObject::Connection m_albumObservation;
    QString m_albumTitle;
    QString m_subtitle;
    bool m_filtering = false;
    bool m_supportsZoom = false;
    double m_gridZoomValue = 0.25;
    HeaderViewDelegate* m_headerViewDelegate = nullptr;
    QPointer<QMenu> m_sortMenu;
    QPointer<QMenu> m_filterMenu;
    QPointer<QLabel> m_titleLabel;
    QPointer<QLabel> m_subtitleLabel;
    QPointer<ToolbarMenuControl> m_sortControl;
    QPointer<ToolbarMenuControl> m_filterControl;
    QPointer<ZoomSlider> m_zoomSlider;
    bool m_settingSlider = false;
};
