# The image adapters against DCMTK (and GDCM for JPEG 2000) in the same
# process: the image attributes record against reading the same tags, every
# frame of a 16-bit CT as an 8-bit image against DicomImage's 8-bit output,
# and compression changes against chooseRepresentation and GDCM's
# ImageChangeTransferSyntax. The peers are linked into the benchmark only.
find_package(DCMTK QUIET CONFIG)
find_path(GDCM_BENCH_INCLUDE gdcmImageReader.h PATH_SUFFIXES gdcm-3.0)
find_library(GDCM_BENCH_MSFF gdcmMSFF)
find_library(GDCM_BENCH_DSED gdcmDSED)
find_library(GDCM_BENCH_COMMON gdcmCommon)
if(NOT DCMTK_FOUND OR NOT GDCM_BENCH_INCLUDE OR NOT GDCM_BENCH_MSFF OR NOT TARGET qm::dicom_adapters)
  message(WARNING "bench_dicom_adapter_images needs libdcmtk-dev and libgdcm-dev; not built")
  return()
endif()
add_executable(bench_dicom_adapter_images ${CMAKE_CURRENT_LIST_DIR}/bench_dicom_adapter_images.cpp)
target_include_directories(bench_dicom_adapter_images SYSTEM PRIVATE ${DCMTK_INCLUDE_DIRS} ${GDCM_BENCH_INCLUDE})
target_link_libraries(bench_dicom_adapter_images PRIVATE qm::dicom_adapters ${DCMTK_LIBRARIES} ${GDCM_BENCH_MSFF}
  ${GDCM_BENCH_DSED} ${GDCM_BENCH_COMMON})
