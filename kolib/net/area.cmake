# Networking and security: sockets over standalone Asio (header-only), TLS,
# digests and ciphers over OpenSSL 3, Negotiate/Kerberos/NTLM over GSSAPI.
find_package(OpenSSL 3 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(KOLIB_GSSAPI REQUIRED IMPORTED_TARGET krb5-gssapi krb5)
target_compile_definitions(kolib_impl PUBLIC ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(kolib_impl PUBLIC OpenSSL::SSL OpenSSL::Crypto PkgConfig::KOLIB_GSSAPI)
target_link_libraries(KoLib PRIVATE OpenSSL::SSL OpenSSL::Crypto PkgConfig::KOLIB_GSSAPI)
if(TARGET kolib_net_tests)
  # The tests start their peers (openssl, socat, storescp) and need the shared
  # test helpers, among them the peer launcher.
  target_compile_definitions(kolib_net_tests PRIVATE QM_NET_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/tests/data")
endif()
# Endpoint texts are formatted with fmt (g++ 12 has no <format>).
find_package(fmt REQUIRED)
target_link_libraries(kolib_impl PUBLIC fmt::fmt)
target_link_libraries(KoLib PRIVATE fmt::fmt)
# clang 14 cannot emit UBSan's function-type check for split coroutines
# ("Cannot represent a difference across sections"): a fuzzing build compiles
# this area's sources, whose sequences are coroutines, without that check.
if(QM_BUILD_FUZZ)
  file(GLOB kolib_net_coroutine_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/src/*.cpp)
  qm_unity_batches_with_options(kolib_impl kolib_net -fno-sanitize=function ${kolib_net_coroutine_sources})
endif()
