/*
 * Creates and transforms bitmaps, and attaches images to datasets, through the Ko library. Failure
 * comes back as an empty holder, FALSE or a size of zero, and the checks made here also set the
 * thread's Ko error. The rotate, flip and resize functions share one helper that fetches the
 * effect interface and collects the new bitmap. Copying measures the source with the size
 * functions and hands its pixels to the same creation function that callers use for raw memory.
 */
#include "dicom_adapters/pixel_holders.h"

#include <limits>

#include "Ko/BitmapEffect.h"
#include "dicom_adapters/dicom_values.h"

namespace {

constexpr uint32_t kPixelHoldersTransferSyntaxTag = 0x00020010;

// The factory's effect operations, held for the length of one call.
Ko::Handle<Ko::IEffectAPI> EffectApi()
{
    Ko::Handle<Ko::IEffectAPI> held;
    if (Ko::IEffectAPI* api = Ko::EffectFactory::Get().GetAPI()) {
        held = Ko::Handle<Ko::IEffectAPI>(api);
        api->Release();  // the handle holds its own reference
    }
    return held;
}

// Runs one effect operation that yields a new bitmap. The operation receives the address of the
// empty result to fill, and a failing HRESULT discards whatever it wrote. The callers' lambdas
// capture by reference, which holds because the operation runs before this returns.
template <class Operation>
Ko::Bitmap MakeWithEffect(const Ko::Bitmap& bitmap, Operation operation)
{
    Ko::Bitmap result;
    if (!bitmap) {
        Ko_SetError(E_POINTER, nullptr);
        return result;
    }
    const Ko::Handle<Ko::IEffectAPI> api = EffectApi();
    if (!api)
        return result;
    if (FAILED(operation(api.Get(), result.ReleaseAndGetAddressOf())))
        return Ko::Bitmap();
    return result;
}

}  // namespace

Ko::Dicom::Image CreateDatasetImage(const Ko::Dicom::Dataset& dataset, const char* transferSyntax, UINT width,
                                    UINT height, Ko::PixelFormat format, double dpiX, double dpiY)
{
    Ko::Dicom::Image image;
    if (!dataset) {
        Ko_SetError(E_POINTER, nullptr);
        return image;
    }
    // Presence and text are read before the overwrite because the failure path needs both: an
    // element that was there gets its old text back, one that was absent is removed again.
    const BOOL hadSyntax = dataset.Contains(kPixelHoldersTransferSyntaxTag);
    const CString previous = GetDicomString(dataset, kPixelHoldersTransferSyntaxTag);
    SetDicomString(dataset, kPixelHoldersTransferSyntaxTag, transferSyntax, TRUE);
    // The range tests come first, so neither cast to INT can turn negative: a width of 2147483648
    // fails without CreateImage being called. A successful call that leaves no image also counts
    // as failure.
    if (width > static_cast<UINT>(std::numeric_limits<INT>::max()) ||
        height > static_cast<UINT>(std::numeric_limits<INT>::max()) ||
        FAILED(dataset->CreateImage(static_cast<INT>(width), static_cast<INT>(height), format, dpiX, dpiY,
                                    image.ReleaseAndGetAddressOf())) ||
        !image) {
        // Successful writes leave the thread's error record alone, so the
        // cause of the failure stays there for the caller's message.
        if (hadSyntax)
            SetDicomString(dataset, kPixelHoldersTransferSyntaxTag, previous, TRUE);
        else
            dataset.Remove(kPixelHoldersTransferSyntaxTag);
        return Ko::Dicom::Image();
    }
    return image;
}

BOOL SetDatasetTransferSyntax(const Ko::Dicom::Dataset& dataset, const char* uid)
{
    if (!dataset) {
        Ko_SetError(E_POINTER, nullptr);
        return FALSE;
    }
    // With an image present the change goes through the image; without one there is just the
    // element to write.
    const Ko::Dicom::Image image(dataset);
    if (!image)
        return SetDicomString(dataset, kPixelHoldersTransferSyntaxTag, uid, TRUE);
    Ko::detail::TextArgument text(uid);
    // Success codes other than S_OK also give FALSE.
    return image->SetTransferSyntax(text.string) == S_OK;
}

uint64_t GetBitmapRowBytes(UINT width, Ko::PixelFormat format)
{
    // Bits 12 to 15 hold the channel count and the low byte the bits per channel. A format value
    // of 0x3008 means 3 channels of 8 bits, so a width of 100 gives 300 bytes, with no row padding
    // added.
    const uint64_t channels = (static_cast<UINT>(format) >> 12) & 0xF;
    const uint64_t bits = static_cast<UINT>(format) & 0xFF;
    return static_cast<uint64_t>(width) * channels * bits / 8;
}

uint64_t GetBitmapDataSize(const Ko::Bitmap& bitmap)
{
    if (!bitmap)
        return 0;
    return GetBitmapRowBytes(bitmap.GetWidth(), bitmap.GetPixelFormat()) * bitmap.GetHeight();
}

Ko::Bitmap CreateBitmapFromPixels(UINT width, UINT height, Ko::PixelFormat format, double dpiX, double dpiY,
                                  const void* pixels, uint64_t length)
{
    Ko::Bitmap bitmap;
    // The library takes the length as a UINT, so a larger one is refused; 4294967296 would
    // otherwise be cut to 0.
    if (length > std::numeric_limits<UINT>::max()) {
        Ko_SetError(E_INVALIDARG, nullptr);
        return bitmap;
    }
    if (FAILED(Ko_CreateBitmapFromMemory(width, height, format, dpiX, dpiY, pixels, static_cast<UINT>(length),
                                         bitmap.ReleaseAndGetAddressOf())))
        return Ko::Bitmap();
    return bitmap;
}

Ko::Bitmap CopyBitmap(const Ko::Bitmap& bitmap)
{
    if (!bitmap) {
        Ko_SetError(E_POINTER, nullptr);
        return Ko::Bitmap();
    }
    const BYTE* pixels = bitmap.GetPixels();
    if (!pixels) {
        Ko_SetError(E_POINTER, nullptr);
        return Ko::Bitmap();
    }
    return CreateBitmapFromPixels(bitmap.GetWidth(), bitmap.GetHeight(), bitmap.GetPixelFormat(), bitmap.GetDpiX(),
                                  bitmap.GetDpiY(), pixels, GetBitmapDataSize(bitmap));
}

// Changes the given bitmap in place, unlike the rotate, flip and resize functions, which leave
// their result in a new one.
BOOL InvertBitmap(const Ko::Bitmap& bitmap, float maximum)
{
    if (!bitmap) {
        Ko_SetError(E_POINTER, nullptr);
        return FALSE;
    }
    const Ko::Handle<Ko::IEffectAPI> api = EffectApi();
    return !!api && SUCCEEDED(api->Invert(bitmap.Get(), maximum));
}

Ko::Bitmap RotateBitmap(const Ko::Bitmap& bitmap, int degrees)
{
    return MakeWithEffect(bitmap, [&](Ko::IEffectAPI* api, Ko::IBitmap** out) {
        return api->Rotate(bitmap.Get(), degrees, out);
    });
}

Ko::Bitmap FlipBitmapHorizontal(const Ko::Bitmap& bitmap)
{
    return MakeWithEffect(bitmap, [&](Ko::IEffectAPI* api, Ko::IBitmap** out) { return api->FlipH(bitmap.Get(), out); });
}

Ko::Bitmap FlipBitmapVertical(const Ko::Bitmap& bitmap)
{
    return MakeWithEffect(bitmap, [&](Ko::IEffectAPI* api, Ko::IBitmap** out) { return api->FlipV(bitmap.Get(), out); });
}

Ko::Bitmap ResizeBitmap(const Ko::Bitmap& bitmap, UINT width, UINT height)
{
    return MakeWithEffect(bitmap, [&](Ko::IEffectAPI* api, Ko::IBitmap** out) {
        return api->Resize(bitmap.Get(), width, height, out);
    });
}
