# The UI layer's readers of outside bytes: file-drop blocks (the HDROP of
# WM_DROPFILES) and link markup.
if(NOT TARGET qm::platform_ui)
  return()
endif()
qm_add_fuzz_target(fuzz_shell_drop SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_shell_drop.cpp LIBS qm::platform_ui)
# The link control's reader of <a> markup in window texts.
qm_add_fuzz_target(fuzz_link_markup SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_link_markup.cpp LIBS qm::platform_ui)
