#pragma once

#include "ui/presentation/ViewerPresentationController.h"

#include "library/AssetSelection.h"
#include "library/LibraryTypes.h"
#include "platform/photos/PHAssetCollection.h"

#include <QHash>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <optional>

class AssetCollection;
class QKeyEvent;
class UndoManager;

// The base of the two master presentations, grid and list: the viewer's back reference, the shown collection, and
// Invert Selection, which both offer. It also holds what both decide the same way: whether the shown collection
// takes attribute edits and reordering, the favourite and rating edits of one row, the window's undo manager, and
// the scroll position remembered per album while the program runs. Never made on its own.
class MasterViewController : public ViewerPresentationController {
    Q_OBJECT
public:
    explicit MasterViewController(QObject* parent = nullptr);

    // Every photo of the collection that was not selected becomes selected, and the others not; positions beyond
    // the list are dropped. The presentations follow the collection's selection signal; no view is touched here.
    virtual void invertSelection();
    // Every photo of the collection becomes selected (Edit ▸ Select All, wherever the keyboard focus is).
    void selectAll();

    // Invert Selection needs a collection and Select All a photo; anything else that reaches this controller is enabled.
    bool validateMenuItem(QAction* item) override;

    // The album the shown collection presents; null for other collections.
    PHAssetCollectionPtr shownAlbum() const;
    // The shown collection takes edits of its photos' attributes (favourite, rating, title).
    bool acceptsAssetAttributes() const;
    // The shown album's photos may be put in another order by dragging them.
    bool canReorder() const;

    // The undo manager edits register with: the window's, unless a test gives its own.
    UndoManager* undoManager() const;
    void setUndoManagerForTesting(UndoManager* manager);

    // Stand-ins for the viewer around the presentation (tests and benchmarks); without one it talks to its viewer.
    struct Hooks {
        // The viewer's selected photos follow the collection's selection.
        std::function<void(const AssetList&)> publishSelectedAssets;
        // The viewer's commands: the single view of a photo, remove from album, delete, double click.
        std::function<void(int index)> showSingle;
        std::function<void()> removeAssets;
        std::function<void()> deletePhotos;
        std::function<void(std::optional<int> index)> doubleClickPhoto;
    };
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // Whether the keyword hot keys claim a key press: the host's answer, or a test's stand-in.
    bool isKeywordHotKey(const QKeyEvent& event) const;
    void setKeywordHotKeyTestForTesting(std::function<bool(const QKeyEvent&)> test) { m_hotKeyTest = std::move(test); }

protected:
    // Leaves the old collection: remembers where it was scrolled and stops following its selection.
    void assetCollectionWillChange() override;
    // The viewer's side of the presentation, or the stand-ins: the photos it shows as selected (the viewer itself
    // only when `toViewer`), the single view, the double click, and the remove and delete commands sent along the
    // responder chain from `from`.
    void tellSelectedAssets(const AssetSelection& selected, bool toViewer);
    void showSingle(int row);
    void doubleClickPhoto(std::optional<int> row);
    void removeAssets(QWidget* from);
    void deletePhotos(QWidget* from);

    // Follows the collection's selection (one at a time) through collectionSelectionChanged.
    void followSelection(AssetCollection* collection);
    virtual void collectionSelectionChanged() { }

    // The widget whose window holds the undo manager (none before the view is made).
    virtual QWidget* contentWidget() const { return nullptr; }

    // Undoable edits of one row's photo; nothing where the shown collection takes no attributes.
    void setFavorite(const PHAssetPtr& asset, bool favorite);
    void setStarRating(const PHAssetPtr& asset, int rating);

    // Whether the view is on screen; a view not yet made counts as shown, so that it takes the collection it is made
    // with.
    bool isShown();
    // Whether the view shows the collection now (it lets go of it while off screen).
    bool isAttached() const { return m_attached; }
    void setAttached(bool attached) { m_attached = attached; }
    // The key the shown album's scroll position is kept under; none for other collections.
    std::optional<QString> collectionKey() const;
    // Remembers where the view is scrolled, for the shown album. Only while attached and not in the middle of
    // restoring: a detached view shows nothing, and one being restored has not reached the album's position yet.
    void saveScrollPosition();
    // Runs `scroll` now and once more after this turn, when the view has its size; until then the view's position
    // is not yet the album's and is not saved.
    void restoreScrolling(const std::function<void()>& scroll);
    std::optional<QPointF> rememberedScrollPosition(const std::optional<QString>& key) const;
    virtual QPointF currentScrollPosition() const { return {}; }

private:
    QHash<QString, QPointF> m_scrollPositionByCollectionIdentifier;
    Hooks m_hooks;
    std::function<bool(const QKeyEvent&)> m_hotKeyTest;
    QMetaObject::Connection m_selectionWatch;
    QPointer<UndoManager> m_undoManagerForTesting;
    bool m_attached = false;
    bool m_restoringScrollPosition = false;
};
