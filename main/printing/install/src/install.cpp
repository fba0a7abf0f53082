#include "printing/install.h"

#include <memory>

#include "printing/layout_organizer.h"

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
}
