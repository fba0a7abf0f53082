// The start of a capture session: the one global session object is reset
// and gathers what every image of the coming capture needs. The services
// of the DICOM layer, the databases, the configuration and the main window
// are reached through the interfaces below, which those parts implement.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/afx.h"

namespace Ko::Dicom {
struct IDataset;
class Dataset;
}  // namespace Ko::Dicom
class CKoDicomImageWrapper;
class CKoDicomImageWrapperList;

// The extra patient information database's answer: the record's slot
// number and the 768-byte record.
struct _KRMPatientExtraInfoSlot {
    uint32_t slot;
    BYTE record[768];
};
static_assert(sizeof(_KRMPatientExtraInfoSlot) == 772);

// The image database folder's description record, owned by the session.
class ICaptureDatabaseInfo {
public:
    virtual ~ICaptureDatabaseInfo() = default;
    virtual void Clear() = 0;
    virtual BOOL Read(const char* folder) = 0;
};

// What the capture start asks of the rest of the program.
class ICaptureSessionServices {
public:
    virtual ~ICaptureSessionServices() = default;
    // Configuration: whether UIDs come from a UID server, under which root,
    // and the image database folder (path variables expanded when asked).
    virtual BOOL IsUidServerUsed() = 0;
    virtual CString GetUidRoot() = 0;
    virtual CString GetDatabaseFolder(BOOL expand) = 0;
    // DICOM layer: a new UID under the root, and whether the last one came
    // from the server; the open patient's dataset (null when none).
    virtual CString GenerateUidWithRoot(const char* root) = 0;
    virtual BOOL WasUidServerReached() = 0;
    virtual Ko::Dicom::IDataset* GetOpenPatientDataset() = 0;
    virtual CString GetDicomString(Ko::Dicom::IDataset* dataset, DWORD tag, BOOL join, const char* separator) = 0;
    virtual double GetDicomDate(Ko::Dicom::IDataset* dataset, DWORD tag) = 0;
    // The extra patient information database: the slot found, or -1.
    virtual int FindPatientExtraInfo(const char* id, const char* name, double birthDate, const char* sex,
                                     _KRMPatientExtraInfoSlot& found) = 0;
    virtual std::unique_ptr<ICaptureDatabaseInfo> CreateDatabaseInfo() = 0;
};

// The two lists of the main window that a capture fills; the main window
// implements this next to its window class.
class ICaptureMainWindow {
public:
    virtual ~ICaptureMainWindow() = default;
    virtual CKoDicomImageWrapperList* GetOpenSeries() = 0;
    virtual CStringArray* GetCaptureTextList() = 0;
};

// Installs the program's services (not owned); null removes them. The
// dataset readers and Begin need them.
void OSPSetCaptureSessionServices(ICaptureSessionServices* services);
ICaptureSessionServices* OSPGetCaptureSessionServices();

// Installs how Begin finds the calling thread's main window (the window
// layer's accessor); null: no main window.
void OSPSetCaptureMainWindowLookup(ICaptureMainWindow* (*lookup)());

inline constexpr DWORD kTagSOPInstanceUID = 0x00080018;
inline constexpr DWORD kTagModality = 0x00080060;
inline constexpr DWORD kTagPatientName = 0x00100010;
inline constexpr DWORD kTagPatientID = 0x00100020;
inline constexpr DWORD kTagPatientBirthDate = 0x00100030;
inline constexpr DWORD kTagPatientSex = 0x00100040;

// Whether each image's study, respectively series, date and time are
// overwritten with the current study's.
struct CaptureDateRules {
    BYTE overwriteStudyDateTime = 0;
    BYTE overwriteSeriesDateTime = 0;
};

// The first value of (0008,0018) / (0008,0060), empty when absent or when
// no DICOM layer is installed.
CString GetDicomSOPInstanceUID(Ko::Dicom::IDataset* dataset);
CString GetDicomModality(Ko::Dicom::IDataset* dataset);

class CCaptureSession {
public:
    CCaptureSession();
    ~CCaptureSession();
    CCaptureSession(const CCaptureSession&) = delete;
    CCaptureSession& operator=(const CCaptureSession&) = delete;

    void Begin();
    // Whether each image's study, respectively series, date and time are
    // overwritten with the current study's.
    void SetDateOverwriteFlags(BYTE overwriteStudyDateTime, BYTE overwriteSeriesDateTime)
    {
        m_seriesFlagA = overwriteStudyDateTime;
        m_seriesFlagB = overwriteSeriesDateTime;
    }
    // The first image open when the capture began (borrowed), or null.
    void SetReferenceImage(const Ko::Dicom::Dataset* image) { m_referenceImage = image; }
    const Ko::Dicom::Dataset* GetReferenceImage() const { return m_referenceImage; }

    // The saving road of each acquired image (capture_road.cpp).
    // With the session's date rules, or with the ones given (the session's
    // stay as they are).
    bool ProcessAcquiredImage(Ko::Dicom::Dataset* dataset);
    bool ProcessAcquiredImage(Ko::Dicom::Dataset* dataset, const CaptureDateRules& dates);
    bool SaveAcquiredImage(CKoDicomImageWrapper* image);
    void StandardizeStudyDescriptions(CKoDicomImageWrapperList* list);
    void CheckImageIntegrity(const Ko::Dicom::Dataset& dataset, CKoDicomImageWrapperList* list);
    void CheckFallbinLeftovers();
    void SetFirstEntry(uint32_t value) { m_firstEntry = value; }

    CKoDicomImageWrapperList* GetOpenSeries() const { return m_openSeries; }
    uint32_t GetImageNumber() const { return m_imageNumber; }
    void SetImageNumber(uint32_t number) { m_imageNumber = number; }
    // Empty, or the UID the server issued: each image's SOP instance UID is
    // then this UID, ".", the image number.
    const CString& GetServerUid() const { return m_serverUid; }
    BYTE GetSeriesFlagA() const { return m_seriesFlagA; }
    BYTE GetSeriesFlagB() const { return m_seriesFlagB; }
    ICaptureDatabaseInfo* GetDatabaseInfo() const { return m_databaseInfo.get(); }
    uint32_t GetFirstEntry() const { return m_firstEntry; }
    BOOL IsPatientFound() const { return m_patientFound; }
    const _KRMPatientExtraInfoSlot& GetPatientRecord() const { return m_patientRecord; }
    CStringArray* GetCaptureTextList() const { return m_textList; }
    uint32_t GetImagesInCapture() const { return m_imagesInCapture; }
    void SetImagesInCapture(uint32_t count) { m_imagesInCapture = count; }

private:
    void Clear();

    CKoDicomImageWrapperList* m_openSeries = nullptr;
    uint32_t m_imageNumber = 1;
    CString m_serverUid;
    BYTE m_seriesFlagA = 0;
    BYTE m_seriesFlagB = 0;
    std::unique_ptr<ICaptureDatabaseInfo> m_databaseInfo;
    uint32_t m_firstEntry = 0;
    BOOL m_patientFound = FALSE;
    _KRMPatientExtraInfoSlot m_patientRecord{};
    CStringArray* m_textList = nullptr;
    uint32_t m_imagesInCapture = 0;
    const Ko::Dicom::Dataset* m_referenceImage = nullptr;
};

// The one session of the program.
CCaptureSession& OSPGetCaptureSession();
