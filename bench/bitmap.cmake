# Pixel-format conversion and resizing of a 6000 x 4000 image against
# OpenCV (cvtColor, convertTo, resize with INTER_AREA, one thread), and RLE
# decoding against DCMTK's RLE decoder, all in one process; prints the time
# ratios (ours / peer) and the peak memory of a conversion.
find_package(OpenCV QUIET COMPONENTS core imgproc)
find_package(DCMTK QUIET CONFIG)
if(OpenCV_FOUND AND DCMTK_FOUND)
  add_executable(bench_bitmap ${CMAKE_CURRENT_LIST_DIR}/bench_bitmap.cpp)
  target_link_libraries(bench_bitmap PRIVATE kolib_impl opencv_core opencv_imgproc DCMTK::dcmdata DCMTK::ofstd)
  target_include_directories(bench_bitmap PRIVATE ${OpenCV_INCLUDE_DIRS})
endif()
