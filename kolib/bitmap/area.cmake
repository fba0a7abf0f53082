# Bitmaps and codecs: the imaging component stand-in (Qt image I/O) serves
# the BMP, PNG and TIFF containers.
target_link_libraries(kolib_impl PUBLIC qm::platform_imaging)
target_link_libraries(KoLib PRIVATE qm::platform_imaging)
# The whole-image pixel loops are worth the vectoriser's full effort.
set_source_files_properties(
  ${CMAKE_CURRENT_SOURCE_DIR}/bitmap/src/convert.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/bitmap/src/resize.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/bitmap/src/raw_decoder.cpp
  TARGET_DIRECTORY kolib_impl
  PROPERTIES COMPILE_OPTIONS -O3)

# The bitmap tests read an image compiled into their own program.
if(TARGET kolib_bitmap_tests)
  qm_add_resources(kolib_bitmap_tests ${CMAKE_CURRENT_SOURCE_DIR}/bitmap/tests/data/resources.txt)
endif()

# The boundary tests make DIB sections with their own copy of the core
# platform layer, as the main program does; that target is made after the
# areas, so the link waits for the end of this folder.
function(kolib_bitmap_link_export_tests)
  if(TARGET kolib_export_tests)
    target_link_libraries(kolib_export_tests PRIVATE qm::platform_core)
  endif()
endfunction()
cmake_language(DEFER CALL kolib_bitmap_link_export_tests)
