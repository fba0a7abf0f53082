# Outside input of the networking and security layer: HTTP responses (the
# reader and its header fields), URI texts, certificate-store files ("Ko.sst"
# and other serialized stores, PEM and DER certificates, PKCS #12 files) as
# Ko_OpenCertStore opens them, and protected blobs as data protection opens
# them, servers' "Set-Cookie" values, and an OpenID provider's answers
# (redirect parameters, token and discovery JSON) and sign-in pages. Seeds
# are in fuzz/corpus/<target>/.
find_package(Qt6 REQUIRED COMPONENTS Gui)
find_package(ZLIB REQUIRED)
set(fuzz_net_targets fuzz_certificate_files fuzz_protected_blob fuzz_http_response fuzz_set_cookie
  fuzz_oauth_answers fuzz_oauth_sign_in_form)
if(COMMAND qm_add_fuzz_target)
  # A fuzzing build instruments the whole tree (kolib/net/area.cmake leaves
  # out the UBSan check clang 14 cannot emit for coroutines).
  foreach(target ${fuzz_net_targets})
    qm_add_fuzz_target(${target} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp
      LIBS kolib_impl qm::platform_core Qt6::Gui ZLIB::ZLIB)
  endforeach()
  qm_add_fuzz_target(fuzz_uri SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_uri.cpp ${PROJECT_SOURCE_DIR}/kolib/net/src/uri.cpp
    INCLUDES ${PROJECT_SOURCE_DIR}/kolib/net/src ${PROJECT_SOURCE_DIR}/kolib/core/src)
  return()
endif()

# Otherwise KoLib's sources are compiled into each target, instrumented.
get_target_property(fuzz_net_kolib_sources kolib_impl SOURCES)
# clang 14 cannot emit UBSan's function-type check for split coroutines
# ("Cannot represent a difference across sections").
file(GLOB fuzz_net_coroutine_sources ${PROJECT_SOURCE_DIR}/kolib/net/src/*.cpp)
set_source_files_properties(${fuzz_net_coroutine_sources} PROPERTIES COMPILE_OPTIONS -fno-sanitize=function)
find_package(OpenSSL 3 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FUZZ_GSSAPI REQUIRED IMPORTED_TARGET krb5-gssapi krb5)
find_package(fmt REQUIRED)
# The DICOM reader's target compiles the same sources.
if(TARGET fuzz_dicom_reader)
  target_link_libraries(fuzz_dicom_reader PRIVATE OpenSSL::SSL OpenSSL::Crypto PkgConfig::FUZZ_GSSAPI fmt::fmt)
endif()
foreach(target ${fuzz_net_targets})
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
add_executable(fuzz_uri ${CMAKE_CURRENT_LIST_DIR}/fuzz_uri.cpp ${PROJECT_SOURCE_DIR}/kolib/net/src/uri.cpp)
target_include_directories(fuzz_uri PRIVATE ${PROJECT_SOURCE_DIR}/kolib/net/src ${PROJECT_SOURCE_DIR}/kolib/core/src)
target_compile_options(fuzz_uri PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
target_link_options(fuzz_uri PRIVATE -fsanitize=fuzzer,address,undefined)
