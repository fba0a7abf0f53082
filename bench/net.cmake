# Networking and security benchmarks, each against the peer library in the
# same process: SHA-256 against OpenSSL's EVP, plain streams against Asio,
# TLS streams and handshakes against OpenSSL's own SSL calls.
if(TARGET kolib_impl)
  foreach(name bench_net_hash bench_net_stream)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE kolib_impl)
  endforeach()
endif()
