# The retrieved-images page's DICOMDIR export of 1,000 images against
# copying them and DCMTK's DicomDirInterface in the same program; the peer is
# the DICOMDIR writing benchmark's deep-bound module (dicomdir_writing.cmake).
find_package(DCMTK QUIET CONFIG)
if(NOT DCMTK_FOUND OR NOT TARGET qm::pages OR NOT TARGET bench_dicomdir_writing_peer)
  message(WARNING "bench_dicomdir_export needs libdcmtk-dev; not built")
  return()
endif()
add_executable(bench_dicomdir_export ${CMAKE_CURRENT_LIST_DIR}/bench_dicomdir_export.cpp)
target_link_libraries(bench_dicomdir_export PRIVATE qm::pages ${CMAKE_DL_LIBS})
target_compile_definitions(bench_dicomdir_export PRIVATE
  QM_DICOMDIR_WRITING_PEER_MODULE="$<TARGET_FILE:bench_dicomdir_writing_peer>")
add_dependencies(bench_dicomdir_export bench_dicomdir_writing_peer)
