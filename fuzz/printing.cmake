# The printing library over arbitrary input: PDF417 text, columns and drawing;
# the replaceable strings and the patient printout over datasets from the bytes.
find_package(Qt6 REQUIRED COMPONENTS Gui)
qm_add_fuzz_target(fuzz_pdf417_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_pdf417_text.cpp
  LIBS qm::printing Qt6::Gui)
qm_add_fuzz_target(fuzz_replaceable_strings SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_replaceable_strings.cpp
  LIBS qm::printing)
qm_add_fuzz_target(fuzz_patient_printout SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_patient_printout.cpp
  LIBS qm::printing Qt6::Gui)
