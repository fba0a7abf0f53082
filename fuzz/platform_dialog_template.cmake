# Extended dialog templates from arbitrary bytes (resources and callers'
# buffers reach the UI layer's dialog manager and KoLib's template loader).
qm_add_fuzz_target(fuzz_dialog_template SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_dialog_template.cpp
  LIBS qm::platform_core)
