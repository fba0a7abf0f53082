// Baseline JPEG (JFIF) files through libjpeg: 8-bit grey and 24-bit colour
// pictures, resolution in the JFIF header.
#pragma once

#include "platform/afx.h"
#include "utility/status_model.h"

class COIPImage;

class COIPJpegImage {
public:
    COIPJpegImage() = default;
    virtual ~COIPJpegImage() = default;
    COIPJpegImage(const COIPJpegImage&) = delete;
    COIPJpegImage& operator=(const COIPJpegImage&) = delete;

    bool IsAborted() const { return m_aborted; }

protected:
    bool m_aborted = false;
};

class COIPJpegImageRead : public COIPJpegImage {
public:
    // Clears the JPEG error text.
    COIPJpegImageRead();
    virtual BOOL Read(const char* path, COIPImage* image, OSPPositionCallback progress);
    // Later reads decode at the smallest of libjpeg's scales (1/1, 1/2, 1/4,
    // 1/8) whose longer side is still at least `longerSide` pixels; 0 reads
    // the whole picture again.
    void SetLeastLongerSide(uint32_t longerSide) { m_leastLongerSide = longerSide; }
    // The size the file itself records, known after a read got its header.
    DWORD GetFileWidth() const { return m_fileWidth; }
    DWORD GetFileHeight() const { return m_fileHeight; }

private:
    uint32_t m_leastLongerSide = 0;
    DWORD m_fileWidth = 0;
    DWORD m_fileHeight = 0;
};

class COIPJpegImageWrite : public COIPJpegImage {
public:
    // The file is coded in memory and replaces the target only when complete:
    // a failure or Esc leaves no file, or the old one unchanged.
    virtual BOOL Write(const char* path, COIPImage* image, int quality, OSPPositionCallback progress);
};

BOOL OIPIsJpegFile(const char* path);
// libjpeg's last message (at most 200 characters).
const CString& OIPGetJpegErrorText();
