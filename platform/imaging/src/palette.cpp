// Palettes: custom colours, a source's own palette, or colours chosen from
// a source's pixels by Qt's quantiser.
#include <QImage>

#include "pixel_block.h"

namespace qm::platform::imaging {

namespace {

// Colours sit in m_colors as 0xAARRGGBB values, in index order. Every initialiser replaces the
// whole list, and the queries work from that list on each call, so no cached answer has to be kept
// in step with it.
class Palette final : public ComObject<IWICPalette> {
public:
    HRESULT InitializeCustom(const WICColor* colors, UINT count) override
    {
        // A null pointer is accepted together with a count of 0, which gives an empty palette.
        if (!colors && count)
            return E_INVALIDARG;
        if (count > 256)
            return WINCODEC_ERR_VALUEOUTOFRANGE;
        m_colors.assign(colors, colors + count);
        return S_OK;
    }

    HRESULT InitializeFromBitmap(IWICBitmapSource* source, UINT count, BOOL addTransparent) override
    {
        if (!source || count < 2 || count > 256)
            return E_INVALIDARG;
        // An indexed source keeps its own palette.
        if (SUCCEEDED(source->CopyPalette(this))) {
            // Entries past the limit are dropped from the end: 16 copied colours with a count of 4
            // leave entries 0 to 3. The quantiser is not run on this path.
            if (m_colors.size() > count)
                m_colors.resize(count);
            return S_OK;
        }
        ComPtr<IWICFormatConverter> converter;
        HRESULT hr = NewFormatConverter(converter.out());
        if (FAILED(hr))
            return hr;
        // 32-bit BGRA bytes read as little-endian words are 0xAARRGGBB, which is what
        // Format_ARGB32 expects below.
        hr = converter->Initialize(source, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeMedianCut);
        if (FAILED(hr))
            return hr;
        PixelBlock block;
        if (FAILED(hr = ReadSource(converter.get(), block)))
            return hr;
        // One slot is held back for the transparent entry, so a count of 16 takes at most 15
        // colours from the picture and then adds one.
        const UINT wanted = addTransparent ? count - 1 : count;
        std::vector<WICColor> chosen;
        if (block.width && block.height) {
            // The QImage wraps block.bytes without copying them, so block has to outlive it.
            QImage image(block.bytes.data(), static_cast<int>(block.width), static_cast<int>(block.height),
                         static_cast<qsizetype>(block.stride), QImage::Format_ARGB32);
            // The quantiser is not told the wanted number and may return up to 256 colours. The
            // loop takes them in table order and stops adding at the limit.
            const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::AvoidDither);
            for (QRgb c : indexed.colorTable())
                if (chosen.size() < wanted)
                    chosen.push_back(c);
        }
        if (addTransparent)
            chosen.push_back(0x00000000u);
        m_colors = std::move(chosen);
        return S_OK;
    }

    HRESULT InitializeFromPalette(IWICPalette* other) override
    {
        if (!other)
            return E_INVALIDARG;
        UINT count = 0;
        other->GetColorCount(&count);
        std::vector<WICColor> colors(count);
        UINT actual = 0;
        // An empty palette skips the call, because GetColors may refuse the null pointer that an
        // empty vector can give; the one in this class does.
        const HRESULT hr = count ? other->GetColors(count, colors.data(), &actual) : S_OK;
        if (FAILED(hr))
            return hr;
        colors.resize(actual);
        m_colors = std::move(colors);
        return S_OK;
    }

    HRESULT GetColorCount(UINT* count) override
    {
        if (!count)
            return E_INVALIDARG;
        *count = static_cast<UINT>(m_colors.size());
        return S_OK;
    }

    HRESULT GetColors(UINT count, WICColor* colors, UINT* actual) override
    {
        if (!colors || !actual)
            return E_INVALIDARG;
        // The smaller of the room offered and the colours held: with 3 colours and room for 10,
        // three are written and actual becomes 3.
        const UINT n = count < m_colors.size() ? count : static_cast<UINT>(m_colors.size());
        std::copy(m_colors.begin(), m_colors.begin() + n, colors);
        *actual = n;
        return S_OK;
    }

    HRESULT IsBlackWhite(BOOL* result) override
    {
        if (!result)
            return E_INVALIDARG;
        // An empty palette answers false. The mask in the loop drops alpha, so 0x00FFFFFF still
        // counts as white.
        bool bw = !m_colors.empty();
        for (WICColor c : m_colors)
            bw = bw && ((c & 0xFFFFFF) == 0 || (c & 0xFFFFFF) == 0xFFFFFF);
        *result = bw;
        return S_OK;
    }

    HRESULT IsGrayscale(BOOL* result) override
    {
        if (!result)
            return E_INVALIDARG;
        bool grey = !m_colors.empty();
        // Red must equal green and green must equal blue: 0xFF808080 passes, while 0xFF0000FF
        // fails on 0x00 against 0xFF.
        for (WICColor c : m_colors)
            grey = grey && ((c >> 16) & 0xFF) == ((c >> 8) & 0xFF) && ((c >> 8) & 0xFF) == (c & 0xFF);
        *result = grey;
        return S_OK;
    }

    HRESULT HasAlpha(BOOL* result) override
    {
        if (!result)
            return E_INVALIDARG;
        // One entry whose top byte is not 0xFF is enough, such as the one InitializeFromBitmap
        // adds for addTransparent. An empty palette answers false.
        bool alpha = false;
        for (WICColor c : m_colors)
            alpha = alpha || (c >> 24) != 0xFF;
        *result = alpha;
        return S_OK;
    }

private:
    std::vector<WICColor> m_colors;
};

}  // namespace

// Gives null rather than throwing when memory runs out, so callers test the result, as ReadSource
// does.
IWICPalette* NewPalette() { return new (std::nothrow) Palette(); }

}  // namespace qm::platform::imaging
