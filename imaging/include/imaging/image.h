// The picture object of the image library: a 1-, 8- or 24-bit bottom-up DIB
// with its palette, resolution, name and file attributes. Operations never
// change their source; they hand the caller a new image.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/afx.h"
#include "platform/dib_records.h"
#include "platform/dib_section.h"
#include "platform/global_memory.h"

class CDC;
class CBitmap;
struct HDC__;
using HDC = HDC__*;

// The size of pixel memory one image may hold; larger sizes come only from
// damaged or hostile files and are refused before anything is allocated.
constexpr uint64_t kOIPMaxImageBytes = 0x7FFFFFFFu;

constexpr DWORD OIPImageBlockMagic = 0xAAEEAD00u;

struct tagOIPImageInfo {
    char name[1028];
    DWORD width;
    DWORD height;
    DWORD bitsPerPixel;
    LONG xResolution;
    LONG yResolution;
};

class COIPImage {
public:
    COIPImage();
    COIPImage(const COIPImage&) = delete;
    COIPImage& operator=(const COIPImage&) = delete;

    virtual ~COIPImage();
    virtual void Reset();
    virtual CString GetLastErrorText() const;
    virtual BOOL IsValid() const;
    virtual DWORD GetDIBBytes() const;
    virtual COIPImage* Clone(BOOL copyPixels) const;
    virtual BOOL CopyFrom(const COIPImage* source);
    virtual void TakeOver(COIPImage* source, BOOL deleteSource);
    virtual void TakeAttachment(COIPImage* source);
    virtual BOOL CopyPixels(const COIPImage* source);
    virtual BOOL CreateFromInfo(tagOIPImageInfo info);
    virtual BOOL CreateLike(const COIPImage* model);
    virtual BOOL Create(DWORD width, DWORD height, DWORD bitsPerPixel);
    virtual BOOL Create(DWORD width, DWORD height, LONG xResolution, LONG yResolution, DWORD bitsPerPixel);
    virtual BOOL Create(const char* name, DWORD width, DWORD height, LONG xResolution, LONG yResolution,
                        DWORD bitsPerPixel);
    // For operations that write every pixel of the new picture: as Create
    // and Clone(FALSE), but the pixels are neither whitened nor cleared
    // (pictures of 8 bits a pixel and more; 1- and 4-bit ones start at zero)
    // and only the row padding is whitened, so that they are touched once,
    // by the operation.
    BOOL CreateUnfilled(const char* name, DWORD width, DWORD height, LONG xResolution, LONG yResolution,
                        DWORD bitsPerPixel);
    COIPImage* CloneUnfilled() const;
    virtual BOOL CropInto(COIPImage* destination, DWORD x, DWORD y, DWORD width, DWORD height) const;
    virtual BOOL LoadFromResource(const char* resourceName);
    virtual BOOL LoadFromResource(UINT resourceId);
    virtual int BitBlt(CDC* dc, int x, int y, int width, int height, int sourceX, int sourceY) const;
    virtual int StretchBlt(CDC* dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                           int sourceHeight) const;
    virtual int StretchBlt(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                           int sourceHeight) const;
    virtual int BitBlt(CDC* dc, int x, int y) const;
    virtual int StretchDIBits(CDC* dc, int x, int y, int width, int height, int sourceX, int sourceY,
                              int sourceWidth, int sourceHeight) const;
    virtual int StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY,
                              int sourceWidth, int sourceHeight) const;

    void GetSize(DWORD* width, DWORD* height) const;
    DWORD GetWidth() const { return m_width; }
    DWORD GetHeight() const { return m_height; }
    void GetResolution(LONG* x, LONG* y) const;
    LONG GetXResolution() const { return m_xResolution; }
    LONG GetYResolution() const { return m_yResolution; }
    void SetResolution(LONG x, LONG y);
    void GetResolutionPPM(LONG* x, LONG* y) const;
    void SetResolutionPPM(LONG x, LONG y);
    DWORD GetBitsPerPixel() const { return m_bitsPerPixel; }
    DWORD GetStride() const { return m_stride; }
    DWORD GetRowPadding() const { return m_rowPadding; }
    DWORD GetImageBytes() const { return m_imageBytes; }
    BYTE* GetPixels() { return m_pixels; }
    const BYTE* GetPixels() const { return m_pixels; }
    // Buffer row r (0 = the bottom row of the picture).
    BYTE* GetBufferRow(DWORD row) { return m_pixels + static_cast<size_t>(row) * m_stride; }
    const BYTE* GetBufferRow(DWORD row) const { return m_pixels + static_cast<size_t>(row) * m_stride; }

    int GetFileKind() const { return m_fileKind; }
    void SetFileKind(int kind) { m_fileKind = kind; }
    const CString& GetName() const { return m_name; }
    void SetName(const char* name) { m_name = name ? name : ""; }
    DWORD GetFileSize() const { return m_fileSize; }
    void SetFileSize(DWORD size) { m_fileSize = size; }
    bool IsFlipped() const { return m_flipped; }
    void SetFlipped(bool flipped) { m_flipped = flipped; }

    BOOL HasGrayscalePalette() const;
    BOOL IsColor() const;
    BOOL IsPaletteColor() const;
    // FALSE for 1-bit and grey-palette images, TRUE for height 0, else TRUE
    // when every 3-byte pixel of every row has three equal bytes.
    BOOL IsGreyContent() const;
    DWORD GetPaletteCount() const { return m_paletteCount; }
    const RGBQUAD* GetPalette() const { return m_palette; }
    // Changes to the entries reach the drawing after UpdateColorTable.
    RGBQUAD* GetPalette() { return m_palette; }
    RGBQUAD* CopyPalette() const;
    BOOL GetPaletteEntry(DWORD index, RGBQUAD* out) const;
    // Takes ownership of an array from new RGBQUAD[] (null allowed).
    RGBQUAD* SetPalette(DWORD count, RGBQUAD* palette);
    void UpdateColorTable();
    void SetColorTable(DWORD count, const RGBQUAD* entries);
    // Swap in a colour table for drawing (8 bits or fewer) and put the
    // palette's back; the palette array stays as it is.
    void SetDrawColorTable(DWORD count, const RGBQUAD* entries) { SetColorTable(count, entries); }
    void RestoreDrawColorTable() { UpdateColorTable(); }
    const RGBQUAD* GetColorTable() const;
    DWORD GetColorTableCount() const;
    // The DIB section holding the pixels (still owned by the image): select
    // it into a memory device context to draw it or to draw into it.
    HBITMAP GetBitmapHandle() const { return m_section; }

    BOOL FindNearestPaletteIndex(DWORD colour, BYTE* index) const;
    BOOL FindNearestPaletteIndexColorref(COLORREF colour, BYTE* index) const;
    BOOL MapToPaletteColor(COLORREF colour, COLORREF* out) const;
    BOOL FindNearestInverseIndex(DWORD index, BYTE* out) const;

    int GetBit(DWORD x, DWORD y) const
    {
        return (GetBufferRow(m_height - 1 - y)[x >> 3] >> (7 - (x & 7))) & 1;
    }
    void SetBit(DWORD x, DWORD y, int value)
    {
        BYTE& byte = GetBufferRow(m_height - 1 - y)[x >> 3];
        const BYTE mask = static_cast<BYTE>(0x80u >> (x & 7));
        byte = static_cast<BYTE>((value & 1) ? (byte | mask) : (byte & ~mask));
    }
    BOOL SetBitChecked(DWORD x, DWORD y, int value);
    BOOL GetPixelIndex(DWORD x, DWORD y, BYTE* out) const;
    BOOL SetPixelIndex(DWORD x, DWORD y, BYTE value);
    void SetPixelColorref(DWORD x, DWORD y, COLORREF colour);
    void SetPixelRGBQuad(DWORD x, DWORD y, DWORD colour);
    void SetPixelRGB(DWORD x, DWORD y, BYTE red, BYTE green, BYTE blue);
    BOOL GetPixelColorUnchecked(DWORD x, DWORD y, RGBQUAD* out) const;
    BOOL GetPixelColor(DWORD x, DWORD y, RGBQUAD* out) const;

    // A block of 32 + image bytes + 4 × palette count (delete[] it).
    BYTE* Serialize(int* size) const;
    // The block bytes used, or −1. The stored counts are checked against the
    // block's length: labels bring these blocks in from files.
    static int Deserialize(COIPImage** image, const BYTE* block, size_t length);

    HGLOBAL CreateGlobalDIB(const RGBQUAD* palette, DWORD count) const;
    CBitmap* CreateDDB() const;

    static bool IsSupportedDepth(DWORD bitsPerPixel);

    const CString& GetUserText() const { return m_userText; }
    void SetUserText(const char* text) { m_userText = text ? text : ""; }
    void* GetUserData() const { return m_userData; }
    DWORD GetUserDataSize() const { return m_userDataSize; }
    // Owned data must come from new BYTE[].
    void SetUserData(void* data, DWORD size, bool owned);
    DWORD GetUserValue1() const { return m_userValue1; }
    DWORD GetUserValue2() const { return m_userValue2; }
    void SetUserValues(DWORD first, DWORD second)
    {
        m_userValue1 = first;
        m_userValue2 = second;
    }

private:
    void FreeUserData();
    void FreeSection();
    BOOL CreateSection(const char* name, DWORD width, DWORD height, LONG xResolution, LONG yResolution,
                       DWORD bitsPerPixel, bool fill);
    BOOL FillWhite(bool wholeRows);
    COIPImage* CloneOf(bool copyPixels, bool fill) const;
    int DrawStretched(CDC* dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                      int sourceHeight) const;

    int m_fileKind = 0;
    CString m_name;
    DWORD m_fileSize = 0;
    bool m_flipped = false;
    DWORD m_width = 0;
    DWORD m_height = 0;
    LONG m_xResolution = 0;
    LONG m_yResolution = 0;
    DWORD m_bitsPerPixel = 24;
    DWORD m_paletteCount = 0;
    RGBQUAD* m_palette = nullptr;
    DWORD m_rowPadding = 0;
    DWORD m_stride = 0;
    DWORD m_imageBytes = 0;
    // The DIB section (bottom-up, BI_RGB, the colour table mirroring the
    // palette) and its bits. Device contexts draw the section itself, and
    // code in other binaries reads it through the handle.
    HBITMAP m_section = nullptr;
    BYTE* m_pixels = nullptr;
    CString m_userText;
    void* m_userData = nullptr;
    DWORD m_userDataSize = 0;
    bool m_userDataOwned = false;
    DWORD m_userValue1 = 0;
    DWORD m_userValue2 = 0;
};

double OIPDpiFromPixelsPerMetre(double pixelsPerMetre);
double OIPDpiFromPixelSpacing(double millimetres);
