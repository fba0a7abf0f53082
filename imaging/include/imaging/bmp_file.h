// Windows BMP files of 1, 8 and 24 bits per pixel: plain rows and 8-bit
// run-length rows are read, plain rows written. Progress per row; Esc stops.
#pragma once

#include "platform/afx.h"
#include "platform/dib_records.h"
#include "utility/status_model.h"

class COIPImage;

class COIPBmpImage {
public:
    COIPBmpImage() = default;
    virtual ~COIPBmpImage() = default;
    COIPBmpImage(const COIPBmpImage&) = delete;
    COIPBmpImage& operator=(const COIPBmpImage&) = delete;

    const BITMAPFILEHEADER& GetFileHeader() const { return m_fileHeader; }
    const BITMAPINFOHEADER& GetInfoHeader() const { return m_infoHeader; }

protected:
    BITMAPFILEHEADER m_fileHeader{};
    BITMAPINFOHEADER m_infoHeader{};
};

class COIPBmpImageRead : public COIPBmpImage {
public:
    virtual BOOL Read(const char* path, COIPImage* image, OSPPositionCallback progress);

    bool IsDone() const { return m_done; }
    bool IsAborted() const { return m_aborted; }

private:
    bool m_done = false;
    bool m_aborted = false;
    DWORD m_bitsPerPixel = 0;
    bool m_endOfBitmap = false;

    friend class COIPBmpRowDecoder;
};

class COIPBmpImageWrite : public COIPBmpImage {
public:
    virtual BOOL Write(const char* path, COIPImage* image, OSPPositionCallback progress);

    bool IsAborted() const { return m_aborted; }

private:
    bool m_aborted = false;
    DWORD m_bitsPerPixel = 0;
};

// Both of the first two bytes read and "BM".
BOOL OIPIsBmpFile(const char* path);
