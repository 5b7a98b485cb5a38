/*
 * Keeps one flag, whether the shown photos still wait for place names, and announces it when it
 * changes. The flag is worked out either at once from the photos held or from a background
 * refetch, and both ways end in takeWaiting. The generation number ties a background answer to the
 * request that asked for it.
 */
#include "itemviews/inspector/InspectorPlaceModel.h"

#include "itemviews/inspector/InspectorFieldValues.h"
#include "itemviews/inspector/InspectorShownPhotos.h"
#include "library/PhotoLibraryManager.h"
#include "platform/core/Dispatch.h"

#include <QPointer>

InspectorPlaceModel::InspectorPlaceModel(const InspectorShownPhotos& shown, QObject* context,
                                         std::function<void()> changed)
    : m_shown(shown), m_context(context), m_changed(std::move(changed))
{
}

bool InspectorPlaceModel::setWaitingForLocationData(bool waiting)
{
    // An equal value returns false, which keeps takeWaiting from announcing it.
    if (m_waiting == waiting)
        return false;
    m_waiting = waiting;
    return true;
}

void InspectorPlaceModel::takeWaiting(bool waiting)
{
    if (setWaitingForLocationData(waiting))
        m_changed();
}

void InspectorPlaceModel::updateWaitingForLocationData()
{
    takeWaiting(InspectorFieldValues::waitingForLocationData(m_shown.placedAssets()));
}

void InspectorPlaceModel::recheckLocationData()
{
    // The identifiers are gathered here, so the background job does not touch m_shown, which may
    // change meanwhile.
    const QStringList identifiers = PhotoLibraryManager::localIdentifiers(m_shown.fetchResult().allObjects());
    // If this check gets 3 and a later call of nextGeneration makes it 4, the answer still carries
    // 3 and is dropped below.
    const int generation = nextGeneration();
    // The model lives as long as its context; the answer is taken on the main thread, where both end.
    QPointer<QObject> context(m_context);
    Dispatch::runOnGlobal(
        [this, context, identifiers, generation] {
            PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
            options.addFetchPropertySets({PHPropertySet::PhotosOneUp});
            const bool waiting = InspectorFieldValues::waitingForLocationData(
                PhotoLibraryManager::fetchAssetsByLocalIdentifier(identifiers, options));
            Dispatch::runOnMain([this, context, generation, waiting] {
                if (context && m_generation == generation)
                    takeWaiting(waiting);
            });
        },
        Dispatch::Priority::Utility);
}
