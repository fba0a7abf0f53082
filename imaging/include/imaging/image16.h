// A grey image of 16-bit samples (1 to 16 significant bits) outside any DIB:
// radiographs with more than 8 bits per pixel. Row 0, the first row in
// memory, is the bottom row of the picture, as a COIPImage's buffer rows.
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "platform/global_memory.h"

class COIPImage16Bit {
public:
    COIPImage16Bit() = default;
    COIPImage16Bit(const COIPImage16Bit* source, bool copySamples);
    COIPImage16Bit(const COIPImage16Bit&) = delete;
    COIPImage16Bit& operator=(const COIPImage16Bit&) = delete;

    virtual ~COIPImage16Bit();
    virtual BOOL IsValid() const;
    virtual void Reset();
    virtual BOOL CopyFrom(const COIPImage16Bit* source, bool copySamples);
    virtual BOOL Attach(uint16_t* samples, DWORD width, LONG height, DWORD pitch, DWORD bitsStored, bool owned);
    virtual BOOL Create(DWORD width, LONG height, DWORD pitch, DWORD bitsStored, LONG xResolution, LONG yResolution);
    virtual BOOL Create(DWORD width, LONG height, DWORD bitsStored);
    virtual void TakeOver(COIPImage16Bit* source);
    virtual void TakeAttachment(COIPImage16Bit* source);
    virtual BOOL CopySamples(const COIPImage16Bit* source);
    virtual COIPImage16Bit* Clone() const;
    virtual uint16_t* DetachSamples();
    virtual void GetSize(DWORD* width, LONG* height) const;
    virtual void GetResolution(LONG* x, LONG* y) const;
    virtual void GetResolutionPPM(LONG* x, LONG* y) const;
    virtual DWORD GetWidth() const { return m_width; }
    virtual LONG GetHeight() const { return m_height; }
    virtual LONG GetXResolution() const { return m_xResolution; }
    virtual LONG GetYResolution() const { return m_yResolution; }
    virtual LONG GetXResolutionPPM() const;
    virtual LONG GetYResolutionPPM() const;
    virtual DWORD GetPitch() const { return m_pitch; }
    virtual DWORD GetRowPadding() const { return m_pitch - m_width; }
    virtual DWORD GetBitsStored() const { return m_bitsStored; }
    virtual DWORD GetLevelCount() const { return 1u << m_bitsStored; }
    virtual DWORD GetMaxValue() const { return (1u << m_bitsStored) - 1; }
    virtual DWORD GetSampleCount() const { return static_cast<DWORD>(m_height) * m_pitch; }
    virtual uint16_t* GetSamples() const { return m_samples; }
    virtual uint16_t* GetRow(LONG y) const { return m_samples + static_cast<size_t>(y) * m_pitch; }
    virtual uint16_t* GetPixelPtr(DWORD x, LONG y) const { return GetRow(y) + x; }
    virtual void SetResolution(LONG x, LONG y);
    virtual void SetResolutionPPM(LONG x, LONG y);
    virtual void SetBitsStored(DWORD bits) { m_bitsStored = bits; }

    // A packed 16-bit DIB in new movable global memory: 40-byte header
    // (width = pitch rounded up to even, 16 bits, no colour table), then the
    // rows in this image's order. Null when invalid or out of memory.
    HGLOBAL CreateGlobalDIB() const;

    const CString& GetUserText() const { return m_userText; }
    void SetUserText(const char* text) { m_userText = text ? text : ""; }
    void* GetUserData() const { return m_userData; }
    // Owned data must come from new BYTE[].
    void SetUserData(void* data, DWORD size, bool owned);
    DWORD GetUserValue1() const { return m_userValue1; }
    DWORD GetUserValue2() const { return m_userValue2; }

private:
    void FreeUserData();

    uint16_t* m_samples = nullptr;
    DWORD m_width = 0;
    DWORD m_pitch = 0;
    LONG m_height = 0;
    LONG m_xResolution = 0;
    LONG m_yResolution = 0;
    DWORD m_bitsStored = 0;
    bool m_samplesOwned = true;
    CString m_userText;
    void* m_userData = nullptr;
    DWORD m_userDataSize = 0;
    bool m_userDataOwned = false;
    DWORD m_userValue1 = 0;
    DWORD m_userValue2 = 0;
};
