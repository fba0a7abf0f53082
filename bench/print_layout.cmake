# A filled print layout rendered as one film image (RenderToImage) against
# libvips making the same picture in the same process: each image resized
# to its tile and inserted into a white canvas of the film's size. Prints the
# ratio (ours / libvips) and each side's peak memory.
if(NOT TARGET qm::print_layout_model)
  return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(VIPS REQUIRED IMPORTED_TARGET vips)
add_executable(bench_print_layout_render ${CMAKE_CURRENT_LIST_DIR}/bench_print_layout_render.cpp)
target_link_libraries(bench_print_layout_render PRIVATE qm::print_layout_model PkgConfig::VIPS)
