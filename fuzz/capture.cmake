# The capture layer's inputs from outside: the plug-ins' on/off file and the
# retake reasons; the display images a plug-in hands over (its DIB blocks);
# the datasets a plug-in delivers, through the saving road.
qm_add_fuzz_target(fuzz_capture_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_capture_files.cpp LIBS qm::capture)
qm_add_fuzz_target(fuzz_capture_display_images SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_capture_display_images.cpp
  LIBS qm::capture)
# "CaptureScripts.DAT" read, validated, sorted, written and read back.
qm_add_fuzz_target(fuzz_capture_scripts SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_capture_scripts.cpp LIBS qm::capture)
qm_add_fuzz_target(fuzz_capture_acquired_images SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_capture_acquired_images.cpp
  LIBS qm::capture)
# The records worklist, patient-list and barcode plug-ins fill.
qm_add_fuzz_target(fuzz_capture_plugin_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_capture_plugin_records.cpp
  LIBS qm::capture)
