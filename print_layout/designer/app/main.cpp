// Plotwright, the print layout designer: the layout list, run modally as the
// program's one window, over the layout files of the data root's "Bin"
// folder (QUILLMOSS_DATA_ROOT when set), which the main program reads.
#include "platform/ui/ui_application.h"
#include "plotwright/plotwright_app.h"

int main()
{
    qm::platform::ui::EnsureApplication();
    plotwright::CPlotwrightApp application;
    application.InitInstance();
    return 0;
}
