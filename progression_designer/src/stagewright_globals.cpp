#include "progression_designer/stagewright_globals.h"

#include "platform/known_folders.h"
#include "platform/ui/system_metrics.h"
#include "utility/background_set.h"
#include "utility/file_names.h"

CString GetProgressionFolder() { return CString(qm::platform::ProgramFolder(qm::platform::kBinFolderName).c_str()); }

CString GetTeethDefinitionPath() { return GetProgressionFolder() + "/OSP_TeethDefinition.TDF"; }

CString MakeNewProgressionPath(const char* name)
{
    return OSPMakeUniqueFilePath(GetProgressionFolder(), name, "Progression");
}

COSPTeethDefinition& theStagewrightTeethDefinition()
{
    static COSPTeethDefinition definition;
    return definition;
}

UINT& theStagewrightSpecies()
{
    static UINT species = 0;
    return species;
}

void StartStagewright()
{
    theStagewrightTeethDefinition().Load(GetTeethDefinitionPath());
    COSPBackgroundSet& backgrounds = OSPGetBackgroundSet();
    if (backgrounds.Find(1, 0) == nullptr) {
        COSPBackground* background = backgrounds.Add(1, 0);
        background->SetBitmap(136);
        background->SetColor(kStagewrightGrey);
    }
}

void TakeProgramBackground(COSPBackground& background)
{
    background.CopyFrom(OSPGetBackgroundSet().Find(-1, 0x7FFFFFFF));
}

CRect DialogUnits(const CDialog& dialog, int left, int top, int width, int height)
{
    CRect rect(left, top, left + width, top + height);
    dialog.MapDialogRect(rect);
    return rect;
}

void SizeClientInUnits(CDialog& dialog, int width, int height)
{
    CRect frame = DialogUnits(dialog, 0, 0, width, height);
    CRect client, window;
    dialog.GetClientRect(client);
    dialog.GetWindowRect(window);
    frame.right += window.Width() - client.Width();
    frame.bottom += window.Height() - client.Height();
    dialog.SetWindowPos(nullptr, 0, 0, frame.Width(), frame.Height(), SWP_NOMOVE | SWP_NOZORDER);
}

void ShowMaximised(CDialog& dialog)
{
    RECT work{};
    if (SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0) && work.right > work.left && work.bottom > work.top)
        dialog.SetWindowPos(nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
                            SWP_NOZORDER);
    // Maximised once shown: a modal dialog is shown as it starts its run,
    // and showing it earlier would make it modeless.
    constexpr UINT kMaximise = WM_APP + 0x51;
    dialog.MapMessage(kMaximise, [&dialog](WPARAM, LPARAM) -> LRESULT {
        dialog.ShowWindow(SW_SHOWMAXIMIZED);
        return 0;
    });
    dialog.PostMessage(kMaximise);
}
