# KoLib's work queue (Ko_QueueWork) against Asio's post on an asio::thread_pool,
# a million small work items each; prints the time ratio.
find_path(ASIO_INCLUDE_DIR asio.hpp)
if(ASIO_INCLUDE_DIR)
  add_executable(bench_kolib_pool ${CMAKE_CURRENT_LIST_DIR}/bench_kolib_pool.cpp)
  target_include_directories(bench_kolib_pool PRIVATE ${ASIO_INCLUDE_DIR})
  target_compile_definitions(bench_kolib_pool PRIVATE ASIO_STANDALONE)
  target_link_libraries(bench_kolib_pool PRIVATE KoLib Threads::Threads)
endif()
