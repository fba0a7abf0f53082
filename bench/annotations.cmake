# Burning 20 lines, ellipses and pencils into a 4000 x 3000 24-bit and a
# 3000 x 2400 8-bit grey image (Color and Watermark) against OpenCV drawing
# the same shapes and adding the watermark's delta under a mask, in one
# process; prints the time ratios (ours / OpenCV) and the peak memory.
find_package(OpenCV QUIET COMPONENTS core imgproc)
if(OpenCV_FOUND)
  add_executable(bench_annotations ${CMAKE_CURRENT_LIST_DIR}/bench_annotations.cpp)
  target_link_libraries(bench_annotations PRIVATE qm::annotations opencv_core opencv_imgproc)
  target_include_directories(bench_annotations PRIVATE ${OpenCV_INCLUDE_DIRS})
endif()

# Burning a 1000 x 800 24-bit graphic in Color with colour correct into a
# 3000 x 2400 8-bit grey image against OpenCV's resize, cvtColor and copyTo.
if(OpenCV_FOUND)
  add_executable(bench_annotations_graphic ${CMAKE_CURRENT_LIST_DIR}/bench_annotations_graphic.cpp)
  target_link_libraries(bench_annotations_graphic PRIVATE qm::annotations opencv_core opencv_imgproc)
  target_include_directories(bench_annotations_graphic PRIVATE ${OpenCV_INCLUDE_DIRS})
endif()
