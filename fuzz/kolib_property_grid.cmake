# The property grid driven by random sequences of its messages, mouse and
# keys in each mode, with records built from the fuzz bytes.
if(NOT TARGET qm::platform_ui)
  return()
endif()
qm_add_fuzz_target(fuzz_property_grid SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_property_grid.cpp
  LIBS kolib_impl qm::platform_ui)
