# Outside input of the networking and security layer: HTTP responses (the
# reader and its header fields), URI texts, certificate-store files ("Ko.sst"
# and other serialized stores with their sealed private keys, PEM and DER
# certificates, PKCS #12 files) as Ko_OpenCertStore opens them, and protected
# blobs as data protection opens them, servers' "Set-Cookie" values, and an OpenID provider's answers
# (redirect parameters, token and discovery JSON) and sign-in pages. Seeds
# are in fuzz/corpus/<target>/.
find_package(Qt6 REQUIRED COMPONENTS Gui)
find_package(ZLIB REQUIRED)
set(fuzz_net_targets fuzz_certificate_files fuzz_protected_blob fuzz_http_response fuzz_set_cookie
  fuzz_oauth_answers fuzz_oauth_sign_in_form)
# A fuzzing build instruments the whole tree (kolib/net/area.cmake leaves out
# the UBSan check clang 14 cannot emit for coroutines).
foreach(target ${fuzz_net_targets})
  qm_add_fuzz_target(${target} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp
    LIBS kolib_impl qm::platform_core Qt6::Gui ZLIB::ZLIB)
endforeach()
qm_add_fuzz_target(fuzz_uri SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_uri.cpp ${PROJECT_SOURCE_DIR}/kolib/net/src/uri.cpp
  INCLUDES ${PROJECT_SOURCE_DIR}/kolib/net/src ${PROJECT_SOURCE_DIR}/kolib/core/src)
