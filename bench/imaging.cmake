# The image library's core against in-process peers: BMP files against Qt's
# QImage and OpenCV's codecs, colour reduction to 256 colours against Qt's
# indexed conversion, and the 16-to-8-bit mapping on all cores against
# libvips' vips_maplut. Prints each ratio (ours / peer) and peak memory.
if(NOT TARGET qm::imaging)
  return()
endif()
find_package(OpenCV QUIET COMPONENTS core imgcodecs imgproc)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(VIPS QUIET IMPORTED_TARGET vips)
endif()
find_package(Qt6 REQUIRED COMPONENTS Gui)
add_executable(bench_imaging_core ${CMAKE_CURRENT_LIST_DIR}/bench_imaging_core.cpp)
target_link_libraries(bench_imaging_core PRIVATE qm::imaging Qt6::Gui)
if(OpenCV_FOUND)
  target_link_libraries(bench_imaging_core PRIVATE ${OpenCV_LIBS})
  target_include_directories(bench_imaging_core SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_compile_definitions(bench_imaging_core PRIVATE QM_BENCH_OPENCV=1)
endif()
if(VIPS_FOUND)
  target_link_libraries(bench_imaging_core PRIVATE PkgConfig::VIPS)
  target_compile_definitions(bench_imaging_core PRIVATE QM_BENCH_VIPS=1)
endif()

# The image operations on a 4000 x 3000 picture, all cores, against OpenCV
# and libvips in the same process.
add_executable(bench_imaging_operations ${CMAKE_CURRENT_LIST_DIR}/bench_imaging_operations.cpp)
target_link_libraries(bench_imaging_operations PRIVATE qm::imaging)
if(OpenCV_FOUND)
  target_link_libraries(bench_imaging_operations PRIVATE ${OpenCV_LIBS})
  target_include_directories(bench_imaging_operations SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_compile_definitions(bench_imaging_operations PRIVATE QM_BENCH_OPENCV=1)
endif()
if(VIPS_FOUND)
  target_link_libraries(bench_imaging_operations PRIVATE PkgConfig::VIPS)
  target_compile_definitions(bench_imaging_operations PRIVATE QM_BENCH_VIPS=1)
endif()

# JPEG and TIFF files and the 16-bit grey operations on a 4000 x 3000
# picture against OpenCV's codecs (libjpeg, libtiff) and filters in-process.
add_executable(bench_imaging_files ${CMAKE_CURRENT_LIST_DIR}/bench_imaging_files.cpp)
target_link_libraries(bench_imaging_files PRIVATE qm::imaging)
if(OpenCV_FOUND)
  target_link_libraries(bench_imaging_files PRIVATE ${OpenCV_LIBS})
  target_include_directories(bench_imaging_files SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_compile_definitions(bench_imaging_files PRIVATE QM_BENCH_OPENCV=1)
endif()
