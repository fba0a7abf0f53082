# The server definitions file "DICOMServersV16.DAT" in every layout it reads.
qm_add_fuzz_target(fuzz_server_definitions SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_server_definitions.cpp
  LIBS qm::dicom_client)
