# The asset-collection model: collections, selection, filter options, snapshots, proxies and keyword observers.
# Paths are relative to library/.
set(COLLECTIONS_SOURCES
  CodableSortDescriptor.cpp
  CodableSortDescriptor.h
  CollectionFilterOptions.cpp
  CollectionFilterOptions.h
  CollectionFilterOptionsKeys.h
  CollectionFilterOptionsPredicate.cpp
  CollectionFilterOptionsSupport.cpp
  CollectionFilterOptionsSupport.h
  CompoundNameSortDescriptor.cpp
  CompoundNameSortDescriptor.h
  IndexSet.cpp
  IndexSet.h
  WeakObjectTable.h
)
