// Verback, the version downgrade tool: its one dialog, run modally, over the
// backups below the folder the program file lies in.
#include "downgrade/verback_dlg.h"
#include "platform/ui/ui_application.h"
#include "utility/folders_names.h"

int main()
{
    qm::platform::ui::EnsureApplication();
    CVerbackDlg dialog(OSPGetApplicationFolder());
    dialog.DoModal();
    return 0;
}
