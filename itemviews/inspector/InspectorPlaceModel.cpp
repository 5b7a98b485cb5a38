#include "itemviews/inspector/InspectorPlaceModel.h"

#include "itemviews/inspector/InspectorFieldValues.h"
#include "itemviews/inspector/InspectorViewController.h"
#include "library/PhotoLibraryManager.h"
#include "platform/core/Dispatch.h"

InspectorPlaceModel::InspectorPlaceModel(InspectorViewController& inspector) : m_inspector(inspector) { }

bool InspectorPlaceModel::setWaitingForLocationData(bool waiting)
{
    if (m_waiting == waiting)
        return false;
    m_waiting = waiting;
    return true;
}

void InspectorPlaceModel::updateWaitingForLocationData()
{
    const auto& summary = m_inspector.m_summary;
    const AssetList& shown = m_inspector.m_largeSelection ? (summary ? summary->locatedAssets : AssetList())
                                                          : m_inspector.m_fetchedAssets.value_or(AssetList());
    m_inspector.setWaitingForLocationData(InspectorFieldValues::waitingForLocationData(shown));
}

void InspectorPlaceModel::recheckLocationData()
{
    const QStringList identifiers = PhotoLibraryManager::localIdentifiers(m_inspector.m_assetsFetchResult.allObjects());
    const int generation = nextGeneration();
    QPointer<InspectorViewController> self(&m_inspector);
    Dispatch::runOnGlobal(
        [self, identifiers, generation] {
            PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
            options.addFetchPropertySets({PHPropertySet::PhotosOneUp});
            const bool waiting = InspectorFieldValues::waitingForLocationData(
                PhotoLibraryManager::fetchAssetsByLocalIdentifier(identifiers, options));
            Dispatch::runOnMain([self, generation, waiting] {
                if (self && self->locationDataRefetchGeneration() == generation)
                    self->setWaitingForLocationData(waiting);
            });
        },
        Dispatch::Priority::Utility);
}
