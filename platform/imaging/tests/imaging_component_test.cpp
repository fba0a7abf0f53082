// The imaging component over Qt: factory classes, sniffing, frames, the
// converter, palettes and an encoder round trip read back by the decoder.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/imaging/wic.h"

namespace imaging_component_test {

// Holds one COM reference and releases it at the end of the scope. Brace initialisation takes over
// a reference without adding one. out() does not release what is already held, so each holder is
// filled once.
template <class T>
struct Held {
    T* p = nullptr;
    ~Held()
    {
        if (p)
            p->Release();
    }
    T** out() { return &p; }
    T* operator->() const { return p; }
};

// The caller receives the reference and has to release it; the tests hand it straight to a Held.
IWICImagingFactory* Factory()
{
    IWICImagingFactory* factory = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER, IWICImagingFactory::IID,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    return factory;
}

// A bitmap source over caller memory, for feeding the component.
class Pixels final : public IWICBitmapSource {
public:
    // The stride is the byte distance between rows in the vector, which must hold height times
    // stride bytes.
    Pixels(UINT w, UINT h, GUID format, std::vector<BYTE> bytes, UINT stride)
        : m_w(w), m_h(h), m_format(format), m_bytes(std::move(bytes)), m_stride(stride)
    {
    }
    HRESULT QueryInterface(const GUID&, void** out) override
    {
        *out = this;
        return S_OK;
    }
    ULONG AddRef() override { return ++m_count; }
    // Only counts and does not delete, because the tests create these objects on the stack.
    ULONG Release() override { return --m_count; }
    HRESULT GetSize(UINT* w, UINT* h) override
    {
        *w = m_w;
        *h = m_h;
        return S_OK;
    }
    HRESULT GetPixelFormat(WICPixelFormatGUID* f) override
    {
        *f = m_format;
        return S_OK;
    }
    // 150 differs from the default of 96, so a test can tell a resolution that was carried over
    // from one that was filled in.
    HRESULT GetResolution(double* x, double* y) override
    {
        *x = 150;
        *y = 150;
        return S_OK;
    }
    // Having no palette makes InitializeFromBitmap go on to choose colours from the pixels.
    HRESULT CopyPalette(IWICPalette*) override { return WINCODEC_ERR_PALETTEUNAVAILABLE; }
    // The rectangle is ignored and the whole picture is copied, which suits ReadSource, as it
    // passes null.
    HRESULT CopyPixels(const WICRect*, UINT stride, UINT size, BYTE* buffer) override
    {
        // As in CopyBlockPixels, the last row needs only its own bytes, so a tightly sized buffer
        // is accepted.
        if (uint64_t{stride} * (m_h - 1) + m_stride > size)
            return WINCODEC_ERR_INSUFFICIENTBUFFER;
        for (UINT y = 0; y < m_h; ++y)
            std::memcpy(buffer + y * stride, m_bytes.data() + y * m_stride, m_stride);
        return S_OK;
    }
    ULONG m_count = 1;

private:
    UINT m_w, m_h;
    GUID m_format;
    std::vector<BYTE> m_bytes;
    UINT m_stride;
};

bool Same(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ImagingComponent, FactoryClassesAndInterfaces)
{
    void* out = nullptr;
    // Two different refusals: a GUID that names no class is reported as not registered, while a
    // known class asked for an interface it lacks reports no interface.
    EXPECT_EQ(CoCreateInstance(GUID_ContainerFormatPng, nullptr, CLSCTX_INPROC_SERVER, IWICImagingFactory::IID, &out),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IWICPalette::IID, &out),
              E_NOINTERFACE);
    Held<IWICImagingFactory> factory{Factory()};
    Held<IWICBitmapDecoder> decoder;
    EXPECT_EQ(factory->CreateDecoder(GUID{}, nullptr, decoder.out()), WINCODEC_ERR_COMPONENTNOTFOUND);
}

TEST(ImagingComponent, ConverterRescalesAndReordersChannels)
{
    Held<IWICImagingFactory> factory{Factory()};
    // Two pixels in B, G, R order: red 30, green 20, blue 10, and then pure red. Uneven values
    // make a swapped channel show.
    Pixels source(2, 1, GUID_WICPixelFormat24bppBGR, {10, 20, 30, 0, 0, 255}, 6);
    struct Target {
        GUID format;
        std::vector<BYTE> bytes;
    };
    // Grey comes from the luminance weights: 0.2126 * 30 + 0.7152 * 20 + 0.0722 * 10 is 21.4,
    // stored as 21, and pure red gives 54. In 16 bits a value is multiplied by 257, so 30 becomes
    // 0x1E1E, whose two equal bytes read the same in either byte order.
    const Target targets[] = {
        {GUID_WICPixelFormat24bppRGB, {30, 20, 10, 255, 0, 0}},
        {GUID_WICPixelFormat32bppBGRA, {10, 20, 30, 255, 0, 0, 255, 255}},
        {GUID_WICPixelFormat8bppGray, {21, 54}},
        {GUID_WICPixelFormat48bppRGB, {0x1E, 0x1E, 0x14, 0x14, 0x0A, 0x0A, 0xFF, 0xFF, 0, 0, 0, 0}},
    };
    for (const Target& t : targets) {
        Held<IWICFormatConverter> converter;
        ASSERT_EQ(factory->CreateFormatConverter(converter.out()), S_OK);
        ASSERT_EQ(converter->Initialize(&source, t.format, WICBitmapDitherTypeNone, nullptr, 0.0,
                                        WICBitmapPaletteTypeMedianCut),
                  S_OK);
        // The source has a single row, so the size of the expected bytes serves as both stride and
        // buffer size.
        std::vector<BYTE> out(t.bytes.size());
        ASSERT_EQ(converter->CopyPixels(nullptr, static_cast<UINT>(out.size()), static_cast<UINT>(out.size()),
                                        out.data()),
                  S_OK);
        EXPECT_EQ(out, t.bytes);
        double x = 0, y = 0;
        converter->GetResolution(&x, &y);
        EXPECT_EQ(x, 150.0);
    }
    Held<IWICFormatConverter> unknown;
    factory->CreateFormatConverter(unknown.out());
    // A target without a layout is refused, and the converter must then still count as
    // uninitialised, which the GetSize call checks.
    EXPECT_EQ(unknown->Initialize(&source, GUID_WICPixelFormat64bppRGBAHalf, WICBitmapDitherTypeNone, nullptr, 0.0,
                                  WICBitmapPaletteTypeMedianCut),
              WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT);
    UINT w = 0, h = 0;
    EXPECT_EQ(unknown->GetSize(&w, &h), WINCODEC_ERR_NOTINITIALIZED);
}

TEST(ImagingComponent, EncodedPngReadsBackFrameByFrame)
{
    Held<IWICImagingFactory> factory{Factory()};
    // The stream works directly on this vector, so the vector has to outlive it and be large
    // enough for the whole encoded file.
    std::vector<BYTE> file(4096);
    Held<IWICStream> out;
    ASSERT_EQ(factory->CreateStream(out.out()), S_OK);
    ASSERT_EQ(out->InitializeFromMemory(file.data(), static_cast<DWORD>(file.size())), S_OK);
    Held<IWICBitmapEncoder> encoder;
    ASSERT_EQ(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out()), S_OK);
    // The calls follow the encoder's order: the encoder is initialised before a frame is made, the
    // frame before it takes pixels, and the frame is committed before the encoder.
    ASSERT_EQ(encoder->Initialize(out.p, WICBitmapEncoderNoCache), S_OK);
    Held<IWICBitmapFrameEncode> frame;
    ASSERT_EQ(encoder->CreateNewFrame(frame.out(), nullptr), S_OK);
    ASSERT_EQ(frame->Initialize(nullptr), S_OK);
    // Little-endian samples 0, 1, 65535, 258, 259 and 260. Their high and low bytes mostly differ,
    // so a byte swap or a loss to 8 bits would show when they are read back.
    Pixels grey(3, 2, GUID_WICPixelFormat16bppGray, {0, 0, 1, 0, 0xFF, 0xFF, 2, 1, 3, 1, 4, 1}, 6);
    ASSERT_EQ(frame->WriteSource(&grey, nullptr), S_OK);
    ASSERT_EQ(frame->Commit(), S_OK);
    Held<IWICBitmapFrameEncode> second;
    // PNG holds one picture, so a second frame is refused, and the refusal must not stop the
    // encoder from committing the first.
    EXPECT_EQ(encoder->CreateNewFrame(second.out(), nullptr), WINCODEC_ERR_UNSUPPORTEDOPERATION);
    ASSERT_EQ(encoder->Commit(), S_OK);
    uint64_t size = 0;
    out->Seek(0, STREAM_SEEK_CUR, &size);
    // Rewound so that the decoder meets the signature and not the end of the written data.
    out->Seek(0, STREAM_SEEK_SET, nullptr);

    Held<IWICBitmapDecoder> decoder;
    ASSERT_EQ(factory->CreateDecoderFromStream(out.p, nullptr, WICDecodeMetadataCacheOnDemand, decoder.out()), S_OK);
    GUID container{};
    decoder->GetContainerFormat(&container);
    EXPECT_TRUE(Same(container, GUID_ContainerFormatPng));
    UINT count = 0;
    decoder->GetFrameCount(&count);
    EXPECT_EQ(count, 1u);
    Held<IWICBitmapFrameDecode> read;
    ASSERT_EQ(decoder->GetFrame(0, read.out()), S_OK);
    GUID format{};
    read->GetPixelFormat(&format);
    EXPECT_TRUE(Same(format, GUID_WICPixelFormat16bppGray));
    std::vector<BYTE> pixels(12);
    // Three 2-byte pixels make a stride of 6, and two rows make 12 bytes.
    ASSERT_EQ(read->CopyPixels(nullptr, 6, 12, pixels.data()), S_OK);
    EXPECT_EQ(pixels, (std::vector<BYTE>{0, 0, 1, 0, 0xFF, 0xFF, 2, 1, 3, 1, 4, 1}));
    Held<IWICBitmapFrameDecode> missing;
    // Frames count from 0, so index 1 is just past the only one.
    EXPECT_EQ(decoder->GetFrame(1, missing.out()), WINCODEC_ERR_FRAMEMISSING);
    double dpi = 0, dpiY = 0;
    read->GetResolution(&dpi, &dpiY);
    // PNG stores whole pixels per metre, so 150 dpi comes back slightly off, for instance as
    // 150.01 from 5906; hence the tolerance.
    EXPECT_NEAR(dpi, 150.0, 0.1);
}

// A short file whose trailing text chunk claims gigabytes must neither take
// that much memory nor lose the picture that came before it.
TEST(ImagingComponent, PngWithOverlongTrailingChunkStillReadsInLittleMemory)
{
    Held<IWICImagingFactory> factory{Factory()};
    std::vector<BYTE> file(4096);
    Held<IWICStream> out;
    ASSERT_EQ(factory->CreateStream(out.out()), S_OK);
    ASSERT_EQ(out->InitializeFromMemory(file.data(), static_cast<DWORD>(file.size())), S_OK);
    Held<IWICBitmapEncoder> encoder;
    ASSERT_EQ(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out()), S_OK);
    ASSERT_EQ(encoder->Initialize(out.p, WICBitmapEncoderNoCache), S_OK);
    Held<IWICBitmapFrameEncode> frame;
    ASSERT_EQ(encoder->CreateNewFrame(frame.out(), nullptr), S_OK);
    ASSERT_EQ(frame->Initialize(nullptr), S_OK);
    const std::vector<BYTE> source{0, 0, 1, 0, 0xFF, 0xFF, 2, 1, 3, 1, 4, 1};
    Pixels grey(3, 2, GUID_WICPixelFormat16bppGray, source, 6);
    ASSERT_EQ(frame->WriteSource(&grey, nullptr), S_OK);
    ASSERT_EQ(frame->Commit(), S_OK);
    ASSERT_EQ(encoder->Commit(), S_OK);
    uint64_t size = 0;
    out->Seek(0, STREAM_SEEK_CUR, &size);
    // Keeps the size - 12 below from wrapping and ensures something is left before the final
    // chunk.
    ASSERT_GT(size, 12u);

    // Drop IEND and end the file inside a tEXt chunk declaring 1.8 GB.
    std::vector<BYTE> damaged(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size - 12));
    // The length is big-endian, so 0x70 comes first and the chunk claims 0x70000000 bytes.
    const BYTE header[] = {0x70, 0x00, 0x00, 0x00, 't', 'E', 'X', 't'};
    damaged.insert(damaged.end(), header, header + sizeof header);
    const char text[] = "Comment";
    // sizeof includes the closing zero, so 8 bytes follow the 8-byte header. Of these 16,
    // TrimOverlongPngChunks reserves 12 for the chunk frame, leaving 4 against the declared
    // length, and so cuts here.
    damaged.insert(damaged.end(), text, text + sizeof text);

    rusage before{};
    // The figure is the highest memory use so far and does not fall again, so the difference shows
    // how far opening and reading the file raised it.
    getrusage(RUSAGE_SELF, &before);
    Held<IWICStream> in;
    ASSERT_EQ(factory->CreateStream(in.out()), S_OK);
    ASSERT_EQ(in->InitializeFromMemory(damaged.data(), static_cast<DWORD>(damaged.size())), S_OK);
    Held<IWICBitmapDecoder> decoder;
    ASSERT_EQ(factory->CreateDecoderFromStream(in.p, nullptr, WICDecodeMetadataCacheOnDemand, decoder.out()), S_OK);
    Held<IWICBitmapFrameDecode> read;
    ASSERT_EQ(decoder->GetFrame(0, read.out()), S_OK);
    std::vector<BYTE> pixels(12);
    ASSERT_EQ(read->CopyPixels(nullptr, 6, 12, pixels.data()), S_OK);
    // The picture must come back exactly, not merely open without an error.
    EXPECT_EQ(pixels, source);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is in kilobytes.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024);
}

TEST(ImagingComponent, PalettesFromIndexedFramesAndFromPixels)
{
    Held<IWICImagingFactory> factory{Factory()};
    Held<IWICPalette> palette;
    ASSERT_EQ(factory->CreatePalette(palette.out()), S_OK);
    const WICColor greys[] = {0xFF000000, 0xFF808080, 0xFFFFFFFF};
    ASSERT_EQ(palette->InitializeCustom(greys, 3), S_OK);
    // Each flag starts at the opposite of the expected answer, so a query that wrote nothing would
    // fail the test. The middle grey has equal channels but is neither black nor white.
    BOOL grey = FALSE, bw = TRUE;
    palette->IsGrayscale(&grey);
    palette->IsBlackWhite(&bw);
    EXPECT_TRUE(grey);
    EXPECT_FALSE(bw);
    // One red and one blue pixel, in B, G, R order.
    Pixels colour(2, 1, GUID_WICPixelFormat24bppBGR, {0, 0, 255, 255, 0, 0}, 6);
    Held<IWICPalette> chosen;
    factory->CreatePalette(chosen.out());
    ASSERT_EQ(chosen->InitializeFromBitmap(&colour, 256, FALSE), S_OK);
    UINT count = 0;
    chosen->GetColorCount(&count);
    // Only a lower bound, so the test does not depend on how many table entries the quantiser
    // returns for two colours.
    EXPECT_GE(count, 2u);
    // grey is still true from the first palette, so false here proves that the call wrote it.
    chosen->IsGrayscale(&grey);
    EXPECT_FALSE(grey);
}

TEST(ImagingComponent, CorruptFilesFailCleanly)
{
    Held<IWICImagingFactory> factory{Factory()};
    // The 30 bytes start with BM and pass the 26-byte minimum in SniffContainer, so they are taken
    // for a BMP and the failure has to come from reading the contents.
    std::vector<BYTE> junk = {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                              23, 24, 25, 26, 27, 28};
    Held<IWICStream> stream;
    factory->CreateStream(stream.out());
    stream->InitializeFromMemory(junk.data(), static_cast<DWORD>(junk.size()));
    Held<IWICBitmapDecoder> decoder;
    const HRESULT hr = factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, decoder.out());
    // Any negative HRESULT counts as failure; the exact code is left open. The pointer must stay
    // null, or Held would release something that was never handed out.
    EXPECT_LT(hr, 0);
    EXPECT_EQ(decoder.p, nullptr);
}

}  // namespace imaging_component_test
