# The preferences over arbitrary input: the name a language file gives
# itself, read by the language page, and the links file the user tools page
# imports, the barcode test's scanned-data record and the user list file the
# permissions page imports.
qm_add_fuzz_target(fuzz_language_name SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_language_name.cpp
  LIBS qm::preferences)
qm_add_fuzz_target(fuzz_links_import SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_links_import.cpp
  LIBS qm::preferences)
qm_add_fuzz_target(fuzz_scanned_barcode SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_scanned_barcode.cpp
  LIBS qm::preferences)
qm_add_fuzz_target(fuzz_user_list_import SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_user_list_import.cpp
  LIBS qm::preferences)
