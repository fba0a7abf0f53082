// The QuillmossKRM program. Before anything else: every later subsystem's
// install function (so each install point holds its implementation), then
// step 0 (a private temporary folder, the data root, the shipped files),
// then the start-up sequence with the main dialog. Exit code 0 after the
// main dialog or a hand-over to a running instance, 1 when start-up ended.
#include <cstdio>

#include "annotations/install.h"
#include "capture/install.h"
#include "capture/image_algorithm_install.h"
#include "capture/ixdll_manager.h"
#include "capture_dialogs/install.h"
#include "databases/administrator_password_dlg.h"
#include "import_export/install.h"
#include "preferences/install.h"
#include "pages/install.h"
#include "printing/install.h"
#include "shell/data_root_preparation.h"
#include "shell/find_data_servers_dlg.h"
#include "shell/quillmoss_app.h"

int main()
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
    InstallFindDataServers();
    CQuillmossKRMApp::SetExtensionMessageFilter(
        [](MSG* message) { return qm::capture::GetIXDLLManager().PreTranslateMessage(message); });

    if (qm::shell::MakePrivateTempFolder().empty())
        std::fprintf(stderr, "QuillmossKRM: no private temporary folder could be made; using the inherited one\n");
    if (!qm::shell::PrepareDataRoot(qm::shell::GetShippedFolder())) {
        std::fprintf(stderr, "QuillmossKRM: the data folder cannot be created\n");
        return 1;
    }

    CQuillmossKRMApp& app = theApp();
    app.InitInstance();
    return app.ExitInstance();
}
