// Bitmap, palette and decoder objects: creation and refusals, the private
// identifier, DIB sections both ways, imaging-component sources both ways,
// the adapter's CopyPixels rules and the memory stream's rules.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Ko/Bitmap.h"
#include "platform/imaging/wic.h"
#include "platform/win_error.h"
#include "Ko/Module.h"
#include "bitmap_test_support.h"
#include "kobitmap/bitmap.h"
#include "kobitmap/com_bridge.h"
#include "kocore/memory_stream.h"
#include "platform/imaging/wic.h"

namespace bitmap_objects_test {

// Makes a 96 dpi bitmap from literal bytes. The check inside does not stop the test: on a refusal
// the test goes on with whatever the wrapper then holds.
Ko::Bitmap FromMemory(UINT width, UINT height, Ko::PixelFormat format, const std::vector<uint8_t>& bytes)
{
    Ko::Bitmap bitmap;
    EXPECT_EQ(Ko_CreateBitmapFromMemory(width, height, format, 96.0, 96.0, bytes.data(),
                                        static_cast<UINT>(bytes.size()), bitmap.ReleaseAndGetAddressOf()),
              S_OK);
    return bitmap;
}

// Gives the code of the error the library has on record, or S_OK when there is none, so a test can
// tell a returned failure from a recorded one.
HRESULT Recorded()
{
    Ko::Handle<Ko::IError> error;
    Ko_GetError(error.ReleaseAndGetAddressOf());
    return !error ? S_OK : error->GetCode();
}

TEST(BitmapObjects, FromMemoryNeedsTheExactByteLength)
{
    // 3 pixels x 3 bytes x 2 rows = 18: rows follow each other without padding.
    const std::vector<uint8_t> pixels(18, 7);
    Ko::Bitmap bitmap;
    EXPECT_EQ(Ko_CreateBitmapFromMemory(3, 2, Ko::Bgr24, 300.0, 200.0, pixels.data(), 18,
                                        bitmap.ReleaseAndGetAddressOf()),
              S_OK);
    EXPECT_EQ(bitmap.GetDpiX(), 300.0);
    EXPECT_EQ(bitmap.GetDpiY(), 200.0);
    EXPECT_EQ(bitmap.GetPixels()[17], 7);
    // 24 bytes is what the same image takes with rows padded to four bytes (9 becomes 12, twice).
    // Such a block is refused, not read with the wrong stride.
    const std::vector<uint8_t> more(24, 7);
    Ko::Bitmap refused;
    EXPECT_EQ(Ko_CreateBitmapFromMemory(3, 2, Ko::Bgr24, 96, 96, more.data(), 24, refused.ReleaseAndGetAddressOf()),
              E_INVALIDARG);
    // The vector still holds 24 bytes; only the stated length is one short of 18.
    EXPECT_EQ(Ko_CreateBitmapFromMemory(3, 2, Ko::Bgr24, 96, 96, more.data(), 17, refused.ReleaseAndGetAddressOf()),
              E_INVALIDARG);
    EXPECT_TRUE(!refused);
    // Without pixels the bitmap is made, its pixels unset.
    EXPECT_EQ(Ko_CreateBitmapFromMemory(3, 2, Ko::Bgr24, 96, 96, nullptr, 0, refused.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_FALSE(!refused);
    // A size beyond 32 bits of bytes is out of memory, not a short block.
    Ko::Bitmap huge;
    // 70000 x 70000 x 4 is 19,600,000,000 bytes, far above the 4,294,967,295 that 32 bits can
    // count.
    EXPECT_EQ(Ko_CreateBitmapFromMemory(70000, 70000, Ko::Rgba32, 96, 96, nullptr, 0, huge.ReleaseAndGetAddressOf()),
              E_OUTOFMEMORY);
    EXPECT_TRUE(!huge);
}

TEST(BitmapObjects, QueryOrderAndPrivateIdentifier)
{
    Ko::Bitmap bitmap = FromMemory(1, 1, Ko::Gray8, {5});
    void* own = nullptr;
    ASSERT_EQ(bitmap->QueryInterface(Vu::Bitmap::ClassId, &own), S_OK);
    // Equal pointers show that the class and the interface look at the same pixels, not at a copy.
    EXPECT_EQ(static_cast<Vu::Bitmap*>(own)->Pixels().pixels, bitmap.GetPixels());
    // A successful query adds a reference, so each one here is paired with a Release.
    static_cast<Vu::Bitmap*>(own)->Release();
    void* unknown = nullptr;
    ASSERT_EQ(bitmap->QueryInterface(IUnknown::IID, &unknown), S_OK);
    static_cast<IUnknown*>(unknown)->Release();
    void* other = nullptr;
    // A bitmap is no palette; the refusal is both returned and put on record.
    EXPECT_EQ(bitmap->QueryInterface(Ko::IPalette::IID, &other), E_NOINTERFACE);
    EXPECT_EQ(Recorded(), E_NOINTERFACE);
}

// A bitmap of the caller's own making: it must not be read as the library's.
class ForeignBitmap final : public Ko::IBitmap {
public:
    // Refuses every identifier, the library's private one included, so nothing can reach a
    // Vu::Bitmap through this object.
    HRESULT QueryInterface(const GUID&, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the object lives on the test's stack and must not delete
    // itself.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    Ko::PixelFormat GetPixelFormat() override { return Ko::Gray8; }
    UINT GetWidth() override { return 1; }
    UINT GetHeight() override { return 1; }
    double GetDpiX() override { return 96; }
    double GetDpiY() override { return 96; }
    BYTE* GetPixels() override { return m_pixel; }
    HRESULT CreateHBITMAP(HBITMAP*) override { return E_NOTIMPL; }
    HRESULT GetWicSource(GUID, IWICBitmapSource**) override { return E_NOTIMPL; }

private:
    BYTE m_pixel[1] = {0};
};

TEST(BitmapObjects, ConvertAndResizeThroughTheExports)
{
    Ko::Bitmap bgr = FromMemory(2, 1, Ko::Bgr24, {1, 2, 3, 4, 5, 6});
    Ko::Bitmap rgb = bgr.Convert(Ko::Rgb24);
    ASSERT_FALSE(!rgb);
    // Each pixel has its first and third byte swapped: 1, 2, 3 becomes 3, 2, 1 and 4, 5, 6 becomes
    // 6, 5, 4.
    EXPECT_EQ(std::vector<uint8_t>(rgb.GetPixels(), rgb.GetPixels() + 6), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
    // Converting made a new bitmap and left the source as it was.
    EXPECT_EQ(bgr.GetPixels()[0], 1);
    Ko::Bitmap bigger = bgr.Resize(4, 2);
    EXPECT_EQ(bigger.GetWidth(), 4u);
    Ko::Bitmap none;
    // A zero width is refused even though the height is valid.
    EXPECT_EQ(Ko_ResizeBitmap(bgr.Get(), 0, 3, none.ReleaseAndGetAddressOf()), E_INVALIDARG);
    // Indexed8 is no target for a conversion. The code is the general E_FAIL, so the recorded
    // message is what tells the caller the reason.
    EXPECT_EQ(Ko_ConvertBitmap(bgr.Get(), Ko::Indexed8, none.ReleaseAndGetAddressOf()), E_FAIL);
    Ko::Handle<Ko::IError> error;
    Ko_GetError(error.ReleaseAndGetAddressOf());
    ASSERT_FALSE(!error);
    KoString* message = nullptr;
    error->GetMessage(&message);
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message->data, "Invalid format");
    // GetMessage hands the string to the caller, who frees it once the text has been compared.
    Ko_FreeString(message);
    ForeignBitmap foreign;
    // Both exports refuse a bitmap that is not the library's own, here with formats and sizes that
    // are otherwise valid.
    EXPECT_EQ(Ko_ConvertBitmap(&foreign, Ko::Gray16, none.ReleaseAndGetAddressOf()), E_NOINTERFACE);
    EXPECT_EQ(Ko_ResizeBitmap(&foreign, 2, 2, none.ReleaseAndGetAddressOf()), E_NOINTERFACE);
    Ko::Bitmap empty;
    // Converting through an empty wrapper does not crash: it gives another empty wrapper and
    // records E_POINTER.
    EXPECT_TRUE(!empty.Convert(Ko::Gray8));
    EXPECT_EQ(Recorded(), E_POINTER);
}

TEST(BitmapObjects, PalettesAcceptFourFormatsAndExactLengths)
{
    // 256 entries x 3 bytes = 768, which makes 767 one byte short below.
    std::vector<uint8_t> entries(768, 1);
    Ko::Handle<Ko::IPalette> palette;
    ASSERT_EQ(Ko_CreatePalette(256, Ko::Rgb24, entries.data(), 768, palette.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(palette->GetCount(), 256u);
    EXPECT_EQ(palette->GetPixelFormat(), Ko::Rgb24);
    EXPECT_EQ(palette->GetEntries()[767], 1);
    Ko::Handle<Ko::IPalette> refused;
    EXPECT_EQ(Ko_CreatePalette(256, Ko::Rgb24, entries.data(), 767, refused.ReleaseAndGetAddressOf()), E_INVALIDARG);
    // 16 x 3 = 48 is the right length, so the format alone causes this refusal.
    EXPECT_EQ(Ko_CreatePalette(16, Ko::Bgr24, entries.data(), 48, refused.ReleaseAndGetAddressOf()),
              WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT);
    EXPECT_EQ(Recorded(), WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT);
    EXPECT_TRUE(!refused);
}

TEST(BitmapObjects, CreateHbitmapMakesTopDownSectionsWithPaddedRows)
{
    // A row of 5 pixels takes 15 bytes here but 16 in a DIB section, whose rows are padded to four
    // bytes. That keeps a mix-up of the two strides from going unnoticed.
    Ko::Bitmap rgb = FromMemory(5, 2, Ko::Rgb24, std::vector<uint8_t>(30, 0));
    rgb.GetPixels()[0] = 10;
    rgb.GetPixels()[2] = 30;
    rgb.GetPixels()[15] = 99;  // row 1, pixel 0, red
    HBITMAP section = rgb.CreateHBITMAP();
    ASSERT_NE(section, nullptr);
    DIBSECTION record{};
    ASSERT_EQ(GetObject(section, sizeof record, &record), static_cast<int>(sizeof record));
    EXPECT_EQ(record.dsBm.bmWidthBytes, 16);
    EXPECT_EQ(record.dsBm.bmBitsPixel, 24);
    // A negative height marks a top-down section, where the first row in memory is the top one.
    EXPECT_EQ(record.dsBmih.biHeight, -2);
    const auto* bits = static_cast<const BYTE*>(record.dsBm.bmBits);
    EXPECT_EQ(bits[0], 30);  // blue first
    EXPECT_EQ(bits[2], 10);
    // Row 1 starts at byte 16 in the section, and red is the third byte of a BGR pixel.
    EXPECT_EQ(bits[16 + 2], 99);
    Ko::Bitmap back;
    ASSERT_EQ(Ko_CreateBitmapFromHBITMAP(section, back.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(back.GetPixelFormat(), Ko::Bgr24);
    // The padding is gone again on the way back: row 1 starts at byte 15.
    EXPECT_EQ(back.GetPixels()[15 + 2], 99);
    EXPECT_TRUE(DeleteObject(section));

    // Two little-endian samples, 0 and 65535. The section has 8 bits a pixel, so the second one
    // must come out as 255.
    Ko::Bitmap grey = FromMemory(2, 1, Ko::Gray16, {0, 0, 0xFF, 0xFF});
    HBITMAP greySection = grey.CreateHBITMAP();
    ASSERT_EQ(GetObject(greySection, sizeof record, &record), static_cast<int>(sizeof record));
    EXPECT_EQ(record.dsBm.bmBitsPixel, 8);
    EXPECT_EQ(static_cast<const BYTE*>(record.dsBm.bmBits)[1], 255);
    EXPECT_EQ(qm::platform::DibSectionOf(greySection)->colors[200].rgbGreen, 200);  // the grey ramp
    DeleteObject(greySection);

    for (Ko::PixelFormat format : {Ko::Indexed8, Ko::GrayInt16}) {
        // One pixel needs 1 byte as Indexed8 and 2 as GrayInt16; the bitmaps themselves are valid
        // and only the section is refused.
        Ko::Bitmap unsupported = FromMemory(1, 1, format, std::vector<uint8_t>(format == Ko::Indexed8 ? 1 : 2));
        HBITMAP none = nullptr;
        EXPECT_EQ(unsupported->CreateHBITMAP(&none), WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT);
        EXPECT_EQ(Recorded(), WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT);
    }
}

TEST(BitmapObjects, FromHbitmapRefusesWhatIsNoUsableSection)
{
    BITMAPINFO info{};
    // 4 x 2 pixels, one plane, 16 bits a pixel. The positive height makes the section bottom-up,
    // which matters for the second half of the test.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 2, 1, 16, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP sixteen = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(sixteen, nullptr);
    // A marker put on record beforehand: finding it again after the refusal shows that the call
    // left the record alone.
    Ko_SetError(E_ABORT, nullptr);
    Ko::Bitmap out;
    EXPECT_EQ(Ko_CreateBitmapFromHBITMAP(sixteen, out.ReleaseAndGetAddressOf()), WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT);
    EXPECT_EQ(Recorded(), E_ABORT);  // not recorded
    DeleteObject(sixteen);
    // A bottom-up section arrives in its memory order, upside down.
    info.bmiHeader.biBitCount = 8;
    HBITMAP bottomUp = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Pixel 0 of the resulting bitmap is this byte, so the rows were not turned over. Rows of 4
    // one-byte pixels need no padding.
    static_cast<BYTE*>(bits)[0] = 1;  // memory row 0 is the bottom row
    ASSERT_EQ(Ko_CreateBitmapFromHBITMAP(bottomUp, out.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(out.GetPixelFormat(), Ko::Gray8);
    EXPECT_EQ(out.GetHeight(), 2u);
    EXPECT_EQ(out.GetPixels()[0], 1);
    DeleteObject(bottomUp);
    // Not a section at all: the object cannot be read.
    alignas(8) static uint32_t notAHandle[4] = {0x12345678u, 0, 0, 0};
    EXPECT_EQ(Ko_CreateBitmapFromHBITMAP(reinterpret_cast<HBITMAP>(notAHandle), out.ReleaseAndGetAddressOf()),
              HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));
}

TEST(BitmapObjects, WicSourcesInTheRequestedFormat)
{
    Ko::Bitmap bgr = FromMemory(2, 1, Ko::Bgr24, {1, 2, 3, 4, 5, 6});
    IWICBitmapSource* source = nullptr;
    ASSERT_EQ(bgr->GetWicSource(GUID_WICPixelFormat24bppRGB, &source), S_OK);
    GUID format{};
    source->GetPixelFormat(&format);
    EXPECT_TRUE(Ko::SameId(format, GUID_WICPixelFormat24bppRGB));
    BYTE rgb[6] = {};
    // Arguments are rectangle, stride, buffer size and buffer; a null rectangle means the whole
    // image. Two pixels of 3 bytes make one row of 6.
    EXPECT_EQ(source->CopyPixels(nullptr, 6, 6, rgb), S_OK);
    // Source bytes 1 to 6 arrive as 3, 2, 1, 6, 5, 4, so the first is 3 and the last is 4.
    EXPECT_EQ(rgb[0], 3);
    EXPECT_EQ(rgb[5], 4);
    // The adapter's rules: one byte short, a stride below a row, a rectangle outside.
    EXPECT_EQ(source->CopyPixels(nullptr, 6, 5, rgb), WINCODEC_ERR_INSUFFICIENTBUFFER);
    EXPECT_EQ(source->CopyPixels(nullptr, 5, 6, rgb), E_INVALIDARG);
    // Starts at x = 1 and is 2 wide, so it ends at 3 in an image only 2 pixels wide.
    const WICRect outside{1, 0, 2, 1};
    EXPECT_EQ(source->CopyPixels(&outside, 6, 6, rgb), E_INVALIDARG);
    // Nothing has to be copied for a zero width, so even a null buffer of size 0 is accepted.
    const WICRect empty{0, 0, 0, 1};
    EXPECT_EQ(source->CopyPixels(&empty, 6, 0, nullptr), S_OK);
    source->Release();

    // A bigger stride needs (rows - 1) x stride + a row, and writes no further.
    Ko::Bitmap tall = FromMemory(1, 3, Ko::Gray8, {7, 8, 9});
    ASSERT_EQ(tall->GetWicSource(GUID_WICPixelFormat8bppGray, &source), S_OK);
    // The filler 0xEE shows afterwards which bytes the copy touched.
    std::vector<BYTE> strided(9, 0xEE);
    // (3 - 1) x 4 + 1 = 9 bytes are needed, so 8 is refused. The last row does not have to fill
    // its stride.
    EXPECT_EQ(source->CopyPixels(nullptr, 4, 8, strided.data()), WINCODEC_ERR_INSUFFICIENTBUFFER);
    EXPECT_EQ(source->CopyPixels(nullptr, 4, 9, strided.data()), S_OK);
    EXPECT_EQ(strided, (std::vector<BYTE>{7, 0xEE, 0xEE, 0xEE, 8, 0xEE, 0xEE, 0xEE, 9}));
    source->Release();

    // A table rewrite goes through a converter: 1-bit indexed becomes 8-bit indexed.
    ASSERT_EQ(tall->GetWicSource(GUID_WICPixelFormat1bppIndexed, &source), S_OK);
    // The format is read back because success does not promise the one that was asked for.
    source->GetPixelFormat(&format);
    EXPECT_TRUE(Ko::SameId(format, GUID_WICPixelFormat8bppIndexed));
    source->Release();

    // The bytes are the little-endian double 0x3FE0000000000000. 0.5 is exact as a float as well,
    // so the comparison below needs no tolerance.
    Ko::Bitmap wide = FromMemory(1, 1, Ko::Gray64Float, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F});  // 0.5
    ASSERT_EQ(wide->GetWicSource(GUID_WICPixelFormat32bppGrayFloat, &source), S_OK);
    float half = 0;
    EXPECT_EQ(source->CopyPixels(nullptr, 4, 4, reinterpret_cast<BYTE*>(&half)), S_OK);
    EXPECT_EQ(half, 0.5f);
    // The source holds its own pixels: it outlives the bitmap.
    wide = nullptr;
    EXPECT_EQ(source->CopyPixels(nullptr, 4, 4, reinterpret_cast<BYTE*>(&half)), S_OK);
    source->Release();

    // Without a table the index 0 has no colour, and the request for BGR fails.
    Ko::Bitmap indexed = FromMemory(1, 1, Ko::Indexed8, {0});
    EXPECT_EQ(indexed->GetWicSource(GUID_WICPixelFormat24bppBGR, &source), E_FAIL);
}

TEST(BitmapObjects, FromWicBitmapTakesFormatSizeAndResolution)
{
    // Every byte is the same, so the change from red-first to blue-first order cannot disturb the
    // pixel checks.
    Ko::Bitmap original = FromMemory(3, 2, Ko::Rgba32, std::vector<uint8_t>(24, 0x40));
    IWICBitmapSource* source = nullptr;
    ASSERT_EQ(original->GetWicSource(GUID_WICPixelFormat32bppBGRA, &source), S_OK);
    Ko::Bitmap copy;
    ASSERT_EQ(Ko_CreateBitmapFromWicBitmap(source, copy.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(copy.GetPixelFormat(), Ko::Bgra32);
    EXPECT_EQ(copy.GetWidth(), 3u);
    // The last byte of 3 x 2 x 4 = 24.
    EXPECT_EQ(copy.GetPixels()[23], 0x40);
    // A source in a format that must be converted first: 32bppBGR becomes 24bppBGR.
    IWICImagingFactory* factory = ko::com::create_imaging_factory();
    IWICFormatConverter* bgrx = ko::com::create_format_converter(factory, source, GUID_WICPixelFormat32bppBGR);
    // The test's reference can go now: the converter made from the source keeps working without
    // it.
    source->Release();
    ASSERT_EQ(Ko_CreateBitmapFromWicBitmap(bgrx, copy.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(copy.GetPixelFormat(), Ko::Bgr24);
    // The last byte of 3 x 2 x 3 = 18; the unused fourth byte of each pixel was dropped.
    EXPECT_EQ(copy.GetPixels()[17], 0x40);
    // The caller's source is borrowed, not released.
    EXPECT_EQ(bgrx->AddRef(), 2u);
    bgrx->Release();
    bgrx->Release();
    factory->Release();
}

TEST(BitmapObjects, FromResourceDecodesTheCompiledInImage)
{
    Ko::System::Module program;
    // A null name asks for the running program itself, into which the test image is compiled.
    ASSERT_EQ(Ko_GetModuleFromHandle(nullptr, program.ReleaseAndGetAddressOf()), S_OK);
    Ko::Bitmap bitmap;
    // The "#" form names a resource by its number instead of by a string.
    ASSERT_EQ(Ko_CreateBitmapFromResource(program->GetHandle(), "RCDATA", "#300", bitmap.ReleaseAndGetAddressOf()),
              S_OK);
    EXPECT_EQ(bitmap.GetWidth(), 5u);
    EXPECT_EQ(bitmap.GetHeight(), 3u);
    ASSERT_EQ(bitmap.GetPixelFormat(), Ko::Bgr24);
    EXPECT_EQ(bitmap.GetPixels()[0], 0x00);  // blue of #FF8000
    EXPECT_EQ(bitmap.GetPixels()[2], 0xFF);
    // A row is 5 x 3 = 15 bytes and the pixel at x = 1 starts 3 bytes in, so the offset is 18, or
    // 3 x 6.
    EXPECT_EQ(bitmap.GetPixels()[3 * 6], 0xFF);  // blue of the point at (1, 1)
    EXPECT_EQ(Ko_CreateBitmapFromResource(program->GetHandle(), "RCDATA", "#301", bitmap.ReleaseAndGetAddressOf()),
              HRESULT_FROM_WIN32(1814));
    // The wrapper held the decoded image before the call, so a failed load does not leave the old
    // one behind.
    EXPECT_TRUE(!bitmap);
    EXPECT_EQ(Ko_CreateBitmapFromResource(nullptr, "RCDATA", "#300", bitmap.ReleaseAndGetAddressOf()), E_INVALIDARG);
}

TEST(MemoryStreamRules, WriteSeekStatAndHandOver)
{
    Vu::MemoryStream* stream = Vu::MemoryStream::Create(nullptr, 0);
    ASSERT_NE(stream, nullptr);
    // The two blocks have different values so that the end of the joined bytes can be recognised.
    const std::vector<uint8_t> hundred(100, 1), ten(10, 2);
    ULONG written = 0;
    ASSERT_EQ(stream->Write(hundred.data(), 100, &written), S_OK);
    ASSERT_EQ(stream->Write(ten.data(), 10, &written), S_OK);
    STATSTG stat{};
    ASSERT_EQ(stream->Stat(&stat, 0), S_OK);
    EXPECT_EQ(stat.cbSize, 110u);
    uint64_t position = 0;
    ASSERT_EQ(stream->Seek(-10, STREAM_SEEK_END, &position), S_OK);
    // 110 - 10 = 100.
    EXPECT_EQ(position, 100u);
    // One past the end is refused: this stream does not allow a position beyond its size.
    EXPECT_EQ(stream->Seek(1, STREAM_SEEK_END, &position), STG_E_INVALIDPOINTER);
    // 7 is none of the three origins, which are start, current position and end.
    EXPECT_EQ(stream->Seek(0, 7, &position), STG_E_INVALIDFUNCTION);
    Vu::Buffer* bytes = stream->TakeBytes();
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->GetSize(), 110u);
    // The last of the 110 bytes comes from the second write, so that one went behind the first.
    EXPECT_EQ(bytes->GetData()[109], 2);
    bytes->Release();
    ASSERT_EQ(stream->Stat(&stat, 0), S_OK);
    EXPECT_EQ(stat.cbSize, 0u);
    // Before the handover the position was 100. A size of 10 after this write shows that the
    // handover reset the position along with the bytes.
    ASSERT_EQ(stream->Write(ten.data(), 10, &written), S_OK);
    ASSERT_EQ(stream->Stat(&stat, 0), S_OK);
    EXPECT_EQ(stat.cbSize, 10u);
    stream->Release();
}

}  // namespace bitmap_objects_test
