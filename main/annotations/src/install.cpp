#include "annotations/install.h"

#include "annotations/label_defaults.h"
#include "annotations/label_ellipse.h"
#include "annotations/label_line.h"
#include "annotations/label_manager.h"
#include "annotations/label_pencil.h"

namespace qm::annotations {

namespace {

CLabelManagerImg* MakeManager(ILabelManagerOwner* owner)
{
    return new (std::nothrow) CLabelManagerImg(owner);
}

}  // namespace

void InstallAnnotations()
{
    SetLabelManagerFactory(&MakeManager);
    SetLabelDefaultsHolder(kDefaultsLine, {&CLabelLine::LoadClassDefaults, &CLabelLine::SaveClassDefaults, nullptr});
    SetLabelDefaultsHolder(kDefaultsPencil,
                           {&CLabelPencil::LoadClassDefaults, &CLabelPencil::SaveClassDefaults, nullptr});
    SetLabelDefaultsHolder(kDefaultsEllipse,
                           {&CLabelEllipse::LoadClassDefaults, &CLabelEllipse::SaveClassDefaults, nullptr});
}

}  // namespace qm::annotations
