#pragma once

#include "ui/presentation/ViewerPresentationController.h"

#include "library/LibraryTypes.h"
#include "platform/photos/PHAssetCollection.h"

#include <QHash>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <optional>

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

    // Invert Selection needs a collection; anything else that reaches this controller is enabled.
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

protected:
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
    QPointer<UndoManager> m_undoManagerForTesting;
    bool m_attached = false;
    bool m_restoringScrollPosition = false;
};
