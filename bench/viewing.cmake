# The image desktop re-filtering its images through a sharpening automatic
# enhancement against libvips convolving the same images in the same process.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(VIEWING_BENCH_VIPS QUIET IMPORTED_TARGET vips)
endif()
if(NOT VIEWING_BENCH_VIPS_FOUND OR NOT TARGET qm::pages)
  message(WARNING "bench_image_desktop needs libvips-dev; not built")
  return()
endif()
add_executable(bench_image_desktop ${CMAKE_CURRENT_LIST_DIR}/bench_image_desktop.cpp)
target_link_libraries(bench_image_desktop PRIVATE qm::pages PkgConfig::VIEWING_BENCH_VIPS)
