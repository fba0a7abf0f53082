// The imaging factory and the class lookup that makes it.
#include "pixel_block.h"

namespace qm::platform::imaging {

namespace {

// Gives callers one way into the imaging component: CoCreateInstance makes a Factory, which passes
// most requests straight to the matching New function. CreateDecoderFromStream does more, choosing
// the decoder from the stream's first bytes and opening it. The Factory has no fields of its own,
// so its calls do not depend on one another.
class Factory final : public ComObject<IWICImagingFactory> {
public:
    HRESULT CreateDecoderFromStream(IStream* stream, const GUID*, WICDecodeOptions options,
                                    IWICBitmapDecoder** decoder) override
    {
        if (!stream || !decoder)
            return E_INVALIDARG;
        *decoder = nullptr;
        uint64_t start = 0;
        HRESULT hr = stream->Seek(0, STREAM_SEEK_CUR, &start);
        if (FAILED(hr))
            return hr;
        BYTE head[32] = {};
        // A short stream fills only part of head, so the sniffing is bounded by this count.
        ULONG read = 0;
        hr = stream->Read(head, sizeof head, &read);
        // Rewound because the decoder's Initialize reads the file from the current position and
        // must see the signature again.
        stream->Seek(static_cast<int64_t>(start), STREAM_SEEK_SET, nullptr);
        if (FAILED(hr))
            return hr;
        GUID container{};
        if (!SniffContainer(head, read, container))
            return WINCODEC_ERR_COMPONENTNOTFOUND;
        // If Initialize fails, this pointer releases the new decoder and the caller's stays null.
        ComPtr<IWICBitmapDecoder> made;
        if (FAILED(hr = NewDecoder(container, made.out())))
            return hr;
        if (FAILED(hr = made->Initialize(stream, options)))
            return hr;
        *decoder = made.detach();
        return S_OK;
    }
    HRESULT CreateDecoder(const GUID& container, const GUID*, IWICBitmapDecoder** decoder) override
    {
        return NewDecoder(container, decoder);
    }
    HRESULT CreateEncoder(const GUID& container, const GUID*, IWICBitmapEncoder** encoder) override
    {
        return NewEncoder(container, encoder);
    }
    HRESULT CreatePalette(IWICPalette** palette) override
    {
        if (!palette)
            return E_INVALIDARG;
        *palette = NewPalette();
        return *palette ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT CreateFormatConverter(IWICFormatConverter** converter) override { return NewFormatConverter(converter); }
    HRESULT CreateStream(IWICStream** stream) override { return NewMemoryStream(stream); }
};

}  // namespace

}  // namespace qm::platform::imaging

HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, DWORD, const GUID& iid, void** out)
{
    using namespace qm::platform::imaging;
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    // ComObject does its own counting and cannot pass it to an outer object.
    if (outer)
        return static_cast<HRESULT>(0x80040110u);  // CLASS_E_NOAGGREGATION
    if (!SameGuid(clsid, CLSID_WICImagingFactory) && !SameGuid(clsid, CLSID_WICImagingFactory2))
        return REGDB_E_CLASSNOTREG;
    ComPtr<IWICImagingFactory> factory(new (std::nothrow) Factory());
    if (!factory)
        return E_OUTOFMEMORY;
    // The caller's reference is added here and the local one dropped on return, leaving a count of
    // 1. With an unsupported iid the factory is destroyed instead.
    return factory->QueryInterface(iid, out);
}
