#include "itemviews/MasterViewController.h"

#include "library/AssetCollection.h"
#include "platform/actions/ActionRouter.h"

MasterViewController::MasterViewController(QObject* parent) : ViewerPresentationController(parent)
{
    addActionHandler("invertSelection:", [this](QObject*) { invertSelection(); });
}

void MasterViewController::invertSelection()
{
    const AssetCollectionPtr collection = assetCollection();
    if (!collection)
        return;
    const int count = collection->count();
    const IndexSet selected = collection->selectionIndexes().value_or(IndexSet());
    IndexSet inverted;
    for (int index = 0; index < count; ++index)
        if (!selected.contains(index))
            inverted.add(index);
    collection->setSelectionIndexes(inverted);
}

bool MasterViewController::validateMenuItem(QAction* item)
{
    if (ActionRouter::selector(item) == "invertSelection:")
        return assetCollection() != nullptr;
    return true;
}
