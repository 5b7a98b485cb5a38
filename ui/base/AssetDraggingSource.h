#pragma once

#include "library/LibraryTypes.h"

#include <QPointer>
#include <QWidget>

#include <optional>

// What a view that drags photos (the grid, the list) offers a drop target in the same window: the photos of the
// drag in progress, and a way to make them its collection's selection.
class AssetDraggingSource {
public:
    virtual ~AssetDraggingSource() = default;
    virtual std::optional<AssetList> draggedAssets() const = 0;
    virtual void selectDraggedAssets() = 0;

    // The view whose drag of photos is in progress in this program, if any: a drop target asks it which window the
    // drag comes from (drags from other programs have none). The view sets itself for the length of its drag.
    static QWidget* currentDragView() { return currentView(); }
    static void setCurrentDragView(QWidget* view) { currentView() = view; }

private:
    static QPointer<QWidget>& currentView()
    {
        static QPointer<QWidget> view;
        return view;
    }
};
