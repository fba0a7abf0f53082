# Retrieval of a 200-image study by C-MOVE from dcmqrscp: the network
# client's retrieve run against DCMTK's DcmSCU and DcmSCP in one process,
# with the whole retrieval (wrappers, CT volume) and movescu as extras.
if(TARGET qm_import_export)
  find_package(DCMTK CONFIG QUIET)
  if(DCMTK_FOUND)
    add_executable(bench_image_retrieval ${CMAKE_CURRENT_LIST_DIR}/bench_image_retrieval.cpp)
    target_link_libraries(bench_image_retrieval PRIVATE qm::import_export DCMTK::dcmnet DCMTK::dcmdata)
    target_include_directories(bench_image_retrieval PRIVATE ${PROJECT_SOURCE_DIR}/testsupport/include)
    target_compile_definitions(bench_image_retrieval PRIVATE QM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  endif()
endif()
