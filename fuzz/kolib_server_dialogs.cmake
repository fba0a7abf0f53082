# "Servers.config" as arbitrary bytes through the profile and abstract syntax
# editors in hidden windows. Seeds are definitions files the dialogs' tests save.
if(NOT TARGET qm::platform_ui)
  return()
endif()
qm_add_fuzz_target(fuzz_server_dialogs SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_server_dialogs.cpp
  LIBS kolib_impl qm::platform_ui)
