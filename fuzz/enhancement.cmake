# The enhancement records over arbitrary bytes: filter sets,
# "AutoEnhancements.DAT" and "IADLLRules.DAT" read, written and read again,
# and result blocks of a plug-in (the host tests' echo plug-in) through the
# host's apply.
if(TARGET qm::capture)
  if(NOT TARGET TestEcho)
    include(${PROJECT_SOURCE_DIR}/main/capture/tests/enhancement_plugins.cmake)
  endif()
  qm_add_fuzz_target(fuzz_enhancement_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_enhancement_records.cpp
    LIBS qm::capture DEFINITIONS QM_FUZZ_ECHO_PLUGIN="$<TARGET_FILE:TestEcho>")
  add_dependencies(fuzz_enhancement_records TestEcho)
endif()
