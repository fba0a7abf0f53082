# DICOM network services: the upper layer over KoLib's networking area.
if(TARGET kolib_dicom_services_tests)
  # The corpus replay runs the fuzz targets' input handling under g++.
  target_include_directories(kolib_dicom_services_tests PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  target_compile_definitions(kolib_dicom_services_tests PRIVATE
    QM_DUL_FUZZ_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/corpus")
endif()
# The association steps are coroutines too: a fuzzing build compiles them
# without clang 14's function-type check, as the networking area does.
if(QM_BUILD_FUZZ)
  file(GLOB kolib_dicom_services_coroutine_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/src/*.cpp)
  qm_unity_batches_with_options(kolib_impl kolib_dicom_services -fno-sanitize=function
    ${kolib_dicom_services_coroutine_sources})
endif()
if(TARGET kolib_dicom_services_tests)
  # The TLS conversations use the networking tests' certificate maker.
  target_include_directories(kolib_dicom_services_tests PRIVATE ${PROJECT_SOURCE_DIR}/kolib/net/tests)
endif()
if(TARGET kolib_dicom_services_tests)
  # The query and retrieve tests run a python3 peer kept beside them.
  target_compile_definitions(kolib_dicom_services_tests PRIVATE
    QM_SERVICES_TEST_DIR="${CMAKE_CURRENT_LIST_DIR}/tests")
endif()
# The storage commitment tests talk to a small provider built on DCMTK's
# network library; KoLib itself never links DCMTK.
if(TARGET kolib_dicom_services_tests)
  find_package(DCMTK QUIET CONFIG)
  if(DCMTK_FOUND)
    add_executable(dicom_commitment_scp ${CMAKE_CURRENT_LIST_DIR}/tests/peers/commitment_scp.cpp)
    target_link_libraries(dicom_commitment_scp PRIVATE DCMTK::dcmnet DCMTK::dcmdata DCMTK::ofstd)
    qm_test_helper_options(dicom_commitment_scp)
    add_dependencies(kolib_dicom_services_tests dicom_commitment_scp)
    target_compile_definitions(kolib_dicom_services_tests PRIVATE
      QM_COMMITMENT_SCP="$<TARGET_FILE:dicom_commitment_scp>")
  endif()
endif()
