// libFuzzer target for the images capture plug-ins deliver: the input is
// read as a DICOM file and taken through CCaptureSession::ProcessAcquiredImage
// into an open patient's study (compression, stamping, descriptions, text
// limits, the wrapper), with the saving chain installed as a recorder. No
// crash, hang or read outside a buffer.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "Ko/DicomDataset.h"
#include "capture/capture_road.h"
#include "configuration/program_configuration.h"
#include "dicom_adapters/current_study_context.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "platform/known_folders.h"
#include "shell/import_export_services.h"
#include "utility/capture_session.h"

namespace {

std::filesystem::path g_root;
int g_saved = 0;

class RecordingSaves : public IImportExportServices {
public:
    BOOL ConvertImageFile(const char*, const char*, int, int, int) override { return FALSE; }
    BOOL SaveAcquiredImageToImagingPaths(const Ko::Dicom::Dataset& dataset) override
    {
        g_saved += !!dataset;
        return TRUE;
    }
    BOOL ImportImages(const char*, const char*, BOOL, BOOL, BOOL, CString&) override { return FALSE; }
    BOOL ExportImageFile(const char*, const char*) override { return FALSE; }
};

class Window : public ICaptureMainWindow {
public:
    CKoDicomImageWrapperList* GetOpenSeries() override { return &images; }
    CStringArray* GetCaptureTextList() override { return nullptr; }
    CKoDicomImageWrapperList images;
};

Window* g_window;
ICaptureMainWindow* LookUp() { return g_window; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/qm-fuzz-acquired-XXXXXX";
    g_root = mkdtemp(pattern);
    setenv(qm::platform::kDataRootVariable, g_root.c_str(), 1);
    theConfiguration.m_autoSaveToFallBin = 0;
    theConfiguration.m_captureIntegrityChecks = 0;
    static RecordingSaves saves;
    InstallImportExportServices(&saves);
    qm::capture::InstallCaptureSessionServices();
    g_window = new Window;
    OSPSetCaptureMainWindowLookup(LookUp);
    Ko::Dicom::Dataset patient;
    SetDicomString(patient, 0x00100020, "FUZZ-1", TRUE);
    theCurrentStudyContext().StartNewStudyForPatient(patient);
    theCurrentStudyContext().CompleteTemplate();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto path = g_root / "delivered.dcm";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    Ko::Dicom::Dataset image{Ko::Path(path.c_str())};
    CCaptureSession& session = OSPGetCaptureSession();
    session.Begin();
    session.SetDateOverwriteFlags(1, 1);
    session.ProcessAcquiredImage(&image);
    g_window->images.DeleteAll();
    return 0;
}
