# The one item model over an asset collection, shared by the grid and the list.
morvane_library(mv_itemviews_model
  SOURCES AssetCollectionItemModel.cpp
  PUBLIC mv_library Qt5::Core
  PCH <QAbstractTableModel> <QString> <QVariant> <memory> <vector>
)

morvane_test(itemviews_model_test
  SOURCES tests/AssetCollectionItemModelTest.cpp ${PROJECT_SOURCE_DIR}/library/tests/CollectionTestSupport.cpp
  LIBS mv_itemviews_model Qt5::Test)
