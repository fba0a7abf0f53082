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
