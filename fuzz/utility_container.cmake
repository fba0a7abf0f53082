# The compressed container's LZW decoder, fed arbitrary code streams, and the
# coder and decoder together, fed arbitrary data that must come back unchanged.
# The codec source is compiled into the target so that it is instrumented
# whatever flags the rest of the tree was built with.
add_executable(fuzz_container
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_container.cpp
  ${PROJECT_SOURCE_DIR}/utility/src/lzw_codec.cpp)
target_include_directories(fuzz_container PRIVATE
  ${PROJECT_SOURCE_DIR}/utility/include
  ${PROJECT_SOURCE_DIR}/platform/core/include)
target_compile_options(fuzz_container PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
target_link_options(fuzz_container PRIVATE -fsanitize=fuzzer,address,undefined)
