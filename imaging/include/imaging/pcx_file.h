// PCX files (read only): one plane of 1 or 8 bits, or 24 bits in one or
// three planes, run-length encoded rows; 8-bit files carry their palette in
// the last 769 bytes.
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "utility/status_model.h"

class COIPImage;

#pragma pack(push, 1)
struct OIPPcxHeader {
    BYTE manufacturer;
    BYTE version;
    BYTE encoding;
    BYTE bitsPerPixel;
    int16_t xmin;
    int16_t ymin;
    int16_t xmax;
    int16_t ymax;
    uint16_t horizontalResolution;
    uint16_t verticalResolution;
    BYTE colourMap[48];
    BYTE reserved;
    BYTE planes;
    uint16_t bytesPerLine;
    uint16_t paletteInfo;
    uint16_t horizontalScreenSize;
    uint16_t verticalScreenSize;
    BYTE filler[54];
};
#pragma pack(pop)
static_assert(sizeof(OIPPcxHeader) == 128);

class COIPPcxImage {
public:
    COIPPcxImage() = default;
    virtual ~COIPPcxImage() = default;
    COIPPcxImage(const COIPPcxImage&) = delete;
    COIPPcxImage& operator=(const COIPPcxImage&) = delete;
};

class COIPPcxImageRead : public COIPPcxImage {
public:
    virtual BOOL Read(const char* path, COIPImage* image, OSPPositionCallback progress);

    const OIPPcxHeader& GetHeader() const { return m_header; }
    bool IsDone() const { return m_done; }
    bool IsAborted() const { return m_aborted; }

private:
    OIPPcxHeader m_header{};
    bool m_done = false;
    bool m_aborted = false;
    DWORD m_width = 0;
    DWORD m_height = 0;
    DWORD m_bitsPerPixel = 0;
};

// The file opens and its first byte is 0x0A.
BOOL OIPIsPcxFile(const char* path);
