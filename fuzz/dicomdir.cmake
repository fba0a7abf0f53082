# The DICOMDIR reader fed arbitrary bytes in pieces: a directory or a clear
# error, never a crash, a hang or a stack overflow from chained records; what
# it reads must write and read again with as many records. KoLib's sources are
# compiled in so that the reader is instrumented; the seed corpus in
# fuzz/corpus/fuzz_dicomdir_reader holds DICOMDIRs of ours and of dcmmkdir.
get_target_property(fuzz_kolib_sources kolib_impl SOURCES)
add_executable(fuzz_dicomdir_reader ${CMAKE_CURRENT_LIST_DIR}/fuzz_dicomdir_reader.cpp ${fuzz_kolib_sources})
target_include_directories(fuzz_dicomdir_reader PRIVATE $<TARGET_PROPERTY:kolib_impl,INCLUDE_DIRECTORIES>)
target_compile_definitions(fuzz_dicomdir_reader PRIVATE $<TARGET_PROPERTY:kolib_impl,COMPILE_DEFINITIONS>)
find_package(Qt6 REQUIRED COMPONENTS Gui)
find_package(ZLIB REQUIRED)
target_link_libraries(fuzz_dicomdir_reader PRIVATE qm::platform_core Qt6::Gui ZLIB::ZLIB)
target_compile_options(fuzz_dicomdir_reader PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
target_link_options(fuzz_dicomdir_reader PRIVATE -fsanitize=fuzzer,address,undefined)
add_custom_command(TARGET fuzz_dicomdir_reader POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz-corpus/fuzz_dicomdir_reader
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_LIST_DIR}/corpus/fuzz_dicomdir_reader
          ${CMAKE_BINARY_DIR}/fuzz-corpus/fuzz_dicomdir_reader
  COMMENT "Seeding fuzz_dicomdir_reader with DICOMDIRs of dcmmkdir and pydicom")
