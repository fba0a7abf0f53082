// The install point of the organizers and views the pages show studies with.
#include "layouts/layout_organizer.h"

namespace {

qm::printing::LayoutFactory& Installed()
{
    static qm::printing::LayoutFactory factory;
    return factory;
}

}  // namespace

void qm::printing::InstallLayoutFactory(const LayoutFactory& factory) { Installed() = factory; }

std::unique_ptr<COLPLayoutOrganizer> qm::printing::NewLayoutOrganizer()
{
    return Installed().newOrganizer ? Installed().newOrganizer() : nullptr;
}

std::unique_ptr<COLPLayoutView> qm::printing::NewLayoutView()
{
    return Installed().newView ? Installed().newView() : nullptr;
}
