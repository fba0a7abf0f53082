# The server definitions file "DICOMServersV16.DAT" in every layout it reads.
qm_add_fuzz_target(fuzz_server_definitions SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_server_definitions.cpp
  LIBS qm::dicom_client)
# The query result tree fed scripted answers of several servers: adds at
# every level, patients, markers and the consistency checks.
qm_add_fuzz_target(fuzz_query_results SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_query_results.cpp LIBS qm::dicom_client)
# A server name list file (the storage and worklist server selections).
qm_add_fuzz_target(fuzz_server_name_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_server_name_list.cpp
  LIBS qm::dicom_client)
# The printer definitions file "DICOMPrintServersV16.DAT" in its three list
# layouts, with records cut anywhere.
qm_add_fuzz_target(fuzz_printer_definitions SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_printer_definitions.cpp
  LIBS qm::dicom_client)
# A transfer entry made from a fuzzed Part 10 file, prepared for a server
# definition that uses every rule.
qm_add_fuzz_target(fuzz_transfer_preparation SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_transfer_preparation.cpp
  LIBS qm::dicom_client)
# The proxy window's packet handler fed arbitrary packets in a hidden window.
qm_add_fuzz_target(fuzz_proxy_packets SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_proxy_packets.cpp LIBS qm::dicom_client)
# What a retrieve's answer names as missing, from a request, a server's final
# counts and failed UIDs, and the instances that arrived.
qm_add_fuzz_target(fuzz_retrieve_shortfall SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_retrieve_shortfall.cpp
  LIBS qm::dicom_client)
