# The image adapters against DCMTK (and GDCM for JPEG 2000) in the same
# process: the image attributes record against reading the same tags, every
# frame of a 16-bit CT as an 8-bit image against DicomImage's 8-bit output,
# and compression changes against chooseRepresentation and GDCM's
# ImageChangeTransferSyntax. The peers live in a module loaded with deep
# binding, because DCMTK's IJG and CharLS libraries export the same names as
# KoLib's JPEG forwarders and the system's CharLS.
find_package(DCMTK QUIET CONFIG)
find_path(GDCM_BENCH_INCLUDE gdcmImageReader.h PATH_SUFFIXES gdcm-3.0)
find_library(GDCM_BENCH_MSFF gdcmMSFF)
find_library(GDCM_BENCH_DSED gdcmDSED)
find_library(GDCM_BENCH_COMMON gdcmCommon)
find_library(GDCM_BENCH_DCMTK_CHARLS NAMES dcmtkcharls)
if(NOT DCMTK_FOUND OR NOT GDCM_BENCH_INCLUDE OR NOT GDCM_BENCH_MSFF OR NOT GDCM_BENCH_DCMTK_CHARLS
   OR NOT TARGET qm::dicom_adapters)
  message(WARNING "bench_dicom_adapter_images needs libdcmtk-dev and libgdcm-dev; not built")
  return()
endif()
add_library(bench_dicom_adapter_images_peer MODULE ${CMAKE_CURRENT_LIST_DIR}/bench_dicom_adapter_images_peer.cpp)
target_include_directories(bench_dicom_adapter_images_peer SYSTEM PRIVATE ${DCMTK_INCLUDE_DIRS} ${GDCM_BENCH_INCLUDE})
target_link_libraries(bench_dicom_adapter_images_peer PRIVATE DCMTK::dcmjpls DCMTK::dcmjpeg DCMTK::ijg8 DCMTK::ijg12
  DCMTK::ijg16 ${GDCM_BENCH_DCMTK_CHARLS} DCMTK::dcmimgle DCMTK::dcmdata DCMTK::oflog DCMTK::ofstd ${GDCM_BENCH_MSFF}
  ${GDCM_BENCH_DSED} ${GDCM_BENCH_COMMON})
add_executable(bench_dicom_adapter_images ${CMAKE_CURRENT_LIST_DIR}/bench_dicom_adapter_images.cpp)
target_link_libraries(bench_dicom_adapter_images PRIVATE qm::dicom_adapters ${CMAKE_DL_LIBS})
target_compile_definitions(bench_dicom_adapter_images PRIVATE
  QM_ADAPTER_IMAGES_PEER_MODULE="$<TARGET_FILE:bench_dicom_adapter_images_peer>")
add_dependencies(bench_dicom_adapter_images bench_dicom_adapter_images_peer)
