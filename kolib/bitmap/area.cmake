# Bitmaps and codecs: the imaging component stand-in (Qt image I/O) serves
# the BMP, PNG and TIFF containers.
target_link_libraries(kolib_impl PUBLIC qm::platform_imaging)
target_link_libraries(KoLib PRIVATE qm::platform_imaging)

# The codec libraries: libjpeg-turbo codes 8-bit DCT JPEG; GDCM's three IJG
# builds with the lossless extension code 8-, 12- and 16-bit lossless and
# 12-bit DCT JPEG; OpenJPEG codes JPEG 2000 and CharLS JPEG-LS.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KO_OPENJPEG REQUIRED IMPORTED_TARGET libopenjp2)
pkg_check_modules(KO_CHARLS REQUIRED IMPORTED_TARGET charls)
find_library(KO_TURBOJPEG_LIBRARY NAMES jpeg REQUIRED)
set(ko_gdcm_jpeg_root /usr/include/gdcm-3.0/gdcmjpeg)
set(ko_jpeg_libraries ${KO_TURBOJPEG_LIBRARY})
foreach(bits 8 12 16)
  find_library(KO_GDCMJPEG${bits}_LIBRARY NAMES gdcmjpeg${bits} REQUIRED)
  list(APPEND ko_jpeg_libraries ${KO_GDCMJPEG${bits}_LIBRARY})
  # Each build's jpeglib.h fixes its sample size: one translation unit, with
  # that build's headers first, per precision.
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/bitmap/src/jpeg_build_ijg${bits}.cpp
    TARGET_DIRECTORY kolib_impl
    PROPERTIES COMPILE_OPTIONS "-isystem;${ko_gdcm_jpeg_root}/${bits}")
  # The library's jpeg${bits}_/jinit${bits}_ exports forward to that build.
  set(forwarders ${CMAKE_CURRENT_BINARY_DIR}/jpeg${bits}_forwarders.cpp)
  add_custom_command(OUTPUT ${forwarders}
    COMMAND ${QM_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/generate_jpeg_forwarders.py ${bits}
            ${ko_gdcm_jpeg_root}/${bits}/mangle_jpeg${bits}bits.h ${KO_GDCMJPEG${bits}_LIBRARY} ${forwarders}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/generate_jpeg_forwarders.py ${ko_gdcm_jpeg_root}/${bits}/mangle_jpeg${bits}bits.h
    COMMENT "JPEG ${bits}-bit forwarders"
    VERBATIM)
  target_sources(kolib_impl PRIVATE ${forwarders})
endforeach()
target_link_libraries(kolib_impl PUBLIC ${ko_jpeg_libraries} PkgConfig::KO_OPENJPEG PkgConfig::KO_CHARLS)
target_link_libraries(KoLib PRIVATE ${ko_jpeg_libraries} PkgConfig::KO_OPENJPEG PkgConfig::KO_CHARLS)
# The whole-image pixel loops are worth the vectoriser's full effort.
set_source_files_properties(
  ${CMAKE_CURRENT_SOURCE_DIR}/bitmap/src/convert.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/bitmap/src/resize.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/bitmap/src/raw_decoder.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/bitmap/src/raw_encoder.cpp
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
