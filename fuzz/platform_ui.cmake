# The UI layer's reader of file-drop blocks (the HDROP of WM_DROPFILES).
if(NOT TARGET qm::platform_ui)
  return()
endif()
qm_add_fuzz_target(fuzz_shell_drop SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_shell_drop.cpp LIBS qm::platform_ui)
