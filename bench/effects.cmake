# Blur, Sharpen and MedianBlur (K = 5) of 4000 x 3000 gray and RGB float
# images against OpenCV's GaussianBlur, filter2D and medianBlur on the same
# data, both on all cores, in one process; prints the time ratios and the
# peak memory the median adds.
find_package(OpenCV QUIET COMPONENTS core imgproc)
if(OpenCV_FOUND)
  add_executable(bench_effects ${CMAKE_CURRENT_LIST_DIR}/bench_effects.cpp)
  target_link_libraries(bench_effects PRIVATE kolib_impl opencv_core opencv_imgproc)
  target_include_directories(bench_effects PRIVATE ${OpenCV_INCLUDE_DIRS})
endif()
