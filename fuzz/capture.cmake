# The capture layer's files: the plug-ins' on/off file and the retake reasons.
qm_add_fuzz_target(fuzz_capture_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_capture_files.cpp LIBS qm::capture)
