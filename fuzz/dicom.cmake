# The DICOM Part 10 reader fed arbitrary bytes: a dataset or a clear error,
# never a crash or a hang; what it reads must also write and read again.
# KoLib's sources are compiled into the target so that the reader is
# instrumented whatever flags the rest of the tree was built with. The seed
# corpus is made with DCMTK into the folder scripts/fuzz runs from.
get_target_property(fuzz_kolib_sources kolib_impl SOURCES)
add_executable(fuzz_dicom_reader ${CMAKE_CURRENT_LIST_DIR}/fuzz_dicom_reader.cpp ${fuzz_kolib_sources})
target_include_directories(fuzz_dicom_reader PRIVATE $<TARGET_PROPERTY:kolib_impl,INCLUDE_DIRECTORIES>)
target_compile_definitions(fuzz_dicom_reader PRIVATE $<TARGET_PROPERTY:kolib_impl,COMPILE_DEFINITIONS>)
find_package(Qt6 REQUIRED COMPONENTS Gui)
find_package(ZLIB REQUIRED)
find_package(TBB REQUIRED)
target_link_libraries(fuzz_dicom_reader PRIVATE qm::platform_core qm::platform_imaging Qt6::Gui ZLIB::ZLIB TBB::tbb)
target_compile_options(fuzz_dicom_reader PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
target_link_options(fuzz_dicom_reader PRIVATE -fsanitize=fuzzer,address,undefined)
find_program(FUZZ_DUMP2DCM dump2dcm)
if(FUZZ_DUMP2DCM)
  add_custom_command(TARGET fuzz_dicom_reader POST_BUILD
    COMMAND ${PROJECT_SOURCE_DIR}/kolib/dicom/tests/data/make_dcmtk_corpus.sh
            ${CMAKE_BINARY_DIR}/fuzz-corpus/fuzz_dicom_reader
    COMMENT "Seeding fuzz_dicom_reader with DCMTK files")
endif()
