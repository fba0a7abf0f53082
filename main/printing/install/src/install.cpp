#include "printing/install.h"

#include <memory>

#include "printing/layout_organizer.h"
#include "printing/print_layout_list.h"
#include "printing/replaceable_strings.h"
#include "printing/shell_printing.h"
#include "shell/startup_steps.h"

namespace {

std::unique_ptr<COLPLayoutOrganizer> NewOrganizer() { return std::make_unique<COLPLayoutOrganizer>(); }
std::unique_ptr<COLPLayoutView> NewView() { return std::make_unique<COLPLayoutView>(); }

}  // namespace

void qm::printing::InstallPrinting()
{
    qm::printing::LayoutFactory factory;
    factory.newOrganizer = NewOrganizer;
    factory.newView = NewView;
    qm::printing::InstallLayoutFactory(factory);
    // The run's one replaceable strings object knows every tag from here on.
    RegisterReplaceableStrings();
    static COPPImageTemplateFilling templateFilling;
    InstallImageTemplateFilling(&templateFilling);
    static COPPShellPrinting shellPrinting;
    InstallShellPrinting(&shellPrinting);
    // The layouts of the program's "Bin" folder, read once at start-up.
    qm::shell::SetStartupStepAction(qm::shell::kPrintLayoutsStep, [] { LoadPrintLayouts(); });
}
