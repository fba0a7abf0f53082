# Bitmap decoding fed arbitrary bytes: the sniffing exports (Ko_ReadBitmap,
# Ko_CreateBitmapDecoder and every frame), the raw decoder under random
# frame descriptions (native layouts and RLE), and conversion and resizing
# of the decoded or raw pixels between every accepted pair of formats. A
# bitmap or a clear error, never a crash or a hang. The effect operations
# with random parameters (NaN, infinities, negative and huge sizes) on
# small planes: no crash, no read outside a plane. KoLib's sources are
# compiled once, instrumented, into both; the seeds are small files of
# each kind.
get_target_property(fuzz_bitmap_kolib_sources kolib_impl SOURCES)
add_library(fuzz_bitmap_kolib OBJECT ${fuzz_bitmap_kolib_sources})
target_include_directories(fuzz_bitmap_kolib PUBLIC $<TARGET_PROPERTY:kolib_impl,INCLUDE_DIRECTORIES>)
target_compile_definitions(fuzz_bitmap_kolib PUBLIC $<TARGET_PROPERTY:kolib_impl,COMPILE_DEFINITIONS>)
target_compile_options(fuzz_bitmap_kolib PUBLIC -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
find_package(Qt6 REQUIRED COMPONENTS Gui)
find_package(ZLIB REQUIRED)
find_package(TBB REQUIRED)
target_link_libraries(fuzz_bitmap_kolib PUBLIC qm::platform_core qm::platform_imaging Qt6::Gui ZLIB::ZLIB TBB::tbb)
foreach(target fuzz_bitmap_decoders fuzz_effect_operations)
  add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp)
  target_link_libraries(${target} PRIVATE fuzz_bitmap_kolib)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_LIST_DIR}/corpus/${target}
            ${CMAKE_BINARY_DIR}/fuzz-corpus/${target}
    COMMENT "Seeding ${target}")
endforeach()
