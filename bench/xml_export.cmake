# The main program's XML export of a dataset (ExportDicomToXml, all three
# attributes) against DCMTK's DcmFileFormat::writeXML in the same program.
# The peer is a module loaded with deep binding, as for the image adapters.
find_package(DCMTK QUIET CONFIG)
if(NOT DCMTK_FOUND OR NOT TARGET qm::dicom_adapters)
  message(WARNING "bench_xml_export needs libdcmtk-dev; not built")
  return()
endif()
add_library(bench_xml_export_peer MODULE ${CMAKE_CURRENT_LIST_DIR}/bench_xml_export_peer.cpp)
target_include_directories(bench_xml_export_peer SYSTEM PRIVATE ${DCMTK_INCLUDE_DIRS})
target_link_libraries(bench_xml_export_peer PRIVATE DCMTK::dcmdata DCMTK::oflog DCMTK::ofstd)
add_executable(bench_xml_export ${CMAKE_CURRENT_LIST_DIR}/bench_xml_export.cpp)
target_link_libraries(bench_xml_export PRIVATE qm::dicom_adapters ${CMAKE_DL_LIBS})
target_compile_definitions(bench_xml_export PRIVATE QM_XML_EXPORT_PEER_MODULE="$<TARGET_FILE:bench_xml_export_peer>")
add_dependencies(bench_xml_export bench_xml_export_peer)
