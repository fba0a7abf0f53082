# The property grid against Qt's QTreeWidget and a QStandardItemModel behind
# a QSortFilterProxyModel on the same rows, offscreen: filling 5,000 rows
# cell by cell, a search per keystroke, a full repaint, and 100,000 rows
# appended with a scroll to the end after each (the service log's pattern).
if(NOT TARGET qm::platform_ui)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(bench_kolib_property_grid ${CMAKE_CURRENT_LIST_DIR}/bench_kolib_property_grid.cpp)
target_link_libraries(bench_kolib_property_grid PRIVATE kolib_impl qm::platform_ui Qt6::Widgets)
