// Frame decoding of the library codecs against each peer's own library, in
// one process, on 2048 x 2048 frames: 8-bit baseline JPEG against
// libjpeg-turbo, 12-bit DCT and 8- and 16-bit lossless JPEG against DCMTK's
// IJG decoders, JPEG-LS against DCMTK's CharLS, JPEG 2000 against OpenJPEG's
// API. Prints each ratio (ours / peer, below 1 is faster) and peak memory.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>
#include <openjpeg.h>

#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "kobitmap/codec.h"

namespace {

using namespace ko::codec;
constexpr uint32_t kSide = 2048;

// A radiograph-like frame: smooth gradients with a little noise.
ko::pixel_buffer Frame(uint32_t format, uint32_t top)
{
    // The generator has a fixed seed, so each run encodes and decodes the same pixels and its
    // times can be compared with an earlier run's.
    ko::pixel_buffer frame;
    frame.Allocate(kSide, kSide, format);
    std::mt19937 random(5);
    const bool wide = frame.BytesPerPixel() == 2;
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            // The outer modulo keeps the noise from leaving the sample range: with top 256, x 100
            // and y 10 give 320 % 256 = 64 plus 0 to 7, while 255 plus 7 wraps to 6. With top
            // 65536 the gradient ends at 2047 * 5 = 10235, so the 16-bit frame has no wrap.
            const uint32_t v = ((x * 3 + y * 2) % top + random() % 8) % top;
            if (wide)
                reinterpret_cast<uint16_t*>(frame.Row(y))[x] = static_cast<uint16_t>(v);
            else
                frame.Row(y)[x] = static_cast<uint8_t>(v);
        }
    return frame;
}

// Makes a test stream with our own encoder; both sides then decode these same bytes. A negative
// mode leaves the encoder at its default, which the JPEG-LS and JPEG 2000 cases use.
std::vector<uint8_t> Encode(uint32_t kind, const ko::pixel_buffer& frame, int32_t mode)
{
    auto encoder = create_encoder(kind);
    if (mode >= 0)
        encoder->SetOption(OptionId::Mode, mode);
    encoder->SetOption(OptionId::JpegQuality, 90);
    encoder->Encode(frame);
    // The bytes are copied into a plain vector, so the stream outlives the encoder, which ends
    // with this call.
    const byte_array out = encoder->TakeOutput();
    return {out.begin(), out.end()};
}

double Ours(uint32_t kind, const std::vector<uint8_t>& stream)
{
    // Creating and opening the decoder is part of the timed work, because each peer also builds
    // and destroys its decoder on every run.
    return BestMs([] {}, [&] {
        auto decoder = create_decoder(kind);
        decoder->Open(stream.data(), stream.size());
        const ko::pixel_buffer frame = decoder->DecodeFrame(0);
        // A frame without pixels must stop the benchmark; otherwise a failed decode would show up
        // as a very fast one.
        if (!frame.pixels)
            throw std::runtime_error("no frame");
    });
}

// The caller sizes out for the whole frame: rows are written straight into it, without a check
// against its size.
void Turbo(const std::vector<uint8_t>& stream, std::vector<uint8_t>& out)
{
    jpeg_decompress_struct d{};
    jpeg_error_mgr error{};
    // The standard error manager ends the process on a fatal decoding error, so no return value is
    // tested below.
    d.err = jpeg_std_error(&error);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, stream.data(), stream.size());
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    // The output size is only settled once decompression has started, so the row length is taken
    // here and not after the header.
    const std::size_t row = std::size_t{d.output_width} * d.output_components;
    while (d.output_scanline < d.output_height) {
        // The library advances output_scanline itself with each row read, which moves the target
        // pointer and ends the loop.
        JSAMPROW line = out.data() + row * d.output_scanline;
        jpeg_read_scanlines(&d, &line, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
}

// The read position over a stream held in memory, handed to OpenJPEG's callbacks as user data. It
// borrows the bytes, so the vector must live until the stream is destroyed.
struct Reader {
    const uint8_t* data;
    std::size_t length;
    std::size_t position;
};

void OpenJpeg(const std::vector<uint8_t>& stream)
{
    Reader r{stream.data(), stream.size(), 0};
    opj_stream_t* s = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    opj_stream_set_user_data(s, &r, nullptr);
    opj_stream_set_user_data_length(s, r.length);
    opj_stream_set_read_function(s, [](void* buffer, OPJ_SIZE_T count, void* user) -> OPJ_SIZE_T {
        auto* reader = static_cast<Reader*>(user);
        const std::size_t left = reader->length - reader->position;
        // OpenJPEG expects -1, not 0, as the sign that the data has ended.
        if (!left)
            return static_cast<OPJ_SIZE_T>(-1);
        const std::size_t n = count < left ? count : left;
        std::memcpy(buffer, reader->data + reader->position, n);
        reader->position += n;
        return n;
    });
    opj_stream_set_skip_function(s, [](OPJ_OFF_T count, void* user) -> OPJ_OFF_T {
        static_cast<Reader*>(user)->position += static_cast<std::size_t>(count);
        return count;
    });
    opj_stream_set_seek_function(s, [](OPJ_OFF_T offset, void* user) -> OPJ_BOOL {
        static_cast<Reader*>(user)->position = static_cast<std::size_t>(offset);
        return OPJ_TRUE;
    });
    // This decoder takes a bare JPEG 2000 codestream; a stream wrapped in the JP2 file format
    // would need the other codec constant.
    opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_J2K);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_setup_decoder(codec, &parameters);
    opj_image_t* image = nullptr;
    // The three calls depend on each other in this order: the header creates the image, decoding
    // fills it, and the last one finishes the codestream.
    if (!opj_read_header(s, codec, &image) || !opj_decode(codec, s, image) || !opj_end_decompress(codec, s))
        throw std::runtime_error("OpenJPEG failed");
    // The same single copy into 16-bit samples that our decoder makes.
    std::vector<uint16_t> out(std::size_t{image->comps[0].w} * image->comps[0].h);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint16_t>(image->comps[0].data[i]);
    opj_image_destroy(image);
    opj_destroy_codec(codec);
    opj_stream_destroy(s);
}

}  // namespace

int main()
{
    // Local binding keeps the module's symbols out of the global scope, and deep binding makes the
    // module prefer its own. Without the latter its calls could land in the JPEG code already
    // loaded here, and the peer's time would be that of another library.
    void* peer = dlopen(QM_DCMTK_PEER_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!peer) {
        std::fprintf(stderr, "bench_codecs: %s\n", dlerror());
        return 1;
    }
    using JpegPeer = int (*)(int, const uint8_t*, size_t, uint8_t*, size_t);
    using JpegLsPeer = int (*)(const uint8_t*, size_t, uint8_t*, size_t);
    auto dcmtkJpeg = reinterpret_cast<JpegPeer>(dlsym(peer, "dcmtk_jpeg_decode"));
    auto dcmtkJpegLs = reinterpret_cast<JpegLsPeer>(dlsym(peer, "dcmtk_jpegls_decode"));

    const ko::pixel_buffer grey8 = Frame(Ko::Gray8, 256);
    const ko::pixel_buffer grey12 = Frame(0x1100C, 4096);
    const ko::pixel_buffer grey16 = Frame(Ko::Gray16, 65536);
    // One output buffer serves the libjpeg-turbo and DCMTK peers: two bytes a sample, 2048 * 2048
    // * 2 = 8388608 bytes, enough for the 16-bit frames and twice what the 8-bit ones need.
    std::vector<uint8_t> out(std::size_t{kSide} * kSide * 2);

    struct Case {
        const char* name;
        uint32_t kind;
        std::vector<uint8_t> stream;
        std::function<void(const std::vector<uint8_t>&)> peer;
    };
    // The bit depth is captured by value because the returned function outlives this parameter;
    // the buffer and the peer's entry point belong to main and are held by reference.
    auto jpegPeer = [&](int bits) {
        return [&, bits](const std::vector<uint8_t>& s) {
            if (dcmtkJpeg(bits, s.data(), s.size(), out.data(), out.size()) != 0)
                throw std::runtime_error("DCMTK failed");
        };
    };
    // The streams are encoded while this array is built, so no encoding falls into a timed part.
    Case cases[] = {
        {"JPEG 8-bit baseline vs libjpeg-turbo", Jpeg, Encode(Jpeg, grey8, 0), [&](const std::vector<uint8_t>& s) { Turbo(s, out); }},
        {"JPEG 12-bit extended vs DCMTK dcmjpeg", Jpeg, Encode(Jpeg, grey12, 1), jpegPeer(12)},
        {"JPEG 8-bit lossless vs DCMTK dcmjpeg", Jpeg, Encode(Jpeg, grey8, 3), jpegPeer(8)},
        {"JPEG 16-bit lossless vs DCMTK dcmjpeg", Jpeg, Encode(Jpeg, grey16, 3), jpegPeer(16)},
        {"JPEG-LS 16-bit lossless vs DCMTK dcmjpls", JpegLs, Encode(JpegLs, grey16, -1),
         [&](const std::vector<uint8_t>& s) {
             if (dcmtkJpegLs(s.data(), s.size(), out.data(), out.size()) != 0)
                 throw std::runtime_error("DCMTK CharLS failed");
         }},
        {"JPEG 2000 16-bit lossless vs OpenJPEG", Jpeg2000, Encode(Jpeg2000, grey16, -1), OpenJpeg},
    };
    for (const Case& c : cases) {
        const double ours = Ours(c.kind, c.stream);
        // Both sides go through BestMs on the same stream. A case of 12 ms against 10 ms prints a
        // ratio of 1.20.
        const double theirs = BestMs([] {}, [&] { c.peer(c.stream); });
        std::printf("%-44s ours %8.2f ms  peer %8.2f ms  ratio %.2f\n", c.name, ours, theirs, ours / theirs);
    }
    PrintPeakMemory();
    return 0;
}
