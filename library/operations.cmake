# The keyword, star-rating, keyword-library and album-structure operations of the gateway.
target_sources(mv_library PRIVATE
  KeywordChangeSupport.cpp
  PhotoLibraryAlbumOperations.cpp
  PhotoLibraryAlbumOrderOperations.cpp
  PhotoLibraryKeywordLibraryOperations.cpp
  PhotoLibraryKeywordOperations.cpp
  PhotoLibraryOneKeywordOperations.cpp
  PhotoLibraryRatingOperations.cpp
)
