// Stagewright, the tooth progression designer: the progression list, run
// modally as the program's one window, over the progression files of the
// data root's "Bin" folder (QUILLMOSS_DATA_ROOT, as the main program that
// starts it sets it).
#include "platform/ui/ui_application.h"
#include "progression_designer/progression_list_dlg.h"
#include "progression_designer/stagewright_globals.h"

int main()
{
    qm::platform::ui::EnsureApplication();
    StartStagewright();
    CProgressionListDlg dialog;
    dialog.DoModal();
    return 0;
}
