// Decoders of BMP, PNG, TIFF, JPEG, GIF and ICO over Qt's image readers.
// The container is recognised by its signature; Qt reads the frames, which
// are handed out in the imaging component's formats.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cstring>

#include "pixel_block.h"
#include "png_chunks.h"

namespace qm::platform::imaging {

namespace {

// Turns a whole stream into pixel blocks. Initialize checks the signature, copies the bytes into
// memory and decodes frame 0; GetFrame later works from those bytes alone. ReadFrame starts a new
// QImageReader unless the wanted frame is the cached one, and BlockFromImage maps the resulting
// QImage to a component format. Blocks are shared as const, so the cache can move on to another
// frame without altering one already handed out.
const char* QtFormatName(const GUID& container) noexcept
{
    if (SameGuid(container, GUID_ContainerFormatBmp))
        return "bmp";
    if (SameGuid(container, GUID_ContainerFormatPng))
        return "png";
    if (SameGuid(container, GUID_ContainerFormatTiff))
        return "tiff";
    if (SameGuid(container, GUID_ContainerFormatJpeg))
        return "jpeg";
    if (SameGuid(container, GUID_ContainerFormatGif))
        return "gif";
    if (SameGuid(container, GUID_ContainerFormatIco))
        return "ico";
    return nullptr;
}

// Reads the stream from its position and puts the position back.
HRESULT PeekRest(IStream* stream, std::vector<BYTE>& bytes)
{
    uint64_t start = 0;
    HRESULT hr = stream->Seek(0, STREAM_SEEK_CUR, &start);
    if (FAILED(hr))
        return hr;
    hr = ReadRest(stream, bytes);
    // Done even when the read failed, so that a capability query leaves the stream ready for an
    // Initialize from the same position.
    stream->Seek(static_cast<int64_t>(start), STREAM_SEEK_SET, nullptr);
    return hr;
}

// An inch is 0.0254 metres, so 3780 dots per metre give 96.012; zero or a negative density gives
// 96.
double DotsPerInch(int dotsPerMeter) noexcept { return dotsPerMeter > 0 ? dotsPerMeter * 0.0254 : 96.0; }

// A Qt image as a block in the nearest imaging-component format.
HRESULT BlockFromImage(const QImage& image, PixelBlock& block)
{
    block.width = static_cast<UINT>(image.width());
    block.height = static_cast<UINT>(image.height());
    block.dpiX = DotsPerInch(image.dotsPerMeterX());
    block.dpiY = DotsPerInch(image.dotsPerMeterY());
    QImage converted;
    UINT bytesPerPixel = 0;
    bool dropAlpha16 = false;
    // Cases are grouped by what has to survive: a palette, the grey depth, 16-bit channels, then
    // alpha. Floating-point images come down to 16-bit integer channels.
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8: {
        // Mono images are widened as well, so each pixel takes one byte whatever the source's bit
        // order. The palette is read from the converted image because the entry numbers belong to
        // that one.
        converted = image.convertToFormat(QImage::Format_Indexed8);
        block.format = GUID_WICPixelFormat8bppIndexed;
        bytesPerPixel = 1;
        const QList<QRgb> table = converted.colorTable();
        block.palette.assign(table.begin(), table.end());
        block.hasPalette = true;
        break;
    }
    case QImage::Format_Grayscale8:
        converted = image;
        block.format = GUID_WICPixelFormat8bppGray;
        bytesPerPixel = 1;
        break;
    case QImage::Format_Grayscale16:
        converted = image;
        block.format = GUID_WICPixelFormat16bppGray;
        bytesPerPixel = 2;
        break;
    case QImage::Format_RGBX64:
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBX32FPx4:
        // RGBX64 stores four 16-bit channels, 8 bytes a pixel, while the target has room for
        // three, so the row copy below has to leave out the fourth.
        converted = image.convertToFormat(QImage::Format_RGBX64);
        block.format = GUID_WICPixelFormat48bppRGB;
        bytesPerPixel = 6;
        dropAlpha16 = true;
        break;
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_RGBA16FPx4:
    case QImage::Format_RGBA16FPx4_Premultiplied:
    case QImage::Format_RGBA32FPx4:
    case QImage::Format_RGBA32FPx4_Premultiplied:
        converted = image.convertToFormat(QImage::Format_RGBA64);
        block.format = GUID_WICPixelFormat64bppRGBA;
        bytesPerPixel = 8;
        break;
    default:
        // Conversion to ARGB32 also undoes premultiplied alpha. On a little-endian machine its
        // bytes lie as B, G, R, A, which is the order of 32bppBGRA.
        if (image.hasAlphaChannel()) {
            converted = image.convertToFormat(QImage::Format_ARGB32);
            block.format = GUID_WICPixelFormat32bppBGRA;
            bytesPerPixel = 4;
        } else {
            converted = image.convertToFormat(QImage::Format_BGR888);
            block.format = GUID_WICPixelFormat24bppBGR;
            bytesPerPixel = 3;
        }
        break;
    }
    // ReadFrame has already refused a null input, so a null image here is taken as a lack of
    // memory.
    if (converted.isNull())
        return E_OUTOFMEMORY;
    // Block rows have no padding, whereas QImage normally pads its lines to 4 bytes: five BGR
    // pixels take 15 bytes here and 16 there. Hence the copy goes row by row.
    block.stride = block.width * bytesPerPixel;
    // May throw on a huge image; ReadFrame catches that and returns E_OUTOFMEMORY.
    block.bytes.resize(std::size_t{block.stride} * block.height);
    for (UINT y = 0; y < block.height; ++y) {
        const uchar* in = converted.constScanLine(static_cast<int>(y));
        BYTE* out = block.bytes.data() + std::size_t{y} * block.stride;
        if (dropAlpha16) {
            // Pixel x moves from byte 8x to byte 6x without its last two bytes; pixel 2 goes from
            // bytes 16 to 21 into bytes 12 to 17.
            for (UINT x = 0; x < block.width; ++x)
                std::memcpy(out + 6 * std::size_t{x}, in + 8 * std::size_t{x}, 6);
        } else {
            std::memcpy(out, in, block.stride);
        }
    }
    return S_OK;
}

class Decoder final : public ComObject<IWICBitmapDecoder> {
public:
    explicit Decoder(const GUID& container) : m_container(container) {}

    HRESULT QueryCapability(IStream* stream, DWORD* capability) override
    {
        if (!stream || !capability)
            return E_INVALIDARG;
        std::vector<BYTE> bytes;
        const HRESULT hr = PeekRest(stream, bytes);
        if (FAILED(hr))
            return hr;
        GUID found{};
        *capability = 0;
        // The cheap signature tests come before the trial by Qt. A stream that fails any of them
        // still yields S_OK, with a capability of 0, because unsuitable data is an answer and not
        // an error.
        if (SniffContainer(bytes.data(), bytes.size(), found) && SameGuid(found, m_container) && CanRead(bytes, found))
            *capability = WICBitmapDecoderCapabilityCanDecodeSomeImages | WICBitmapDecoderCapabilityCanDecodeAllImages;
        return S_OK;
    }

    // Can succeed only once. A failure leaves the decoder closed, and the stream's position is not
    // put back as it is in QueryCapability.
    HRESULT Initialize(IStream* stream, WICDecodeOptions) override
    {
        if (!stream)
            return E_INVALIDARG;
        if (m_open)
            return WINCODEC_ERR_WRONGSTATE;
        std::vector<BYTE> bytes;
        HRESULT hr = ReadRest(stream, bytes);
        if (FAILED(hr))
            return hr;
        GUID found{};
        if (!SniffContainer(bytes.data(), bytes.size(), found) || !SameGuid(found, m_container))
            return WINCODEC_ERR_UNKNOWNIMAGEFORMAT;
        // Has to happen before the copy into m_bytes, since that copy is what the readers here and
        // in ReadFrame work from.
        if (SameGuid(m_container, GUID_ContainerFormatPng))
            qm::platform::imaging::TrimOverlongPngChunks(bytes);
        m_bytes = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        QBuffer buffer(&m_bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, QtFormatName(m_container));
        // This is only a probe; damage further into the data shows when ReadFrame(0) decodes the
        // pixels.
        if (!reader.canRead())
            return WINCODEC_ERR_BADIMAGE;
        const int count = reader.imageCount();
        // Qt gives zero or less when it cannot tell the number. Counting that as one frame lets
        // GetFrame(0) pass its index check.
        m_frameCount = count > 0 ? static_cast<UINT>(count) : 1;
        m_open = true;
        // A file whose first frame cannot be read is refused here, and the
        // frame is kept for the GetFrame(0) that follows every open.
        std::shared_ptr<const PixelBlock> first;
        hr = ReadFrame(0, first);
        // Closes the decoder again. m_frameCount can keep its value, because GetFrameCount and
        // GetFrame check m_open before using it.
        if (FAILED(hr)) {
            m_open = false;
            m_bytes.clear();
        }
        return hr;
    }

    HRESULT GetContainerFormat(GUID* format) override
    {
        if (!format)
            return E_INVALIDARG;
        *format = m_container;
        return S_OK;
    }

    // The answer is the same for every container; palettes belong to the blocks of single frames.
    HRESULT CopyPalette(IWICPalette*) override { return WINCODEC_ERR_PALETTEUNAVAILABLE; }

    HRESULT GetFrameCount(UINT* count) override
    {
        if (!count)
            return E_INVALIDARG;
        if (!m_open)
            return WINCODEC_ERR_NOTINITIALIZED;
        *count = m_frameCount;
        return S_OK;
    }

    HRESULT GetFrame(UINT index, IWICBitmapFrameDecode** frame) override
    {
        if (!frame)
            return E_INVALIDARG;
        if (!m_open)
            return WINCODEC_ERR_NOTINITIALIZED;
        if (index >= m_frameCount)
            return WINCODEC_ERR_FRAMEMISSING;
        std::shared_ptr<const PixelBlock> block;
        const HRESULT hr = ReadFrame(index, block);
        if (FAILED(hr))
            return hr;
        *frame = new (std::nothrow) BlockSource(std::move(block));
        return *frame ? S_OK : E_OUTOFMEMORY;
    }

private:
    // The frame as a block; the last one read is kept.
    HRESULT ReadFrame(UINT index, std::shared_ptr<const PixelBlock>& out)
    {
        // With one entry, the frame decoded by Initialize serves GetFrame(0) at no cost, while
        // switching between two frames decodes each time.
        if (m_cached && m_cachedIndex == index) {
            out = m_cached;
            return S_OK;
        }
        QBuffer buffer(&m_bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, QtFormatName(m_container));
        QImage image;
        // A new reader already stands at frame 0, so that frame needs no jump and works with
        // formats that cannot jump at all.
        if (index == 0 || reader.jumpToImage(static_cast<int>(index))) {
            image = reader.read();
        } else {
            // Readers that cannot jump read their way to the frame.
            for (UINT i = 0; i <= index && reader.canRead(); ++i)
                image = reader.read();
        }
        if (image.isNull())
            return WINCODEC_ERR_BADIMAGE;
        // Allocating the block or its pixels can throw, and the interface reports failures as
        // HRESULTs only.
        try {
            auto block = std::make_shared<PixelBlock>();
            const HRESULT hr = BlockFromImage(image, *block);
            if (FAILED(hr))
                return hr;
            // Stored only once the block is complete, so a failed read leaves the previous cache
            // entry in place.
            m_cached = block;
            m_cachedIndex = index;
            out = std::move(block);
            return S_OK;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

    // Works on its own copy of the bytes, so a query changes neither m_bytes nor the open state.
    static bool CanRead(const std::vector<BYTE>& bytes, const GUID& container)
    {
        QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, QtFormatName(container));
        return reader.canRead();
    }

    GUID m_container;
    bool m_open = false;
    QByteArray m_bytes;
    UINT m_frameCount = 0;
    std::shared_ptr<const PixelBlock> m_cached;
    UINT m_cachedIndex = 0;
};

}  // namespace

HRESULT NewDecoder(const GUID& container, IWICBitmapDecoder** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    // Refusing unknown containers here means that a Decoder made by this function has a Qt name to
    // pass to its readers.
    if (!QtFormatName(container))
        return WINCODEC_ERR_COMPONENTNOTFOUND;
    *out = new (std::nothrow) Decoder(container);
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace qm::platform::imaging
