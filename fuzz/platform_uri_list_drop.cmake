# Dropped text/uri-lists (any program's drag reaches a window) into the
# shell's block of dropped files.
qm_add_fuzz_target(fuzz_uri_list_drop SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_uri_list_drop.cpp
  LIBS qm::platform_core)
