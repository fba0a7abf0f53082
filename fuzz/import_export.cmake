# CONVERT over arbitrary source bytes (import and export library).
if(NOT TARGET qm_import_export)
  return()
endif()
qm_add_fuzz_target(fuzz_image_conversion SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_image_conversion.cpp
  LIBS qm::import_export)
