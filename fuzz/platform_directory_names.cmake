# Names of arbitrary bytes escaped for directory paths and filters.
qm_add_fuzz_target(fuzz_directory_names SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_directory_names.cpp LIBS qm::platform_directory)
