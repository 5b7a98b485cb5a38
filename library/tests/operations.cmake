morvane_test(library_operations_test
  SOURCES
    PhotoLibraryKeywordOperationsTest.cpp
    PhotoLibraryKeywordLibraryOperationsTest.cpp
    PhotoLibraryAlbumOperationsTest.cpp
  LIBS mv_library)
