# DICOM network services: the upper layer over KoLib's networking area.
if(TARGET kolib_dicom_services_tests)
  # The corpus replay runs the fuzz targets' input handling under g++.
  target_include_directories(kolib_dicom_services_tests PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  target_compile_definitions(kolib_dicom_services_tests PRIVATE
    QM_DUL_FUZZ_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/corpus")
endif()
