// Encoders of BMP, PNG, TIFF and JPEG over Qt's image writers: each frame
// becomes a Qt image on Commit, and the encoder's Commit writes the file.
// TIFF files hold any number of frames (written through libtiff); the other
// containers hold one.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <cstring>
#include <vector>

#include "pixel_block.h"
#include "tiff_writer.h"

namespace qm::platform::imaging {

namespace {

// Collects frames as QImages and writes the complete file when the encoder commits. The order is
// the encoder's Initialize, CreateNewFrame, the frame's Initialize, WriteSource and Commit, and
// last the encoder's Commit; skipping one of these gets an error from a later step. WriteSource
// brings the pixels into a format listed in kWritable, and the frame's Commit moves the image into
// m_frames through TakeFrame. Pixel format and resolution are read during WriteSource, so they
// must be set before it.
const char* WriterName(const GUID& container) noexcept
{
    if (SameGuid(container, GUID_ContainerFormatBmp))
        return "bmp";
    if (SameGuid(container, GUID_ContainerFormatPng))
        return "png";
    if (SameGuid(container, GUID_ContainerFormatTiff))
        return "tiff";
    if (SameGuid(container, GUID_ContainerFormatJpeg))
        return "jpeg";
    return nullptr;
}

// Pairs a component format with the Qt format that stores its bytes in the same order, which lets
// WriteSource copy rows unchanged.
struct Writable {
    const GUID* format;
    QImage::Format qt;
    UINT bytesPerPixel;
};

// bytesPerPixel sets how much of each row is copied, so it must fit both formats of its entry. A
// format not listed, such as 48bppRGB, is replaced by 32bppBGRA.
const Writable kWritable[] = {
    {&GUID_WICPixelFormat8bppIndexed, QImage::Format_Indexed8, 1},
    {&GUID_WICPixelFormat8bppGray, QImage::Format_Grayscale8, 1},
    {&GUID_WICPixelFormat16bppGray, QImage::Format_Grayscale16, 2},
    {&GUID_WICPixelFormat24bppBGR, QImage::Format_BGR888, 3},
    {&GUID_WICPixelFormat24bppRGB, QImage::Format_RGB888, 3},
    {&GUID_WICPixelFormat32bppBGR, QImage::Format_RGB32, 4},
    {&GUID_WICPixelFormat32bppBGRA, QImage::Format_ARGB32, 4},
    {&GUID_WICPixelFormat32bppRGBA, QImage::Format_RGBA8888, 4},
    {&GUID_WICPixelFormat64bppRGBA, QImage::Format_RGBA64, 8},
};

const Writable* FindWritable(const GUID& format) noexcept
{
    for (const Writable& w : kWritable)
        if (SameGuid(*w.format, format))
            return &w;
    return nullptr;
}

// Declared ahead for the owner pointer; FrameEncode::Commit is defined below the class because it
// needs TakeFrame.
class Encoder;

// One frame in the making. Calling WriteSource again before Commit replaces the image.
class FrameEncode final : public ComObject<IWICBitmapFrameEncode> {
public:
    explicit FrameEncode(Encoder* owner) : m_owner(owner) {}

    HRESULT Initialize(IPropertyBag2*) override
    {
        m_initialised = true;
        return S_OK;
    }
    HRESULT SetSize(UINT width, UINT height) override
    {
        m_width = width;
        m_height = height;
        return S_OK;
    }
    HRESULT SetResolution(double dpiX, double dpiY) override
    {
        m_dpiX = dpiX;
        m_dpiY = dpiY;
        return S_OK;
    }
    HRESULT SetPixelFormat(WICPixelFormatGUID* format) override
    {
        if (!format)
            return E_INVALIDARG;
        // The argument works both ways: an unlisted format is replaced and the call still
        // succeeds, so the caller must read back which format was chosen.
        if (!FindWritable(*format))
            *format = GUID_WICPixelFormat32bppBGRA;
        m_format = *format;
        m_formatSet = true;
        return S_OK;
    }
    // Accepted without effect, as an indexed frame takes its palette from the source in
    // WriteSource.
    HRESULT SetPalette(IWICPalette*) override { return S_OK; }
    HRESULT WritePixels(UINT, UINT, UINT, BYTE*) override { return WINCODEC_ERR_UNSUPPORTEDOPERATION; }
    HRESULT WriteSource(IWICBitmapSource* source, WICRect* rect) override;
    HRESULT Commit() override;

private:
    // Holds no reference, so the encoder has to be alive when the frame commits.
    Encoder* m_owner;
    bool m_initialised = false;
    UINT m_width = 0, m_height = 0;
    // Zero stands for not set; WriteSource then uses the source's resolution.
    double m_dpiX = 0, m_dpiY = 0;
    bool m_formatSet = false;
    GUID m_format{};
    QImage m_image;
};

class Encoder final : public ComObject<IWICBitmapEncoder> {
public:
    explicit Encoder(const GUID& container) : m_container(container) {}

    HRESULT Initialize(IStream* stream, WICBitmapEncoderCacheOption) override
    {
        if (!stream)
            return E_INVALIDARG;
        if (m_stream)
            return WINCODEC_ERR_WRONGSTATE;
        // The caller keeps its own reference and this adds one for the encoder's lifetime. A
        // non-null m_stream also marks the encoder as initialised.
        m_stream = ComPtr<IStream>::Borrow(stream);
        return S_OK;
    }
    HRESULT GetContainerFormat(GUID* format) override
    {
        if (!format)
            return E_INVALIDARG;
        *format = m_container;
        return S_OK;
    }
    HRESULT CreateNewFrame(IWICBitmapFrameEncode** frame, IPropertyBag2** options) override
    {
        if (!frame)
            return E_INVALIDARG;
        if (!m_stream)
            return WINCODEC_ERR_NOTINITIALIZED;
        if (m_committed)
            return WINCODEC_ERR_WRONGSTATE;
        // Only TIFF holds several frames; a frame is committed before the next.
        if (m_frameMade && (!IsTiff() || m_frames.size() != m_framesMade))
            return WINCODEC_ERR_UNSUPPORTEDOPERATION;
        m_frameMade = true;
        ++m_framesMade;
        *frame = new (std::nothrow) FrameEncode(this);
        // There are no options to offer, so the caller gets a null bag, which the frame's
        // Initialize accepts.
        if (options)
            *options = nullptr;
        return *frame ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT Commit() override
    {
        if (!m_stream)
            return WINCODEC_ERR_NOTINITIALIZED;
        if (m_committed || m_frames.empty())
            return WINCODEC_ERR_WRONGSTATE;
        // The file is built in memory first, so a failed encoding leaves the stream untouched.
        QByteArray bytes;
        if (IsTiff()) {
            if (!WriteTiffPages(m_frames, bytes))
                return WINCODEC_ERR_UNSUPPORTEDOPERATION;
        } else {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            // The format is named outright because a buffer has no file extension to derive it
            // from.
            QImageWriter writer(&buffer, WriterName(m_container));
            if (!writer.write(m_frames.front()))
                return WINCODEC_ERR_UNSUPPORTEDOPERATION;
        }
        ULONG written = 0;
        const HRESULT hr = m_stream->Write(bytes.constData(), static_cast<ULONG>(bytes.size()), &written);
        if (FAILED(hr))
            return hr;
        // Set only after a successful write; until then m_frames is kept and Commit may be called
        // again.
        m_committed = true;
        return S_OK;
    }

    void TakeFrame(QImage image) { m_frames.push_back(std::move(image)); }

private:
    bool IsTiff() const noexcept { return SameGuid(m_container, GUID_ContainerFormatTiff); }

    GUID m_container;
    ComPtr<IStream> m_stream;
    bool m_frameMade = false;
    // Frames handed out, against m_frames.size() for frames committed. In a TIFF, 1 against 0
    // means the first frame is still open and a second is refused.
    std::size_t m_framesMade = 0;
    bool m_committed = false;
    std::vector<QImage> m_frames;
};

HRESULT FrameEncode::WriteSource(IWICBitmapSource* source, WICRect* rect)
{
    if (!source)
        return E_INVALIDARG;
    if (!m_initialised)
        return WINCODEC_ERR_NOTINITIALIZED;
    // Any rectangle is refused, even one that covers the whole image.
    if (rect)
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    PixelBlock block;
    HRESULT hr = ReadSource(source, block);
    if (FAILED(hr))
        return hr;
    // A format set by the caller wins, then the source's own if it is listed. With nothing set,
    // 24bppBGR stays as it is and 48bppRGB becomes 32bppBGRA.
    const GUID wanted = m_formatSet ? m_format : (FindWritable(block.format) ? block.format : GUID_WICPixelFormat32bppBGRA);
    if (!SameGuid(wanted, block.format)) {
        ComPtr<IWICFormatConverter> converter;
        if (FAILED(hr = NewFormatConverter(converter.out())))
            return hr;
        // The converter reads from the source itself, so a source in another format is read twice.
        if (FAILED(hr = converter->Initialize(source, wanted, WICBitmapDitherTypeNone, nullptr, 0.0,
                                              WICBitmapPaletteTypeMedianCut)))
            return hr;
        if (FAILED(hr = ReadSource(converter.get(), block)))
            return hr;
    }
    // Looked up from the format the block really has, since the row copy depends on it.
    const Writable* writable = FindWritable(block.format);
    if (!writable)
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    QImage image(static_cast<int>(block.width), static_cast<int>(block.height), writable->qt);
    // A zero width or height also gives a null image; that is no memory failure, and the frame's
    // Commit refuses it later.
    if (image.isNull() && block.width && block.height)
        return E_OUTOFMEMORY;
    // Copied by rows because QImage pads its lines: three 24-bit pixels fill 9 bytes of a 12-byte
    // line.
    for (UINT y = 0; y < block.height; ++y)
        std::memcpy(image.scanLine(static_cast<int>(y)), block.bytes.data() + std::size_t{y} * block.stride,
                    std::size_t{block.width} * writable->bytesPerPixel);
    // Without a palette, entry numbers are read as grey levels, 0 for black up to 255 for white.
    if (writable->qt == QImage::Format_Indexed8) {
        QList<QRgb> table(block.palette.begin(), block.palette.end());
        if (table.isEmpty())
            for (int i = 0; i < 256; ++i)
                table.push_back(qRgb(i, i, i));
        image.setColorTable(table);
    }
    const double dpiX = m_dpiX > 0 ? m_dpiX : block.dpiX, dpiY = m_dpiY > 0 ? m_dpiY : block.dpiY;
    // Adding 0.5 rounds to the nearest whole number: 96 dpi is 3779.53 dots per metre and is
    // stored as 3780.
    image.setDotsPerMeterX(static_cast<int>(dpiX / 0.0254 + 0.5));
    image.setDotsPerMeterY(static_cast<int>(dpiY / 0.0254 + 0.5));
    m_image = std::move(image);
    return S_OK;
}

HRESULT FrameEncode::Commit()
{
    // Null before a successful WriteSource and again after a Commit, so one image cannot be added
    // twice.
    if (m_image.isNull())
        return WINCODEC_ERR_WRONGSTATE;
    m_owner->TakeFrame(std::move(m_image));
    m_image = QImage();
    return S_OK;
}

}  // namespace

HRESULT NewEncoder(const GUID& container, IWICBitmapEncoder** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    // GIF and ICO end here: they can be decoded but have no writer name.
    if (!WriterName(container))
        return WINCODEC_ERR_COMPONENTNOTFOUND;
    *out = new (std::nothrow) Encoder(container);
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace qm::platform::imaging
