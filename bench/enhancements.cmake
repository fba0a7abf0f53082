# The automatic enhancements (Standard Equalize, a 5 x 5 sharpen chain) on a
# 3000 x 2400 12-bit picture and its 8-bit copy against OpenCV's medianBlur,
# equalizeHist and filter2D in the same process.
find_package(OpenCV QUIET COMPONENTS core imgproc)
if(OpenCV_FOUND AND TARGET qm::capture)
  add_executable(bench_enhancements ${CMAKE_CURRENT_LIST_DIR}/bench_enhancements.cpp)
  target_link_libraries(bench_enhancements PRIVATE qm::capture opencv_core opencv_imgproc)
  target_include_directories(bench_enhancements PRIVATE ${OpenCV_INCLUDE_DIRS})
endif()
