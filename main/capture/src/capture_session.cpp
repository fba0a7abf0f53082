/*
 * Holds the state of the running capture in one program-wide session and fills it when a capture
 * begins. The program first installs two hooks, a service object and a main window lookup; neither
 * is owned here, so both must stay valid. Begin clears the old state, reads the UID root, patient
 * record and database information through the services, and takes the open series and text list
 * from the main window. Without a hook, the values it would supply stay cleared.
 */
#include "capture/capture_session.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<ICaptureSessionServices*> g_services{nullptr};
std::atomic<ICaptureMainWindow* (*)()> g_mainWindowLookup{nullptr};

CString FirstValue(Ko::Dicom::IDataset* dataset, DWORD tag)
{
    // Loaded once, so the null check and the call below use the same object even if another is
    // installed meanwhile.
    ICaptureSessionServices* services = g_services.load();
    if (services == nullptr || dataset == nullptr)
        return CString();
    return services->GetDicomString(dataset, tag, FALSE, "; ");
}

}  // namespace

void OSPSetCaptureSessionServices(ICaptureSessionServices* services)
{
    g_services.store(services);
}

ICaptureSessionServices* OSPGetCaptureSessionServices()
{
    return g_services.load();
}

void OSPSetCaptureMainWindowLookup(ICaptureMainWindow* (*lookup)())
{
    g_mainWindowLookup.store(lookup);
}

CString GetDicomSOPInstanceUID(Ko::Dicom::IDataset* dataset)
{
    return FirstValue(dataset, kTagSOPInstanceUID);
}

CString GetDicomModality(Ko::Dicom::IDataset* dataset)
{
    return FirstValue(dataset, kTagModality);
}

CCaptureSession::CCaptureSession() = default;
CCaptureSession::~CCaptureSession() = default;

void CCaptureSession::Clear()
{
    m_openSeries = nullptr;
    m_textList = nullptr;
    m_imageNumber = 1;
    m_serverUid.Empty();
    m_seriesFlagA = 0;
    m_seriesFlagB = 0;
    m_firstEntry = 0;
    m_patientFound = FALSE;
    std::memset(&m_patientRecord, 0, sizeof(m_patientRecord));
    m_imagesInCapture = 0;
    m_referenceImage = nullptr;
    // The object is emptied but kept, so Begin has to create it only once.
    if (m_databaseInfo)
        m_databaseInfo->Clear();
}

void CCaptureSession::Begin()
{
    Clear();
    ICaptureSessionServices* services = g_services.load();
    if (services != nullptr) {
        if (!m_databaseInfo) {
            m_databaseInfo = services->CreateDatabaseInfo();
            if (m_databaseInfo)
                m_databaseInfo->Clear();
        }
        if (services->IsUidServerUsed()) {
            m_serverUid = services->GenerateUidWithRoot(services->GetUidRoot());
            // Only a UID the server issued serves as the capture's root.
            if (!services->WasUidServerReached())
                m_serverUid.Empty();
        }
        Ko::Dicom::IDataset* patient = services->GetOpenPatientDataset();
        // With no open patient, or none found, the patient record stays zeroed and m_patientFound
        // stays false, and images get no extra demographics.
        if (patient != nullptr) {
            const CString name = services->GetDicomString(patient, kTagPatientName, FALSE, "; ");
            const CString id = services->GetDicomString(patient, kTagPatientID, FALSE, "; ");
            const double birthDate = services->GetDicomDate(patient, kTagPatientBirthDate);
            const CString sex = services->GetDicomString(patient, kTagPatientSex, FALSE, "; ");
            _KRMPatientExtraInfoSlot found{};
            if (services->FindPatientExtraInfo(id, name, birthDate, sex, found) != -1) {
                m_patientFound = TRUE;
                m_patientRecord = found;
            }
        }
        if (m_databaseInfo)
            m_databaseInfo->Read(services->GetDatabaseFolder(1));
    }
    ICaptureMainWindow* (*lookup)() = g_mainWindowLookup.load();
    // Either the lookup or the window it returns may be null; the open series then stays null and
    // acquired images are refused.
    if (ICaptureMainWindow* mainWindow = lookup ? lookup() : nullptr) {
        m_openSeries = mainWindow->GetOpenSeries();
        m_textList = mainWindow->GetCaptureTextList();
    }
}

CCaptureSession& OSPGetCaptureSession()
{
    static CCaptureSession session;
    return session;
}
