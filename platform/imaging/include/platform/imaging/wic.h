// The imaging component (WIC) as plain abstract classes: the interfaces,
// identifiers, records and result codes that the shared library calls,
// over Qt's image I/O. No Qt here; only what the library uses is present.
#pragma once

#include <cstdint>

#include "platform/com.h"
#include "platform/win_types.h"

using WICColor = uint32_t;  // 0xAARRGGBB
using REFWICPixelFormatGUID = const GUID&;
using WICPixelFormatGUID = GUID;

// A corner and an extent, not two corners: {2, 3, 4, 5} covers columns 2 to 5 and rows 3 to 7.
struct WICRect {
    INT X;
    INT Y;
    INT Width;
    INT Height;
};

enum WICDecodeOptions : DWORD { WICDecodeMetadataCacheOnDemand = 0, WICDecodeMetadataCacheOnLoad = 1 };
enum WICBitmapEncoderCacheOption : DWORD {
    WICBitmapEncoderCacheInMemory = 0,
    WICBitmapEncoderCacheTempFile = 1,
    WICBitmapEncoderNoCache = 2
};
enum WICBitmapDitherType : DWORD { WICBitmapDitherTypeNone = 0 };
enum WICBitmapPaletteType : DWORD { WICBitmapPaletteTypeCustom = 0, WICBitmapPaletteTypeMedianCut = 1 };
// Bits that QueryCapability combines in one DWORD, so test them with & and not with ==. A decoder
// that reads all images and thumbnails reports at least 0x2 | 0x10 = 0x12.
enum WICBitmapDecoderCapabilities : DWORD {
    WICBitmapDecoderCapabilitySameEncoder = 0x1,
    WICBitmapDecoderCapabilityCanDecodeAllImages = 0x2,
    WICBitmapDecoderCapabilityCanDecodeSomeImages = 0x4,
    WICBitmapDecoderCapabilityCanEnumerateMetadata = 0x8,
    WICBitmapDecoderCapabilityCanDecodeThumbnail = 0x10
};

// The top bit marks a failure and makes the value negative as a signed 32-bit number. The literal
// is therefore unsigned and cast, since it does not fit the signed type directly.
constexpr HRESULT E_ILLEGAL_METHOD_CALL = static_cast<HRESULT>(0x8000000Eu);
// The codes from here to the end of the list share the prefix 0x88982F and differ only in the low
// byte, so compare the whole value.
constexpr HRESULT WINCODEC_ERR_WRONGSTATE = static_cast<HRESULT>(0x88982F04u);
constexpr HRESULT WINCODEC_ERR_VALUEOUTOFRANGE = static_cast<HRESULT>(0x88982F05u);
constexpr HRESULT WINCODEC_ERR_UNKNOWNIMAGEFORMAT = static_cast<HRESULT>(0x88982F07u);
constexpr HRESULT WINCODEC_ERR_NOTINITIALIZED = static_cast<HRESULT>(0x88982F0Cu);
constexpr HRESULT WINCODEC_ERR_PALETTEUNAVAILABLE = static_cast<HRESULT>(0x88982F45u);
constexpr HRESULT WINCODEC_ERR_COMPONENTNOTFOUND = static_cast<HRESULT>(0x88982F50u);
constexpr HRESULT WINCODEC_ERR_BADIMAGE = static_cast<HRESULT>(0x88982F60u);
constexpr HRESULT WINCODEC_ERR_FRAMEMISSING = static_cast<HRESULT>(0x88982F62u);
constexpr HRESULT WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT = static_cast<HRESULT>(0x88982F80u);
constexpr HRESULT WINCODEC_ERR_UNSUPPORTEDOPERATION = static_cast<HRESULT>(0x88982F81u);
constexpr HRESULT WINCODEC_ERR_INSUFFICIENTBUFFER = static_cast<HRESULT>(0x88982F8Cu);

// Factories.
constexpr GUID CLSID_WICImagingFactory = {0xCACAF262, 0x9370, 0x4615, {0xA1, 0x3B, 0x9F, 0x55, 0x39, 0xDA, 0x4C, 0x0A}};
constexpr GUID CLSID_WICImagingFactory2 = {0x317D06E8, 0x5F24, 0x433D, {0xBD, 0xF7, 0x79, 0xCE, 0x68, 0xD8, 0xAB, 0xC2}};

// Containers.
constexpr GUID GUID_ContainerFormatBmp = {0x0AF1D87E, 0xFCFE, 0x4188, {0xBD, 0xEB, 0xA7, 0x90, 0x64, 0x71, 0xCB, 0xE3}};
// Container identifiers name a file format. They are what CreateDecoder and CreateEncoder take to
// choose a codec and what GetContainerFormat answers; they say nothing about the pixel layout
// inside.
constexpr GUID GUID_ContainerFormatPng = {0x1B7CFAF4, 0x713F, 0x473C, {0xBB, 0xCD, 0x61, 0x37, 0x42, 0x5F, 0xAE, 0xAF}};
constexpr GUID GUID_ContainerFormatIco = {0xA3A860C4, 0x338F, 0x4C17, {0x91, 0x9A, 0xFB, 0xA4, 0xB5, 0x62, 0x8F, 0x21}};
constexpr GUID GUID_ContainerFormatJpeg = {0x19E4A5AA, 0x5662, 0x4FC5, {0xA0, 0xC0, 0x17, 0x58, 0x02, 0x8E, 0x10, 0x57}};
constexpr GUID GUID_ContainerFormatTiff = {0x163BCC30, 0xE2E9, 0x4F0B, {0x96, 0x1D, 0xA3, 0xE9, 0xFD, 0xB7, 0x88, 0xA3}};
constexpr GUID GUID_ContainerFormatGif = {0x1F8A5601, 0x7D4D, 0x4CBD, {0x9C, 0x82, 0x1B, 0xC8, 0xD4, 0xEE, 0xB9, 0xA5}};

// Pixel formats.
#define QM_WIC_FORMAT(name, last) \
    constexpr GUID name = {0x6FDDC324, 0x4E03, 0x4BFE, {0xB1, 0x85, 0x3D, 0x77, 0x76, 0x8D, 0xC9, last}}
// The macro supplies the first 15 bytes, so these formats differ in the last byte alone. That byte
// is only an identifier: it has gaps and gives no depth, as 0x0C is a 24-bit format and 0x0B a
// 16-bit one.
QM_WIC_FORMAT(GUID_WICPixelFormatDontCare, 0x00);
QM_WIC_FORMAT(GUID_WICPixelFormat1bppIndexed, 0x01);
QM_WIC_FORMAT(GUID_WICPixelFormat2bppIndexed, 0x02);
QM_WIC_FORMAT(GUID_WICPixelFormat4bppIndexed, 0x03);
QM_WIC_FORMAT(GUID_WICPixelFormat8bppIndexed, 0x04);
QM_WIC_FORMAT(GUID_WICPixelFormatBlackWhite, 0x05);
QM_WIC_FORMAT(GUID_WICPixelFormat2bppGray, 0x06);
QM_WIC_FORMAT(GUID_WICPixelFormat4bppGray, 0x07);
QM_WIC_FORMAT(GUID_WICPixelFormat8bppGray, 0x08);
// Five bits a channel use 15 of the 16 bits and leave one spare; the 565 format below gives that
// bit to green.
QM_WIC_FORMAT(GUID_WICPixelFormat16bppBGR555, 0x09);
QM_WIC_FORMAT(GUID_WICPixelFormat16bppBGR565, 0x0A);
QM_WIC_FORMAT(GUID_WICPixelFormat16bppGray, 0x0B);
QM_WIC_FORMAT(GUID_WICPixelFormat24bppBGR, 0x0C);
QM_WIC_FORMAT(GUID_WICPixelFormat24bppRGB, 0x0D);
// Four bytes a pixel like BGRA, but the fourth carries no alpha and must not be read as
// transparency.
QM_WIC_FORMAT(GUID_WICPixelFormat32bppBGR, 0x0E);
// Names list the channels in byte order: blue comes first in memory. Read as a little-endian
// 32-bit number, such a pixel is 0xAARRGGBB, the same layout as WICColor.
QM_WIC_FORMAT(GUID_WICPixelFormat32bppBGRA, 0x0F);
// The P stands for premultiplied: the colour channels are already scaled by alpha. Full red at
// alpha 128 is stored as red 128, so treating these pixels as plain BGRA darkens translucent
// areas.
QM_WIC_FORMAT(GUID_WICPixelFormat32bppPBGRA, 0x10);
QM_WIC_FORMAT(GUID_WICPixelFormat32bppGrayFloat, 0x11);
QM_WIC_FORMAT(GUID_WICPixelFormat16bppGrayFixedPoint, 0x13);
QM_WIC_FORMAT(GUID_WICPixelFormat32bppBGR101010, 0x14);
QM_WIC_FORMAT(GUID_WICPixelFormat48bppRGB, 0x15);
QM_WIC_FORMAT(GUID_WICPixelFormat64bppRGBA, 0x16);
QM_WIC_FORMAT(GUID_WICPixelFormat64bppPRGBA, 0x17);
QM_WIC_FORMAT(GUID_WICPixelFormat128bppRGBAFloat, 0x19);
QM_WIC_FORMAT(GUID_WICPixelFormat128bppPRGBAFloat, 0x1A);
QM_WIC_FORMAT(GUID_WICPixelFormat32bppCMYK, 0x1C);
QM_WIC_FORMAT(GUID_WICPixelFormat64bppCMYK, 0x1F);
QM_WIC_FORMAT(GUID_WICPixelFormat64bppRGBAHalf, 0x3A);
QM_WIC_FORMAT(GUID_WICPixelFormat16bppGrayHalf, 0x3E);
QM_WIC_FORMAT(GUID_WICPixelFormat32bppGrayFixedPoint, 0x3F);
#undef QM_WIC_FORMAT
// This format and those after it lie outside the shared prefix, so their GUIDs are written out in
// full. Code that recognises a format by its last byte alone would miss or confuse them.
constexpr GUID GUID_WICPixelFormat8bppAlpha = {0xE6CD0116, 0xEEBA, 0x4161, {0xAA, 0x85, 0x27, 0xDD, 0x9F, 0xB3, 0xA8, 0x95}};
constexpr GUID GUID_WICPixelFormat16bppBGRA5551 = {0x05EC7C2B, 0xF1E6, 0x4961, {0xAD, 0x46, 0xE1, 0xCC, 0x81, 0x0A, 0x87, 0xD2}};
constexpr GUID GUID_WICPixelFormat32bppRGB = {0xD98C6B95, 0x3EFE, 0x47D6, {0xBB, 0x25, 0xEB, 0x17, 0x48, 0xAB, 0x0C, 0xF1}};
constexpr GUID GUID_WICPixelFormat32bppRGBA = {0xF5C7AD2D, 0x6A8D, 0x43DD, {0xA7, 0xA8, 0xA2, 0x99, 0x35, 0x26, 0x1A, 0xE9}};
constexpr GUID GUID_WICPixelFormat32bppPRGBA = {0x3CC4A650, 0xA527, 0x4D37, {0xA9, 0x16, 0x31, 0x42, 0xC7, 0xEB, 0xED, 0xBA}};
constexpr GUID GUID_WICPixelFormat48bppBGR = {0xE605A384, 0xB468, 0x46CE, {0xBB, 0x2E, 0x36, 0xF1, 0x80, 0xE6, 0x43, 0x13}};
constexpr GUID GUID_WICPixelFormat64bppRGB = {0xA1182111, 0x186D, 0x4D42, {0xBC, 0x6A, 0x9C, 0x83, 0x03, 0xA8, 0xDF, 0xF9}};
constexpr GUID GUID_WICPixelFormat64bppBGRA = {0x1562FF7C, 0xD352, 0x46F9, {0x97, 0x9E, 0x42, 0x97, 0x6B, 0x79, 0x22, 0x46}};
constexpr GUID GUID_WICPixelFormat64bppPBGRA = {0x8C518E8E, 0xA4EC, 0x468B, {0xAE, 0x70, 0xC9, 0xA3, 0x5A, 0x9C, 0x55, 0x30}};
constexpr GUID GUID_WICPixelFormat96bppRGBFloat = {0xE3FED78F, 0xE8DB, 0x4ACF, {0x84, 0xC1, 0xE9, 0x7F, 0x61, 0x36, 0xB3, 0x27}};

// Declared ahead because sources and palettes refer to each other: a source fills a palette, and a
// palette can be built from a source.
struct IWICPalette;

// The common type for anything that yields pixels. Decoded frames and format converters both
// derive from it, so a frame can feed a converter, and either can be handed to a frame encoder's
// WriteSource.
struct IWICBitmapSource : IUnknown {
    // An interface needs an IID of its own. If a derived one left it out, the name would still
    // compile but find the parent's identifier. BaseInterface names the direct parent and has to
    // change together with the inheritance.
    static constexpr GUID IID = {0x00000120, 0xA8F2, 0x4877, {0xBA, 0x0A, 0xFD, 0x2B, 0x66, 0x45, 0xFB, 0x94}};
    using BaseInterface = IUnknown;

    // The size in pixels and the pixel format together give the buffer that CopyPixels needs: 10
    // pixels of 24 bits take 30 bytes, so the stride must be at least 30.
    virtual HRESULT GetSize(UINT* width, UINT* height) = 0;
    virtual HRESULT GetPixelFormat(WICPixelFormatGUID* format) = 0;
    virtual HRESULT GetResolution(double* dpiX, double* dpiY) = 0;
    // The palette is an existing object, such as one from CreatePalette, which this call fills; no
    // new one is handed back.
    virtual HRESULT CopyPalette(IWICPalette* palette) = 0;
    // A null rectangle is the whole source; rows land `stride` bytes apart.
    virtual HRESULT CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer) = 0;

protected:
    // Protected and not virtual, as in the other interfaces here, so a caller cannot delete an
    // object through an interface pointer. Its life ends through Release.
    ~IWICBitmapSource() = default;
};

struct IWICPalette : IUnknown {
    static constexpr GUID IID = {0x00000040, 0xA8F2, 0x4877, {0xBA, 0x0A, 0xFD, 0x2B, 0x66, 0x45, 0xFB, 0x94}};
    using BaseInterface = IUnknown;

    // Colours are 0xAARRGGBB, so an opaque black is 0xFF000000; a plain 0 is fully transparent.
    virtual HRESULT InitializeCustom(const WICColor* colors, UINT count) = 0;
    // The source's own palette when it has one, else up to `count` colours
    // chosen from its pixels.
    virtual HRESULT InitializeFromBitmap(IWICBitmapSource* source, UINT count, BOOL addTransparent) = 0;
    virtual HRESULT InitializeFromPalette(IWICPalette* palette) = 0;
    virtual HRESULT GetColorCount(UINT* count) = 0;
    // count is the room in the caller's array and *actual the number of entries filled. Ask
    // GetColorCount first to size the array.
    virtual HRESULT GetColors(UINT count, WICColor* colors, UINT* actual) = 0;
    virtual HRESULT IsBlackWhite(BOOL* result) = 0;
    virtual HRESULT IsGrayscale(BOOL* result) = 0;
    virtual HRESULT HasAlpha(BOOL* result) = 0;

protected:
    ~IWICPalette() = default;
};

// A converter is itself a source, so it can stand wherever a frame can and conversions can be
// chained. It starts out empty: Initialize ties it to its input and target format before pixels
// are read.
struct IWICFormatConverter : IWICBitmapSource {
    static constexpr GUID IID = {0x00000301, 0xA8F2, 0x4877, {0xBA, 0x0A, 0xFD, 0x2B, 0x66, 0x45, 0xFB, 0x94}};
    using BaseInterface = IWICBitmapSource;

    virtual HRESULT Initialize(IWICBitmapSource* source, REFWICPixelFormatGUID format, WICBitmapDitherType dither,
                               IWICPalette* palette, double alphaThreshold, WICBitmapPaletteType paletteType) = 0;
    // The answer is in *result. A successful return code only means that the question was
    // answered, not that the conversion exists.
    virtual HRESULT CanConvert(REFWICPixelFormatGUID from, REFWICPixelFormatGUID to, BOOL* result) = 0;

protected:
    ~IWICFormatConverter() = default;
};

// Adds no methods to the pixel source; the separate type and identifier only mark it as a frame
// that came out of a decoder.
struct IWICBitmapFrameDecode : IWICBitmapSource {
    static constexpr GUID IID = {0x3B16811B, 0x6A43, 0x4EC9, {0xA8, 0x13, 0x3D, 0x93, 0x0C, 0x13, 0xB9, 0x40}};
    using BaseInterface = IWICBitmapSource;

protected:
    ~IWICBitmapFrameDecode() = default;
};

struct IWICBitmapDecoder : IUnknown {
    static constexpr GUID IID = {0x9EDDE9E7, 0x8DEE, 0x47EA, {0x99, 0xDF, 0xE6, 0xFA, 0xF2, 0xED, 0x44, 0xBF}};
    using BaseInterface = IUnknown;

    // Reads from the stream's position and puts the position back.
    virtual HRESULT QueryCapability(IStream* stream, DWORD* capability) = 0;
    // Needed for a decoder made by CreateDecoder, which is given a container but no stream.
    // CreateDecoderFromStream takes the stream and the options itself.
    virtual HRESULT Initialize(IStream* stream, WICDecodeOptions options) = 0;
    virtual HRESULT GetContainerFormat(GUID* format) = 0;
    virtual HRESULT CopyPalette(IWICPalette* palette) = 0;
    virtual HRESULT GetFrameCount(UINT* count) = 0;
    // Frames are numbered from 0, so with a count of 3 the last index is 2. The caller owns a
    // reference to the returned frame and must release it.
    virtual HRESULT GetFrame(UINT index, IWICBitmapFrameDecode** frame) = 0;

protected:
    ~IWICBitmapDecoder() = default;
};

// Encoder options; no option of it is read, the bag is passed on unchanged.
struct IPropertyBag2 : IUnknown {
    static constexpr GUID IID = {0x22F55882, 0x280B, 0x11D0, {0xA8, 0xA9, 0x00, 0xA0, 0xC9, 0x0C, 0x20, 0x04}};
    using BaseInterface = IUnknown;

protected:
    ~IPropertyBag2() = default;
};

// One image within the file being written. The order matters: Initialize, then size, resolution
// and format, then the palette if there is one, then the pixels, and Commit last.
struct IWICBitmapFrameEncode : IUnknown {
    static constexpr GUID IID = {0x00000105, 0xA8F2, 0x4877, {0xBA, 0x0A, 0xFD, 0x2B, 0x66, 0x45, 0xFB, 0x94}};
    using BaseInterface = IUnknown;

    virtual HRESULT Initialize(IPropertyBag2* options) = 0;
    virtual HRESULT SetSize(UINT width, UINT height) = 0;
    virtual HRESULT SetResolution(double dpiX, double dpiY) = 0;
    // Answers the nearest format the container writes in *format.
    virtual HRESULT SetPixelFormat(WICPixelFormatGUID* format) = 0;
    // Matters for indexed formats, whose pixels are only positions in this table; it therefore has
    // to be set before the pixels are written.
    virtual HRESULT SetPalette(IWICPalette* palette) = 0;
    // Repeated calls continue below the rows already written, so an image can be sent in strips.
    // Four lines at a stride of 32 bytes span 128 bytes of buffer.
    virtual HRESULT WritePixels(UINT lineCount, UINT stride, UINT bufferSize, BYTE* pixels) = 0;
    // Size, format and resolution come from the source unless set before.
    virtual HRESULT WriteSource(IWICBitmapSource* source, WICRect* rect) = 0;
    // Finishes this frame only. The encoder's own Commit must follow, or the file is not
    // completed.
    virtual HRESULT Commit() = 0;

protected:
    ~IWICBitmapFrameEncode() = default;
};

struct IWICBitmapEncoder : IUnknown {
    static constexpr GUID IID = {0x00000103, 0xA8F2, 0x4877, {0xBA, 0x0A, 0xFD, 0x2B, 0x66, 0x45, 0xFB, 0x94}};
    using BaseInterface = IUnknown;

    virtual HRESULT Initialize(IStream* stream, WICBitmapEncoderCacheOption cache) = 0;
    virtual HRESULT GetContainerFormat(GUID* format) = 0;
    // Hands out a frame together with its option bag, which goes on to the frame's Initialize.
    virtual HRESULT CreateNewFrame(IWICBitmapFrameEncode** frame, IPropertyBag2** options) = 0;
    // Writes the file into the stream.
    virtual HRESULT Commit() = 0;

protected:
    ~IWICBitmapEncoder() = default;
};

// Being an IStream, it can be passed to a decoder or an encoder like any other stream, which lets
// an image in memory take the same path as one in a file.
struct IWICStream : IStream {
    static constexpr GUID IID = {0x135FF860, 0x22B7, 0x4DDF, {0xB0, 0xF6, 0x21, 0x8F, 0x4F, 0x29, 0x9A, 0x43}};
    using BaseInterface = IStream;

    // Reads and writes the caller's memory, which must outlive the stream.
    virtual HRESULT InitializeFromMemory(BYTE* memory, DWORD size) = 0;

protected:
    ~IWICStream() = default;
};

// The starting point for the other objects: it creates the codecs, palettes, converters and
// streams, and returns them through the last argument with a reference that the caller releases.
struct IWICImagingFactory : IUnknown {
    static constexpr GUID IID = {0xEC5EC8A9, 0xC395, 0x4314, {0x9C, 0x77, 0x54, 0xD7, 0xA9, 0x35, 0xFF, 0x70}};
    using BaseInterface = IUnknown;

    virtual HRESULT CreateDecoderFromStream(IStream* stream, const GUID* vendor, WICDecodeOptions options,
                                            IWICBitmapDecoder** decoder) = 0;
    // Chooses the codec by container and not by content, so the caller must already know the
    // format. The decoder has no data until its Initialize is given a stream.
    virtual HRESULT CreateDecoder(const GUID& container, const GUID* vendor, IWICBitmapDecoder** decoder) = 0;
    virtual HRESULT CreateEncoder(const GUID& container, const GUID* vendor, IWICBitmapEncoder** encoder) = 0;
    virtual HRESULT CreatePalette(IWICPalette** palette) = 0;
    virtual HRESULT CreateFormatConverter(IWICFormatConverter** converter) = 0;
    virtual HRESULT CreateStream(IWICStream** stream) = 0;

protected:
    ~IWICImagingFactory() = default;
};

// The imaging factory of either class identifier; REGDB_E_CLASSNOTREG for
// any other class, E_NOINTERFACE for an interface the factory does not have.
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
// The result is an untyped pointer, so the compiler cannot check it against iid. Pass the IID of
// the same interface that the receiving pointer is declared as.
HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, DWORD context, const GUID& iid, void** out);
