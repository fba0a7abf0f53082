# Printed pages of many large images against ImageMagick's montage, in one
# process through its C library (MagickWand, whose MagickMontageImage is what
# the montage tool runs): 60 images of 2000 × 1500 as one contact sheet and
# as pages of 4, ours to PDF, ImageMagick's to TIFF (its packaged policy
# forbids PDF). Prints the ratio (ours / ImageMagick) and each
# side's peak memory.
if(NOT TARGET qm::printing)
  return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(MAGICKWAND IMPORTED_TARGET MagickWand)
if(NOT MAGICKWAND_FOUND)
  return()
endif()
add_executable(bench_printing ${CMAKE_CURRENT_LIST_DIR}/bench_printing.cpp ${CMAKE_CURRENT_LIST_DIR}/bench_printing_magick.cpp)
target_link_libraries(bench_printing PRIVATE qm::printing PkgConfig::MAGICKWAND)
