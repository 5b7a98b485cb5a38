# Tests of the asset-collection model (paths relative to library/tests/).
set(COLLECTIONS_TEST_SOURCES
  CollectionFilterOptionsTest.cpp
  CollectionFilterPredicateTest.cpp
  CompoundNameSortDescriptorTest.cpp
  IndexSetTest.cpp
  LibraryFixture.h
)
morvane_test(library_collections_test SOURCES ${COLLECTIONS_TEST_SOURCES} LIBS mv_library)
