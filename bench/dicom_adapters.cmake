# The values-by-tag layer and the UID generator against DCMTK's library in
# the same process: tag reads of a CR image, absent-tag searches through a
# nested sequence of 5,000 items, and local UIDs.
find_package(DCMTK QUIET CONFIG)
if(DCMTK_FOUND AND TARGET qm::dicom_adapters)
  add_executable(bench_dicom_adapters ${CMAKE_CURRENT_LIST_DIR}/bench_dicom_adapters.cpp)
  target_link_libraries(bench_dicom_adapters PRIVATE qm::dicom_adapters ${DCMTK_LIBRARIES})
  target_include_directories(bench_dicom_adapters PRIVATE ${DCMTK_INCLUDE_DIRS})
endif()
