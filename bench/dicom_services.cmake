# The DICOM upper layer against DCMTK's library in the same process: a
# C-STORE message (command and data set) encoded and decoded in explicit VR
# little endian, ours through the P-DATA fragments at a 16384-byte maximum and
# the message assembler, DCMTK's through DcmDataset write and read over
# memory buffers; small and large data sets; prints the ratios and peak memory.
if(TARGET kolib_impl)
  find_package(DCMTK CONFIG QUIET)
  if(DCMTK_FOUND)
    add_executable(bench_dicom_services ${CMAKE_CURRENT_LIST_DIR}/bench_dicom_services.cpp)
    target_link_libraries(bench_dicom_services PRIVATE kolib_impl DCMTK::dcmdata)
  endif()
endif()
# C-STORE over the network to storescp --ignore: ours through the association
# I/O coroutines against DCMTK's network library (what storescu runs), plain
# and TLS, two peer maximum lengths; each side in a child process of its own
# for its peak memory.
if(TARGET kolib_impl AND DCMTK_FOUND)
  add_executable(bench_dicom_store_network ${CMAKE_CURRENT_LIST_DIR}/bench_dicom_store_network.cpp)
  target_link_libraries(bench_dicom_store_network PRIVATE kolib_impl DCMTK::dcmnet DCMTK::dcmtls DCMTK::dcmdata)
endif()
# 1,000 C-ECHO round trips on one association against storescp: ours
# against DCMTK's requester library (ASC_*, DIMSE_echoUser) in the same
# process; echoscu --repeat as a labelled extra.
if(TARGET kolib_impl)
  find_package(DCMTK CONFIG QUIET)
  if(DCMTK_FOUND)
    add_executable(bench_dicom_association ${CMAKE_CURRENT_LIST_DIR}/bench_dicom_association.cpp)
    target_link_libraries(bench_dicom_association PRIVATE kolib_impl DCMTK::dcmnet DCMTK::dcmdata)
    target_include_directories(bench_dicom_association PRIVATE ${PROJECT_SOURCE_DIR}/testsupport/include)
  endif()
endif()
# A 300-image C-GET from dcmqrscp and a 10,000-match worklist C-FIND from
# wlmscpfs: ours against
# DCMTK's network library (DcmSCU), each side in a child process for its
# peak memory; getscu and findscu as labelled extras.
if(TARGET kolib_impl AND DCMTK_FOUND)
  add_executable(bench_dicom_query_retrieve ${CMAKE_CURRENT_LIST_DIR}/bench_dicom_query_retrieve.cpp)
  target_link_libraries(bench_dicom_query_retrieve PRIVATE kolib_impl DCMTK::dcmnet DCMTK::dcmdata)
  target_include_directories(bench_dicom_query_retrieve PRIVATE ${PROJECT_SOURCE_DIR}/testsupport/include)
endif()
