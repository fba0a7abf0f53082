# Image wrappers and CT series against DCMTK in the same process: a wrapper
# list's LoadAllImages against loadFile and DicomImage's 8-bit output, and
# the merge of slices into a volume and its split against dcmdata's calls.
# The peer is a module loaded with deep binding, as for the image adapters.
find_package(DCMTK QUIET CONFIG)
if(NOT DCMTK_FOUND OR NOT TARGET qm::dicom_adapters)
  message(WARNING "bench_image_wrappers needs libdcmtk-dev; not built")
  return()
endif()
add_library(bench_image_wrappers_peer MODULE ${CMAKE_CURRENT_LIST_DIR}/bench_image_wrappers_peer.cpp)
target_include_directories(bench_image_wrappers_peer SYSTEM PRIVATE ${DCMTK_INCLUDE_DIRS})
target_link_libraries(bench_image_wrappers_peer PRIVATE DCMTK::dcmimgle DCMTK::dcmdata DCMTK::oflog DCMTK::ofstd)
add_executable(bench_image_wrappers ${CMAKE_CURRENT_LIST_DIR}/bench_image_wrappers.cpp)
target_link_libraries(bench_image_wrappers PRIVATE qm::dicom_adapters ${CMAKE_DL_LIBS})
target_compile_definitions(bench_image_wrappers PRIVATE
  QM_IMAGE_WRAPPERS_PEER_MODULE="$<TARGET_FILE:bench_image_wrappers_peer>")
add_dependencies(bench_image_wrappers bench_image_wrappers_peer)
