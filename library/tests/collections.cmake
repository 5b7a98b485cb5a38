# Tests of the asset-collection model (paths relative to library/tests/).
set(COLLECTIONS_TEST_SOURCES
  AssetArrayControllerTest.cpp
  AssetCollectionChangeTest.cpp
  AssetCollectionIndexMappingTest.cpp
  AssetCollectionSelectionTest.cpp
  AssetKeywordObserverTest.cpp
  CollectionAssetCollectionTest.cpp
  CollectionFilterOptionsTest.cpp
  CollectionFilterPredicateTest.cpp
  CollectionTestSupport.cpp
  CollectionTestSupport.h
  CompoundNameSortDescriptorTest.cpp
  IndexSetTest.cpp
  LibraryFixture.h
  SelectedKeywordTitlesTest.cpp
  SelectionAssetCollectionTest.cpp
)
morvane_test(library_collections_test SOURCES ${COLLECTIONS_TEST_SOURCES} LIBS mv_library)
# The proxy changes titles through the gateway, so it runs against the gateway's own library.
morvane_test(library_asset_proxy_test SOURCES AssetProxyTest.cpp LIBS mv_library Qt5::Test)
