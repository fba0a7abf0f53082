# A DICOM image written as a JPEG file for another program (the export's
# file writer) against DCMTK's DicomImage and JPEG plug-in doing the same in
# one process. The peer lives in a module loaded with deep binding, because
# DCMTK's IJG libraries export the same names as KoLib's JPEG forwarders.
find_package(DCMTK QUIET CONFIG)
if(NOT DCMTK_FOUND OR NOT TARGET qm::import_export)
  message(WARNING "bench_image_export needs libdcmtk-dev; not built")
  return()
endif()
add_library(bench_image_export_peer MODULE ${CMAKE_CURRENT_LIST_DIR}/bench_image_export_peer.cpp)
target_include_directories(bench_image_export_peer SYSTEM PRIVATE ${DCMTK_INCLUDE_DIRS})
target_link_libraries(bench_image_export_peer PRIVATE DCMTK::dcmjpeg DCMTK::ijg8 DCMTK::ijg12 DCMTK::ijg16
  DCMTK::dcmimage DCMTK::dcmimgle DCMTK::dcmdata DCMTK::oflog DCMTK::ofstd)
add_executable(bench_image_export ${CMAKE_CURRENT_LIST_DIR}/bench_image_export.cpp)
target_link_libraries(bench_image_export PRIVATE qm::import_export ${CMAKE_DL_LIBS})
target_compile_definitions(bench_image_export PRIVATE
  QM_IMAGE_EXPORT_PEER_MODULE="$<TARGET_FILE:bench_image_export_peer>")
add_dependencies(bench_image_export bench_image_export_peer)
