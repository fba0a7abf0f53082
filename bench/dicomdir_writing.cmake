# The main program's DICOMDIR writing (WriteDicomDirectory over a folder of
# 2,000 files) against DCMTK's DicomDirInterface in the same program. The
# peer is a module loaded with deep binding, as for the image adapters.
find_package(DCMTK QUIET CONFIG)
if(NOT DCMTK_FOUND OR NOT TARGET qm::dicom_adapters)
  message(WARNING "bench_dicomdir_writing needs libdcmtk-dev; not built")
  return()
endif()
add_library(bench_dicomdir_writing_peer MODULE ${CMAKE_CURRENT_LIST_DIR}/bench_dicomdir_writing_peer.cpp)
target_include_directories(bench_dicomdir_writing_peer SYSTEM PRIVATE ${DCMTK_INCLUDE_DIRS})
target_link_libraries(bench_dicomdir_writing_peer PRIVATE DCMTK::dcmdata DCMTK::oflog DCMTK::ofstd)
add_executable(bench_dicomdir_writing ${CMAKE_CURRENT_LIST_DIR}/bench_dicomdir_writing.cpp)
target_link_libraries(bench_dicomdir_writing PRIVATE qm::dicom_adapters ${CMAKE_DL_LIBS})
target_compile_definitions(bench_dicomdir_writing PRIVATE
  QM_DICOMDIR_WRITING_PEER_MODULE="$<TARGET_FILE:bench_dicomdir_writing_peer>")
add_dependencies(bench_dicomdir_writing bench_dicomdir_writing_peer)
