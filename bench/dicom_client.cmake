# The worklist runner of the network client against DCMTK's network library
# (DcmSCU), 10,000 matches from wlmscpfs, each side in a child process for
# its peak memory.
if(TARGET qm_dicom_client)
  find_package(DCMTK CONFIG QUIET)
  if(DCMTK_FOUND)
    add_executable(bench_dicom_client ${CMAKE_CURRENT_LIST_DIR}/bench_dicom_client.cpp)
    target_link_libraries(bench_dicom_client PRIVATE qm::dicom_client DCMTK::dcmnet DCMTK::dcmdata)
    target_include_directories(bench_dicom_client PRIVATE ${PROJECT_SOURCE_DIR}/testsupport/include)
  endif()
endif()
# The forwarding pass of the background worker against storescu sending the
# same files, 500 small images to storescp on tmpfs.
if(TARGET qm_dicom_client)
  add_executable(bench_dicom_forwarding ${CMAKE_CURRENT_LIST_DIR}/bench_dicom_forwarding.cpp)
  target_link_libraries(bench_dicom_forwarding PRIVATE qm::dicom_client)
  target_include_directories(bench_dicom_forwarding PRIVATE ${PROJECT_SOURCE_DIR}/testsupport/include)
endif()
# The background download of 200 stamps' full images by C-GET from dcmqrscp
# against DCMTK's DcmSCU doing the same in-process (getscu as an extra).
if(TARGET qm_dicom_client)
  find_package(DCMTK CONFIG QUIET)
  if(DCMTK_FOUND)
    add_executable(bench_dicom_stamp_downloads ${CMAKE_CURRENT_LIST_DIR}/bench_dicom_stamp_downloads.cpp)
    target_link_libraries(bench_dicom_stamp_downloads PRIVATE qm::dicom_client DCMTK::dcmnet DCMTK::dcmdata)
    target_include_directories(bench_dicom_stamp_downloads PRIVATE ${PROJECT_SOURCE_DIR}/testsupport/include)
  endif()
endif()
