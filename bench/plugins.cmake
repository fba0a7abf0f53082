# The intraoral filter's stages and whole pipeline on a 1600 x 1200 12-bit
# picture and a 160 x 120 stamp against OpenCV's nearest steps (CLAHE with
# 15 x 15 tiles, sepFilter2D of 21 and 5 taps, filter2D 9 x 9, medianBlur 3)
# in the same process; prints the ratios (ours / OpenCV) and peak memory.
find_package(OpenCV QUIET COMPONENTS core imgproc)
if(OpenCV_FOUND AND TARGET orvane_io_filter_core)
  add_executable(bench_io_filter ${CMAKE_CURRENT_LIST_DIR}/bench_io_filter.cpp)
  target_link_libraries(bench_io_filter PRIVATE orvane_io_filter_core opencv_core opencv_imgproc)
  target_include_directories(bench_io_filter PRIVATE ${OpenCV_INCLUDE_DIRS})
endif()

# Canalite's 8-bit pipeline on a 2000 x 1500 grey picture against OpenCV's
# same steps (percentile stretch by table, filter2D 7 x 7, gamma and levels
# by table, medianBlur 3 for the despeckling).
if(OpenCV_FOUND AND TARGET canalite_core)
  add_executable(bench_canalite ${CMAKE_CURRENT_LIST_DIR}/bench_canalite.cpp)
  target_link_libraries(bench_canalite PRIVATE canalite_core opencv_core opencv_imgproc)
  target_include_directories(bench_canalite PRIVATE ${OpenCV_INCLUDE_DIRS})
endif()
