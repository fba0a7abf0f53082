// The QuillmossKRM program. Before anything else: every later subsystem's
// install function (so each install point holds its implementation), then
// step 0 (a private temporary folder, the data root, the shipped files),
// then the start-up sequence with the main dialog. Exit code 0 after the
// main dialog or a hand-over to a running instance, 1 when start-up ended,
// 2 when a command could not be handed over to the running instance.
#include <cstdio>

#include "install_program_parts.h"
#include "platform/data_file_mode.h"
#include "platform/fatal_signal_report.h"
#include "shell/data_root_preparation.h"
#include "shell/quillmoss_app.h"

int main()
{
    // Before anything is written: patient data is private to this user
    // (or this group, when the data root is shared).
    qm::platform::ApplyDataFileMask();
    // A crash seen only now and then leaves its cause in the program's output.
    qm::platform::InstallFatalSignalReport("QuillmossKRM");
    InstallProgramParts();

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
