// Every later subsystem's install function, in the order the program needs
// them (so each install point holds its implementation before start-up).
// The program's main calls it first; the tests that check the program's
// paths call the same list, so they see what the program sees.
#pragma once

#include "annotations/install.h"
#include "capture/image_algorithm_install.h"
#include "capture/install.h"
#include "capture/ixdll_manager.h"
#include "capture_dialogs/install.h"
#include "configuration/program_configuration.h"
#include "databases/administrator_password_dlg.h"
#include "databases/database_info.h"
#include "databases/image_store_context.h"
#include "databases/patients_database.h"
#include "databases/to_store_queue.h"
#include "dicom_client/client_image_store.h"
#include "import_export/install.h"
#include "pages/install.h"
#include "preferences/install.h"
#include "printing_install/install.h"
#include "shell/find_data_servers_dlg.h"
#include "shell/quillmoss_app.h"
#include "shell/shell_image_store.h"

// What every store of an image works with, built once: the program's
// patients database, its forwarding queue and its configuration. Handed to
// the parts that store images before any of them runs.
inline const ImageStoreContext& ProgramImageStoreContext()
{
    static const ImageStoreContext context{thePatientsDatabase, theToStoreDatabase, theConfiguration};
    return context;
}

inline void InstallProgramParts()
{
    const ImageStoreContext& store = ProgramImageStoreContext();
    InstallImageStoreContext(store);
    qm::annotations::InstallAnnotations();
    qm::printing::InstallPrinting();
    qm::import_export::InstallImportExport(store);
    InstallDicomClientImageStore(store);
    qm::shell::InstallShellImageStore(store);
    qm::capture::InstallCapture(store);
    qm::capture_dialogs::InstallCaptureDialogs();
    qm::preferences::InstallPreferences();
    qm::pages::InstallPages(store);
    qm::capture::InstallImageAlgorithmHost();
    KRMInstallAdministratorPasswordPrompt();
    InstallDatabaseNames();
    InstallFindDataServers();
    CQuillmossKRMApp::SetExtensionMessageFilter(
        [](MSG* message) { return qm::capture::GetIXDLLManager().PreTranslateMessage(message); });
}
