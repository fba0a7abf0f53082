# The single-image page's save as a derived instance against DCMTK reading,
# decoding, encoding and writing the same JPEG lossless image. The peer lives
# in a module loaded with deep binding, because DCMTK's IJG libraries export
# the same names as KoLib's JPEG forwarders.
find_package(DCMTK QUIET CONFIG)
if(NOT DCMTK_FOUND OR NOT TARGET qm::pages)
  message(WARNING "bench_single_image_saving needs libdcmtk-dev; not built")
  return()
endif()
add_library(bench_single_image_saving_peer MODULE ${CMAKE_CURRENT_LIST_DIR}/bench_single_image_saving_peer.cpp)
target_include_directories(bench_single_image_saving_peer SYSTEM PRIVATE ${DCMTK_INCLUDE_DIRS})
target_link_libraries(bench_single_image_saving_peer PRIVATE DCMTK::dcmjpeg DCMTK::ijg8 DCMTK::ijg12 DCMTK::ijg16
  DCMTK::dcmimgle DCMTK::dcmdata DCMTK::oflog DCMTK::ofstd)
add_executable(bench_single_image_saving ${CMAKE_CURRENT_LIST_DIR}/bench_single_image_saving.cpp)
target_link_libraries(bench_single_image_saving PRIVATE qm::pages ${CMAKE_DL_LIBS})
target_compile_definitions(bench_single_image_saving PRIVATE
  QM_SINGLE_IMAGE_SAVING_PEER_MODULE="$<TARGET_FILE:bench_single_image_saving_peer>")
add_dependencies(bench_single_image_saving bench_single_image_saving_peer)
