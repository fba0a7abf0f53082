# Networking and security benchmarks, each against the peer library in the
# same process: SHA-256 against OpenSSL's EVP, plain streams against Asio,
# TLS streams and handshakes against OpenSSL's own SSL calls, the HTTP client
# against libcurl.
if(TARGET kolib_impl)
  foreach(name bench_net_hash bench_net_stream)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE kolib_impl)
  endforeach()
endif()
find_package(CURL QUIET)
if(TARGET kolib_impl AND CURL_FOUND)
  add_executable(bench_net_http ${CMAKE_CURRENT_LIST_DIR}/bench_net_http.cpp)
  target_link_libraries(bench_net_http PRIVATE kolib_impl CURL::libcurl)
endif()
