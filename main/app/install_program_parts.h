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
#include "databases/administrator_password_dlg.h"
#include "databases/database_info.h"
#include "import_export/install.h"
#include "pages/install.h"
#include "preferences/install.h"
#include "printing_install/install.h"
#include "shell/find_data_servers_dlg.h"
#include "shell/quillmoss_app.h"

inline void InstallProgramParts()
{
    qm::annotations::InstallAnnotations();
    qm::printing::InstallPrinting();
    qm::import_export::InstallImportExport();
    qm::capture::InstallCapture();
    qm::capture_dialogs::InstallCaptureDialogs();
    qm::preferences::InstallPreferences();
    qm::pages::InstallPages();
    qm::capture::InstallImageAlgorithmHost();
    KRMInstallAdministratorPasswordPrompt();
    InstallDatabaseNames();
    InstallFindDataServers();
    CQuillmossKRMApp::SetExtensionMessageFilter(
        [](MSG* message) { return qm::capture::GetIXDLLManager().PreTranslateMessage(message); });
}
