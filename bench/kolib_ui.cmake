# KoLib's bitmap view against Qt's QListView in icon mode in the same
# process: 200 thumbnails set, painted and scrolled a page at a time.
# Prints each ratio (ours / Qt) and peak memory. Run with QT_QPA_PLATFORM=offscreen.
if(NOT TARGET qm::platform_ui OR NOT TARGET KoLib)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(bench_bitmap_view ${CMAKE_CURRENT_LIST_DIR}/bench_bitmap_view.cpp)
target_link_libraries(bench_bitmap_view PRIVATE KoLib qm::platform_ui Qt6::Widgets)
