# CONVERT over arbitrary source bytes (import and export library).
if(NOT TARGET qm_import_export)
  return()
endif()
qm_add_fuzz_target(fuzz_image_conversion SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_image_conversion.cpp
  LIBS qm::import_export)
# What a DICOM retrieve returned, made into wrappers with CT assembly.
qm_add_fuzz_target(fuzz_returned_images SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_returned_images.cpp
  LIBS qm::import_export)
# Export file names over arbitrary patient names, IDs and typed bases.
qm_add_fuzz_target(fuzz_export_file_names SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_export_file_names.cpp
  LIBS qm::import_export)
# An unattended import over a folder of fuzzed files.
qm_add_fuzz_target(fuzz_image_import SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_image_import.cpp
  LIBS qm::import_export)
# The edit image information dialog, the merges and the data correction
# dialog's result rows over a dataset of arbitrary bytes.
qm_add_fuzz_target(fuzz_image_editing SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_image_editing.cpp
  LIBS qm::import_export)
