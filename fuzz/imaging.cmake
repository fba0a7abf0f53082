# The image library's readers of outside bytes: BMP files, files by content
# (every reader its detector picks), packed DIBs in
# global memory (plug-ins hand them back) and serialised image blocks (graphic
# labels bring them in from DICOM files). The library's sources are compiled
# into each target so that they are instrumented whatever flags the rest of
# the tree was built with; the seeds in fuzz/corpus/<target>/ are copied into
# the folder scripts/fuzz runs from.
if(NOT TARGET qm_imaging)
  return()
endif()
get_target_property(fuzz_imaging_sources qm_imaging SOURCES)
find_package(TBB REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Gui)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
foreach(what bmp dib block files)
  set(target fuzz_imaging_${what})
  add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/fuzz_imaging_${what}.cpp ${fuzz_imaging_sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/imaging/include ${PROJECT_SOURCE_DIR}/imaging/src)
  target_link_libraries(${target} PRIVATE qm::utility_ui TBB::tbb Qt6::Gui JPEG::JPEG TIFF::TIFF)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/corpus/${target})
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_LIST_DIR}/corpus/${target}
              ${CMAKE_BINARY_DIR}/fuzz-corpus/${target}
      COMMENT "Seeding ${target}")
  endif()
endforeach()
