// libFuzzer target for the images capture plug-ins deliver: the input is
// read as a DICOM file and taken through CCaptureSession::ProcessAcquiredImage
// into an open patient's study (compression, stamping, descriptions, text
// limits, the wrapper) and stored in a scratch image database, each image
// deleted again after its run. Boxes and file dialogs are answered (the
// image discarded). No crash, hang or read outside a buffer.
#include <stdlib.h>

#include <QFileDialog>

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
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/patients_database.h"
#include "databases/to_store_queue.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "capture/capture_session.h"
#include "fuzz_offscreen_ui.h"

namespace {

std::filesystem::path g_root;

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
    // Stamping draws text, and fontconfig keeps its caches for the process.
    qm::fuzz::StartOffscreenUi();
    char pattern[] = "/tmp/qm-fuzz-acquired-XXXXXX";
    g_root = mkdtemp(pattern);
    setenv(qm::platform::kDataRootVariable, g_root.c_str(), 1);
    theConfiguration.m_autoSaveToFallBin = 0;
    theConfiguration.m_captureIntegrityChecks = 0;
    qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDYES; });
    SetFileDialogHook([](QFileDialog& dialog) { static_cast<QDialog&>(dialog).reject(); });
    const std::string database = (g_root / "Database").string();
    std::filesystem::create_directories(database);
    theConfiguration.m_databaseAccessScheme = 0;
    theConfiguration.m_databaseEngines = 1;
    theConfiguration.m_autoAddToStore = 0;
    thePatientsDatabase.OpenPath((database + "/" + CKRMDatabasePatients::kFileName).c_str());
    theToStoreDatabase.OpenPath((database + "/" + CKRMDatabaseToStore::kFileName).c_str());
    theFailedStoresDatabase.OpenPath((database + "/" + CKRMDatabaseFailedStores::kFileName).c_str());
    theImageDatabase.Mount(database.c_str());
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
    for (INT_PTR i = 0; i < g_window->images.GetCount(); ++i)
        theImageDatabase.DeleteImage(GetDicomString(*g_window->images[i], 0x00080018), FALSE);
    g_window->images.DeleteAll();
    return 0;
}
