# Outside input of the DICOM upper layer: the association parser (requests,
# accepts, rejects, aborts), the release parser, and the data parser with the
# message assembler and the streaming reader behind it, each fed in pieces.
# KoLib's sources are compiled into each target so that the parsers are
# instrumented whatever flags the rest of the tree was built with. Seeds are
# PDUs recorded from DCMTK's echoscu, storescu and storescp, in
# fuzz/corpus/<target>/.
get_target_property(fuzz_dul_kolib_sources kolib_impl SOURCES)
# The association's coroutines, like the streams', build without clang 14's
# function-type check.
set_source_files_properties(${PROJECT_SOURCE_DIR}/kolib/dicom_services/src/association_io.cpp
  PROPERTIES COMPILE_OPTIONS -fno-sanitize=function)
find_package(Qt6 REQUIRED COMPONENTS Gui)
find_package(ZLIB REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FUZZ_DUL_GSSAPI REQUIRED IMPORTED_TARGET krb5-gssapi krb5)
find_package(fmt REQUIRED)
foreach(target fuzz_dicom_associate fuzz_dicom_release fuzz_dicom_pdata)
  add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp ${fuzz_dul_kolib_sources})
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:kolib_impl,INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:kolib_impl,COMPILE_DEFINITIONS>)
  target_link_libraries(${target} PRIVATE qm::platform_core Qt6::Gui ZLIB::ZLIB OpenSSL::SSL OpenSSL::Crypto
                        PkgConfig::FUZZ_DUL_GSSAPI fmt::fmt)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz-corpus/${target}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_LIST_DIR}/corpus/${target}
            ${CMAKE_BINARY_DIR}/fuzz-corpus/${target}
    COMMENT "Seeding ${target}")
endforeach()
