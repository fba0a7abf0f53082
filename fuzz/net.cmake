# Outside input of the networking and security layer: HTTP responses (the
# reader and its header fields), URI texts, certificate-store files ("Ko.sst" and
# other serialized stores, PEM and DER certificates, PKCS #12 files) as
# Ko_OpenCertStore opens them, and protected blobs as data protection opens
# them. KoLib's sources are compiled into each target so that the readers are
# instrumented whatever flags the rest of the tree was built with. Seeds are
# in fuzz/corpus/<target>/.
get_target_property(fuzz_net_kolib_sources kolib_impl SOURCES)
# clang 14 cannot emit UBSan's function-type check for split coroutines
# ("Cannot represent a difference across sections"); every target here that
# compiles KoLib's sources compiles the coroutine sources without it.
set_source_files_properties(
  ${PROJECT_SOURCE_DIR}/kolib/net/src/stream.cpp ${PROJECT_SOURCE_DIR}/kolib/net/src/tls.cpp
  PROPERTIES COMPILE_OPTIONS -fno-sanitize=function)
find_package(Qt6 REQUIRED COMPONENTS Gui)
find_package(ZLIB REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FUZZ_GSSAPI REQUIRED IMPORTED_TARGET krb5-gssapi krb5)
find_package(fmt REQUIRED)
# The DICOM reader's target compiles the same sources.
if(TARGET fuzz_dicom_reader)
  target_link_libraries(fuzz_dicom_reader PRIVATE OpenSSL::SSL OpenSSL::Crypto PkgConfig::FUZZ_GSSAPI fmt::fmt)
endif()
foreach(target fuzz_certificate_files fuzz_protected_blob fuzz_http_response)
  add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp ${fuzz_net_kolib_sources})
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:kolib_impl,INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:kolib_impl,COMPILE_DEFINITIONS>)
  target_link_libraries(${target} PRIVATE qm::platform_core Qt6::Gui ZLIB::ZLIB OpenSSL::SSL OpenSSL::Crypto
                        PkgConfig::FUZZ_GSSAPI fmt::fmt)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz-corpus/${target}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_LIST_DIR}/corpus/${target}
            ${CMAKE_BINARY_DIR}/fuzz-corpus/${target}
    COMMENT "Seeding ${target}")
endforeach()
# The URI parser alone.
add_executable(fuzz_uri ${CMAKE_CURRENT_LIST_DIR}/fuzz_uri.cpp ${PROJECT_SOURCE_DIR}/kolib/net/src/uri.cpp)
target_include_directories(fuzz_uri PRIVATE ${PROJECT_SOURCE_DIR}/kolib/net/src ${PROJECT_SOURCE_DIR}/kolib/core/src)
target_compile_options(fuzz_uri PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
target_link_options(fuzz_uri PRIVATE -fsanitize=fuzzer,address,undefined)
add_custom_command(TARGET fuzz_uri POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz-corpus/fuzz_uri
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_LIST_DIR}/corpus/fuzz_uri ${CMAKE_BINARY_DIR}/fuzz-corpus/fuzz_uri
  COMMENT "Seeding fuzz_uri")
