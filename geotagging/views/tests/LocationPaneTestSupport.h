#pragma once

#include "geotagging/views/LocationControlViewController.h"
#include "library/PHAssetExtension.h"
#include "library/tests/ManagedLibrary.h"
#include "platform/actions/Responder.h"
#include "platform/core/UndoManager.h"
#include "platform/testing/EventPump.h"
#include "ui/base/AssetDraggingSource.h"
#include "ui/window/MainWindow.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

// Stands for the viewer beside the pane: hands the pane its selection and answers "selectNext:" by selecting the
// photo after the last selected one, as the viewer does.
class FakeViewer : public QLabel, public Responder, public AssetDraggingSource {
public:
    FakeViewer(LocationControlViewController* pane) : m_pane(pane)
    {
        setObjectName(QStringLiteral("fakeViewer"));
        setText(QStringLiteral("photos"));
        setMinimumHeight(60);
        addActionHandler("selectNext:", [this](QObject*) {
            ++selectNextCount;
            if (m_selected + 1 < int(photos.size()))
                select(m_selected + 1);
        });
    }

    void select(int index)
    {
        m_selected = index;
        m_pane->setAssets(AssetList{photos[size_t(index)]});
    }
    // Selects the first photos, as a click and shift-click would.
    void selectFirst(int count)
    {
        m_selected = count - 1;
        m_pane->setAssets(AssetList(photos.begin(), photos.begin() + count));
    }

    std::optional<AssetList> draggedAssets() const override { return dragged; }
    void selectDraggedAssets() override
    {
        ++selectDraggedCount;
        if (dragged)
            m_pane->setAssets(*dragged);
    }

    AssetList photos;
    std::optional<AssetList> dragged;
    int selectNextCount = 0;
    int selectDraggedCount = 0;

private:
    LocationControlViewController* m_pane;
    int m_selected = -1;
};

// The location pane over a viewer stand-in in a main window of its own, on the test program's library.
struct ShownLocationPane {
    MainWindow window;
    LocationControlViewController* pane = new LocationControlViewController(&window);
    FakeViewer* viewer = nullptr;

    ShownLocationPane()
    {
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        layout->addWidget(pane->view(), 1);
        viewer = new FakeViewer(pane);
        layout->addWidget(viewer);
        // As the viewer's view holds the pane, its responder is on the way up from the pane.
        Responder::attachToView(central, viewer);
        window.setCentralWidget(central);
        window.resize(900, 520);
        pane->setAcceptsAssetAttributes(true);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        pumpEvents();
    }

    UndoManager* undoManager() { return window.undoManager(); }
    MapView* map() { return pane->mapView(); }
    template <class T> T* find(const char* name) { return window.findChild<T*>(QString::fromLatin1(name)); }
};

inline PHAssetPtr addLocatedPhoto(const QString& title, std::optional<Coordinate> at)
{
    PHAssetRecord record;
    record.title = title;
    record.originalFilename = title + QStringLiteral(".JPG");
    if (at)
        record.location = PHLocation(at->latitude, at->longitude);
    return ManagedLibrary::instance().addPhoto(record);
}

inline PHAssetPtr refetched(const PHAssetPtr& photo)
{
    const AssetList found = PhotoLibraryManager::fetchAssetsByLocalIdentifier({photo->localIdentifier()});
    return found.empty() ? nullptr : found.front();
}

inline void settleLibrary()
{
    ManagedLibrary::instance().library()->performChangesAndWait([] {});
    pumpEvents();
}
