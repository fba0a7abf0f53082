# Bitmap decoding fed arbitrary bytes: the sniffing exports (Ko_ReadBitmap,
# Ko_CreateBitmapDecoder and every frame), the raw decoder under random
# frame descriptions (native layouts and RLE), and conversion and resizing
# of the decoded or raw pixels between every accepted pair of formats. A
# bitmap or a clear error, never a crash or a hang. KoLib's sources are
# compiled in, instrumented; the seeds are small files of each kind.
get_target_property(fuzz_bitmap_kolib_sources kolib_impl SOURCES)
add_executable(fuzz_bitmap_decoders ${CMAKE_CURRENT_LIST_DIR}/fuzz_bitmap_decoders.cpp ${fuzz_bitmap_kolib_sources})
target_include_directories(fuzz_bitmap_decoders PRIVATE $<TARGET_PROPERTY:kolib_impl,INCLUDE_DIRECTORIES>)
target_compile_definitions(fuzz_bitmap_decoders PRIVATE $<TARGET_PROPERTY:kolib_impl,COMPILE_DEFINITIONS>)
find_package(Qt6 REQUIRED COMPONENTS Gui)
find_package(ZLIB REQUIRED)
find_package(TBB REQUIRED)
target_link_libraries(fuzz_bitmap_decoders PRIVATE qm::platform_core qm::platform_imaging Qt6::Gui ZLIB::ZLIB TBB::tbb)
target_compile_options(fuzz_bitmap_decoders PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
target_link_options(fuzz_bitmap_decoders PRIVATE -fsanitize=fuzzer,address,undefined)
add_custom_command(TARGET fuzz_bitmap_decoders POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_LIST_DIR}/corpus/fuzz_bitmap_decoders
          ${CMAKE_BINARY_DIR}/fuzz-corpus/fuzz_bitmap_decoders
  COMMENT "Seeding fuzz_bitmap_decoders")
