# The preferences over arbitrary input: the name a language file gives
# itself, read by the language page.
qm_add_fuzz_target(fuzz_language_name SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_language_name.cpp
  LIBS qm::preferences)
