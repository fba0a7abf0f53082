# Series thumbnails of the study layouts against libvips in the same process:
# 20 series of 18 films of 2000 × 1500 rendered as 255 × 255 mount pictures,
# against vips_thumbnail_image of every film and vips_arrayjoin of the row.
# Prints the ratio (ours / libvips) and each side's peak memory.
if(NOT TARGET qm::layouts)
  return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(VIPS REQUIRED IMPORTED_TARGET vips)
add_executable(bench_layouts ${CMAKE_CURRENT_LIST_DIR}/bench_layouts.cpp)
target_link_libraries(bench_layouts PRIVATE qm::layouts PkgConfig::VIPS)
