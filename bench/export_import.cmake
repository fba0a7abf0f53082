# The export of large DX images as RLE and JPEG 2000 lossless DICOM against
# DCMTK's RLE encoder (dcmcrle) and GDCM (gdcmconv --j2k), and the folder
# import against DCMTK's index database over copies (dcmqridx), each in one
# process. The peers live in a module loaded with deep binding, because
# DCMTK's and GDCM's libraries export names KoLib's forwarders export too.
find_package(DCMTK QUIET CONFIG)
find_path(GDCM_EXPORT_BENCH_INCLUDE gdcmImageReader.h PATH_SUFFIXES gdcm-3.0)
find_library(GDCM_EXPORT_BENCH_MSFF gdcmMSFF)
find_library(GDCM_EXPORT_BENCH_DSED gdcmDSED)
find_library(GDCM_EXPORT_BENCH_COMMON gdcmCommon)
if(NOT DCMTK_FOUND OR NOT GDCM_EXPORT_BENCH_INCLUDE OR NOT GDCM_EXPORT_BENCH_MSFF OR NOT TARGET qm::import_export)
  message(WARNING "bench_export_import needs libdcmtk-dev and libgdcm-dev; not built")
  return()
endif()
add_library(bench_export_import_peer MODULE ${CMAKE_CURRENT_LIST_DIR}/bench_export_import_peer.cpp)
target_include_directories(bench_export_import_peer SYSTEM PRIVATE ${DCMTK_INCLUDE_DIRS} ${GDCM_EXPORT_BENCH_INCLUDE})
target_link_libraries(bench_export_import_peer PRIVATE DCMTK::dcmqrdb DCMTK::dcmnet DCMTK::dcmdata DCMTK::oflog
  DCMTK::ofstd ${GDCM_EXPORT_BENCH_MSFF} ${GDCM_EXPORT_BENCH_DSED} ${GDCM_EXPORT_BENCH_COMMON})
add_executable(bench_export_import ${CMAKE_CURRENT_LIST_DIR}/bench_export_import.cpp)
target_link_libraries(bench_export_import PRIVATE qm::import_export ${CMAKE_DL_LIBS})
target_compile_definitions(bench_export_import PRIVATE
  QM_EXPORT_IMPORT_PEER_MODULE="$<TARGET_FILE:bench_export_import_peer>")
add_dependencies(bench_export_import bench_export_import_peer)
