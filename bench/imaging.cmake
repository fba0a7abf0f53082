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
# One benchmark of the image library, with the in-process peers found.
function(qm_add_imaging_bench name)
  add_executable(${name} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE qm::imaging ${ARGN})
  if(OpenCV_FOUND)
    target_link_libraries(${name} PRIVATE ${OpenCV_LIBS})
    target_include_directories(${name} SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
    target_compile_definitions(${name} PRIVATE QM_BENCH_OPENCV=1)
  endif()
  if(VIPS_FOUND)
    target_link_libraries(${name} PRIVATE PkgConfig::VIPS)
    target_compile_definitions(${name} PRIVATE QM_BENCH_VIPS=1)
  endif()
endfunction()

qm_add_imaging_bench(bench_imaging_core Qt6::Gui)
# The image operations on a 4000 x 3000 picture, all cores, against OpenCV
# and libvips in the same process.
qm_add_imaging_bench(bench_imaging_operations)
# JPEG and TIFF files and the 16-bit grey operations on a 4000 x 3000
# picture against OpenCV's codecs (libjpeg, libtiff) and filters in-process.
qm_add_imaging_bench(bench_imaging_files)
# One paint of the image viewer at three zooms against OpenCV's resize of the
# same region in the same process.
qm_add_imaging_bench(bench_imaging_viewer qm::imaging_ui)
# 200 JPEG files of 4000 x 3000 into 128-pixel thumbnails through the
# thumbnail strip's loaders against ImageMagick's convert -thumbnail, run as
# a process per file.
qm_add_imaging_bench(bench_thumbnail_loading qm::imaging_ui qm::testsupport Qt6::Gui)
