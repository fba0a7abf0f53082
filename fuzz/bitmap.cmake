# Bitmap decoding fed arbitrary bytes: the sniffing exports (Ko_ReadBitmap,
# Ko_CreateBitmapDecoder and every frame), the raw decoder under random
# frame descriptions (native layouts and RLE), and conversion and resizing
# of the decoded or raw pixels between every accepted pair of formats. A
# bitmap or a clear error, never a crash or a hang. The effect operations
# with random parameters (NaN, infinities, negative and huge sizes) on
# small planes: no crash, no read outside a plane. KoLib's objects are
# instrumented by the fuzzing build's own flags; the seeds are small files of
# each kind.
find_package(Qt6 REQUIRED COMPONENTS Gui)
# The library decoders fed raw JPEG (8/12/16-bit), JPEG-LS and JPEG 2000
# streams; the seeds are the first fragments of DCMTK- and GDCM-made files.
foreach(target fuzz_bitmap_decoders fuzz_effect_operations fuzz_effect_enhancements fuzz_codec_streams)
  qm_add_fuzz_target(${target} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp LIBS kolib_impl Qt6::Gui)
endforeach()
