# The printing library over arbitrary input: PDF417 text, columns and drawing.
find_package(Qt6 REQUIRED COMPONENTS Gui)
qm_add_fuzz_target(fuzz_pdf417_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_pdf417_text.cpp
  LIBS qm::printing Qt6::Gui)
qm_add_fuzz_target(fuzz_replaceable_strings SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_replaceable_strings.cpp
  LIBS qm::printing)
