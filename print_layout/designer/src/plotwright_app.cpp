/*
 * Starts the program: prepares the folder and the teeth definition, registers the shared
 * background and runs the main dialog modally. InitInstance fixes the order, since the folder must
 * exist before the definition is copied into it and the background before a dialog looks it up.
 */
#include "plotwright/plotwright_app.h"

#include <filesystem>
#include <system_error>

#include "controls/designer_dialog_helpers.h"
#include "plotwright/layouts_folder.h"
#include "plotwright/plotwright_dlg.h"
#include "plotwright/program_teeth_definition.h"
#include "utility_ui/background_set.h"
#include "utility/paths_status.h"

namespace plotwright {

namespace fs = std::filesystem;

namespace {

constexpr UINT kBackgroundPicture = 136;

}  // namespace

CString GetShippedTeethDefinitionPath()
{
    std::error_code error;
    // On Linux this link names the running executable, so /opt/app/designer leads to
    // /opt/app/Shipped/Bin. A failed read returns an empty path, which InstallTeethDefinition
    // checks for.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return CString();
    return CString((program.parent_path() / "Shipped" / "Bin" / "OSP_TeethDefinition.TDF").c_str());
}

BOOL InstallTeethDefinition()
{
    const CString target = GetTeethDefinitionPath();
    // A definition already in place is kept, never overwritten.
    if (OSPFileExists(target))
        return TRUE;
    const CString shipped = GetShippedTeethDefinitionPath();
    if (shipped.IsEmpty() || !OSPFileExists(shipped))
        return FALSE;
    std::error_code error;
    fs::copy_file(shipped.GetString(), target.GetString(), fs::copy_options::skip_existing, error);
    return !error && OSPFileExists(target);
}

void RegisterProgramBackground()
{
    COSPBackgroundSet& backgrounds = OSPGetBackgroundSet();
    if (backgrounds.Find(1, 0) != nullptr)
        return;
    COSPBackground* background = backgrounds.Add(1, 0);
    background->SetBitmap(kBackgroundPicture);
    background->SetAnchor(OSP_ANCHOR_TOP_LEVEL);
    background->SetColor(qm::controls::kDesignerGrey);
}

BOOL CPlotwrightApp::InitInstance()
{
    EnsureLayoutsFolder();
    InstallTeethDefinition();
    // Without a teeth definition the charts show no teeth; nothing more.
    LoadProgramTeethDefinition();
    RegisterProgramBackground();
    CPlotwrightDlg dialog;
    dialog.DoModal();
    // FALSE ends the application without entering a message loop; the modal dialog ran its own.
    return FALSE;
}

}  // namespace plotwright
