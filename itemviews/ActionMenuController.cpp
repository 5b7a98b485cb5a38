#include "itemviews/ActionMenuController.h"

#include "itemviews/RatingMenuItemView.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/Dispatch.h"
#include "platform/sharing/ShareMenu.h"
#include "ui/menus/OnDemandMenuNames.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QWidgetAction>

namespace {

// The row of stars stands where an item has this action and no title.
const char* const ratingRow = "ratingRow";

struct Item {
    const char* title;            // null: a separator, or the row of stars
    const char* action = "";
    qint64 tag = 0;
    const QString* submenu = nullptr; // the identifier of a submenu filled on demand
};

// The commands in menu order. Titles change with validation where the viewer names them (favourite, delete).
const Item items[] = {
    {QT_TRANSLATE_NOOP("ActionMenuController", "Add To Favorites"), "toggleFavorite:", 2},
    {nullptr, ratingRow},
    {QT_TRANSLATE_NOOP("ActionMenuController", "Increase Star Rating"), "increaseStarRating:"},
    {QT_TRANSLATE_NOOP("ActionMenuController", "Decrease Star Rating"), "decreaseStarRating:"},
    {nullptr},
    {QT_TRANSLATE_NOOP("ActionMenuController", "Add Keyword"), "addKeyword:", 0, &OnDemandMenus::addKeywordMenu},
    {QT_TRANSLATE_NOOP("ActionMenuController", "Remove Keyword"), "removeKeyword:", 0, &OnDemandMenus::removeKeywordMenu},
    {QT_TRANSLATE_NOOP("ActionMenuController", "Remove All Keywords"), "removeAllKeywords:"},
    {nullptr},
    {QT_TRANSLATE_NOOP("ActionMenuController", "Add to Album"), "addToAlbum:", 0, &OnDemandMenus::addToAlbumMenu},
    {QT_TRANSLATE_NOOP("ActionMenuController", "Move to Album"), "moveToAlbum:", 0, &OnDemandMenus::moveToAlbumMenu},
    {QT_TRANSLATE_NOOP("ActionMenuController", "Remove from Album"), "removeFromAlbum:", 0,
     &OnDemandMenus::removeFromAlbumMenu},
    {QT_TRANSLATE_NOOP("ActionMenuController", "Remove from Current Album"), "removeFromCurrentAlbum:"},
    {QT_TRANSLATE_NOOP("ActionMenuController", "New Album with Selection…"), "createAlbum:"},
    {nullptr},
    {QT_TRANSLATE_NOOP("ActionMenuController", "Change Titles…"), "renameAssets:"},
    {nullptr},
    {QT_TRANSLATE_NOOP("ActionMenuController", "Copy Location"), "copyLocation:"},
    {QT_TRANSLATE_NOOP("ActionMenuController", "Paste Location"), "pasteLocation:"},
    {QT_TRANSLATE_NOOP("ActionMenuController", "Clear Location"), "clearLocation:"},
    {nullptr},
    {QT_TRANSLATE_NOOP("ActionMenuController", "Show Albums"), "listAssetAlbums:"},
    {QT_TRANSLATE_NOOP("ActionMenuController", "Show in Photos"), "revealAsset:"},
    {QT_TRANSLATE_NOOP("ActionMenuController", "Share"), "share:", 0, &OnDemandMenus::shareMenu},
    {nullptr},
    {QT_TRANSLATE_NOOP("ActionMenuController", "Delete Photos"), "deletePhotos:"},
};

QString text(const char* source) { return QCoreApplication::translate("ActionMenuController", source); }

// The row of stars: choosing a star sends "applyStarRating:" with that rating as the item's tag, then closes the
// menu as a click on an item does.
QWidgetAction* makeRatingItem(QMenu* menu)
{
    auto* item = new QWidgetAction(menu);
    item->setObjectName(QStringLiteral("ratingMenuItem"));
    item->setText(text(QT_TRANSLATE_NOOP("ActionMenuController", "Rating")));
    ActionRouter::setSelector(item, "applyStarRating:");
    auto* view = new RatingMenuItemView;
    item->setDefaultWidget(view);
    QObject::connect(view, &RatingMenuItemView::ratingChosen, item, [item, menu = QPointer<QMenu>(menu)](int rating) {
        ActionRouter::setTag(item, rating);
        item->trigger();
        for (QWidget* open = menu; open; open = open->parentWidget())
            if (auto* openMenu = qobject_cast<QMenu*>(open))
                openMenu->hide();
    });
    return item;
}

} // namespace

ActionMenuController& ActionMenuController::shared()
{
    static ActionMenuController* controller = new ActionMenuController; // lives for the whole run
    return *controller;
}

QMenu* ActionMenuController::makeActionMenu(bool includeShare, QWidget* parent) const
{
    Q_ASSERT(Dispatch::isMainThread());
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("actionMenu"));
    for (const Item& entry : items) {
        if (!entry.title && entry.action == ratingRow) {
            menu->addAction(makeRatingItem(menu));
            continue;
        }
        if (!entry.title) {
            menu->addSeparator();
            continue;
        }
        QAction* item = nullptr;
        if (entry.submenu) {
            // The share submenu lists the desktop's services; the others are filled by the viewer alone.
            QMenu* submenu = entry.submenu == &OnDemandMenus::shareMenu ? ShareMenu::make(menu) : new QMenu(menu);
            submenu->setTitle(text(entry.title));
            menu->addMenu(submenu);
            submenu->setObjectName(*entry.submenu);
            item = submenu->menuAction();
        } else {
            item = menu->addAction(text(entry.title));
        }
        ActionRouter::setSelector(item, entry.action);
        ActionRouter::setTag(item, entry.tag);
        item->setEnabled(false); // until validation finds a receiver
    }
    if (!includeShare) {
        for (QAction* item : menu->actions())
            if (ActionRouter::selector(item) == "share:")
                delete item;
    }
    ActionRouter::shared().attachMenu(menu);
    return menu;
}
