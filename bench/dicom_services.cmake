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
