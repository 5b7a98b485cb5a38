/*
 * Shows a named pane and, from the event loop, fetches the user library album and hands it to the
 * handler.
 */
#include "app/placeholders/MainSidebarViewController.h"

#include "app/placeholders/PlaceholderPane.h"
#include "library/AssetCollectionSupport.h"
#include "library/PHCollectionPersistentIdentifier.h"
#include "platform/photos/PHFetchResult.h"

#include <QTimer>

MainSidebarViewController::MainSidebarViewController(QObject* parent)
    : ViewController(parent)
{
}

QWidget* MainSidebarViewController::loadView()
{
    QWidget* pane = makePlaceholderPane(tr("Sidebar"));
    // The zero timer runs once control is back in the event loop, so a handler installed after
    // loadView but before that still gets the collection. Naming this as context cancels the call
    // if the controller is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (!m_collectionChosen || !AssetCollectionSupport::photoLibrary())
            return;
        const PHAssetCollectionPtr library =
            PHAssetCollection::fetchAssetCollections(PHAssetCollectionType::SmartAlbum,
                                                     PHAssetCollectionSubtype::SmartAlbumUserLibrary,
                                                     AssetCollectionSupport::makeFetchOptions())
                .firstObject();
        if (!library)
            return;
        // The identifier is set first so that the handler receives a collection that already has
        // it.
        setPersistentIdentifier(*library, QStringLiteral("Library"));
        m_collectionChosen(library);
    });
    return pane;
}
