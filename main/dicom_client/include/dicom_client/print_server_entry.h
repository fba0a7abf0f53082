// One DICOM printer: the network part of a server definition plus the film
// session, film box and image box settings a print job sends, and how the
// patient's information goes onto the printed image. Texts hold the DICOM
// defined terms as sent; kDoNotSpecify means the attribute is left out.
#pragma once

#include <cstdint>

#include "dicom_client/server_entry.h"

inline constexpr const char* kDoNotSpecify = "<DO NOT SPECIFY>";
inline constexpr const char* kAutoDecimate = "<AUTO DECIMATE>";
inline constexpr const char* kAutoZoomToFit = "<AUTO ZOOM TO FIT>";

class CKoDicomPrintServerEntry : public CKoDicomServerEntry {
public:
    enum PrintableType : uint32_t { Grayscale = 1, Color = 2 };
    enum InformationAmount : uint32_t { MinimumInformation = 0, StandardInformation = 1, AllInformation = 2 };

    static constexpr uint32_t kPrinterListMagic = 0x98723645;
    static constexpr uint32_t kOlderPrinterListMagic = 0x65568568;
    // Printer lists whose entries carry the base part in the server list's
    // older layouts.
    static constexpr uint32_t kBaseLayoutPrinterListMagic = 0x93286592;
    static constexpr uint32_t kPrinterListVersion = 1;

    CKoDicomPrintServerEntry();
    CKoDicomPrintServerEntry(const CKoDicomPrintServerEntry& other);
    CKoDicomPrintServerEntry& operator=(const CKoDicomPrintServerEntry& other);
    ~CKoDicomPrintServerEntry() override;

    void Reset() override;
    BOOL Read(COSPBufferedFile& file, uint32_t listMagic, uint32_t listVersion) override;
    BOOL Write(COSPMemoryFile& file) const override;
    BOOL ReadFirstFormat(COSPBufferedFile& file, uint32_t listMagic, uint32_t listVersion) override;
    virtual BOOL GetFilmSizeInches(double& width, double& height) const;
    virtual BOOL ReadPrinterRecord(COSPBufferedFile& file, uint32_t listMagic, uint32_t listVersion);

    void CopyFrom(const CKoDicomPrintServerEntry& other);
    BOOL Equals(const CKoDicomPrintServerEntry& other) const;

    uint32_t m_printableTypes = Grayscale;
    CString m_destination;
    CString m_medium;
    uint32_t m_copies = 1;
    CString m_priority;
    CString m_displayFormat;
    CString m_orientation;
    CString m_filmSize;
    CString m_configurationInformation;
    CString m_magnification;
    CString m_smoothing;  // edited and stored, never sent
    CString m_trim;
    int32_t m_minimumDensity = -1;  // hundredths of optical density; -1 not sent
    int32_t m_maximumDensity = -1;
    CString m_borderDensity;  // "BLACK", "WHITE" or empty for the number
    int32_t m_borderDensityValue = -1;
    CString m_emptyImageDensity;
    int32_t m_emptyImageDensityValue = -1;
    CString m_resolution;
    CString m_polarity;
    CString m_decimateCrop;
    uint32_t m_patientInFilmSession = 0;
    uint32_t m_annotationObject = 0;
    CString m_annotationDisplayFormat;  // edited, stored and logged, never sent
    uint32_t m_annotationPosition = 1;
    uint32_t m_patientTextOnImage = 0;
    uint32_t m_informationAmount = StandardInformation;
    uint32_t m_textAtTop = 0;
    uint32_t m_textOverlay = 0;
    uint32_t m_textSize = 12;  // points, 5 to 100
    uint32_t m_bold = 1;
    uint32_t m_whiteOnBlack = 1;

private:
    BOOL ReadPrinterFields(COSPBufferedFile& file);
    void ResetPrinterFields();
};

// The film size table; the text compares ignoring case. Unknown texts give
// 0 x 0 and FALSE.
BOOL GetFilmSizeInches(const char* filmSize, double& width, double& height);
// "Grayscale" and "Color" joined by ", "; empty for neither.
CString FormatPrintableTypes(uint32_t printableTypes);
