// TIFF files through libtiff: pages of 1, 8 and 24 bits into COIPImage,
// 16-bit grey pages into COIPImage16Bit, and one-page files of either kind.
#pragma once

#include "platform/afx.h"
#include "utility/status_model.h"

class COIPImage;
class COIPImage16Bit;

class COIPTiffImage {
public:
    COIPTiffImage() = default;
    virtual ~COIPTiffImage() = default;
    COIPTiffImage(const COIPTiffImage&) = delete;
    COIPTiffImage& operator=(const COIPTiffImage&) = delete;

    bool IsAborted() const { return m_aborted; }

protected:
    bool m_aborted = false;
};

class COIPTiffImageRead : public COIPTiffImage {
public:
    virtual int GetPageCount(const char* path);
    virtual BOOL Read16(const char* path, COIPImage16Bit* image, DWORD page, OSPPositionCallback progress);
    virtual BOOL Read(const char* path, COIPImage* image, DWORD page, OSPPositionCallback progress);
    virtual BOOL GetPageNumber(const char* path, DWORD page, WORD* number);
    virtual CString GetDescription(const char* path);
    // Later reads of 8-bit grey and 24-bit pages average blocks of 2 × 2,
    // 4 × 4 or 8 × 8 pixels as the strips arrive (the largest whose longer
    // side keeps at least `longerSide` pixels; edge blocks average the pixels
    // they have), so that a thumbnail never holds the whole picture; 0 reads
    // the whole picture again. Other pages are read whole.
    void SetLeastLongerSide(uint32_t longerSide) { m_leastLongerSide = longerSide; }
    // The size the page itself records, known after a read got its header.
    DWORD GetFileWidth() const { return m_fileWidth; }
    DWORD GetFileHeight() const { return m_fileHeight; }

private:
    uint32_t m_leastLongerSide = 0;
    DWORD m_fileWidth = 0;
    DWORD m_fileHeight = 0;
};

class COIPTiffImageWrite : public COIPTiffImage {
public:
    // The file is written beside the target and renamed over it only when
    // complete: a failure or Esc leaves no file, or the old one unchanged.
    virtual BOOL Write16(const char* path, const COIPImage16Bit* image, OSPPositionCallback progress);
    virtual BOOL Write(const char* path, COIPImage* image, OSPPositionCallback progress);

    WORD m_compression = 1;
    CString m_description;
    CString m_artist;
};

BOOL OIPIsTiffFile(const char* path);
