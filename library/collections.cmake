# The asset-collection model: collections, selection, filter options, snapshots, proxies and keyword observers.
# Included by library/CMakeLists.txt after mv_library is made; paths are relative to library/.
set(COLLECTIONS_SOURCES
  AssetArrayController.cpp
  AssetArrayController.h
  AssetCollection.cpp
  AssetCollection.h
  AssetCollectionChanges.cpp
  AssetCollectionIndexMapping.cpp
  AssetCollectionIndexMapping.h
  AssetCollectionLibraryObserver.cpp
  AssetCollectionLibraryObserver.h
  AssetCollectionObserver.h
  AssetCollectionSupport.cpp
  AssetCollectionSupport.h
  AssetKeywordLibraryChangeObserver.cpp
  AssetKeywordLibraryChangeObserver.h
  AssetKeywordObserver.cpp
  AssetKeywordObserver.h
  AssetKeywordObserverRegistry.cpp
  AssetKeywordObserverRegistry.h
  AssetProxy.cpp
  AssetProxy.h
  AssetSequence.h
  CodableSortDescriptor.cpp
  CodableSortDescriptor.h
  CollectionAssetCollection.cpp
  CollectionAssetCollection.h
  CollectionFilterOptions.cpp
  CollectionFilterOptions.h
  CollectionFilterOptionsKeys.h
  CollectionFilterOptionsPredicate.cpp
  CompoundNameSortDescriptor.cpp
  CompoundNameSortDescriptor.h
  FetchedAssetCollection.cpp
  FetchedAssetCollection.h
  IndexSet.cpp
  IndexSet.h
  PHCollectionPersistentIdentifier.cpp
  PHCollectionPersistentIdentifier.h
  SelectionAssetCollection.cpp
  SelectionAssetCollection.h
  WeakObjectTable.h
)
target_sources(mv_library PRIVATE ${COLLECTIONS_SOURCES})
target_link_libraries(mv_library PUBLIC Qt5::Gui)

add_subdirectory(bench)
