# The control library's tree view against Qt's QTreeWidget in the same
# process: inserting 50,000 rows of five columns, sorting them by a column
# and painting one page offscreen. Prints each ratio (ours / Qt) and peak memory.
if(NOT TARGET qm::controls)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(bench_tree_control ${CMAKE_CURRENT_LIST_DIR}/bench_tree_control.cpp)
target_link_libraries(bench_tree_control PRIVATE qm::controls Qt6::Widgets)
